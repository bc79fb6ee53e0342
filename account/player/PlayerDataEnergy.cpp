/*
 * Runs the energy clock, prices battles and picks the rating range for matchmaking. m_energyTimer
 * holds the Unix time at which the current regeneration period began, and 0 means that no period
 * runs. RefreshEnergyTimer pays the periods missed, then starts a per-frame routine that pays
 * later ones through AddLife. The level gaps recorded by InsertOpponentLevel steer
 * GetAvailableDifficulty, whose answer shifts the results of ComputeElo and ComputeEloSearch.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "account/backend/IBackendClientHost.h"
#include "account/game/GameConstants.h"
#include "account/game/GameParams.h"
#include "account/game/IGameRoot.h"
#include "account/party/PartyInfo.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/Scene.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvTools.h"

namespace {

constexpr std::int64_t LIFE_PERIOD = GameParams::TIME_FOR_LIFE_GAIN;
constexpr float PARTY_RANK_REFRESH_DELAY = 300.0f;

// Signed, so that a clock moved back gives a negative span instead of a wrapped huge one.
std::int64_t Now() { return qvTools::GetTimeSinceUnixEpoch(false); }
double RealTime() { return engine::Context::Require().time().realtimeSinceStartup(); }
NetworkBDDManager* Backend() { return engine::Context::Require().scene().FindObjectOfType<NetworkBDDManager>(); }

// What each kind of battle costs while energy counts; the tutorial's battles are free.
struct BattleCost {
  BattleType eType;
  int nCost;
};
constexpr std::array<BattleCost, 4> BATTLE_COSTS{{
    {BattleType::normal, GameConstants::BATTLE_COST_COMPETITION},
    {BattleType::friendly, GameConstants::BATTLE_COST_FRIENDLY},
    {BattleType::champion, GameConstants::BATTLE_COST_COMPETITION},
    {BattleType::tutorial, 0},
}};

int CostOf(BattleType eType) {
  for (const BattleCost& cost : BATTLE_COSTS)
    if (cost.eType == eType) return cost.nCost;
  // A battle type that is absent from the table is charged the competition price.
  return GameConstants::BATTLE_COST_COMPETITION;
}

// How far from the player's own rating a joined match may lie, and what the player's match shows.
struct RatingWindow {
  PlayerData::DifficultySearchMode eMode;
  // Added to the rating in ComputeElo only; the search range ignores it.
  int nShift;
  // nBelow and nAbove are distances, both positive: ComputeEloSearch subtracts the first and adds
  // the second.
  int nBelow;
  int nAbove;
};
// Level 12 gives a rating of 1200. Normal shows 1200 and searches 700 to 1700, noEasy shows 1220
// and searches 800 to 1700, noHard shows 1180 and searches 700 to 1600.
constexpr std::array<RatingWindow, 3> RATING_WINDOWS{{
    {PlayerData::DifficultySearchMode::normal, 0, 500, 500},
    {PlayerData::DifficultySearchMode::noEasy, 20, 400, 500},
    {PlayerData::DifficultySearchMode::noHard, -20, 500, 400},
}};

const RatingWindow& WindowOf(PlayerData::DifficultySearchMode eMode) {
  for (const RatingWindow& window : RATING_WINDOWS)
    if (window.eMode == eMode) return window;
  // The fallback is taken by position, so the normal window has to stay first in the table.
  return RATING_WINDOWS[0];
}

// The player holds the current party's golden ticket and the party is on.
bool IsGoldenTicketPartyOn() {
  const PartyManager::PartyInfoPtr party = PartyManager::instance()->GetCurrentParty();
  return party && party->m_bGoldenTicket && party->IsPartyRunning(static_cast<std::uint32_t>(Now()));
}

constexpr int ELO_PER_LEVEL = 100;
// A delta beyond this, either way, means the opponent was out of the player's league.
constexpr int LEVEL_GAP = 1;

}  // namespace

int PlayerData::CurrentEnergy() const { return m_inventory.GetItemValue(GameItem::ItemType::Energy, 0); }

// Returns -1 when there is nothing to wait for, because battles are free or energy is full; 0
// means that the last point is due.
std::int64_t PlayerData::GetTimeBeforeEnergyFull() const {
  const int nEnergy = CurrentEnergy();
  if (IsUnlimitedEnergyGame() || nEnergy >= m_maxEnergy) return -1;
  // With energy 3 of 5, the end lies two periods after the start of the current one. The clamp
  // covers an end that has already passed.
  const std::int64_t nLeft = LIFE_PERIOD * (m_maxEnergy - nEnergy) + static_cast<std::int64_t>(m_energyTimer) - Now();
  return std::max<std::int64_t>(0, nLeft);
}

void PlayerData::UseLife(int nValue) {
  m_inventory.RemoveItemValue(GameItem::ItemType::Energy, 0, nValue, true);
  // A period already under way goes on, so spending a second point does not restart the wait for
  // the first.
  if (m_energyTimer == 0 && CurrentEnergy() < m_maxEnergy) m_energyTimer = static_cast<std::uint32_t>(Now());
  InternalSave();
}

void PlayerData::AddLife(int nAdd, GameItem::ItemSource eSource, bool bCanBeExtra) {
  const int nValue = CurrentEnergy();
  // With energy 4 of 5 and nAdd 3, only 1 is added. Energy already above the maximum makes the
  // difference negative, and the next line then returns without a save.
  if (!bCanBeExtra) nAdd = std::min(m_maxEnergy - nValue, nAdd);
  if (nAdd <= 0) return;
  if (NetworkBDDManager* bdd = Backend()) bdd->AddEnergy(nAdd, eSource, true);
  // The backend books the gain later; the screens show it at once.
  m_onEnergyChange(nValue + nAdd);
  // nValue was read before the backend call, so the sum is right whether or not the inventory has
  // already changed. Below the maximum a new period starts now; at or above it, 0 stops the
  // countdown.
  m_energyTimer = nValue + nAdd < m_maxEnergy ? static_cast<std::uint32_t>(Now()) : 0;
  InternalSave();
}

void PlayerData::RefreshEnergyTimer() {
  // Free battles regenerate nothing, as in the routine: the timer keeps its value.
  if (!IsUnlimitedEnergyGame()) CatchUpEnergy();
  // Two routines at once would both pay for the same period, so the earlier one ends first. If no
  // root is found below, none runs.
  StopPlayerTimeRoutine();
  // Only the game's own root runs the routine: making one here would start the whole game.
  const std::shared_ptr<IGameRoot> gameRoot = IGameRoot::Current();
  engine::Component* root = gameRoot ? gameRoot->FindRoutineOwner() : nullptr;
  if (root == nullptr) {
    engine::LogInfo("PlayerData: no application root, the energy routine waits for the next login");
    return;
  }
  // The owner is kept because the routine has to be stopped through the component that started it.
  m_playerTimeRoutineOwner = root;
  m_playerTimeRoutine = root->StartRoutine(PlayerDataRoutine());
}

void PlayerData::CatchUpEnergy() {
  const int nValue = CurrentEnergy();
  const std::int64_t nNow = Now();
  if (nValue < m_maxEnergy && m_energyTimer == 0) {
    // No period was running (new device, energy spent elsewhere): one starts now, none is owed.
    m_energyTimer = static_cast<std::uint32_t>(nNow);
    InternalSave();
    return;
  }
  int nAdded = 0;
  std::int64_t nTimer = m_energyTimer;
  // With energy 1 of 5 and a timer set two and a half periods ago, the loop runs twice and nAdded
  // is 2. A clock moved back makes the condition false at once, so nothing is paid.
  while (nValue + nAdded < m_maxEnergy && nTimer + LIFE_PERIOD < nNow) {
    nTimer += LIFE_PERIOD;
    ++nAdded;
  }
  // If energy was full on entry, the loop never ran and this clears a leftover timer.
  m_energyTimer = nValue + nAdded >= m_maxEnergy ? 0 : static_cast<std::uint32_t>(nTimer);
  if (nAdded > 0) AddLife(nAdded, GameItem::ItemSource::Time, false);
}

engine::Routine PlayerData::PlayerDataRoutine() {
  // Only the device's own mirror is served: a replaced or destroyed one is never touched.
  while (IsInstanceValid() && instance().get() == this) {
    UpdateEnergyTimer();
    UpdatePartyRankRefresh();
    co_await engine::NextFrame{};
  }
}

void PlayerData::UpdateEnergyTimer() {
  if (m_energyTimer == 0 || IsUnlimitedEnergyGame()) return;
  // Measured through a lambda because AddLife may move m_energyTimer, after which the first
  // reading is out of date. A clock moved back counts as 0 elapsed, so the full period is shown.
  auto elapsed = [this] { return std::max<std::int64_t>(0, Now() - static_cast<std::int64_t>(m_energyTimer)); };
  std::int64_t nElapsed = elapsed();
  if (nElapsed >= LIFE_PERIOD) {
    // At most one point is paid per frame.
    AddLife(1, GameItem::ItemSource::Time, false);
    nElapsed = elapsed();
  }
  // Stays 0 when energy is full. It also stays 0 when AddLife has just granted the last point and
  // cleared the timer while the inventory still shows the old value.
  int nRemain = 0;
  if (CurrentEnergy() >= m_maxEnergy)
    m_energyTimer = 0;
  else if (m_energyTimer != 0)
    nRemain = static_cast<int>(std::max<std::int64_t>(0, LIFE_PERIOD - nElapsed));
  m_onEnergyTimerChange(nRemain);
}

void PlayerData::UpdatePartyRankRefresh() {
  // Zero or a negative time means that no refresh has been asked for.
  if (m_fRefreshPartyRankTime <= 0 || RealTime() <= m_fRefreshPartyRankTime) return;
  // Cleared before the backend is looked up, so one request leads to one attempt, even when no
  // backend is found.
  m_fRefreshPartyRankTime = -1.0f;
  if (NetworkBDDManager* bdd = Backend()) bdd->CheckRankPreviousParty();
}

void PlayerData::StopPlayerTimeRoutine() {
  if (m_playerTimeRoutine && m_playerTimeRoutineOwner) m_playerTimeRoutineOwner->StopRoutine(m_playerTimeRoutine);
  // With both handles cleared, a second call does nothing.
  m_playerTimeRoutine = {};
  m_playerTimeRoutineOwner.Reset();
}

bool PlayerData::IsPlayerTimeRoutineRunning() const {
  // A set handle is not enough: the routine ends by itself when the instance is replaced, so the
  // scheduler is asked as well.
  return m_playerTimeRoutine && m_playerTimeRoutineOwner &&
         engine::Context::Require().routines().IsRunning(m_playerTimeRoutine);
}

void PlayerData::AskToRefreshPartyRank() {
  // A further request replaces the deadline, so the refresh comes 300 seconds after the latest
  // one.
  m_fRefreshPartyRankTime = static_cast<float>(RealTime()) + PARTY_RANK_REFRESH_DELAY;
}

bool PlayerData::CheckAndLaunchBattle(BattleType battleType) {
  // Energy is only compared here, not deducted: UseEnergy receives the battle type, not the cost.
  // A cost of 0 passes with no energy left.
  const int nCost = IsUnlimitedEnergyGame() ? 0 : CostOf(battleType);
  if (CurrentEnergy() < nCost) return false;
  // Sent for free battles too: the backend books every battle's start.
  if (NetworkBDDManager* bdd = Backend()) bdd->UseEnergy(static_cast<int>(battleType));
  if (const std::shared_ptr<IBackendClientHost> host = IBackendClientHost::Current()) host->LaunchMatchMaking();
  return true;
}

PlayerData::DifficultySearchMode PlayerData::GetAvailableDifficulty() const {
  // Each entry is an opponent's level minus the player's, newest last. One opponent too strong is
  // enough for noHard, while noEasy takes two too weak in a row: {-3, 2} gives noHard, {-3, -2}
  // gives noEasy and {0, -2} gives normal.
  const std::vector<int>& deltas = m_lastOpponentLevelDeltaList;
  if (deltas.empty()) return DifficultySearchMode::normal;
  const int nLast = deltas.back();
  if (nLast > LEVEL_GAP) return DifficultySearchMode::noHard;
  if (nLast >= -LEVEL_GAP || deltas.size() == 1) return DifficultySearchMode::normal;
  return deltas[deltas.size() - 2] < -LEVEL_GAP ? DifficultySearchMode::noEasy : DifficultySearchMode::normal;
}

int PlayerData::OpponentLevelFromElo(double fAverageElo) {
  // Halves go to the even neighbour, whatever the rounding mode of the device.
  if (!std::isfinite(fAverageElo)) return 0;
  // The bounds keep the casts below within the range of int.
  const double fLevel = std::clamp(fAverageElo / ELO_PER_LEVEL, -1e9, 1e9);
  const double fFloor = std::floor(fLevel);
  const double fFraction = fLevel - fFloor;
  const auto nFloor = static_cast<std::int64_t>(fFloor);
  // 250 gives 2.5 and rounds to 2, 350 gives 3.5 and rounds to 4. The test is != 0 because a
  // negative odd number leaves -1: for -250 the floor is -3, so the result is -2.
  if (fFraction > 0.5 || (fFraction == 0.5 && nFloor % 2 != 0)) return static_cast<int>(nFloor + 1);
  return static_cast<int>(nFloor);
}

int PlayerData::PlayerLevel() const { return m_levelInfos.nLevel(); }

int PlayerData::ComputeElo() const { return PlayerLevel() * ELO_PER_LEVEL + WindowOf(GetAvailableDifficulty()).nShift; }

std::array<int, 2> PlayerData::ComputeEloSearch() const {
  const RatingWindow& window = WindowOf(GetAvailableDifficulty());
  const int nElo = PlayerLevel() * ELO_PER_LEVEL;
  return {nElo - window.nBelow, nElo + window.nAbove};
}

void PlayerData::InsertOpponentLevel(int nLevel) {
  // The gap is fixed at the level the player has now; a later level-up does not change older
  // entries.
  m_lastOpponentLevelDeltaList.push_back(nLevel - PlayerLevel());
  while (m_lastOpponentLevelDeltaList.size() > MAX_LEVEL_DELTAS)
    m_lastOpponentLevelDeltaList.erase(m_lastOpponentLevelDeltaList.begin());
  InternalSave();
}

void PlayerData::GetOpponentLevel(int nLevel) {
  const std::shared_ptr<IBackendClientHost> host = IBackendClientHost::Current();
  // Records a level rather than returning one. Bot games and friend duels are left out, so they do
  // not affect the difficulty; without a host the level is recorded.
  if (host && (host->IsBotGame() || host->IsFriendDuel())) return;
  InsertOpponentLevel(nLevel);
}

std::string PlayerData::GetPlayButtonText(BattleType battleType) const {
  std::string sLabel = qvLanguageManager::instance()->GetString("str_mainPlace_playBtn");
  const std::shared_ptr<IBackendClientHost> host = IBackendClientHost::Current();
  const bool bPaying = !IsUnlimitedEnergyGame() && !(host && host->WillBeAnInstructorGame());
  const int nCost = CostOf(battleType);
  // The placeholder is replaced even when there is no cost to show, otherwise the raw %VALUE%
  // would appear on the button.
  qvTools::ReplaceAll(sLabel, "%VALUE%", bPaying && nCost > 0 ? std::to_string(nCost) : "");
  // The ticket's sprite takes the place of sprite 2, while a cost already filled in stays in the
  // label.
  if (IsGoldenTicketPartyOn()) return sLabel + "<sprite=4>";
  return bPaying ? sLabel + "<sprite=2>" : sLabel;
}
