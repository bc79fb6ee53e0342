#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

class FinalResult;
class HudRoundJokerRoot;
class LeaderboardRisingHud;
class MiniGameRoulette;
class MiniGameSpecialRoulette;
class ObjectiveContainerHud;
class PlayerHud;
namespace engine {
class Animator;
class Catalogue;
class GameObject;
namespace ui {
class Button;
class RichTextLabel;
}  // namespace ui
}  // namespace engine

// The screen between the rounds of a battle (HUD round): the player panels with their totals, the
// round number, the mini-game roulette, the joker bar and, after the last round, the final result.
// The versus state drives it through the calls and callbacks below; its own animator calls the
// animation-event operations.
class RoundHud : public engine::Component {
 public:
  static constexpr int kPanelCount = 2;
  static constexpr const char* kVersusAmbience = "event:/VersusScreen/VersusAmb";
  // More objectives than this compress the final panel.
  static constexpr int kObjectivesBeforeCompress = 3;

  bool bIsAnimationRunning() const { return m_bIsAnimationRunning; }
  bool bIsWaitingTouch() const { return m_bIsWaitingTouch; }
  void onEndRouletteAction(std::function<void()> cbk) { m_onEndRouletteAction = std::move(cbk); }
  void onRouletteReadyAction(std::function<void()> cbk) { m_onRouletteReadyAction = std::move(cbk); }
  HudRoundJokerRoot* jokerRoot() const;
  MiniGameRoulette* miniGameRoulette() const;

  void Init();
  void SetRoundValue(int nValue);
  void LaunchRoulette();
  void RelaunchRoulette();
  void Exit();

  // Animation events and the full-screen button.
  void EndApparition();
  void EndAnimation();
  void EndFinalScoreAnimation();
  void OnBkgPress();

  void OnPlayerUpdateTotalScore(int nScore, bool bAdd);
  // The joker bar's per-frame report: a bot opponent decides on its joker once.
  void UpdateBotPlayerJoker(float fJokerRatioTime);

  PlayerHud* playerHud(int n) const;
  MiniGameSpecialRoulette* specialRoulette() const { return m_specialRoulette.Get(); }
  FinalResult* finalPanel() const { return m_finalPanel.Get(); }
  ObjectiveContainerHud* objectiveContainerHud() const { return m_objectiveContainerHud.Get(); }
  LeaderboardRisingHud* leaderBoardRisingHud() const { return m_leaderBoardRisingHud.Get(); }
  const engine::ui::RichTextLabel* roundTxt() const { return m_roundTxt.Get(); }
  engine::ui::Button* bkgButton() const { return m_bkgButton.Get(); }
  const engine::Animator* animator() const { return m_animator.Get(); }
  float fJokerBotRatioTime() const { return m_fJokerBotRatioTime; }

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void InitPlayer();
  void EndRoulette();
  void DisplayLeaderBoard();
  engine::Routine WaitingLeaderBoardRoutine();

  engine::Ref<engine::ui::RichTextLabel> m_roundTxt;
  std::array<engine::Ref<PlayerHud>, kPanelCount> m_playerArray;
  engine::Ref<engine::Animator> m_animator;
  std::string m_winPanelPrefab;
  std::string m_specialWinPanelPrefab;
  std::string m_losePanelPrefab;
  engine::Ref<MiniGameRoulette> m_miniGameRoulette;
  engine::Ref<HudRoundJokerRoot> m_jokerRoot;
  engine::Ref<MiniGameSpecialRoulette> m_specialRoulette;
  std::string m_objectiveContainerHudPrefab;
  engine::Ref<engine::GameObject> m_objectivesRoot;
  std::string m_leaderBoardRisingHudPrefab;
  engine::Ref<FinalResult> m_finalPanel;
  engine::Ref<ObjectiveContainerHud> m_objectiveContainerHud;
  engine::Ref<LeaderboardRisingHud> m_leaderBoardRisingHud;
  std::function<void()> m_onEndRouletteAction;
  std::function<void()> m_onRouletteReadyAction;
  bool m_bIsAnimationRunning = false;
  bool m_bIsWaitingTouch = false;
  float m_fJokerBotRatioTime = -1;
  engine::Ref<engine::ui::Button> m_bkgButton;
};

// The round screen's templates: the screen itself (HUD round), its cards, final panels,
// objectives and leaderboard, and the joker badge and emote templates the HUD manager names.
void RegisterRoundTemplates(engine::Catalogue& catalogue);
