#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "account/game/BattleType.h"
#include "account/game/MiniGames.h"
#include "engine/Object.h"
#include "flow/network/MV_NetworkPlayer.h"
#include "toolkit/qvSingleton.h"

namespace engine {
class GameObject;
}

// The one battle that runs on this device: its registered player objects (the local player
// first), the kind of battle, its backend ids and the set-up the host shares with the other
// device. The host decides; the other device mirrors through the player objects' remote calls.
//
// The screens and states that a battle drives are reached through the hooks below, which the
// game flow fills when it wires its HUDs and states; an unfilled hook is skipped.
class BattleContext : public qvSingleton<BattleContext> {
 public:
  using BattleType = ::BattleType;
  enum class MiniGameDifficulty : int { easy = 0, medium = 1, hard = 2, champion = 3, fiesta = 4 };
  // A hostile or mistaken count would end the battle at once or never.
  static constexpr int ROUND_COUNT_MIN = 1;
  static constexpr int ROUND_COUNT_MAX = 9;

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
  // Sets the battle up: the mini-games open to both players, the draw bag, the round count,
  // the party flag. Run at most once per battle, through InitBattleInfos.
  Action m_onInitBattleInfos;

  // Player registry.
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

  // Index of the player with the unique highest round score, -1 when the highest is shared;
  // predicted scores when bLocal, host-confirmed ones otherwise.
  int GetLeader(bool bLocal) const;
  // False with fewer than 2 players; otherwise every player is at that state, or a bot plays.
  bool IsEveryBodyReady(MV_NetworkPlayer::readyState stateWanted) const;

  // The difficulty of the current round: the last entry past the end, easy without a list.
  MiniGameDifficulty botDifficulty() const;
  // Null takes the shuffled list of the local player's level from the bot table.
  void InitBotDifficulty(const std::vector<int>* nDifficulty);

  // Battle set-up.
  int nWebBattleId() const { return m_nWebBattleId; }
  void nWebBattleId(int nId) { m_nWebBattleId = nId; }
  int nWebMiniGameId() const { return m_nWebMiniGameId; }
  void nWebMiniGameId(int nId) { m_nWebMiniGameId = nId; }
  void nBattleChampionRnd(int nRnd) { m_nBattleChampionRnd = nRnd; }
  int nBattleChampionRnd() const { return m_nBattleChampionRnd; }
  int roundCount() const { return m_nRoundCount; }
  // Kept within ROUND_COUNT_MIN..ROUND_COUNT_MAX.
  void SetClientInfos(int nRoundCount);
  int currentRound() const { return m_nRoundCurrent; }
  void currentRound(int nRound) { m_nRoundCurrent = nRound; }
  void SetSelectedMiniGame(bool bForce, MiniGames miniGame);
  MiniGames selectedMiniGame() const { return m_selectedMiniGame; }
  bool isSelectedMiniGame() const { return m_bIsSelectedMiniGame; }
  // Once per battle on each device, however often asked.
  void InitBattleInfos();

  // The launch: the host creates the battle on the backend and broadcasts to every device.
  void CreateBattleOnWeb();
  void OnBattleWebCreated(bool bError, int nBattleId);
  // "battle.joinBattle" on this device's backend client.
  void JoinBattleOnWeb(int nWebBattleId);
  // The next battle's kind: the tutorial's instructor battle.
  bool WillBeAnInstructorGame() const;
  // Through the host's own player object: every device goes to the versus state.
  void GoToVsScreen();
  // Through the host's own player object: every device may enter the mini-game state.
  void LaunchMiniGame();
  // True the first time in a battle: the launch runs once per battle.
  bool MarkBattleLaunched();
  bool isBattleLaunched() const { return m_bIsBattleLaunched; }

  // Kind of battle.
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

  // Empties the player list, clears the friend-duel flag and the round counter, and opens the
  // next battle's launch and set-up.
  void Reset();

 private:
  // The host's own player object, through which the host broadcasts; null elsewhere.
  MV_NetworkPlayer* HostPlayer() const;

  int m_nBattleChampionRnd = -1;
  std::vector<engine::Ref<MV_NetworkPlayer>> m_playerList;
  int m_nRoundCount = 3;
  int m_nRoundCurrent = 0;
  MiniGames m_selectedMiniGame = MiniGames::BalloonDrill;
  bool m_bIsSelectedMiniGame = false;
  bool m_bIsPracticeGame = false;
  int m_nWebBattleId = 0;
  int m_nWebMiniGameId = 0;
  bool m_bIsSubstitution = false;
  std::vector<int> m_botDifficulty;
  bool m_bIsFriendDuel = false;
  bool m_bIsSpecialBot = false;
  bool m_bIsInstructor = false;
  bool m_bIsBattleLaunched = false;
  bool m_bIsBattleInfosInit = false;
};
