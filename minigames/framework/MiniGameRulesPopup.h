#pragma once

#include <functional>
#include <string>

#include "account/game/MiniGames.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "flow/hud/IPopups.h"
#include "toolkit/qvEnumArray.h"

namespace engine {
class GameObject;
}

// The mini-game rules popup (the HUD manager's no-main-place popup FtuePopup): one game's rules
// animation with an OK button that shows after a delay. Opened before a round's 3-2-1 when the
// tutorial asks for the rules, and by the collection's help button.
class MiniGameRulesPopup : public engine::Component, public IFtuePopup {
 public:
  // Template names of the rules animations, by game.
  class MiniGameAnimationPrefab : public qvEnumArray<MiniGames, std::string> {};
  static std::string RulesAnimationTemplateName(MiniGames miniGame);

  MiniGameRulesPopup();

  // --- Scene values -----------------------------------------------------------------------------
  MiniGameAnimationPrefab m_miniGamePrefabs;
  engine::Ref<engine::GameObject> m_miniGameRoot;
  engine::Ref<engine::GameObject> m_validButton;
  float m_fTimeBeforeOkButtonAppear = 1;

  void Setup(MiniGames miniGame, std::function<void()> onCloseDlg, bool bUsePopupRootAnimator) override;
  void Close() override;

  engine::GameObject* miniGameAnimation() const { return m_miniGameAnimation.Get(); }
  double fOpenTimer() const { return m_fOpenTimer; }

  static void Build(engine::GameObject& root);
  // A rules animation: the game's rules text.
  static void BuildRulesAnimation(engine::GameObject& root, MiniGames miniGame);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void DestroyAnimation();

  bool m_bUsePopupRootAnimator = true;
  std::function<void()> m_onCloseDlg;
  engine::Ref<engine::GameObject> m_miniGameAnimation;
  // Game time at which the OK button shows; -1 once shown.
  double m_fOpenTimer = -1;
};
