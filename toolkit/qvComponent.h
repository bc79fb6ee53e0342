#pragma once

#include "engine/Component.h"

// Base of the toolkit's scene components: two hooks that derived classes extend, calling the
// base hook first.
class qvComponent : public engine::Component {
 protected:
  // Once, before the component's first frame.
  virtual void OnStart() {}
  // Every frame while the component is enabled and its object active.
  virtual void OnFrame() {}

  void Start() override;
  void Update() override;
};
