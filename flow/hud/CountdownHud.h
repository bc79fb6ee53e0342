#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

// The mini-games' countdown (HUD countdown): an intro, the 3-2-1 and an outro, started by the
// triggers "Start", "Ready" and "End"; the end of each calls its callback, and the end of the
// outro switches the HUD off.
class CountdownHud : public engine::Component {
 public:
  void onEndIntroAnimation(std::function<void()> cbk) { m_OnEndIntroAnimation = std::move(cbk); }
  void PlayIntro();
  void StartCountdown(std::function<void()> action);
  void StartFinalAnimation(std::function<void()> action);
  void OnEndIntro();
  void OnEndCountdown();
  void OnEndOutro();

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  std::function<void()> m_OnEndIntroAnimation;
  std::function<void()> m_OnEndCountdownAnimation;
  std::function<void()> m_OnEndOutroAnimation;
  engine::Ref<engine::Animator> m_animator;
};
