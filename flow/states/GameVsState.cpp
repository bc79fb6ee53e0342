/*
 * Takes a round from the draw of its mini-game to the change into it, and leads back to the hub
 * once the battle has ended. The two devices keep in step by barriers: at the roulette, before the
 * jokers and after them, each marks itself ready and goes on when the wait for the opponent calls
 * back. The draw and the launch come from the host. Since the host can change in the middle of a
 * round, Update also checks whether this device has inherited a step the former host still owed.
 * One-time flags protect the steps that more than one callback can reach.
 */
#include "flow/states/GameVsState.h"

#include <algorithm>
#include <numeric>

#include "account/backend/NetworkBDDManager.h"
#include "account/design/TutorialManager.h"
#include "account/game/GameConstants.h"
#include "account/game/GameParams.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "account/quests/Quests.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/ads/Advertising.h"
#include "engine/net/NetworkManager.h"
#include "flow/GameSingleton.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/GenericTransitionHud.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/VsChampionHud.h"
#include "flow/hud/VsHud.h"
#include "flow/network/MV_NetworkManager.h"
#include "flow/round/HudRoundJokerRoot.h"
#include "flow/round/MiniGameRoulette.h"
#include "flow/round/RoundHud.h"
#include "flow/states/GameMainPlaceState.h"
#include "flow/states/GameMiniGameState.h"
#include "flow/states/StateSupport.h"

namespace {

using Ready = MV_NetworkPlayer::readyState;

// Index 0 is this device's own player, as it is in m_jokersPlayedList; callers test for null.
MV_NetworkPlayer* LocalPlayer() { return BattleContext::instance()->GetPlayer(0); }

void SetLocalReady(Ready state) {
  if (MV_NetworkPlayer* local = LocalPlayer()) local->SetReady(state);
}

// The curtain, when it exists.
GenericTransitionHud* Curtain() {
  return HudManager::instance()->GetHud<GenericTransitionHud>(GameHudType::genericTransition);
}

// Shows the curtain and closes it; without one the action runs at once.
void CloseCurtain(std::function<void()> onClosed) {
  HudManager::instance()->ShowHud(GameHudType::genericTransition);
  if (GenericTransitionHud* curtain = Curtain()) {
    curtain->StartTransitionIn(std::move(onClosed));
    return;
  }
  onClosed();
}

}  // namespace

// Records the stock of each joker kind when the state is made. The count left is this stock minus
// m_nUsedJoker, so the inventory itself stays untouched until ApplyJoker.
GameVsState::GameVsState() {
  const PlayerInventory& inventory = PlayerData::instance()->inventory();
  for (int k = 0; k < kJokerKindCount; ++k)
    m_nStartJoker[static_cast<std::size_t>(k)] = inventory.GetItemValue(GameItem::ItemType::Joker, k);
}

void GameVsState::StartStateRoutine(engine::Routine routine) {
  if (engine::Component* owner = StateRoutineOwner()) {
    owner->StartRoutine(std::move(routine));
    return;
  }
  engine::LogError("GameVsState: no game root to run a routine on");
}

// --- Entry and set-up ----------------------------------------------------------------------------

void GameVsState::Enter() {
  GameParams::PlayPersistentSoundStatic(kVersusAmb);
  // Until InitState sets this at its end, Update and CompleteStepsOwedByTheHost do nothing,
  // however long the curtain takes to open.
  m_bIsInit = false;
  // The state that asked for this one closed the curtain; an open curtain has nothing to open.
  GenericTransitionHud* curtain = Curtain();
  if (curtain != nullptr && curtain->gameObject().activeInHierarchy()) {
    curtain->StartTransitionOut(WhileCurrent(Self(), &GameVsState::InitState));
    return;
  }
  InitState();
}

void GameVsState::ResetPlayersJokerPhase() {
  const auto battle = BattleContext::instance();
  for (int n = 0; n < battle->playerCount(); ++n)
    if (MV_NetworkPlayer* player = battle->GetPlayer(n)) player->ResetJokerPhase();
}

void GameVsState::InitState() {
  const auto battle = BattleContext::instance();
  ResetPlayersJokerPhase();
  // The jokers of an earlier round may have changed these two values, so each round starts from
  // the neutral ones.
  battle->battleMultiplier(1);
  battle->isMiniGameEqualizer(false);
  m_bRelaunch = false;
  m_bLeaving = false;
  // The intro belongs to the first round. Later rounds set the round screen up at once; in the
  // first one OnIntermediateVsAnim does it.
  m_bIsPlayingIntro = battle->currentRound() == 0;
  if (!m_bIsPlayingIntro) SetRound();
  HudManager* hud = HudManager::instance();
  if (m_bIsPlayingIntro && battle->isSpecialBot()) {
    m_vsChampionHud = hud->ShowVsChampionHud();
    const PartyManager::PartyInfoPtr party = PartyManager::instance()->GetCurrentParty();
    // The champion's introduction needs both its screen and a current party; if one is missing,
    // the flow goes straight to the intro that would have followed it.
    if (m_vsChampionHud && party)
      m_vsChampionHud->Init(*party, WhileCurrent(Self(), &GameVsState::ShowIntroAnimation));
    else
      ShowIntroAnimation();
  } else if (m_bIsPlayingIntro) {
    const TutorialManager::TutoDataPtr tuto =
        TutorialManager::GetTutoData(PlayerData::instance()->sCurrentTutorial(), false);
    if (tuto && tuto->m_bSpecialVsIntro)
      hud->ShowFtueSpecialVs(WhileCurrent(Self(), &GameVsState::ShowIntroAnimation));
    else
      ShowIntroAnimation();
  }
  const auto self = Self();
  for (int n = 0; n < battle->playerCount(); ++n) {
    MV_NetworkPlayer* player = battle->GetPlayer(n);
    if (player == nullptr) continue;
    player->m_onJokerPlayedDlg = [self](int nPlayerId, std::uint8_t nJoker) {
      if (IsCurrentState(self.get())) self->OnJokerPlayed(nPlayerId, nJoker);
    };
    player->m_miniGameLaunchDlg = WhileCurrent(self, &GameVsState::OnServerMinigameRightGiven);
  }
  m_bIsInit = true;
}

void GameVsState::ShowIntroAnimation() {
  HudManager* hud = HudManager::instance();
  hud->ShowHud(GameHudType::vs);
  // The champion screen stays on top of the versus screen until OnFightApparitionAction makes it
  // disappear.
  if (m_vsChampionHud) hud->SetHudInFront(GameHudType::vsChampion);
  m_vsHud = hud->GetHud<VsHud>(GameHudType::vs);
  if (!m_vsHud) {
    // No intro to play: its moments come at once.
    OnIntermediateVsAnim();
    OnEndVsAnim();
    return;
  }
  m_vsHud->InitPlayer();
  m_vsHud->endAction(WhileCurrent(Self(), &GameVsState::OnEndVsAnim));
  m_vsHud->intermediateAction(WhileCurrent(Self(), &GameVsState::OnIntermediateVsAnim));
  m_vsHud->onFightApparitionAction(WhileCurrent(Self(), &GameVsState::OnFightApparitionAction));
}

void GameVsState::OnIntermediateVsAnim() {
  // The round screen comes in under the end of the intro.
  SetRound();
  // From here on Update may look for the end of the battle; it returns early while the intro
  // plays.
  m_bIsPlayingIntro = false;
}

void GameVsState::OnEndVsAnim() {
  if (m_vsHud) m_vsHud->Exit();
  HudManager::instance()->HideHud(GameHudType::vs);
}

void GameVsState::OnFightApparitionAction() {
  if (m_vsChampionHud && m_vsChampionHud->gameObject().activeInHierarchy()) m_vsChampionHud->Disappear();
}

void GameVsState::SetRound() {
  const auto battle = BattleContext::instance();
  HudManager* hud = HudManager::instance();
  hud->ShowHud(GameHudType::round);
  m_roundHud = hud->GetHud<RoundHud>(GameHudType::round);
  if (!m_roundHud) engine::LogError("GameVsState: no round screen; the round cannot go on");
  const bool bEnded = battle->isBattleEnded();
  if (m_roundHud) {
    m_roundHud->Init();
    // The counter starts at 0 and the screen at 1, so round 0 is shown as 1. Once the battle has
    // ended the counter is shown as it stands: 3 stays 3.
    m_roundHud->SetRoundValue(bEnded ? battle->currentRound() : battle->currentRound() + 1);
  }
  // After the last round the screen shows the result: nothing more to draw.
  if (bEnded) return;
  if (m_roundHud) {
    m_roundHud->onRouletteReadyAction(WhileCurrent(Self(), &GameVsState::OnRouletteReady));
    m_roundHud->onEndRouletteAction(WhileCurrent(Self(), &GameVsState::OnEndRouletteAnim));
  }
  m_bRoundDrawnHere = battle->AmITheServer();
  // Read before the draw is asked for, so that an unchanged count later means that no draw has
  // arrived: 4 here and still 4 after a change of host leaves the draw to the new host.
  m_nSelectionsAtRound = battle->nMiniGameSelectionCount();
  battle->SelectMiniGame();
}

// --- Ready steps ---------------------------------------------------------------------------------

void GameVsState::OnRouletteReady() {
  SetLocalReady(Ready::rouletteReady);
  BattleContext::instance()->LaunchWaitOpponentProcess(Ready::rouletteReady,
                                                       WhileCurrent(Self(), &GameVsState::LaunchRoulette));
}

void GameVsState::LaunchRoulette() {
  // The roulette needs a drawn mini-game to stop on, so a draw still owed is made before it spins.
  CompleteStepsOwedByTheHost();
  if (m_roundHud) m_roundHud->LaunchRoulette();
}

// Called every frame until the mini-game is entered, and again before the roulette spins, so
// repeating it must do no harm: m_bRoundDrawnHere and m_bMiniGameLaunched let each owed step
// happen once. It acts only on the device that is host at that moment.
void GameVsState::CompleteStepsOwedByTheHost() {
  const auto battle = BattleContext::instance();
  if (!m_bIsInit || !battle->AmITheServer()) return;
  // The former host went before its draw reached this device.
  if (!m_bRoundDrawnHere && m_roundHud && !battle->isBattleEnded() &&
      battle->nMiniGameSelectionCount() == m_nSelectionsAtRound) {
    engine::LogInfo("GameVsState: the round's draw never came from the former host; this host draws it");
    battle->SelectMiniGame();
  }
  // Set even when no draw was missing: as host, this device answers for the round's draw from now
  // on, and the count is not compared again.
  m_bRoundDrawnHere = true;
  // The curtain closed before the former host's launch came.
  if (m_bEndAnimationDone && !m_bGoToMiniGameRightGiven && !m_bMiniGameLaunched) {
    engine::LogInfo("GameVsState: the round's launch never came from the former host; this host launches it");
    LaunchMiniGameIfHost();
  }
}

void GameVsState::LaunchMiniGameIfHost() {
  if (m_bMiniGameLaunched || !BattleContext::instance()->AmITheServer()) return;
  // The host launches each round once, whatever closes the curtain again.
  m_bMiniGameLaunched = true;
  // The host does not enter the mini-game from here. Like the other device it waits for
  // OnServerMinigameRightGiven, which sets the flag TestGoToMiniGame needs.
  BattleContext::instance()->LaunchMiniGame();
}

void GameVsState::OnEndRouletteAnim() {
  SetLocalReady(Ready::jokerReady);
  BattleContext::instance()->LaunchWaitOpponentProcess(
      Ready::jokerReady, WhileCurrent(Self(), &GameVsState::WaitEveryBodyBeforeLaunchJoker));
}

void GameVsState::WaitEveryBodyBeforeLaunchJoker() {
  const auto battle = BattleContext::instance();
  m_suggestedMiniGame = battle->selectedMiniGame();
  // The mark for a relaunch: the waiting routine compares the count with this value. Taken before
  // a joker can be played in this phase, it cannot already include the draw that a relaunch
  // brings.
  m_nSelectionsAtJokerPhase = battle->nMiniGameSelectionCount();
  // Both flags are cleared for each joker phase, because a relaunched roulette leads back here
  // within the same round.
  m_bJokerChoiceEnded = false;
  m_bJokerChoiceApplied = false;
  ++m_nJokerPhases;
  // Nothing is offered when the battle has no jokers or when the mini-game is forced, where -1
  // stands for no forced game.
  if (!battle->IsBattleWithJoker() || battle->IsForcedMiniGame() != -1) {
    StartGoToNextMiniGame();
    return;
  }
  HudRoundJokerRoot* bar = m_roundHud ? m_roundHud->jokerRoot() : nullptr;
  if (bar == nullptr) {
    // No bar to choose on: the choice is over at once.
    OnEndJokerChoice();
    return;
  }
  // The bar shows what is left of each kind: 3 at the start and 1 used gives 2. A Relaunch used
  // earlier in the round is still counted as used.
  std::vector<int> counts;
  for (int k = 0; k < kJokerKindCount; ++k)
    counts.push_back(m_nStartJoker[static_cast<std::size_t>(k)] - m_nUsedJoker[static_cast<std::size_t>(k)]);
  const auto self = Self();
  bar->Show(
      WhileCurrent(self, &GameVsState::OnEndJokerChoice),
      [self](JokerType joker) {
        if (!IsCurrentState(self.get())) return 0;
        return self->OnJoker(joker);
      },
      std::move(counts), battle->ComputeMiniGameLevelGap(m_suggestedMiniGame));
}

// --- Jokers --------------------------------------------------------------------------------------

int GameVsState::OnJoker(JokerType joker) {
  const std::size_t k = Kind(joker);
  if (k >= static_cast<std::size_t>(kJokerKindCount)) return 0;
  const auto& mine = m_jokersPlayedList[0];
  // One joker of each kind can be played in a phase. It is pending from the press until
  // OnJokerPlayed lists it, so a second press in between is not charged or sent again.
  const bool bPlayed = std::find(mine.begin(), mine.end(), joker) != mine.end();
  if (!bPlayed && !m_bJokerPending[k]) {
    m_bJokerPending[k] = true;
    // Charged at the press, without waiting for the answer. With 2 in stock the first press
    // returns 1, and so does a second press, which sends nothing.
    ++m_nUsedJoker[k];
    if (MV_NetworkPlayer* local = LocalPlayer()) local->CallCmdPlayJoker(static_cast<std::uint8_t>(k));
  }
  return m_nStartJoker[k] - m_nUsedJoker[k];
}

void GameVsState::OnJokerPlayed(int nPlayerId, std::uint8_t nJokerType) {
  // Both numbers arrive with the call, so they are checked before one is cast to a joker kind and
  // the other used as an index.
  if (nJokerType >= kJokerKindCount || nPlayerId < 0 || nPlayerId > 1) {
    engine::LogWarning("GameVsState: joker " + std::to_string(nJokerType) + " of player " + std::to_string(nPlayerId) +
                       " ignored");
    return;
  }
  const auto joker = static_cast<JokerType>(nJokerType);
  m_jokersPlayedList[static_cast<std::size_t>(nPlayerId)].push_back(joker);
  HudRoundJokerRoot* bar = m_roundHud ? m_roundHud->jokerRoot() : nullptr;
  if (bar != nullptr) bar->AddJokerPlayed(nPlayerId, joker);
  const auto battle = BattleContext::instance();
  switch (joker) {
    case JokerType::DoublePoint:
      // Doubling builds up: one such joker takes the multiplier from 1 to 2, a second one from the
      // other player to 4.
      battle->battleMultiplier(battle->battleMultiplier() * 2);
      break;
    case JokerType::Relaunch:
      // Noted here and carried out in ApplyJokerChoice, after both players have ended their
      // choice.
      m_bRelaunch = true;
      if (bar != nullptr) bar->Hide();
      break;
    case JokerType::Equals:
      battle->isMiniGameEqualizer(true);
      if (MiniGameRoulette* roulette = m_roundHud ? m_roundHud->miniGameRoulette() : nullptr)
        roulette->EqualizeLevels(battle->ComputeMiniGameLevelMax(battle->selectedMiniGame()));
      break;
  }
}

void GameVsState::OnEndJokerChoice() {
  // A bar that closes again in the same phase must not start a second barrier.
  if (m_bJokerChoiceEnded) return;
  m_bJokerChoiceEnded = true;
  SetLocalReady(Ready::endJoker);
  BattleContext::instance()->LaunchWaitOpponentProcess(Ready::endJoker,
                                                       WhileCurrent(Self(), &GameVsState::ApplyJokerChoice));
}

void GameVsState::ApplyJokerChoice() {
  if (m_bJokerChoiceApplied) return;
  m_bJokerChoiceApplied = true;
  if (!m_bRelaunch) {
    StartGoToNextMiniGame();
    return;
  }
  // Used up here, so that the next joker phase does not relaunch a second time by itself.
  m_bRelaunch = false;
  const auto battle = BattleContext::instance();
  // The effects of the other jokers are undone, to match CleanJokerPlayed, which gives those
  // jokers back.
  battle->battleMultiplier(1);
  battle->isMiniGameEqualizer(false);
  if (battle->AmITheServer()) {
    CleanJokerPlayed();
    battle->SelectMiniGame();
    if (m_roundHud) m_roundHud->RelaunchRoulette();
    return;
  }
  // This device does not hold the new draw yet, so its roulette and its clean-up wait for the
  // host.
  StartStateRoutine(WaitForRelaunchRouletteRoutine(Self()));
}

// The guest's half of a relaunch. It looks at the draw count once a frame: if the phase began at
// 5, the roulette spins again as soon as the count differs, for example at 6.
engine::Routine GameVsState::WaitForRelaunchRouletteRoutine(std::shared_ptr<GameVsState> self) {
  const auto battle = BattleContext::instance();
  // The host's new draw is a new arrival, even when it names the same mini-game again.
  while (IsCurrentState(self.get()) && battle->nMiniGameSelectionCount() == self->m_nSelectionsAtJokerPhase) {
    if (battle->AmITheServer()) {
      // The former host went before its new draw came: this device, its host now, draws it.
      engine::LogInfo("GameVsState: the relaunch's draw never came from the former host; this host draws it");
      self->CleanJokerPlayed();
      battle->SelectMiniGame();
      if (self->m_roundHud) self->m_roundHud->RelaunchRoulette();
      co_return;
    }
    co_await engine::NextFrame{};
  }
  // The loop also ends when the state was left, so this has to be asked again before the screen is
  // touched.
  if (!IsCurrentState(self.get())) co_return;
  self->CleanJokerPlayed();
  if (self->m_roundHud) self->m_roundHud->RelaunchRoulette();
}

void GameVsState::CleanJokerPlayed() {
  if (HudRoundJokerRoot* bar = m_roundHud ? m_roundHud->jokerRoot() : nullptr) bar->CleanJokerPlayed();
  ResetPlayersJokerPhase();
  for (auto& list : m_jokersPlayedList) list.clear();
  // Lets a kind be played again after the roulette has spun anew.
  m_bJokerPending = {};
  // A relaunch gives the round's other jokers back and stays charged itself.
  m_nUsedJoker[Kind(JokerType::DoublePoint)] = 0;
  // The Relaunch count is left alone so that it reaches ApplyJoker: a Relaunch played before the
  // second spin is still 1 there and is taken from the inventory then.
  m_nUsedJoker[Kind(JokerType::Equals)] = 0;
}

// Settles the jokers when the round is about to start: the backend is told, the inventory reduced,
// the quests advanced, and the counts cleaned last because the steps before need them. Jokers
// given back by a relaunch are at 0 by now and cost nothing.
void GameVsState::ApplyJoker() {
  const auto battle = BattleContext::instance();
  const std::vector<int> used(m_nUsedJoker.begin(), m_nUsedJoker.end());
  if (GameSingleton* root = GameSingleton::SearchInstance(); root != nullptr && root->networkManager() != nullptr)
    root->networkManager()->UseJoker(used, battle->nWebBattleId(), battle->currentRound());
  std::vector<GameItem> items;
  for (int k = 0; k < kJokerKindCount; ++k)
    if (const int n = m_nUsedJoker[static_cast<std::size_t>(k)]; n > 0)
      items.emplace_back(GameItem::ItemType::Joker, k, n, GameItem::ItemSource::Unknown, -1, "", "");
  if (!items.empty()) PlayerData::instance()->inventory().RemoveItems(items, true);
  // The quest advances by the sum over the kinds: 1 DoublePoint and 2 Relaunch count as 3.
  if (const int nTotal = std::accumulate(used.begin(), used.end(), 0); nTotal > 0)
    Quests::CheckQuestsComplete(Quests::QuestType::jokerUse, -1, nTotal);
  CleanJokerPlayed();
}

// --- The way to the mini-game --------------------------------------------------------------------

void GameVsState::StartGoToNextMiniGame() {
  // Reached from the phase without a choice and from ApplyJokerChoice. The flag is not cleared
  // again, so one state object settles its jokers and closes the curtain once.
  if (m_bGoingToMiniGame) return;
  m_bGoingToMiniGame = true;
  StartStateRoutine(GoToNextMiniGameRoutine(Self()));
}

engine::Routine GameVsState::GoToNextMiniGameRoutine(std::shared_ptr<GameVsState> self) {
  co_await engine::WaitSeconds{kGoToMiniGameDelay};
  // Tested before ApplyJoker, so that a state left during the delay charges no jokers.
  if (!IsCurrentState(self.get())) co_return;
  self->ApplyJoker();
  CloseCurtain(WhileCurrent(self, &GameVsState::OnEndTransitionIn));
}

void GameVsState::OnEndTransitionIn() {
  m_bEndAnimationDone = true;
  if (TestGoToMiniGame()) return;
  // A device that does not host waits for the host's launch, and launches itself only if it
  // becomes the host before that launch came (CompleteStepsOwedByTheHost).
  LaunchMiniGameIfHost();
}

void GameVsState::OnServerMinigameRightGiven() {
  m_bGoToMiniGameRightGiven = true;
  TestGoToMiniGame();
}

bool GameVsState::TestGoToMiniGame() {
  // The closed curtain and the host's launch can come in either order. The first to arrive finds
  // the other flag still false and returns; the second one makes the change.
  if (!m_bEndAnimationDone || !m_bGoToMiniGameRightGiven) return false;
  // A repeated call changes nothing but still returns true, so OnEndTransitionIn does not go on to
  // launch.
  if (!m_bMiniGameEntered) {
    m_bMiniGameEntered = true;
    ChangeGameState(std::make_shared<GameMiniGameState>());
  }
  return true;
}

// --- The end of the battle -----------------------------------------------------------------------

void GameVsState::Update() {
  // Comes before the early returns below, because it concerns a round still under way and not the
  // end of the battle.
  if (!m_bMiniGameEntered) CompleteStepsOwedByTheHost();
  if (!m_bIsInit || m_bIsPlayingIntro || m_bLeaving) return;
  const auto battle = BattleContext::instance();
  if (!battle->isBattleEnded()) return;
  if (m_roundHud && m_roundHud->bIsAnimationRunning()) return;
  // The battle's last reports wait for a slow backend's round id: the reset must not drop them.
  const double fNow = engine::Context::Require().time().realtimeSinceStartup();
  // A negative value means not set. The clock starts in the first frame after the result screen's
  // animation, so the animation does not use up the time given to the reports; with none pending
  // there is no wait.
  if (m_fDismissedTime < 0) m_fDismissedTime = fNow;
  if (battle->HasPendingReports()) {
    if (fNow - m_fDismissedTime < kReportWaitSeconds) return;
    engine::LogWarning("GameVsState: the battle's last reports got no round id; the battle ends without them");
  }
  // Makes later frames return early, so the session is stopped and the curtain closed once, even
  // if closing takes many frames.
  m_bLeaving = true;
  // Migration is detached first, so that nothing takes this stop for a lost host.
  if (MV_NetworkManager* manager = MV_NetworkManager::Current()) manager->StopBattleSession();
  battle->Reset();
  CloseCurtain(WhileCurrent(Self(), &GameVsState::OnEndTransitionQuit));
}

void GameVsState::OnEndTransitionQuit() {
  // The hub is entered while the curtain is still closed, and the curtain opens afterwards, so the
  // change itself is not seen.
  ChangeGameState(std::make_shared<GameMainPlaceState>());
  if (GenericTransitionHud* curtain = Curtain()) curtain->StartTransitionOut(nullptr);
  const auto player = PlayerData::instance();
  engine::Advertising& adverts = engine::Advertising::Of(engine::Context::Require());
  // Asked last, with the hub already in place. An advert that is not ready is skipped and not
  // waited for.
  if (adverts.IsReady(GameConstants::ADS_INTERSTITIAL_ID) && !player->freeAds() && player->IsFTUEEnded())
    adverts.Show(GameConstants::ADS_INTERSTITIAL_ID, [](engine::AdShowResult) {});
}

void GameVsState::Exit() {
  GameParams::StopPersistentSoundStatic(kVersusAmb);
  const auto battle = BattleContext::instance();
  // Goes through the players registered now, which may differ from those InitState hooked up. The
  // joker hook holds a shared pointer to this state, so clearing it also releases the object.
  for (int n = 0; n < battle->playerCount(); ++n) {
    if (MV_NetworkPlayer* player = battle->GetPlayer(n)) {
      player->m_onJokerPlayedDlg = nullptr;
      player->m_miniGameLaunchDlg = nullptr;
    }
  }
  if (m_roundHud) m_roundHud->Exit();
  HudManager* hud = HudManager::instance();
  hud->HideHud(GameHudType::round);
  hud->HideHud(GameHudType::vsChampion);
}
