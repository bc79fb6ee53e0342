/*
 * Runs the screen shown between the rounds of a battle and the stage that closes it. Init fills
 * the panels and ties the players' callbacks to them; after that the animator sets the pace. Its
 * events add the last score, then either report that the roulette may start or, once the battle
 * has ended, lead to the final panel with objectives or a leaderboard. A background tap closes
 * that stage, and Exit stops the routines, destroys the final widgets and unhooks the players.
 * BattleContext is the shared source of players, scores and status.
 */
#include "flow/round/RoundHud.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "account/game/GameParams.h"
#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "flow/hud/VsHud.h"
#include "flow/round/FinalResult.h"
#include "flow/round/HudRoundJokerRoot.h"
#include "flow/round/LeaderboardRisingHud.h"
#include "flow/round/MiniGameCard.h"
#include "flow/round/MiniGameRoulette.h"
#include "flow/round/ObjectiveContainerHud.h"
#include "flow/round/PlayerHud.h"
#include "flow/round/RoundSceneData.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvTools.h"

namespace {

constexpr const char* kDefaultBannerLeft = "default0";
constexpr const char* kDefaultBannerRight = "default1";
// Bounds for the random point at which a bot considers a joker, as a share of the ratio reported
// by the joker root.
constexpr float kBotRatioMin = 0.2f;
constexpr float kBotRatioMax = 0.8f;
// From this level gap on, in either direction, the bot's joker choice depends on who is ahead
// rather than on chance alone.
constexpr int kBotLevelGap = 2;

}  // namespace

HudRoundJokerRoot* RoundHud::jokerRoot() const { return m_jokerRoot.Get(); }
MiniGameRoulette* RoundHud::miniGameRoulette() const { return m_miniGameRoulette.Get(); }

// Null for an index outside the panel array, so callers can pass a player index and test the
// result.
PlayerHud* RoundHud::playerHud(int n) const {
  if (n < 0 || n >= kPanelCount) return nullptr;
  return m_playerArray[static_cast<std::size_t>(n)].Get();
}

void RoundHud::Awake() {
  // These names must match the events added to the states in Build; a mismatch would leave the
  // sequence stuck, since the handlers set what the next transitions wait for.
  if (m_animator) {
    m_animator->AddEventHandler("EndApparition", *this, [this] { EndApparition(); });
    m_animator->AddEventHandler("EndAnimation", *this, [this] { EndAnimation(); });
    m_animator->AddEventHandler("EndFinalScoreAnimation", *this, [this] { EndFinalScoreAnimation(); });
  }
  if (m_bkgButton) m_bkgButton->onClick().Add(*this, [this] { OnBkgPress(); });
}

void RoundHud::OnEnable() {
  // Chooses the way out of the Entry state: round 0 plays FirstAppearance, later rounds play the
  // Appearance state.
  if (m_animator) m_animator->SetBool("FirstAppearance", BattleContext::instance()->currentRound() == 0);
  if (m_specialRoulette) m_specialRoulette->Disable();
}

void RoundHud::Init() {
  // A fresh threshold gives the bot one new joker try, which UpdateBotPlayerJoker uses up.
  m_fJokerBotRatioTime = context().random().Range(kBotRatioMin, kBotRatioMax);
  if (m_jokerRoot)
    m_jokerRoot->updateDlg([self = engine::Ref<RoundHud>(this)](float fRatio) {
      if (self) self->UpdateBotPlayerJoker(fRatio);
    });
  InitPlayer();
  // Stays true until the tap on the final stage clears it. Taps are ignored until
  // EndFinalScoreAnimation allows them.
  m_bIsAnimationRunning = true;
  m_bIsWaitingTouch = false;
  if (m_miniGameRoulette) {
    // Prepared now but kept hidden until it is needed.
    m_miniGameRoulette->Init();
    m_miniGameRoulette->Hide();
  }
}

void RoundHud::SetRoundValue(int nValue) {
  if (!m_roundTxt) return;
  m_roundTxt->SetText(VsHud::RoundTitle(nValue));
}

void RoundHud::InitPlayer() {
  const auto battle = BattleContext::instance();
  // Players beyond the number of panels get neither a panel nor callbacks. Exit applies the same
  // cap when it unhooks them.
  const int nPlayers = std::min(battle->playerCount(), kPanelCount);
  for (int n = 0; n < nPlayers; ++n) {
    MV_NetworkPlayer* player = battle->GetPlayer(n);
    PlayerHud* panel = playerHud(n);
    if (player == nullptr || panel == nullptr) continue;
    panel->SetInfos(player->playerName(), player->titleId(), player->blasonId(), player->playerLevel());
    // Player 0 is the local player and takes the left banner. The others take the right one, or
    // the current boss's banner when the opponent is a special bot.
    if (n == 0) {
      panel->SetBanner(0, kDefaultBannerLeft, Customisation::BannerType::Left);
    } else {
      const std::string sBanner =
          battle->isSpecialBot() ? PartyManager::instance()->GetCurrentBossBanner() : std::string(kDefaultBannerRight);
      panel->SetBanner(n, sBanner, Customisation::BannerType::Right);
    }
    // Passing true means that filling the panel also fires its Win animation.
    panel->SetScore(player->totalScore(), true);
    // The callbacks live on the player object, which may outlast this screen, so they hold Refs
    // and test them before use.
    const engine::Ref<PlayerHud> panelRef(panel);
    player->m_onChangeNameDlg = [panelRef](const std::string& sName) {
      if (panelRef) panelRef->SetName(sName);
    };
    // The local total goes through RoundHud, which also bounces the whole screen; the other
    // players' totals go straight to their panels.
    if (n == 0) {
      player->m_onUpdateTotalScoreDlg = [self = engine::Ref<RoundHud>(this)](int nScore, bool bAdd) {
        if (self) self->OnPlayerUpdateTotalScore(nScore, bAdd);
      };
    } else {
      player->m_onUpdateTotalScoreDlg = [panelRef](int nScore, bool bAdd) {
        if (panelRef) panelRef->SetScore(nScore, bAdd);
      };
    }
    player->m_onMinigameBootUpdate = [panelRef](MV_NetworkPlayer& bot) {
      if (panelRef) panelRef->BotRoundUpdate(bot);
    };
    player->m_onEmoticonPlayedDlg = [panelRef](const std::string& sId) {
      if (panelRef) panelRef->PlayEmoticone(sId);
    };
  }
}

void RoundHud::OnPlayerUpdateTotalScore(int nScore, bool bAdd) {
  if (m_animator) m_animator->SetTrigger("Bounce");
  if (PlayerHud* panel = playerHud(0)) panel->SetScore(nScore, bAdd);
}

// The first launch and the relaunch share one ending, so a forced mini-game is handled the same
// way after both.
void RoundHud::LaunchRoulette() {
  if (m_miniGameRoulette)
    m_miniGameRoulette->LaunchRouletteAnimation([self = engine::Ref<RoundHud>(this)] {
      if (self) self->EndRoulette();
    });
}

void RoundHud::RelaunchRoulette() {
  if (m_miniGameRoulette)
    m_miniGameRoulette->ReLaunchRouletteAnimation([self = engine::Ref<RoundHud>(this)] {
      if (self) self->EndRoulette();
    });
}

void RoundHud::EndRoulette() {
  const auto battle = BattleContext::instance();
  const int nForced = battle->IsForcedMiniGame();
  // m_onEndRouletteAction is read when this runs, not when it is created, so an action assigned in
  // the meantime is the one called. It is copied first so it survives being replaced during the
  // call.
  auto endAction = [self = engine::Ref<RoundHud>(this)] {
    if (!self) return;
    if (const auto cbk = self->m_onEndRouletteAction) cbk();
  };
  // A negative number means that no mini-game is forced. A valid one is recorded as the selection
  // before the special roulette is set up to present it, and the end action is handed over instead
  // of being called here.
  if (nForced >= 0 && MiniGameCatalogue::IsMiniGame(nForced) && m_specialRoulette) {
    battle->SetSelectedMiniGame(true, static_cast<MiniGames>(nForced));
    m_specialRoulette->Setup(std::move(endAction), nForced);
    // The return is required, as endAction has been moved from and must not be called below.
    return;
  }
  endAction();
}

void RoundHud::Exit() {
  if (m_animator) {
    m_animator->SetBool("Display", false);
    // No transition leads into or out of Scores_off, so it has to be played directly, and the
    // animator then stays there.
    m_animator->Play("Scores_off");
  }
  if (m_jokerRoot) m_jokerRoot->Exit();
  // Stopped before the widgets are destroyed: a routine still waiting for the leaderboard could
  // otherwise create a new one after the cleanup.
  StopAllRoutines();
  engine::Scene& scene = gameObject().scene();
  if (m_finalPanel) scene.Destroy(m_finalPanel->gameObject());
  if (m_objectiveContainerHud) scene.Destroy(m_objectiveContainerHud->gameObject());
  if (m_leaderBoardRisingHud) scene.Destroy(m_leaderBoardRisingHud->gameObject());
  // The references are cleared at once, so a later EndFinalScoreAnimation or Exit does not try to
  // destroy the same widgets again.
  m_finalPanel = nullptr;
  m_objectiveContainerHud = nullptr;
  m_leaderBoardRisingHud = nullptr;
  const auto battle = BattleContext::instance();
  const int nPlayers = std::min(battle->playerCount(), kPanelCount);
  for (int n = 0; n < nPlayers; ++n) {
    MV_NetworkPlayer* player = battle->GetPlayer(n);
    if (player == nullptr) continue;
    // From here on, score, name and emote changes no longer reach this screen's panels.
    player->m_onUpdateTotalScoreDlg = nullptr;
    player->m_onChangeNameDlg = nullptr;
    player->m_onEmoticonPlayedDlg = nullptr;
    player->m_onMinigameBootUpdate = nullptr;
  }
}

// --- Animation events ----------------------------------------------------------------------------

void RoundHud::EndApparition() {
  BattleContext::instance()->AddMiniGameScoreToTotalScore();
  if (m_animator) m_animator->SetBool("Display", true);
}

void RoundHud::EndAnimation() {
  const auto battle = BattleContext::instance();
  if (battle->isBattleEnded()) {
    if (m_animator) {
      // Win is set before the trigger because both transitions that FinalScore opens also test it;
      // the other order could start the wrong ending with an old value.
      m_animator->SetBool("Win", battle->IsPlayerWinner());
      m_animator->SetTrigger("FinalScore");
    }
    return;
  }
  // While the battle goes on, the next step is left to whoever set this action; with none set, the
  // screen just waits in Scores_shown.
  if (const auto cbk = m_onRouletteReadyAction) cbk();
}

// Builds the closing stage in a set order: result panel, event amount, objectives or leaderboard,
// then the panel's figures. The panel is filled late because bCompress depends on how many
// objective rows were made.
void RoundHud::EndFinalScoreAnimation() {
  GameParams::StopPersistentSoundStatic(kVersusAmbience);
  const auto battle = BattleContext::instance();
  const bool bWin = battle->IsPlayerWinner();
  const bool bChampion = battle->isSpecialBot();
  // A win over a special bot has its own panel; a defeat uses the same one against any opponent.
  const std::string& sPanel = bWin ? (bChampion ? m_specialWinPanelPrefab : m_winPanelPrefab) : m_losePanelPrefab;
  engine::Scene& scene = gameObject().scene();
  if (m_finalPanel) scene.Destroy(m_finalPanel->gameObject());
  engine::GameObject* panelObject = scene.Instantiate(sPanel, &transform(), true);
  m_finalPanel = panelObject != nullptr ? panelObject->GetComponent<FinalResult>() : nullptr;

  const auto events = EventManager::instance();
  const GameItem::Currency currency = events->GetCurrentSpecialCurrency();
  int nEventAmount = 0;
  // Count stands for no special currency, in which case the event amount stays 0. Otherwise the
  // amount depends on both the outcome and whether the opponent was a special bot.
  if (currency != GameItem::Currency::Count) {
    using Result = BattleContext::ResultType;
    const Result result = bChampion ? (bWin ? Result::championVictory : Result::championDefeat)
                                    : (bWin ? Result::victory : Result::defeat);
    nEventAmount = events->GetCurrentCurrencyAdd(result);
  }

  bool bCompress = false;
  // Objectives appear only when no leaderboard is involved. A pending one is awaited in a routine,
  // so the rest of this method does not have to wait for it.
  switch (battle->leaderBoardStatus()) {
    case BattleContext::LeaderBoardStatus::none: {
      engine::Transform& parent = m_objectivesRoot ? m_objectivesRoot->transform() : transform();
      engine::GameObject* list = scene.Instantiate(m_objectiveContainerHudPrefab, &parent, true);
      m_objectiveContainerHud = list != nullptr ? list->GetComponent<ObjectiveContainerHud>() : nullptr;
      if (m_objectiveContainerHud) {
        m_objectiveContainerHud->Setup(true);
        // Read after Setup, which creates the rows at once even though they are revealed later. In
        // the leaderboard cases bCompress stays false.
        bCompress = m_objectiveContainerHud->nObjectivesCount() > kObjectivesBeforeCompress;
      }
      break;
    }
    case BattleContext::LeaderBoardStatus::waiting:
      StartRoutine(WaitingLeaderBoardRoutine());
      break;
    case BattleContext::LeaderBoardStatus::valid:
      DisplayLeaderBoard();
      break;
  }
  // The first sibling lies under the others, so the panel ends up beneath the objectives and also
  // beneath the transparent background button, which can still take the tap.
  if (m_finalPanel) m_finalPanel->transform().SetAsFirstSibling();
  // Called once and kept, as the same amount serves as both the coins and the bonus, and called
  // even if no panel could be created.
  const int nCoins = battle->ComputeAndUpdateCurrencyWin();
  const bool bGold = battle->isPartyGame() && GameParams::GetGamePartyType() == PartyTypes::PartyType::gold;
  // In a gold party, a win of 50 coins is passed as 50 coins with a bonus of 50; in other games
  // the bonus is 0.
  const int nBonus = bGold ? nCoins : 0;
  if (m_finalPanel) m_finalPanel->Setup(battle->ComputeRankWin(), nCoins, currency, nEventAmount, nBonus, bCompress);
  // Set last, so a tap cannot end the stage before it has been filled.
  m_bIsWaitingTouch = true;
}

// Only the first tap after the final stage is ready counts; it lowers both flags, so further taps
// do nothing.
void RoundHud::OnBkgPress() {
  if (!m_bIsWaitingTouch) return;
  m_bIsWaitingTouch = false;
  m_bIsAnimationRunning = false;
}

engine::Routine RoundHud::WaitingLeaderBoardRoutine() {
  // Checks once per frame and leaves on any status other than waiting. Exit ends the loop early
  // through StopAllRoutines.
  while (BattleContext::instance()->leaderBoardStatus() == BattleContext::LeaderBoardStatus::waiting)
    co_await engine::NextFrame();
  DisplayLeaderBoard();
}

void RoundHud::DisplayLeaderBoard() {
  engine::Scene& scene = gameObject().scene();
  // Removes an earlier leaderboard so that there is at most one on the screen.
  if (m_leaderBoardRisingHud) scene.Destroy(m_leaderBoardRisingHud->gameObject());
  engine::GameObject* object = scene.Instantiate(m_leaderBoardRisingHudPrefab, &transform(), true);
  m_leaderBoardRisingHud = object != nullptr ? object->GetComponent<LeaderboardRisingHud>() : nullptr;
  if (m_leaderBoardRisingHud) m_leaderBoardRisingHud->Setup();
}

void RoundHud::UpdateBotPlayerJoker(float fJokerRatioTime) {
  const auto battle = BattleContext::instance();
  MV_NetworkPlayer* bot = battle->GetPlayer(1);
  // Acts once, when the ratio first passes the drawn threshold: with 0.5 drawn, 0.5 does nothing
  // and 0.51 goes on. The value -1 lies outside the drawn range, so it can mark the try as used.
  if (bot == nullptr || !bot->isBot() || m_fJokerBotRatioTime == -1 || !(fJokerRatioTime > m_fJokerBotRatioTime))
    return;
  // Marked as used before the checks below, so a failed roll or a low player level also spends the
  // try and is not repeated on the next update.
  m_fJokerBotRatioTime = -1;
  engine::Random& random = context().random();
  if (random.Range(0, 100) >= GameParams::BOT_JOKER_CHANCE) return;
  // The level tested is that of the local account, not the bot's.
  if (PlayerData::instance()->levelInfos().nLevel() < GameParams::MIN_LEVEL_FOR_EMOTES) return;
  const int nGap = battle->ComputeMiniGameLevelGap(battle->GetMiniGame());
  using Joker = GameItem::JokerType;
  Joker joker = Joker::DoublePoint;
  // A gap of -1, 0 or 1 picks among the joker types with values 0 to 2. From 2 up the bot takes
  // DoublePoint; from -2 down it takes Relaunch or Equals. The cast ties this draw to the order of
  // JokerType.
  if (std::abs(nGap) < kBotLevelGap)
    joker = static_cast<Joker>(random.Range(0, 3));
  else if (nGap >= kBotLevelGap)
    joker = Joker::DoublePoint;
  else
    joker = random.Range(0, 2) == 0 ? Joker::Relaunch : Joker::Equals;
  bot->CallCmdPlayJoker(static_cast<std::uint8_t>(joker));
}

// --- Template ------------------------------------------------------------------------------------

void RoundHud::Build(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  using engine::AnimatorConditionMode;
  const float fFirst = RoundHudDuration("RoundHud.FirstAppearance", 1.0f);
  const float fAppear = RoundHudDuration("RoundHud.Appearance", 0.6f);
  const float fScores = RoundHudDuration("RoundHud.ScoresDisplay", 0.8f);
  const float fFinal = RoundHudDuration("RoundHud.FinalScore", 1.2f);
  const float fBounce = RoundHudDuration("RoundHud.Bounce", 0.3f);
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddBool("FirstAppearance")
      .AddBool("Display")
      .AddBool("Win")
      .AddTrigger("FinalScore")
      .AddTrigger("Bounce");
  // Has no duration of its own: the FirstAppearance flag set in OnEnable decides at once which
  // appearance follows.
  controller->AddState("Entry");
  controller->AddState("FirstAppearance", fFirst).AddEvent(fFirst, "EndApparition");
  controller->AddState("Appearance", fAppear).AddEvent(fAppear, "EndApparition");
  // Holds the sequence until EndApparition sets Display.
  controller->AddState("WaitDisplay");
  controller->AddState("Scores_display", fScores).AddEvent(fScores, "EndAnimation");
  controller->AddState("Scores_shown");
  controller->AddState("FinalScore_win", fFinal).AddEvent(fFinal, "EndFinalScoreAnimation");
  controller->AddState("FinalScore_lose", fFinal).AddEvent(fFinal, "EndFinalScoreAnimation");
  controller->AddState("Final");
  controller->AddState("Bounce", fBounce);
  controller->AddState("Scores_off");
  controller->AddTransition("Entry", "FirstAppearance").When("FirstAppearance");
  controller->AddTransition("Entry", "Appearance").When("FirstAppearance", AnimatorConditionMode::IfNot);
  controller->AddTransition("FirstAppearance", "WaitDisplay").AtEnd();
  controller->AddTransition("Appearance", "WaitDisplay").AtEnd();
  controller->AddTransition("WaitDisplay", "Scores_display").When("Display");
  controller->AddTransition("Scores_display", "Scores_shown").AtEnd();
  // Both conditions must hold, so the trigger starts the final score and the Win flag selects
  // which of the two states plays.
  controller->AddTransition("Scores_shown", "FinalScore_win").When("FinalScore").When("Win");
  controller->AddTransition("Scores_shown", "FinalScore_lose")
      .When("FinalScore")
      .When("Win", AnimatorConditionMode::IfNot);
  // The local total's bump plays only once the screen's own sequence is over.
  controller->AddTransition("Scores_shown", "Bounce").When("Bounce");
  controller->AddTransition("Bounce", "Scores_shown").AtEnd();
  controller->AddTransition("FinalScore_win", "Final").AtEnd();
  controller->AddTransition("FinalScore_lose", "Final").AtEnd();
  auto& animator = hud_widgets::AddAnimator(root, controller);

  auto& hud = root.AddComponent<RoundHud>();
  // Awake hooks the animator and background button through members assigned here and below, so it
  // can only connect them once these lines have run.
  hud.m_animator = &animator;
  // First child, under everything: a tap anywhere else reaches it.
  auto& bkg = hud_widgets::AddButton(root, "BkgButton", {0, 0}, {1080, 1920});
  // Fully transparent, so the button is invisible but still covers the screen for taps.
  bkg.GetComponent<engine::ui::Image>()->SetColor(engine::Color{0, 0, 0, 0});
  hud.m_bkgButton = &bkg;
  hud.m_roundTxt =
      &hud_widgets::AddRichLabel(root, "RoundTxt", {0, RoundHudFloat("RoundHud.RoundTxtY", 820)}, {900, 140});
  for (int n = 0; n < kPanelCount; ++n) {
    // With the default of 280, panel 0 stands at x = -280 and panel 1 at 280.
    const float fX = RoundHudFloat("RoundHud.PanelX", 280) * (n == 0 ? -1.0f : 1.0f);
    engine::GameObject& panel =
        hud_widgets::Child(root, "Player" + std::to_string(n), {fX, RoundHudFloat("RoundHud.PanelY", 520)}, {480, 420});
    // Panel 0 gets the emote buttons and the normal layout; the opponent's is mirrored and has
    // none.
    PlayerHud::Build(panel, n == 0, n != 0);
    hud.m_playerArray[static_cast<std::size_t>(n)] = panel.GetComponent<PlayerHud>();
  }
  engine::GameObject& roulette =
      hud_widgets::Child(root, "Roulette", {0, RoundHudFloat("RoundHud.RouletteY", 60)}, {1080, 700});
  // The wheel is put together here instead of in a Build of its own, so its curve, spread and card
  // template must be set before Init uses them.
  auto& wheel = roulette.AddComponent<MiniGameRoulette>();
  wheel.m_rotationInTime = RouletteRotationCurve();
  wheel.m_varianceX = RoundHudFloat("Roulette.VarianceX", 450);
  wheel.m_varianceY = RoundHudFloat("Roulette.VarianceY", 50);
  wheel.miniGameCardPrefab = MiniGameCard::kTemplate;
  hud.m_miniGameRoulette = &wheel;
  // Takes the same place and size as the normal roulette, since it follows it when a mini-game is
  // forced.
  engine::GameObject& special =
      hud_widgets::Child(root, "SpecialRoulette", {0, RoundHudFloat("RoundHud.RouletteY", 60)}, {1080, 700});
  MiniGameSpecialRoulette::Build(special);
  hud.m_specialRoulette = special.GetComponent<MiniGameSpecialRoulette>();
  engine::GameObject& jokers =
      hud_widgets::Child(root, "JokerRoot", {0, RoundHudFloat("RoundHud.JokerBarY", -560)}, {1080, 500});
  HudRoundJokerRoot::Build(jokers);
  hud.m_jokerRoot = jokers.GetComponent<HudRoundJokerRoot>();
  hud.m_objectivesRoot =
      &hud_widgets::Child(root, "ObjectivesRoot", {0, RoundHudFloat("RoundHud.ObjectivesY", -520)}, {950, 600});
  // Only template names are stored; the panels and lists are created from them when the battle
  // ends.
  hud.m_winPanelPrefab = FinalResult::kWinTemplate;
  hud.m_specialWinPanelPrefab = FinalResult::kSpecialWinTemplate;
  hud.m_losePanelPrefab = FinalResult::kLoseTemplate;
  hud.m_objectiveContainerHudPrefab = ObjectiveContainerHud::kTemplate;
  hud.m_leaderBoardRisingHudPrefab = LeaderboardRisingHud::kTemplate;
}

// Ties the template names to their builders. It has to run before the scene instantiates one of
// these names, as with the panels in EndFinalScoreAnimation or the rows in AddRow.
void RegisterRoundTemplates(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(HudManager::HudTemplateName(GameHudType::round), &RoundHud::Build);
  catalogue.RegisterPrefab(MiniGameCard::kTemplate, &MiniGameCard::Build);
  catalogue.RegisterPrefab(FinalResult::kWinTemplate, [](engine::GameObject& root) { FinalResult::Build(root, true); });
  // The special win panel uses the same builder and flag as the ordinary win; only the name under
  // which it is registered differs.
  catalogue.RegisterPrefab(FinalResult::kSpecialWinTemplate,
                           [](engine::GameObject& root) { FinalResult::Build(root, true); });
  catalogue.RegisterPrefab(FinalResult::kLoseTemplate,
                           [](engine::GameObject& root) { FinalResult::Build(root, false); });
  catalogue.RegisterPrefab(ObjectiveContainerHud::kTemplate, &ObjectiveContainerHud::Build);
  catalogue.RegisterPrefab(ObjectiveItem::kTemplate, &ObjectiveItem::Build);
  catalogue.RegisterPrefab(LeaderboardRisingHud::kTemplate, &LeaderboardRisingHud::Build);
  catalogue.RegisterPrefab(HudManager::kJokerUITemplate, &JokerUI::Build);
  catalogue.RegisterPrefab(HudManager::kEmoticoneButtonTemplate, &EmoticoneButton::Build);
  catalogue.RegisterPrefab(HudManager::kEmoticonePlayedTemplate, &EmoticonePlayed::Build);
}
