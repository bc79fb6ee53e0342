/*
 * Drives the search for an opponent as a chain of requests, answers and timeouts around one phase
 * value, m_matchMakingState. Enter rebuilds the battle context and picks a route: host a duel,
 * join a duel, search the public list, or pretend to search before a bot battle. An answer from
 * the match maker either moves the route on or falls back, from joining to creating a match and
 * from creating to a solo game. Update turns a wait that has run out into a solo game. Answers
 * come later than their requests, so they are dropped once the state was left, and the handlers
 * also refuse them when the phase has moved on.
 */
#include "flow/states/GameMatchMakingState.h"

#include <algorithm>

#include "account/backend/NetworkBDDManager.h"
#include "account/design/TutorialManager.h"
#include "account/game/GameConstants.h"
#include "account/game/GameParams.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/net/IMatchService.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkMatch.h"
#include "engine/net/NetworkSystem.h"
#include "flow/GameSingleton.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/MatchMakingHud.h"
#include "flow/states/GameMainPlaceState.h"
#include "flow/states/StateSupport.h"
#include "toolkit/qvDicTools.h"

using engine::net::MatchDesc;
using engine::net::MatchInfo;

namespace {

double Now() { return engine::Context::Require().time().realtimeSinceStartup(); }

engine::net::NetworkManager* Manager() {
  engine::net::NetworkManager* manager = engine::net::NetworkManager::Current();
  if (manager == nullptr) engine::LogError("GameMatchMakingState: this device has no network manager");
  return manager;
}

// Logs the missing match maker only when a manager exists, because Manager() has already logged
// the other case; one failure gives one log line. Callers test the result for null.
engine::net::NetworkMatch* MatchMaker() {
  engine::net::NetworkManager* manager = Manager();
  engine::net::NetworkMatch* match = manager != nullptr ? manager->matchMaker() : nullptr;
  if (manager != nullptr && match == nullptr) engine::LogError("GameMatchMakingState: the match maker is not running");
  return match;
}

NetworkBDDManager* Backend() {
  GameSingleton* root = GameSingleton::SearchInstance();
  return root != nullptr ? root->networkManager() : nullptr;
}

// A match-making answer for this state while it is current; dropped once it was left.
template <class... Args>
auto WhileCurrentAnswer(std::shared_ptr<GameMatchMakingState> self,
                        void (GameMatchMakingState::*fn)(bool, const std::string&, Args...)) {
  // The lambda owns the state through self, so the object outlives a request still under way when
  // the state is left. Args is deduced from the handler's own signature, which lets one wrapper
  // serve the list answer and the MatchInfo answers alike.
  return [self = std::move(self), fn](bool success, const std::string& info, Args... args) {
    if (IsCurrentState(self.get())) ((*self).*fn)(success, info, args...);
  };
}

}  // namespace

// --- Entry, frames and exit -----------------------------------------------------------------------

void GameMatchMakingState::Enter() {
  const auto battle = BattleContext::instance();
  HudManager* hud = HudManager::instance();
  // The hook sits on the game root and not on this state, so Exit has to clear it again.
  if (GameSingleton* root = GameSingleton::SearchInstance())
    root->m_onApplicationPauseDlg = WhileCurrent(Self(), &GameMatchMakingState::OnPlayerCancel);
  m_bCanBeCancel = true;
  battle->isInDuelRequestProcess(false);
  hud->bHideMainPlace(true);
  // Nothing of an earlier battle carries over; the duel screens' choice for this one does.
  const bool bDuel = battle->isFriendDuel();
  const bool bDuelHost = battle->isFriendDuelHost();
  const int nDuelId = battle->nFriendDuelId();
  const int nOpponentId = battle->nFriendDuelOpponentId();
  // The duel's values are copied out above this call and written back after it; the branches
  // further down ask the battle again whether it is a duel, so the order must stay.
  battle->Reset();
  if (bDuel) battle->SetDuelInfo(bDuelHost, nDuelId, nOpponentId);

  // Drawn once per entry and used for two waits: the pretended search before a champion battle,
  // and the silence a joining device puts up with in TryJoin. InitInstructorBattle replaces it
  // with 0.
  m_fakeIATime = engine::Context::Require().random().Range(GameParams::CREATION_WAITING_TIME_FAKEIA,
                                                           GameParams::CREATION_WAITING_TIME_BEFORE_SOLO);
  auto self = Self();
  m_duelsToken = PlayerData::instance()->m_onDuelsSet.Add([self](const qvJsonListPtr& duels) {
    if (IsCurrentState(self.get())) self->OnDuelSet(duels);
  });
  m_bIsCancel = false;
  battle->isSpecialBot(false);

  const auto player = PlayerData::instance();
  const TutorialManager::TutoDataPtr tuto = TutorialManager::GetTutoData(player->sCurrentTutorial(), false);
  // True for a player whose tutorial is not over and whose current step is an instructor battle; a
  // step without data counts as no instructor battle.
  const bool bInstructorStep = !player->IsFTUEEnded() && tuto && tuto->m_bIsInstructorBattle;
  bool bChampion = false;
  // The duel is tested first, so ComputeIfSpecialBattle is not asked for one and a duel cannot
  // turn into a champion battle. An instructor step wins in each of the three branches, and its
  // early return skips both the search screen and the start of the match maker.
  if (battle->isFriendDuel()) {
    if (bInstructorStep) return InitInstructorBattle();
  } else if (battle->ComputeIfSpecialBattle()) {
    if (battle->isInstructor() || bInstructorStep) return InitInstructorBattle();
    bChampion = true;
  } else if (bInstructorStep) {
    return InitInstructorBattle();
  }

  m_bShowMatchMakingHud = true;
  hud->ShowHud(GameHudType::matchMaking);
  m_hud = hud->GetHud<MatchMakingHud>(GameHudType::matchMaking);
  if (m_hud) {
    m_hud->cancelDlg(WhileCurrent(self, &GameMatchMakingState::OnPlayerCancel));
    m_hud->Setup(battle->isFriendDuel() ? BattleType::friendly : BattleType::normal, battle->nFriendDuelOpponentId());
    m_hud->EnableCancel();
  }

  // Set before a request goes out, because the list, join and create handlers return at once in
  // another phase.
  m_matchMakingState = matchMakingState::TryJoin;
  // The session manager attaches its host-migration component when the session starts.
  if (engine::net::NetworkManager* manager = Manager()) manager->StartMatchMaker();

  if (battle->isFriendDuel() && battle->isFriendDuelHost()) {
    // A hosted duel waits for the friend without a time limit: with this flag false, the TryCreate
    // branch of Update does not fall back to a bot.
    m_bIsWaitingTimeOut = false;
    CreateInternetMatch(battle->ComputeDuelName(), battle->ComputeDuelPassword());
  } else if (battle->isFriendDuel()) {
    // This concerns the button alone. m_bCanBeCancel stays true, so the application's pause and a
    // failed duel search can still leave through OnPlayerCancel.
    if (m_hud) m_hud->DisableCancel();
    ListDuelMatches();
  } else if (bChampion) {
    // No request goes out for a champion battle. Update starts the bot battle once m_fakeIATime
    // has passed: with a wait of 4 seconds and a timer set at 100, that is the first frame at 104
    // or later.
    m_matchMakingState = matchMakingState::FakeBeforeIA;
    m_creationTimer = Now();
  } else {
    m_bIsWaitingTimeOut = true;
    if (engine::net::NetworkMatch* match = MatchMaker())
      match->ListMatches(0, MATCH_PAGE_SIZE, MATCH_NAME, true, player->ComputeElo(),
                         GameConstants::MATCHMAKING_DOMAIN_ID,
                         WhileCurrentAnswer(self, &GameMatchMakingState::OnInternetMatchList));
  }
}

// Runs the timeouts, the part of the search that no callback drives. FakeBeforeIA and TryCreate
// count from m_creationTimer, TryJoin from m_joinTimer.
void GameMatchMakingState::Update() {
  const double fNow = Now();
  switch (m_matchMakingState) {
    case matchMakingState::FakeBeforeIA:
      if (fNow - m_creationTimer >= m_fakeIATime) CreateSoloGame();
      break;
    case matchMakingState::TryCreate:
      // A client in the middle of its handshake is not dropped for a bot; once it has gone the
      // waiting time starts again.
      if (IsPeerConnected()) {
        m_bPeerWasConnected = true;
        break;
      }
      // Without this restart the time spent with the lost client would count as waiting. With a
      // limit of 8 seconds, a match created at 10 and a client gone at 30, the bot comes at 38 and
      // not at once.
      if (m_bPeerWasConnected) {
        m_bPeerWasConnected = false;
        m_creationTimer = fNow;
      }
      if (m_bIsWaitingTimeOut && fNow - m_creationTimer >= GameParams::CREATION_WAITING_TIME_BEFORE_SOLO) {
        // The running host has to stop before CreateSoloGame starts another one on the same
        // manager; false keeps the flow in this state.
        CancelMatch(false);
        CreateSoloGame();
      }
      break;
    // m_joinTimer is negative until StartClient has succeeded, so the list and join requests
    // themselves are not timed here. With a wait of 5, a client started at 20 and a last message
    // at 23, the match is given up at 28 and not at 25.
    case matchMakingState::TryJoin:
      // Once the host has launched the battle, the match is not abandoned any more; before, the wait
      // counts from the host's last message, so that a slow link meets and a silent one does not.
      if (m_joinTimer > 0 && !BattleContext::instance()->isVsLaunched() &&
          fNow - std::max(m_joinTimer, BattleContext::LastHeardFromOpponent()) >= m_fakeIATime) {
        CancelMatch(false);
        CreateSoloGame();
      }
      break;
    case matchMakingState::TrySolo:
    case matchMakingState::GoGame:
      break;
  }
}

void GameMatchMakingState::Exit() {
  if (GameSingleton* root = GameSingleton::SearchInstance()) root->m_onApplicationPauseDlg = nullptr;
  m_bCanBeCancel = false;
  HudManager* hud = HudManager::instance();
  if (hud->bHideMainPlace()) {
    hud->HideMainPlace();
    hud->HideHud(GameHudType::header);
  }
  // False for an instructor battle, which did not show the screen. The cancel hook is cleared
  // before the screen is hidden, so that a late press has nothing to call.
  if (m_bShowMatchMakingHud && m_hud) {
    m_hud->DisableCancel();
    m_hud->cancelDlg(nullptr);
    if (m_bIsCancel)
      m_hud->Hide();
    else
      hud->HideHud(GameHudType::matchMaking);
  }
  // The subscribed handler holds a shared pointer to this state; removing it also lets the object
  // go.
  if (m_duelsToken) PlayerData::instance()->m_onDuelsSet.Remove(m_duelsToken);
  m_duelsToken = {};
}

// Skips the host's own local connection, which would otherwise make each host look as if it had a
// client, and passes over empty slots. A device that is not hosting has no peer in this sense.
bool GameMatchMakingState::IsPeerConnected() const {
  engine::net::NetworkSystem* net = engine::net::NetworkSystem::Find(engine::Context::Require());
  if (net == nullptr || !net->isHosting()) return false;
  // A connection still in its handshake counts: it is a client on its way.
  for (const auto& conn : net->server().connections())
    if (conn && !conn->isLocal()) return true;
  return false;
}

// --- Searches -------------------------------------------------------------------------------------

void GameMatchMakingState::InitInstructorBattle() {
  BattleContext::instance()->isInstructor(true);
  // A wait of 0 lets the FakeBeforeIA branch, which champion battles also use, start the solo game
  // in the first Update after entry.
  m_fakeIATime = 0;
  m_bShowMatchMakingHud = false;
  m_matchMakingState = matchMakingState::FakeBeforeIA;
  m_creationTimer = Now();
}

void GameMatchMakingState::CreateInternetMatch(const std::string& matchName, const std::string& sPassword) {
  engine::net::NetworkMatch* match = MatchMaker();
  if (match == nullptr) {
    // Calls the handler directly with a failure, so that a missing match maker takes the same way
    // as a refused creation and ends in a bot battle.
    OnInternetMatchCreate(false, "no match maker", MatchInfo{});
    return;
  }
  match->CreateMatch(matchName, GameConstants::PLAYER_COUNT, true, sPassword, "", "",
                     PlayerData::instance()->ComputeElo(), GameConstants::MATCHMAKING_DOMAIN_ID,
                     WhileCurrentAnswer(Self(), &GameMatchMakingState::OnInternetMatchCreate));
}

void GameMatchMakingState::ListDuelMatches() {
  engine::net::NetworkMatch* match = MatchMaker();
  if (match == nullptr) {
    // Goes through the list handler's failure branch, which for a duel is a cancel back to the
    // hub.
    OnInternetMatchList(false, "no match maker", {});
    return;
  }
  match->ListMatches(0, MATCH_PAGE_SIZE, BattleContext::instance()->ComputeDuelName(), false, 0,
                     GameConstants::MATCHMAKING_DOMAIN_ID,
                     WhileCurrentAnswer(Self(), &GameMatchMakingState::OnInternetMatchList));
}

// Turns a list into one join request: the last entry for a duel, the first entry inside the rating
// window for a public search. When a public search finds nothing that fits, the player's own match
// is created instead. The phase stays TryJoin throughout, as the join and create handlers expect
// it.
void GameMatchMakingState::OnInternetMatchList(bool success, const std::string& extendedInfo,
                                               const std::vector<MatchDesc>& matches) {
  if (m_matchMakingState != matchMakingState::TryJoin) return;
  const auto battle = BattleContext::instance();
  const bool bDuel = battle->isFriendDuel();
  if (!success) engine::LogInfo("Couldn't connect to match maker: " + extendedInfo);
  // A duel meets in its own private match only: without a list there is nobody to meet.
  if (!success || matches.empty()) {
    if (bDuel)
      OnPlayerCancel();
    else
      CreateInternetMatch(MATCH_NAME, "");
    return;
  }
  engine::net::NetworkMatch* match = MatchMaker();
  if (match == nullptr) return;
  const auto onJoin = WhileCurrentAnswer(Self(), &GameMatchMakingState::OnJoinInternetMatch);
  if (bDuel) {
    match->JoinMatch(matches.back().networkId, battle->ComputeDuelPassword(), "", "", 0,
                     GameConstants::MATCHMAKING_DOMAIN_ID, onJoin);
    return;
  }
  const auto player = PlayerData::instance();
  const std::array<int, 2> window = player->ComputeEloSearch();
  for (const MatchDesc& desc : matches) {
    // Both ends of the window are included: a window of 900 to 1100 takes 900 and 1100 and passes
    // over 1101. The order of the list decides, not the closest rating.
    if (desc.averageEloScore < window[0] || desc.averageEloScore > window[1]) continue;
    player->InsertOpponentLevel(PlayerData::OpponentLevelFromElo(desc.averageEloScore));
    match->JoinMatch(desc.networkId, "", "", "", player->ComputeElo(), GameConstants::MATCHMAKING_DOMAIN_ID, onJoin);
    return;
  }
  engine::LogInfo("No corresponding matches in list!");
  CreateInternetMatch(MATCH_NAME, "");
}

void GameMatchMakingState::OnJoinInternetMatch(bool success, const std::string& extendedInfo,
                                               const MatchInfo& matchInfo) {
  if (m_matchMakingState != matchMakingState::TryJoin) return;
  engine::net::NetworkManager* manager = Manager();
  if (success && manager != nullptr && manager->StartClient(matchInfo)) {
    // Starts the timeout in Update's TryJoin branch. A refused join, a missing manager and a
    // client that could not start skip this and share the fallback below.
    m_joinTimer = Now();
    return;
  }
  engine::LogError("Join match failed: " + extendedInfo);
  if (BattleContext::instance()->isFriendDuel())
    OnPlayerCancel();
  else
    CreateInternetMatch(MATCH_NAME, "");  // the player's own match rather than a search that never ends
}

void GameMatchMakingState::OnInternetMatchCreate(bool success, const std::string& extendedInfo,
                                                 const MatchInfo& matchInfo) {
  if (m_matchMakingState != matchMakingState::TryJoin) return;
  engine::net::NetworkManager* manager = Manager();
  if (success && manager != nullptr) {
    m_matchMakingState = matchMakingState::TryCreate;
    m_creationTimer = Now();
    engine::LogInfo("Create match succeeded");
    manager->SetMaxConnections(GameConstants::PLAYER_COUNT);
    // The host is started only if the server could listen first. If either step fails, the phase
    // goes back and control falls out of the block to the solo game at the end.
    if (manager->ResetServerAndListen(matchInfo, engine::net::NetworkManager::kDefaultMatchPort) &&
        manager->StartHost(matchInfo))
      return;
    m_matchMakingState = matchMakingState::TryJoin;
  }
  // No match maker answering is the expected way to a bot battle, not a fault to report.
  if (extendedInfo == engine::net::kMatchMakerUnreachable)
    engine::LogInfo("Create match failed: " + extendedInfo);
  else
    engine::LogError("Create match failed: " + extendedInfo);
  CreateSoloGame();
}

// --- Bot battles ----------------------------------------------------------------------------------

void GameMatchMakingState::CreateSoloGame() {
  // Changed before anything else, so that a list, join or create answer still under way is refused
  // by its handler and cannot disturb the bot battle.
  m_matchMakingState = matchMakingState::TrySolo;
  engine::net::NetworkManager* manager = Manager();
  if (manager == nullptr) return;
  manager->SetMaxConnections(1);
  manager->StartLocalHost();
  BattleContext::instance()->SetSelectedMiniGame(false, MiniGames::BalloonDrill);
  if (engine::Component* owner = StateRoutineOwner()) owner->StartRoutine(CreateSoloGameRoutine(Self()));
}

// Tries to spawn the bot once a frame until SpawnElement returns an object, and ends as soon as
// the state is left. The shared pointer is a parameter, so the coroutine itself keeps the state
// object alive between frames.
engine::Routine GameMatchMakingState::CreateSoloGameRoutine(std::shared_ptr<GameMatchMakingState> self) {
  const auto battle = BattleContext::instance();
  battle->isPracticeGame(false);
  battle->isBalancingDebug(false);
  for (;;) {
    if (!IsCurrentState(self.get())) co_return;
    // Nothing is spawned until the host's own player object has registered.
    if (engine::GameObject* bot = battle->SpawnElement(MV_NetworkPlayer::BOT_TEMPLATE)) {
      MV_NetworkPlayer::InitBot(*bot);
      self->m_matchMakingState = matchMakingState::GoGame;
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

// --- Cancel and crossed duels ---------------------------------------------------------------------

void GameMatchMakingState::CancelMatch(bool bGoToMainPlace) {
  const auto self = Self();  // the change of state below must not end this call's object
  const auto battle = BattleContext::instance();
  m_bIsCancel = true;
  // The duel flag and id are read before Reset because the backend is told about the duel last,
  // when the battle no longer holds them.
  const bool bDuel = battle->isFriendDuel();
  const int nDuelId = battle->nFriendDuelId();
  if (engine::net::NetworkManager* manager = Manager()) {
    manager->StopHost();
    manager->StopMatchMaker();
  }
  // A negative value switches the TryJoin timeout off, so that Update does not give up the same
  // join again in the next frame.
  m_joinTimer = -1;
  battle->Reset();
  if (bGoToMainPlace) {
    // Must come before the change of state: Exit runs during that change and hides the main place
    // and the header while this flag is still true, which would leave the hub without them.
    HudManager::instance()->bHideMainPlace(false);
    ChangeGameState(std::make_shared<GameMainPlaceState>());
  }
  if (bDuel)
    if (NetworkBDDManager* backend = Backend()) backend->CancelDuel(nDuelId);
}

void GameMatchMakingState::OnPlayerCancel() {
  if (!m_bCanBeCancel) return;
  // Read first, and the backend told first, because CancelMatch resets the battle and with it the
  // answer to whether this was a duel.
  const bool bDuel = BattleContext::instance()->isFriendDuel();
  if (NetworkBDDManager* backend = Backend())
    backend->CancelBattle(static_cast<int>(bDuel ? BattleType::friendly : BattleType::normal));
  CancelMatch(true);
}

// Settles the case of two friends who each host a duel for the other; both devices apply the same
// rule, and the lower id wins. If this player hosts duel 42 and the friend hosts 40, this device
// drops 42 and joins 40. The friend's device finds 42, which is not below its own 40, and goes on
// hosting.
void GameMatchMakingState::OnDuelSet(const qvJsonListPtr& duels) {
  const auto battle = BattleContext::instance();
  if (!battle->isFriendDuel() || !battle->isFriendDuelHost() || !duels) return;
  const int nOpponentId = battle->nFriendDuelOpponentId();
  for (const qvJsonValue& entry : *duels) {
    const qvJsonObjectPtr duel = entry.AsObject();
    if (qvDicTools::GetValueInt32(duel, "nHostId", -1) != nOpponentId) continue;
    const int nDuelId = qvDicTools::GetValueInt32(duel, "nDuelId", -1);
    if (nDuelId >= battle->nFriendDuelId()) return;
    // Both friends invited each other: the older duel is played, this player as its guest.
    CancelMatch(false);
    // Has to follow CancelMatch, which withdraws the current duel by its id and then resets the
    // battle. Set any earlier, the friend's duel would be the one withdrawn and forgotten.
    battle->SetDuelInfo(false, nDuelId, nOpponentId);
    if (m_hud) m_hud->DisableCancel();
    // The player's own match may already have moved the phase to TryCreate, where the list and
    // join handlers would ignore their answers. The match maker is started again below because
    // CancelMatch stopped it.
    m_matchMakingState = matchMakingState::TryJoin;
    m_bIsCancel = false;
    if (engine::net::NetworkManager* manager = Manager()) manager->StartMatchMaker();
    ListDuelMatches();
    return;
  }
}
