#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "account/design/Customisation.h"
#include "account/game/MiniGames.h"
#include "engine/net/NetworkBehaviour.h"
#include "toolkit/qvEnumTraits.h"

namespace engine {
class Catalogue;
class GameObject;
}  // namespace engine

// One participant of a battle on every device: a human player's object (one per connection) or
// a bot (spawned by the host and played there). It carries the participant's identity, ready
// state and scores, the callbacks through which the screens follow it, and the battle's commands
// (client to host) and remote calls (host to every device, the host's own client included).
//
// The host is the authority: the synchronised variables are written on the host and copied to the
// other device; a client changes them only through commands.
class MV_NetworkPlayer : public engine::net::NetworkBehaviour {
 public:
  // Sent as a byte.
  enum class readyState : std::uint8_t {
    none = 0,
    initReady = 1,
    rouletteReady = 2,
    jokerReady = 3,
    endJoker = 4,
    jokerApplied = 5,
    miniGameReady = 6,
    miniGameEnded = 7,
  };
  static constexpr int READY_STATE_MAX = 7;
  // Joker kinds travel as a byte below this.
  static constexpr int JOKER_KIND_COUNT = 3;

  // The player object of each connection, and the bot's; both carry this component.
  static constexpr const char* PLAYER_TEMPLATE = "NetworkPlayer";
  static constexpr const char* BOT_TEMPLATE = "NetworkBot";
  static void RegisterTemplates(engine::Catalogue& catalogue);

  // Bits of the synchronised variables, in their wire order.
  static constexpr std::uint32_t kSyncPlayerName = 0x01;
  static constexpr std::uint32_t kSyncPlayerLevel = 0x02;
  static constexpr std::uint32_t kSyncTotalScore = 0x04;
  static constexpr std::uint32_t kSyncReadyState = 0x08;
  static constexpr std::uint32_t kSyncBlasonId = 0x10;
  static constexpr std::uint32_t kSyncTitleId = 0x20;
  static constexpr std::uint32_t kSyncHasJoker = 0x40;
  static constexpr std::uint32_t kSyncAvailableGames = 0x80;

  // Message ids, fixed by the protocol.
  static constexpr std::uint32_t kCmdCmdSetReady = 0xDEA38635;
  static constexpr std::uint32_t kCmdCmdInitPlayer = 0xDC0F26E5;
  static constexpr std::uint32_t kCmdCmdAddCurrentScore = 0xCF25D586;
  static constexpr std::uint32_t kCmdCmdAskServerInfo = 0xB43D5A96;
  static constexpr std::uint32_t kCmdCmdSetCurrentScore = 0xEAA17FC7;
  static constexpr std::uint32_t kCmdCmdAddMiniGameScoreToTotalScore = 0x2C168885;
  static constexpr std::uint32_t kCmdCmdRefreshAsk = 0xBF070472;
  static constexpr std::uint32_t kCmdCmdRefreshAskWithIntArray = 0x6F19B422;
  static constexpr std::uint32_t kCmdCmdPlayEmoticone = 0x00ED5A77;
  static constexpr std::uint32_t kCmdCmdPlayJoker = 0x6428C2CB;
  static constexpr std::uint32_t kRpcRpcLaunchVs = 0x3410E77A;
  static constexpr std::uint32_t kRpcRpcResetCurrentScore = 0x29216D1E;
  static constexpr std::uint32_t kRpcRpcSetCurrentScore = 0x9F987531;
  static constexpr std::uint32_t kRpcRpcSetMiniGameLevels = 0xF62D2A50;
  static constexpr std::uint32_t kRpcRpcGiveServerInfos = 0xAB344F47;
  static constexpr std::uint32_t kRpcRpcLaunchNextRound = 0x10DE5EFE;
  static constexpr std::uint32_t kRpcRpcLaunchMiniGame = 0xE6F577E6;
  static constexpr std::uint32_t kRpcRpcChangeLeader = 0x106BB583;
  static constexpr std::uint32_t kRpcRpcSelectMiniGame = 0x3FFE302F;
  static constexpr std::uint32_t kRpcRpcSetBattleInfo = 0xCB2EB41E;
  static constexpr std::uint32_t kRpcRpcSetMiniGameId = 0xF802FA7C;
  static constexpr std::uint32_t kRpcRpcPlayEmoticone = 0x9B16A261;
  static constexpr std::uint32_t kRpcRpcPlayJoker = 0x05368FB5;

  using OnChangeTextDlg = std::function<void(const std::string&)>;
  using OnUpdateScoreDlg = std::function<void(int nScore, bool bIncreased)>;
  using OnChangeLeaderDlg = std::function<void(int nLeader)>;
  using OnMinigameRefreshAsk = std::function<void(int nAskId)>;
  using OnMinigameRefreshAskWithIntArray = std::function<void(int nAskId, const std::vector<int>& args)>;
  using OnEmoticonPlayedDlg = std::function<void(const std::string& sEmoteId)>;
  using OnJokerPlayedDlg = std::function<void(int nPlayerIndex, std::uint8_t nJoker)>;
  using OnMinigameBootUpdate = std::function<void(MV_NetworkPlayer& player)>;
  using Action = std::function<void()>;

  // One handler each, assigned by whoever shows the participant; an empty one is skipped.
  OnChangeTextDlg m_onChangeNameDlg;
  OnChangeTextDlg m_onChangeBlasonDlg;
  OnChangeTextDlg m_onChangeTitleDlg;
  // Fired only by UpdateCurrentScore.
  OnUpdateScoreDlg m_onUpdateCurrentScoreDlg;
  OnUpdateScoreDlg m_onUpdateLocalCurrentScoreDlg;
  OnUpdateScoreDlg m_onUpdateTotalScoreDlg;
  // Index in the battle's player list, -1 for a tie.
  OnChangeLeaderDlg m_onChangeLeaderDlg;
  // Host side: a refresh request arrived. Outside a mini-game the number is the opponent's level.
  OnMinigameRefreshAsk m_onMinigameRefreshAsk;
  OnMinigameRefreshAskWithIntArray m_onMinigameRefreshAskWithIntArray;
  OnEmoticonPlayedDlg m_onEmoticonPlayedDlg;
  // Index 0 for this device's own player, 1 for the other participant.
  OnJokerPlayedDlg m_onJokerPlayedDlg;
  Action m_miniGameLaunchDlg;
  Action m_goToVsStateDlg;
  // Host side, every frame for a bot: the running mini-game plays it.
  OnMinigameBootUpdate m_onMinigameBootUpdate;

  bool isBot() const { return m_bIsIA; }
  void isBot(bool bIsBot) { m_bIsIA = bIsBot; }
  readyState currentReadyState() const { return static_cast<readyState>(m_nReadyState); }
  bool bComputeDeltaScore() const { return m_bComputeDelta; }
  void bComputeDeltaScore(bool bCompute) { m_bComputeDelta = bCompute; }
  bool bHasJoker() const { return m_bHasJoker; }
  const std::string& playerName() const { return m_sPlayerName; }
  std::uint8_t playerLevel() const { return m_nPlayerLevel; }
  const std::string& blasonId() const { return m_sBlasonId; }
  const std::string& titleId() const { return m_sTitleId; }
  int availableGames() const { return m_xAvailableGames; }
  int currentScore() const { return m_currentScore; }
  int currentLocalScore() const { return m_currentLocalScore; }
  int totalScore() const { return m_totalScore; }
  int deltaScore() const { return m_deltaScore; }
  const std::vector<int>& miniGamesLevel() const { return m_miniGamesLevel; }
  const std::vector<std::string>& emotesId() const { return m_sEmotesId; }

  // Host side: a new joker phase (a round, or the roulette after a relaunch) takes each kind
  // of joker from this participant once more.
  void ResetJokerPhase() { m_xJokersThisPhase = 0; }

  // Identity and set-up.
  // Makes a freshly spawned player object a bot played by this device.
  static void InitBot(engine::GameObject& bootObj);
  // This bot takes over a departed player.
  void Clone(MV_NetworkPlayer& player);
  // Instantiates the template and spawns it on the network; null when this device does not host.
  engine::GameObject* SpawnElement(const std::string& sTemplate);
  // Closes this object's link: on the host its client's connection, on a client the one to the host.
  void Disconnect();
  // 0 for a value that is no mini-game or a level array that lacks it.
  int GetMiniGameLevel(MiniGames miniGame) const;
  // A bot's emote for that mood; empty for a human and for a mood outside the list.
  std::string GetIconeMood(Customisation::CustoEmoticone::EmoMood mood) const;
  // The versus screens bound these four to one participant's panels; they unbind them together.
  void UnbindIdentityCallbacks();

  // Ready state.
  // A client sends it even when unchanged; the host writes it only when it changes.
  void SetReady(readyState state);
  // Writes the ready state; on the host, at initReady, runs the launch check once per change.
  void ChangeReadyState(std::uint8_t nReadyState);
  void CheckEverybodyReadyAndLaunch();

  // Hooks of the synchronised variables, also run when the other device's changes are read.
  void UpdatePlayerName(const std::string& sNewName);
  void UpdatePlayerLevel(std::uint8_t nNewLevel);
  void UpdateTotalScore(int nTotalScore);
  void UpdateReadyState(std::uint8_t nReadyState);
  void UpdateBlasonId(const std::string& sBlasonId);
  void UpdateTitleId(const std::string& sTitleId);
  // No message calls it: the confirmed score arrives with RpcSetCurrentScore and CmdSetCurrentScore.
  void UpdateCurrentScore(int nCurrentScore);

  // Sends the predicted round score as the confirmed one when they differ, without waiting for
  // the next synchronisation.
  void SyncScoreNow();
  // The predicted round score, never below 0.
  void AddLocalCurrentScore(int nAdd);
  // An absolute report; a substitute bot adds the offset to its inherited score.
  void SetLocalCurrentScore(int nPoints);

  // Level data for the running mini-game, asked of the host (which answers at once for itself).
  void AskServerToRefresh(std::uint8_t nAskId);
  void AskServerToRefreshWithIntArray(std::uint8_t nAskId, const std::vector<int>& args);

  void GoToVsState();
  // The name, then each mini-game's name and level, one per line.
  void DebugLog() const;

  // Senders of the commands: with no client here they log and stop; on the host's own copy the
  // body runs at once; otherwise the frame goes to the host.
  void CallCmdSetReady(std::uint8_t nState);
  void CallCmdInitPlayer(const std::string& sName, const std::string& sTitleId, const std::string& sBlasonId,
                         bool bHasJoker, int xAvailableMiniGame, std::uint8_t nPlayerLevel,
                         const std::vector<int>& nMiniGameLevel);
  void CallCmdAddCurrentScore(int nAdd);
  void CallCmdAskServerInfo();
  void CallCmdSetCurrentScore(int nPoints);
  void CallCmdAddMiniGameScoreToTotalScore();
  void CallCmdRefreshAsk(std::uint8_t nAskId);
  void CallCmdRefreshAskWithIntArray(std::uint8_t nAskId, const std::vector<int>& args);
  void CallCmdPlayEmoticone(const std::string& sEmoticoneId);
  void CallCmdPlayJoker(std::uint8_t nJoker);
  // Senders of the remote calls: on a device that does not host they log and stop; otherwise
  // every device runs the body when the frame reaches it, the host included, later.
  void CallRpcLaunchVs();
  void CallRpcResetCurrentScore();
  void CallRpcSetCurrentScore(int nPoints);
  void CallRpcSetMiniGameLevels(const std::vector<int>& nLevels);
  void CallRpcGiveServerInfos(std::uint8_t nPlayerLevel, const std::vector<int>& nMiniGameLevel);
  void CallRpcLaunchNextRound();
  void CallRpcLaunchMiniGame();
  void CallRpcChangeLeader();
  void CallRpcSelectMiniGame(std::uint8_t nGameId);
  void CallRpcSetBattleInfo(int nWebBattleId, int nRoundCount);
  // The round's backend id and the round (0-based) it belongs to.
  void CallRpcSetMiniGameId(int nWebMiniGameId, int nRound);
  void CallRpcPlayEmoticone(const std::string& sEmoticoneId);
  void CallRpcPlayJoker(std::uint8_t nJoker);

  // The key of bot name number n: "str_IAName_" and two digits.
  static std::string BotNameKey(int nName);

  bool OnSerialize(engine::net::NetworkWriter& writer, bool initialState) override;
  void OnDeserialize(engine::net::NetworkReader& reader, bool initialState) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // The receivers of the message table run the bodies below.
  friend struct NetworkPlayerMessages;

  void WritePlayerName(const std::string& sName);
  void WritePlayerLevel(std::uint8_t nLevel);
  void WriteTotalScore(int nTotal);
  void WriteBlasonId(const std::string& sBlasonId);
  void WriteTitleId(const std::string& sTitleId);
  void WriteHasJoker(bool bHasJoker);
  void WriteAvailableGames(int xGames);
  void BuildBotIdentity(std::uint8_t nLevel);
  void StartVsTransition();
  void ChangeLocalScore(long long nNewScore);

  void CmdSetReady(std::uint8_t nState);
  void CmdInitPlayer(const std::string& sName, const std::string& sTitleId, const std::string& sBlasonId,
                     bool bHasJoker, int xAvailableMiniGame, std::uint8_t nPlayerLevel,
                     const std::vector<int>& nMiniGameLevel);
  void CmdAddCurrentScore(int nAdd);
  void CmdAskServerInfo();
  void CmdSetCurrentScore(int nPoints);
  void CmdAddMiniGameScoreToTotalScore();
  void CmdRefreshAsk(std::uint8_t nAskId);
  void CmdRefreshAskWithIntArray(std::uint8_t nAskId, const std::vector<int>& args);
  void CmdPlayEmoticone(const std::string& sEmoticoneId);
  void CmdPlayJoker(std::uint8_t nJoker);
  void RpcLaunchVs();
  void RpcResetCurrentScore();
  void RpcSetCurrentScore(int nPoints);
  void RpcSetMiniGameLevels(const std::vector<int>& nLevels);
  void RpcGiveServerInfos(std::uint8_t nPlayerLevel, const std::vector<int>& nMiniGameLevel);
  void RpcLaunchNextRound();
  void RpcLaunchMiniGame();
  void RpcChangeLeader();
  void RpcSelectMiniGame(std::uint8_t nGameId);
  void RpcSetBattleInfo(int nWebBattleId, int nRoundCount);
  void RpcSetMiniGameId(int nWebMiniGameId, int nRound);
  void RpcPlayEmoticone(const std::string& sEmoticoneId);
  void RpcPlayJoker(std::uint8_t nJoker);

  std::string m_sPlayerName;
  std::uint8_t m_nPlayerLevel = 0;
  int m_currentScore = 0;
  int m_totalScore = 0;
  std::uint8_t m_nReadyState = 0;
  std::string m_sBlasonId;
  std::string m_sTitleId;
  bool m_bHasJoker = false;
  int m_xAvailableGames = 0;
  int m_currentLocalScore = 0;
  std::vector<int> m_miniGamesLevel;
  bool m_bIsIA = false;
  // Host side: the joker kinds this participant played in the running phase, one bit each.
  std::uint8_t m_xJokersThisPhase = 0;
  bool m_bIsInit = false;
  int m_deltaScore = 0;
  bool m_bComputeDelta = false;
  // Empty for a human.
  std::vector<std::string> m_sEmotesId;
  // Real time since start-up at which the next score synchronisation is due.
  double m_fScoreSyncTimer = -1;
  // Set while the ready hook writes the state again, so that the launch check runs once.
  bool m_bInReadyHook = false;
};

QV_ENUM_TRAITS(MV_NetworkPlayer::readyState, QV_ENUM_ENTRY(MV_NetworkPlayer::readyState, none),
               QV_ENUM_ENTRY(MV_NetworkPlayer::readyState, initReady),
               QV_ENUM_ENTRY(MV_NetworkPlayer::readyState, rouletteReady),
               QV_ENUM_ENTRY(MV_NetworkPlayer::readyState, jokerReady),
               QV_ENUM_ENTRY(MV_NetworkPlayer::readyState, endJoker),
               QV_ENUM_ENTRY(MV_NetworkPlayer::readyState, jokerApplied),
               QV_ENUM_ENTRY(MV_NetworkPlayer::readyState, miniGameReady),
               QV_ENUM_ENTRY(MV_NetworkPlayer::readyState, miniGameEnded));
