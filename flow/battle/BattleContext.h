#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/game/BattleResultType.h"
#include "account/game/BattleType.h"
#include "account/game/MiniGames.h"
#include "account/quests/Quests.h"
#include "engine/Object.h"
#include "flow/network/MV_NetworkPlayer.h"
#include "toolkit/json/qvJsonValue.h"
#include "toolkit/qvEnumTraits.h"
#include "toolkit/qvRndArray.h"
#include "toolkit/qvSingleton.h"

namespace engine {
class GameObject;
class Routine;
}  // namespace engine

// The one battle that runs on this device: its registered player objects (the local player
// first), the kind of battle, its rounds and scores, its backend ids and the set-up the host
// shares with the other device. The host decides (it draws the mini-games and creates the battle
// on the backend); the other device mirrors through the player objects' remote calls.
//
// The screens and states that a battle drives are reached through the hooks below, which the
// game flow fills when it wires its HUDs and states; an unfilled hook is skipped.
class BattleContext : public qvSingleton<BattleContext> {
 public:
  using BattleType = ::BattleType;
  using readyState = MV_NetworkPlayer::readyState;
  using Stats = std::map<int, int>;
  enum class MiniGameDifficulty : int { easy = 0, medium = 1, hard = 2, champion = 3, fiesta = 4 };
  using ResultType = ::BattleResultType;
  enum class LeaderBoardStatus : int { none = 0, waiting = 1, valid = 2 };
  // A hostile or mistaken count would end the battle at once or never.
  static constexpr int ROUND_COUNT_MIN = 1;
  static constexpr int ROUND_COUNT_MAX = 9;
  static constexpr int DEFAULT_ROUND_COUNT = 3;
  // The statistic a mini-game counts its good actions under.
  static constexpr int GOOD_ACTION_STAT = 0;

  using OnLaunchVsDlg = std::function<void(std::function<void()> onCurtainClosed)>;
  using Action = std::function<void()>;

  // Disables the match-making screen's cancel button when that screen exists.
  Action m_onDisableMatchMakingCancel;
  // Shows the transition curtain and closes it, calling the argument once it is closed.
  OnLaunchVsDlg m_onLaunchVs;
  // Changes the game state to a new versus state.
  Action m_onGoToVsState;
  // Changes the game state to a new mini-game state (practice games only).
  Action m_onLaunchMiniGameState;
  // The waiting screen of the ready steps.
  Action m_onShowWaitingOpponent;
  Action m_onHideWaitingOpponent;
  // The end of a practice game: the developer launcher.
  Action m_onGoToMainMenuState;

  // --- Player registry --------------------------------------------------------------------------
  // The local player goes first; any other (the remote player's object, a bot) is appended.
  void RegisterPlayer(MV_NetworkPlayer* player);
  // Removes that very object; nothing happens when it is absent.
  void UnRegisterPlayer(MV_NetworkPlayer* player);
  // Null when the index is not below the count.
  MV_NetworkPlayer* GetPlayer(int nPlayerId) const;
  int playerCount() const { return static_cast<int>(m_playerList.size()); }
  // A registered player object is both on the host side and the local player.
  bool AmITheServer() const;
  // Spawns the template through the host's own player object; null when this device does not
  // host or nobody is registered.
  engine::GameObject* SpawnElement(const std::string& sTemplate);
  // Every player after index 0 is a bot (also true with the local player alone).
  bool IsBotGame() const;
  // Drops the link to the opponent: the host its client's, a client its own to the host.
  // Nothing happens when that player is not registered (any more).
  void Disconnect();

  // --- Scores -----------------------------------------------------------------------------------
  // Only the local player's predicted score moves; any other index changes nothing.
  void AddPoint(int nPoints, int nPlayerId);
  void SetPoint(int nPoints, int nPlayerId);
  // The local player and, on the host, every bot move their round score into their total.
  void AddMiniGameScoreToTotalScore();
  // Strictly more points than the opponent (a tie is a defeat on both); true alone. Once the
  // battle's result was taken after its last round, that result.
  bool IsPlayerWinner() const;
  // The same on the round scores alone.
  bool IsMiniGamePlayerWinner() const;
  // Player 0's battle points minus player 1's; 0 alone.
  int GetPlayerGap() const;
  // Index of the player with the unique highest round score, -1 when the highest is shared;
  // predicted scores when bLocal, host-confirmed ones otherwise.
  int GetLeader(bool bLocal) const;
  // The social network's share text of the result.
  std::string GetFinalText() const;
  // The local player and, on the host, every bot send their round score now rather than at the
  // next synchronisation: both devices then decide the round on the same numbers.
  void SyncScoresNow();

  // --- Rounds, levels and bots ------------------------------------------------------------------
  // The number of rounds of a new battle, within ROUND_COUNT_MIN..ROUND_COUNT_MAX.
  int ComputeRoundCount() const;
  // Kept within ROUND_COUNT_MIN..ROUND_COUNT_MAX.
  void SetClientInfos(int nRoundCount);
  int GetPlayerMiniGameLevel(MiniGames miniGame) const;
  // Player 1's level minus player 0's; 0 unless two players play.
  int ComputeMiniGameLevelGap(MiniGames miniGame) const;
  int ComputeMiniGameLevelMax(MiniGames miniGame) const;
  // The difficulty of the current round: the last entry past the end, easy without a list.
  MiniGameDifficulty botDifficulty() const;
  // Null takes the shuffled list of the local player's level from the bot table.
  void InitBotDifficulty(const std::vector<int>* nDifficulty);

  // --- Readiness --------------------------------------------------------------------------------
  // False with fewer than 2 players; otherwise every player is at that state, or a bot plays.
  bool IsEveryBodyReady(readyState stateWanted) const;
  bool IsBattleWithJoker() const;
  // Waits, once a frame on the root, until every player reported the state, then calls dlg. The
  // waiting screen shows after OPPONENT_WAITING_TIME_BEFORE_HUD, the link to the opponent drops
  // once after OPPONENT_WAITING_TIME_BEFORE_DISCONNECT. A wait of a battle that was reset since
  // ends silently. At a miniGameEnded step the round's quests, and after the last round the
  // battle's result and end, are settled before dlg runs.
  void LaunchWaitOpponentProcess(readyState waitingState, Action dlg);
  // Real time since start-up of the last message from the other device; -1 without one.
  static double LastHeardFromOpponent();

  // --- Host broadcasts, through the host's own player object ------------------------------------
  void GoToVsScreen();
  void LaunchMiniGame();
  void SetNextRound();
  // True the first time in a battle: the launch runs once per battle.
  bool MarkBattleLaunched();
  bool isBattleLaunched() const { return m_bIsBattleLaunched; }
  // The host's launch of the versus state reached this device.
  void MarkVsLaunched() { m_bIsVsLaunched = true; }
  bool isVsLaunched() const { return m_bIsVsLaunched; }
  // A mini-game was launched (on every device): its backend id comes later.
  void OnMiniGameLaunched();
  // The host's relay of a round's backend id (0-based round); NO_ROUND_ID when the backend
  // refused that round.
  void OnMiniGameIdReceived(int nMiniGameId, int nRound);
  // The backend id of a round that has none: its creation (or the battle's) was refused.
  static constexpr int NO_ROUND_ID = -1;

  // --- Friend duel ------------------------------------------------------------------------------
  void SetDuelInfo(bool bHost, int nDuelId, int nOpponentId);
  // A duel that could not be paid for is off.
  void ClearDuelRequest();
  // "#" host id "#" guest id "#": both devices build the same name.
  std::string ComputeDuelName() const;
  std::string ComputeDuelPassword() const;

  // --- Mini-game selection ----------------------------------------------------------------------
  // Sets the battle up: the mini-games open to both players, the draw bag, the round count, the
  // party flag and the forced mini-game's place in the bag. Once per battle, however often asked.
  void InitBattleInfos();
  // The mini-games every registered player has open; the balloon drill when they share none.
  std::vector<MiniGames> ComputeAvailableMiniGame() const;
  const std::vector<MiniGames>& GetAvailableMiniGames();
  // The host's choice of the round's mini-game, sent to every device.
  void SelectMiniGame();
  MiniGames ChooseNextMiniGame();
  void SetSelectedMiniGame(bool bForce, MiniGames miniGame);
  MiniGames GetMiniGame() const;
  // -1, or the party's forced mini-game in the third round of a champion battle.
  int IsForcedMiniGame() const;
  int ComputeForcedMiniGame() const;
  bool IsMiniGameTutorial();
  bool WillBeAnInstructorGame() const;
  bool ComputeIfSpecialBattle();

  // --- Backend reporting ------------------------------------------------------------------------
  void CreateBattleOnWeb();
  void OnBattleWebCreated(bool bError, int nBattleId);
  // "battle.joinBattle" on this device's backend client.
  void JoinBattleOnWeb(int nWebBattleId);
  // The current round's creation on the backend (host only); the answers, refused ones
  // included, come in the order the rounds were asked for.
  void CreateMiniGameOnWeb(int nGameDataId);
  // A device that became the host makes the launched rounds whose backend id never came from the
  // former host: their reports would wait for it forever.
  void CreateMissingRoundsOnWeb();
  // The answer to the oldest creation still asked: on error the round gets NO_ROUND_ID, is logged
  // and its reports are left out, while the rest of the battle goes on being reported.
  void OnMiniGameWebCreated(bool bError, int nMiniGameId);
  // The backend refused to create the battle: no round of it will have an id.
  bool isBattleRefused() const { return m_bIsBattleRefused; }
  // The round's score goes to the backend now (once its round has an id); what depends on the
  // opponent's last points waits for the round's miniGameEnded step.
  void ManageEndMiniGame(const Stats& dic);
  void SaveMiniGameStats(const Stats& dic, const qvJsonListPtr& quests);
  static void AddQuestsCheck(const qvJsonListPtr& quests, Quests::QuestType questType, int nMiniGameId, int nAddValue);
  // The battle's coins, credited at once as a provisional amount: the backend credits the same
  // when told that the battle ended, and the next login's inventory replaces the local one.
  int ComputeAndUpdateCurrencyWin();
  int ComputeRankWin() const { return 0; }

  // --- End and reset ----------------------------------------------------------------------------
  // Ends every per-battle value: the next battle starts from nothing, and the waits of this one
  // end silently. The champion draw stays until a battle is created.
  void Reset();
  bool CheckEndPracticeGame();
  std::string BadPlayerNumberErrorMessage() const;
  // Backend reports of this battle still wait for their round's id; a reset would drop them.
  bool HasPendingReports() const { return !m_backendSteps.empty(); }
  // Counts the resets: a routine of an earlier battle compares it with its own.
  std::uint64_t battleGeneration() const { return m_nBattleGeneration; }

  // --- Properties -------------------------------------------------------------------------------
  int currentRound() const { return m_nRoundCurrent; }
  void currentRound(int nRound) { m_nRoundCurrent = nRound; }
  int roundCount() const { return m_nRoundCount; }
  bool isBattleEnded() const { return m_nRoundCurrent >= m_nRoundCount; }
  bool isSubstitution() const { return m_bIsSubstitution; }
  void isSubstitution(bool b) { m_bIsSubstitution = b; }
  bool isPracticeGame() const { return m_bIsPracticeGame; }
  void isPracticeGame(bool b) { m_bIsPracticeGame = b; }
  bool isSpecialBot() const { return m_bIsSpecialBot; }
  void isSpecialBot(bool b) { m_bIsSpecialBot = b; }
  bool isInstructor() const { return m_bIsInstructor; }
  void isInstructor(bool b) { m_bIsInstructor = b; }
  bool isFriendDuel() const { return m_bIsFriendDuel; }
  void isFriendDuel(bool b) { m_bIsFriendDuel = b; }
  bool isFriendDuelHost() const { return m_bIsFriendDuelHost; }
  int nFriendDuelId() const { return m_nFriendDuelId; }
  int nFriendDuelOpponentId() const { return m_nFriendDuelOpponentId; }
  bool isInDuelRequestProcess() const { return m_bIsInDuelRequestProcess; }
  void isInDuelRequestProcess(bool b) { m_bIsInDuelRequestProcess = b; }
  bool isPartyGame() const { return m_bIsPartyGame; }
  void isBalancingDebug(bool b) { m_bIsBalancingDebug = b; }
  bool isBalancingDebug() const { return m_bIsBalancingDebug; }
  LeaderBoardStatus leaderBoardStatus() const { return m_leaderBoardStatus; }
  void leaderBoardStatus(LeaderBoardStatus eStatus) { m_leaderBoardStatus = eStatus; }
  int nWebBattleId() const { return m_nWebBattleId; }
  void nWebBattleId(int nId) { m_nWebBattleId = nId; }
  int nWebMiniGameId() const { return m_nWebMiniGameId; }
  void nWebMiniGameId(int nId) { m_nWebMiniGameId = nId; }
  int battleMultiplier() const { return m_nBattleMultiplier; }
  void battleMultiplier(int n) { m_nBattleMultiplier = n; }
  bool isMiniGameEqualizer() const { return m_bIsMiniGameEqualizer; }
  void isMiniGameEqualizer(bool b) { m_bIsMiniGameEqualizer = b; }
  void nBattleChampionRnd(int nRnd) { m_nBattleChampionRnd = nRnd; }
  int nBattleChampionRnd() const { return m_nBattleChampionRnd; }
  MiniGames selectedMiniGame() const { return m_selectedMiniGame; }
  // Counts every selection that reached this device: a relaunch may draw the same mini-game
  // again, so a waiting device watches for a new arrival rather than a new value.
  std::uint64_t nMiniGameSelectionCount() const { return m_nMiniGameSelectionCount; }
  bool isSelectedMiniGame() const { return m_bIsSelectedMiniGame; }
  int nGameDataTestId() const { return m_nGameDataTestId; }
  int nBotDataTestId() const { return m_nBotDataTestId; }
  // The developer launcher's test data ids.
  void nGameDataTestId(int nId) { m_nGameDataTestId = nId; }
  void nBotDataTestId(int nId) { m_nBotDataTestId = nId; }
  // The battle's points of both players, taken once after the last round's miniGameEnded step;
  // bTaken false until then.
  struct BattleResult {
    bool bTaken = false;
    bool bWin = false;
    std::array<int, 2> nPoints{};
    std::array<std::string, 2> sNames;
  };
  const BattleResult& battleResult() const { return m_battleResult; }

 private:
  // The host's own player object, through which the host broadcasts; null elsewhere.
  MV_NetworkPlayer* HostPlayer() const;
  // Total and round score; 0 for a missing player.
  int BattlePoints(int nPlayerId) const;
  // The party's points of this battle for its leaderboard; none when nothing is sent.
  std::optional<int> ComputePartyPoints(bool bWin) const;
  // The candidate of the tutorial's list or of a pending first-play tutorial; -1 to draw.
  int TutorialCandidate() const;
  // Every player is through the round's miniGameEnded step: the round's quests, and after the
  // last round the battle's result and end, are decided on the scores both devices now share.
  void OnMiniGameEndedBarrier();
  void FinishRound();
  void TakeBattleResult();
  void EndBattle(const qvJsonListPtr& quests, bool bCountQuests);
  // Backend requests in order: a round's report waits for that round's backend id, and every
  // step queued after it waits behind it. nRound -1: no id needed.
  void QueueBackendStep(int nRound, std::function<void()> step);
  void PumpBackendSteps();
  void RunReadyBackendSteps();
  void CreateRoundOnWeb(int nRound, int nGameDataId);
  // The round's id is known (NO_ROUND_ID for none): its reports can go; every device learns it.
  void SetRoundWebId(int nRound, int nMiniGameId);
  void RecordRoundWebId(int nRound, int nMiniGameId);
  bool IsRoundIdKnown(int nRound) const;
  engine::Routine WaitRoundIdRoutine(std::shared_ptr<BattleContext> self);
  engine::Routine WaitOpponentProcess(std::shared_ptr<BattleContext> self, readyState waitingState, Action dlg);
  engine::Routine WaitBattleCreationBeforeMiniGameRoutine(std::shared_ptr<BattleContext> self, int nRound,
                                                          int nGameDataId);

  int m_nBattleChampionRnd = -1;
  std::vector<engine::Ref<MV_NetworkPlayer>> m_playerList;
  int m_nRoundCount = DEFAULT_ROUND_COUNT;
  int m_nRoundCurrent = 0;
  int m_nGameDataTestId = -1;
  int m_nBotDataTestId = -1;
  qvRndArray m_selector;
  std::vector<MiniGames> m_battleAvailableGames;
  MiniGames m_selectedMiniGame = MiniGames::BalloonDrill;
  bool m_bIsSelectedMiniGame = false;
  std::uint64_t m_nMiniGameSelectionCount = 0;
  bool m_bIsBalancingDebug = false;
  bool m_bIsPracticeGame = false;
  bool m_bIsPartyGame = false;
  int m_nWebBattleId = 0;
  int m_nWebMiniGameId = 0;
  int m_nBattleMultiplier = 1;
  bool m_bIsMiniGameEqualizer = false;
  bool m_bIsSubstitution = false;
  std::vector<int> m_botDifficulty;
  bool m_bIsFriendDuel = false;
  bool m_bIsFriendDuelHost = false;
  int m_nFriendDuelId = -1;
  int m_nFriendDuelOpponentId = -1;
  LeaderBoardStatus m_leaderBoardStatus = LeaderBoardStatus::none;
  bool m_bIsInDuelRequestProcess = false;
  bool m_bIsSpecialBot = false;
  bool m_bIsInstructor = false;

  std::uint64_t m_nBattleGeneration = 0;
  bool m_bIsBattleLaunched = false;
  bool m_bIsVsLaunched = false;
  bool m_bIsBattleInfosInit = false;
  BattleResult m_battleResult;
  bool m_bIsBattleEndTold = false;
  // What a mini-game's end leaves to the round's miniGameEnded step.
  struct RoundEnd {
    Stats dic;
    int nScore = 0;
    bool bCountQuests = false;
  };
  std::optional<RoundEnd> m_roundEnd;
  // The mini-games launched in this battle, and the backend ids of its rounds in launch order.
  int m_nRoundsLaunched = 0;
  // The running round's level data, which a new host creates the round with.
  int m_nRoundGameDataId = 0;
  // By round; empty while the round's id is unknown.
  std::vector<std::optional<int>> m_roundWebIds;
  // The rounds whose creation the host asked for, oldest first, waiting for their answers.
  std::deque<int> m_roundsBeingCreated;
  bool m_bIsBattleRefused = false;
  struct BackendStep {
    int nRound;
    std::function<void()> fn;
  };
  std::vector<BackendStep> m_backendSteps;
  bool m_bIsPumpRunning = false;
};

QV_ENUM_TRAITS(BattleContext::MiniGameDifficulty, QV_ENUM_ENTRY(BattleContext::MiniGameDifficulty, easy),
               QV_ENUM_ENTRY(BattleContext::MiniGameDifficulty, medium),
               QV_ENUM_ENTRY(BattleContext::MiniGameDifficulty, hard),
               QV_ENUM_ENTRY(BattleContext::MiniGameDifficulty, champion),
               QV_ENUM_ENTRY(BattleContext::MiniGameDifficulty, fiesta));
