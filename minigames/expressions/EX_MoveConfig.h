#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

// One hiding spot: where a character hides, where it stands when fully out, and the drawing order
// of its sprites (the spots further back draw below the ones in front).
class EX_MoveConfig : public engine::Component {
 public:
  int m_nOrderLayer = 0;
  engine::Vector3 m_vStartPoint;
  engine::Vector3 m_vEndPoint;
};
