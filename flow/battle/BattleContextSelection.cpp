// The choice of each round's mini-game and the champion and instructor decisions.
#include <algorithm>

#include "account/design/TutorialManager.h"
#include "account/game/GameParams.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/Log.h"
#include "flow/battle/BattleContext.h"
#include "flow/minigame/IMiniGame.h"
#include "toolkit/qvParseTools.h"
#include "toolkit/qvTools.h"

namespace {

constexpr const char* kForcedMiniGameParam = "forcedMiniGame";
constexpr const char* kChanceParam = "nFightChancePercent";
constexpr int kChampionDrawCount = 100;

// The party that runs now, or null.
PartyManager::PartyInfoPtr RunningParty() {
  const auto parties = PartyManager::instance();
  return parties->IsParty() ? parties->GetCurrentParty() : nullptr;
}

// A game this build cannot play is never drawn; without a manager every game counts.
bool IsPlayable(int nMiniGame) {
  // The catalogue test comes before the cast, so the manager is asked only about numbers the
  // catalogue accepts.
  if (!MiniGameCatalogue::IsMiniGame(nMiniGame)) return false;
  const auto manager = IMiniGameManager::Current();
  return !manager || manager->HasMiniGame(static_cast<MiniGames>(nMiniGame));
}

}  // namespace

// Runs once per battle: the flag turns later calls into no-ops, so the call in SelectMiniGame
// keeps the list, the bag and the round count that are already in use.
void BattleContext::InitBattleInfos() {
  if (m_bIsBattleInfosInit) return;
  m_bIsBattleInfosInit = true;
  m_battleAvailableGames = ComputeAvailableMiniGame();
  // The bag deals positions in m_battleAvailableGames, not mini-game numbers, so that list must
  // keep its order for as long as the bag is drawn from.
  m_selector = qvRndArray(static_cast<std::uint32_t>(m_battleAvailableGames.size()), false);
  m_nRoundCount = ComputeRoundCount();
  m_bIsPartyGame = PartyManager::instance()->IsParty();
  // The forced mini-game plays the champion's third round: the ordinary draw of the first cycle
  // leaves it out.
  if (const int nForced = ComputeForcedMiniGame(); nForced >= 0) {
    const auto it =
        std::find(m_battleAvailableGames.begin(), m_battleAvailableGames.end(), static_cast<MiniGames>(nForced));
    // A forced game the players do not share is not in the list and marks nothing. Otherwise its
    // position is marked: the third game of the list marks index 2.
    if (it != m_battleAvailableGames.end())
      m_selector.SetValueAsChoosen(static_cast<std::uint32_t>(it - m_battleAvailableGames.begin()));
  }
  engine::LogInfo("BattleContext: battle set up with " + std::to_string(m_battleAvailableGames.size()) +
                  " mini-games and " + std::to_string(m_nRoundCount) + " rounds");
}

std::vector<MiniGames> BattleContext::ComputeAvailableMiniGame() const {
  // The mask starts with every bit set and keeps those that all players have: 0b0111 and 0b0110
  // leave 0b0110. An empty player list gives 0 instead, since nobody would clear any bit.
  int xMask = m_playerList.empty() ? 0 : ~0;
  for (const auto& p : m_playerList)
    if (p) xMask &= p->availableGames();
  std::vector<MiniGames> available = MiniGameCatalogue::ComputeAvailableMiniGame(xMask);
  std::erase_if(available, [](MiniGames game) { return !IsPlayable(static_cast<int>(game)); });
  if (available.empty()) {
    // Nothing to draw from would leave the roulette without a card; the solo battle's game plays.
    engine::LogWarning("BattleContext: the players share no mini-game; the balloon drill is played");
    available.push_back(MiniGames::BalloonDrill);
  }
  return available;
}

const std::vector<MiniGames>& BattleContext::GetAvailableMiniGames() {
  // Covers a caller that asks before InitBattleInfos has run. The computed list always holds at
  // least one game, so an empty one means it was not computed yet.
  if (m_battleAvailableGames.empty()) m_battleAvailableGames = ComputeAvailableMiniGame();
  return m_battleAvailableGames;
}

// Returns the mini-game a tutorial imposes on this round, or -1 to leave it to the draw. A
// tutorial that has a list decides alone: even when the list gives nothing for the round, the
// check for a new mini-game below is not reached.
int BattleContext::TutorialCandidate() const {
  const auto player = PlayerData::instance();
  const TutorialManager::TutoDataPtr tuto = TutorialManager::GetTutoData(player->sCurrentTutorial(), false);
  if (tuto && tuto->m_miniGames) {
    // A round the list does not name, or names with no mini-game, is drawn.
    const auto& list = *tuto->m_miniGames;
    // A negative round would become a huge index in the unsigned cast, so it counts as 0. With a
    // list of two games, round 2 is past the end and gives -1.
    const auto nRound = static_cast<std::size_t>(std::max(0, m_nRoundCurrent));
    const int nListed = nRound < list.size() ? static_cast<int>(list[nRound]) : -1;
    return IsPlayable(nListed) ? nListed : -1;
  }
  if (!m_bIsFriendDuel && player->IsNewMiniGameWithTutorial()) {
    const int nNext = player->GetNextMiniGameTutorial();
    return IsPlayable(nNext) ? nNext : -1;
  }
  return -1;
}

// Only the host chooses; the result leaves through the RPC at the end. A tutorial's game goes
// before the draw and leaves the bag untouched.
void BattleContext::SelectMiniGame() {
  if (!AmITheServer() || m_bIsBalancingDebug) return;
  // Set up at the launch already; a draw never comes from a bag of another battle.
  InitBattleInfos();
  const int nCandidate = TutorialCandidate();
  MiniGames miniGame;
  if (MiniGameCatalogue::IsMiniGame(nCandidate)) {
    miniGame = static_cast<MiniGames>(nCandidate);
  } else {
    miniGame = ChooseNextMiniGame();
    // A repeat of the previous game is drawn again just once, not in a loop: with a single game
    // available a loop would never end, so a second repeat is accepted.
    if (miniGame == m_selectedMiniGame) miniGame = ChooseNextMiniGame();
  }
  m_selectedMiniGame = miniGame;
  m_bIsSelectedMiniGame = true;
  // The choice travels as one byte, so mini-game numbers must stay within 0 to 255.
  if (MV_NetworkPlayer* host = GetPlayer(0)) host->CallRpcSelectMiniGame(static_cast<std::uint8_t>(miniGame));
}

MiniGames BattleContext::ChooseNextMiniGame() {
  const std::vector<MiniGames>& available = GetAvailableMiniGames();
  // The drawn value indexes the list directly, so a bag of another size is replaced first; a
  // larger one could point past the end.
  if (m_selector.GetNbrValues() != available.size())
    m_selector = qvRndArray(static_cast<std::uint32_t>(available.size()), false);
  return available[m_selector.ChooseValue(false)];
}

// Stores the game in either case, but with bForce false GetMiniGame does not return it and answers
// ConveyorBelt. The counter rises on each call, even when the game stays the same.
void BattleContext::SetSelectedMiniGame(bool bForce, MiniGames miniGame) {
  m_selectedMiniGame = miniGame;
  m_bIsSelectedMiniGame = bForce;
  ++m_nMiniGameSelectionCount;
}

MiniGames BattleContext::GetMiniGame() const {
  return m_bIsSelectedMiniGame ? m_selectedMiniGame : MiniGames::ConveyorBelt;
}

int BattleContext::IsForcedMiniGame() const {
  // Rounds count from 0, so 2 is the third round.
  return m_nRoundCurrent == 2 && m_bIsSpecialBot ? ComputeForcedMiniGame() : -1;
}

int BattleContext::ComputeForcedMiniGame() const {
  const PartyManager::PartyInfoPtr party = RunningParty();
  if (!party) return -1;
  const std::optional<std::string> sForced = party->GetParam(kForcedMiniGameParam);
  if (!sForced || sForced->empty()) return -1;
  // A missing or empty parameter forces nothing, while a name the enum does not know falls back to
  // BalloonDrill.
  const int nForced = static_cast<int>(qvEnumFromName<MiniGames>(*sForced).value_or(MiniGames::BalloonDrill));
  return IsPlayable(nForced) ? nForced : -1;
}

// Asking has a side effect: a true answer marks the game's tutorial as done, so call it once per
// launch and keep the result. The bot test comes first, so a game between players does not use the
// tutorial up.
bool BattleContext::IsMiniGameTutorial() {
  if (!IsBotGame()) return false;
  const auto player = PlayerData::instance();
  if (MiniGameCatalogue::IsMiniGameInMask(player->xMiniGameTutoDone(), m_selectedMiniGame)) return false;
  player->SetMiniGameTutoDone(static_cast<int>(m_selectedMiniGame));
  return true;
}

bool BattleContext::WillBeAnInstructorGame() const {
  if (GameParams::IsJokerEnable() && TutorialManager::GetTutoData(TutorialManager::tutoCondition::firstJoker).second)
    return true;
  return PlayerData::instance()->IsNewMiniGameWithTutorial();
}

// Returns true for an instructor game as well as for a champion; the two flags tell which. The
// instructor wins, and then no champion draw is made.
bool BattleContext::ComputeIfSpecialBattle() {
  m_bIsSpecialBot = false;
  m_bIsInstructor = false;
  if (WillBeAnInstructorGame()) {
    m_bIsInstructor = true;
    return true;
  }
  const PartyManager::PartyInfoPtr party = RunningParty();
  if (!party || !party->IsPartyRunning(qvTools::GetTimeSinceUnixEpoch(false))) return false;
  const PartyManager::PartyDataPtr model = PartyManager::GetPartyData(party->m_sPartyModelId);
  if (!model || model->m_type != PartyTypes::PartyType::champion) return false;
  // Beyond every draw is beyond every draw: the doubled chance cannot overflow.
  int nChance =
      std::clamp(qvParseTools::ParseIntSafe(party->GetParam(kChanceParam).value_or(""), 0), 0, kChampionDrawCount);
  // One draw serves every search until a battle is created.
  if (m_nBattleChampionRnd == -1)
    m_nBattleChampionRnd = engine::Context::Require().random().Range(0, kChampionDrawCount);
  if (party->m_bGoldenTicket) nChance *= 2;
  // The party's first game always meets the champion. After that, a chance of 30 with a draw of 45
  // fails, but a golden ticket makes it 60 and the same draw passes.
  m_bIsSpecialBot = party->m_nGamePlayed == 0 || m_nBattleChampionRnd < nChance;
  if (!m_bIsSpecialBot && !party->m_bGoldenTicket) PlayerData::instance()->SetPartyGoldenTicketInform();
  return m_bIsSpecialBot;
}
