#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine::ui {

// An outline drawn around the graphic of its object while the component is enabled.
class Outline : public Component {
 public:
  Color effectColor() const { return m_effectColor; }
  void SetEffectColor(Color color) { m_effectColor = color; }
  Vector2 effectDistance() const { return m_effectDistance; }
  void SetEffectDistance(Vector2 distance) { m_effectDistance = distance; }

 private:
  Color m_effectColor{0, 0, 0, 0.5f};
  Vector2 m_effectDistance{1, -1};
};

}  // namespace engine::ui
