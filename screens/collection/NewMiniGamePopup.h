#pragma once

#include <functional>
#include <string>
#include <vector>

#include "account/game/MiniGames.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"

class MiniGameCard;
namespace engine {
class Animator;
class GameObject;
}  // namespace engine

// The popup that presents newly unlocked mini-games one card after the other, each dismissed by
// a touch once its entry animation has ended. It opens without the popup root's animation, so
// its hide runs no come-back chain: the caller's end callback does what follows.
class NewMiniGamePopup : public engine::Component, public IScreenContract {
 public:
  enum class popupAnimState : int { comeIn = 0, idle = 1, comeOut = 2 };

  static constexpr const char* kComeInState = "NewMiniGame_unlock";
  static constexpr const char* kIdleState = "NewMiniGame_idle";
  static constexpr const char* kOutState = "NewMiniGame_outClip";
  static constexpr const char* kOutTrigger = "NewMiniGame_out";

  void Setup(std::vector<MiniGames> miniGames, std::function<void()> onEndDlg);
  // False once every mini-game of the list was shown; else shows the next one.
  bool SetNextGame();

  // Animation events and the popup's touch.
  void OnEndComeIn();
  void OnPress();
  void OnEndMiniGameOut();

  popupAnimState state() const { return m_popupAnimState; }
  int gameIndex() const { return m_nGameIndex; }
  const MiniGameCard* gameCard() const { return m_gameCard.Get(); }
  const engine::Animator* animator() const { return m_animator.Get(); }

  std::vector<std::string> MissingFields() const override;

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Ref<MiniGameCard> m_gameCard;
  engine::Ref<engine::Animator> m_animator;
  std::function<void()> m_onEndDlg;
  std::vector<MiniGames> m_miniGames;
  int m_nGameIndex = 0;
  popupAnimState m_popupAnimState = popupAnimState::comeIn;
};
