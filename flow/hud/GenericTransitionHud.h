#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

// The transition curtain (HUD genericTransition), drawn above every other HUD. Closing and
// opening are animations of its bool "TransitionActive"; each ends with an event that calls the
// action given for it. Once open again the curtain switches itself off.
class GenericTransitionHud : public engine::Component {
 public:
  static constexpr int kSortingOrder = 300;

  // The curtain closes; the action runs once it is closed.
  void StartTransitionIn(std::function<void()> action);
  // The curtain opens; the action runs once it is open, before the curtain switches off.
  void StartTransitionOut(std::function<void()> action);
  void OnEndTransitionIn();
  void OnEndTransitionOut();
  // Forgets both actions and switches the curtain off at once.
  void Reset();

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::Animator> m_animator;
  std::function<void()> m_OnEndTransitionIn;
  std::function<void()> m_OnEndTransitionOut;
};
