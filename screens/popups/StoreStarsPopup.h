#pragma once

#include "engine/Component.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
}

// The rate-the-game popup the hub's popup chain opens once: rating opens the store page, and
// either button closes it through the popup root's animation.
class StoreStarsPopup : public engine::Component {
 public:
  void OnRate();
  void OnClose() { Close(); }
  void Close();

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Routine OpenStorePage();
};
