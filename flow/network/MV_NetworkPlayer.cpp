#include "flow/network/MV_NetworkPlayer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>

#include "account/design/LevelBotDifficultyManager.h"
#include "account/design/TutorialManager.h"
#include "account/game/GameParams.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkRegistry.h"
#include "engine/net/NetworkSystem.h"
#include "flow/battle/BattleContext.h"
#include "flow/network/BandWidthController.h"
#include "flow/network/GeneratedNetworkCode.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvUtf16.h"

using engine::net::NetworkCall;
using engine::net::NetworkReader;
using engine::net::NetworkRegistry;
using engine::net::NetworkSystem;
using engine::net::NetworkWriter;
using readyState = MV_NetworkPlayer::readyState;

namespace {

using Level = std::uint8_t;
using Levels = std::vector<int>;

// Scores are counted in 64 bits and kept within an int: a hostile or runaway value never wraps.
int ClampScore(long long nScore) { return static_cast<int>(std::clamp<long long>(nScore, 0, INT_MAX)); }
int ClampInt(long long nValue) { return static_cast<int>(std::clamp<long long>(nValue, INT_MIN, INT_MAX)); }

// What the traffic recorder is told a message weighs: a text 2 bytes a character, an int 4.
int TextSize(const std::string& sText) { return 2 * static_cast<int>(qvUtf16::CountUnits(sText)); }
int ArraySize(const Levels& values) { return 4 * static_cast<int>(values.size()); }
void Report(const char* sLabel, int nSize) { BandWidthController::instance()->AddMessage(sLabel, nSize); }

std::string ReadyName(std::uint8_t nState) {
  const std::string_view sName = qvEnumName(static_cast<readyState>(nState));
  return sName.empty() ? std::to_string(nState) : std::string(sName);
}

NetworkSystem& Net(engine::Context& device) { return NetworkSystem::Of(device); }

// Argument encodings: a byte travels packed (the reader keeps the low 8 bits), an int as its
// unsigned 32-bit pattern, an int array through the shared array serialiser.
void WriteLevels(NetworkWriter& w, const Levels& values) { GeneratedNetworkCode::_WriteArrayInt32_None(w, &values); }
Levels ReadLevels(NetworkReader& r) { return GeneratedNetworkCode::_ReadArrayInt32_None(r); }

// Decoded arguments are checked before any body runs: a failed reader drops the whole frame,
// and the layer logs why.
bool CheckBelow(NetworkReader& in, const char* sMessage, const char* sWhat, unsigned nValue, unsigned nLimit) {
  if (!in.ok() || nValue < nLimit) return true;
  in.Fail(std::string(sMessage) + ": " + sWhat + " " + std::to_string(nValue) + " is out of range");
  return false;
}
bool CheckLevelWords(NetworkReader& in, const char* sMessage, const Levels& levels) {
  if (!in.ok() || levels.size() == static_cast<std::size_t>(MiniGameCatalogue::MINIGAME_LEVEL_WORD_COUNT)) return true;
  in.Fail(std::string(sMessage) + ": " + std::to_string(levels.size()) + " mini-game level words instead of " +
          std::to_string(MiniGameCatalogue::MINIGAME_LEVEL_WORD_COUNT));
  return false;
}

void BuildPlayerObject(engine::GameObject& root) {
  root.AddComponent<engine::net::NetworkIdentity>();
  root.AddComponent<MV_NetworkPlayer>();
}

}  // namespace

// The receivers: each reads its arguments in order, checks them, and gives back the body.
struct NetworkPlayerMessages {
  using P = MV_NetworkPlayer;

  static void Register(NetworkRegistry& r) {
    r.RegisterCommand<P>(P::kCmdCmdSetReady, "CmdSetReady", [](P& p, NetworkReader& in) {
      const Level nState = in.ReadPackedByte();
      if (!CheckBelow(in, "CmdSetReady", "ready state", nState, P::READY_STATE_MAX + 1)) return NetworkCall();
      return NetworkCall([&p, nState] { p.CmdSetReady(nState); });
    });
    r.RegisterCommand<P>(P::kCmdCmdInitPlayer, "CmdInitPlayer", [](P& p, NetworkReader& in) {
      std::string sName = in.ReadString();
      std::string sTitle = in.ReadString();
      std::string sBlason = in.ReadString();
      const bool bJoker = in.ReadBool();
      const int xGames = in.ReadPackedInt32();
      const Level nLevel = in.ReadPackedByte();
      Levels levels = ReadLevels(in);
      if (!CheckLevelWords(in, "CmdInitPlayer", levels)) return NetworkCall();
      return NetworkCall([&p, sName = std::move(sName), sTitle = std::move(sTitle), sBlason = std::move(sBlason),
                          bJoker, xGames, nLevel, levels = std::move(levels)] {
        p.CmdInitPlayer(sName, sTitle, sBlason, bJoker, xGames, nLevel, levels);
      });
    });
    r.RegisterCommand<P>(P::kCmdCmdAddCurrentScore, "CmdAddCurrentScore", [](P& p, NetworkReader& in) {
      const int nAdd = in.ReadPackedInt32();
      return NetworkCall([&p, nAdd] { p.CmdAddCurrentScore(nAdd); });
    });
    r.RegisterCommand<P>(P::kCmdCmdAskServerInfo, "CmdAskServerInfo",
                         [](P& p, NetworkReader&) { return NetworkCall([&p] { p.CmdAskServerInfo(); }); });
    r.RegisterCommand<P>(P::kCmdCmdSetCurrentScore, "CmdSetCurrentScore", [](P& p, NetworkReader& in) {
      const int nPoints = in.ReadPackedInt32();
      return NetworkCall([&p, nPoints] { p.CmdSetCurrentScore(nPoints); });
    });
    r.RegisterCommand<P>(
        P::kCmdCmdAddMiniGameScoreToTotalScore, "CmdAddMiniGameScoreToTotalScore",
        [](P& p, NetworkReader&) { return NetworkCall([&p] { p.CmdAddMiniGameScoreToTotalScore(); }); });
    r.RegisterCommand<P>(P::kCmdCmdRefreshAsk, "CmdRefreshAsk", [](P& p, NetworkReader& in) {
      const Level nAskId = in.ReadPackedByte();
      return NetworkCall([&p, nAskId] { p.CmdRefreshAsk(nAskId); });
    });
    r.RegisterCommand<P>(P::kCmdCmdRefreshAskWithIntArray, "CmdRefreshAskWithIntArray", [](P& p, NetworkReader& in) {
      const Level nAskId = in.ReadPackedByte();
      Levels args = ReadLevels(in);
      return NetworkCall([&p, nAskId, args = std::move(args)] { p.CmdRefreshAskWithIntArray(nAskId, args); });
    });
    r.RegisterCommand<P>(P::kCmdCmdPlayEmoticone, "CmdPlayEmoticone", [](P& p, NetworkReader& in) {
      std::string sId = in.ReadString();
      return NetworkCall([&p, sId = std::move(sId)] { p.CmdPlayEmoticone(sId); });
    });
    r.RegisterCommand<P>(P::kCmdCmdPlayJoker, "CmdPlayJoker", [](P& p, NetworkReader& in) {
      const Level nJoker = in.ReadPackedByte();
      if (!CheckBelow(in, "CmdPlayJoker", "joker", nJoker, P::JOKER_KIND_COUNT)) return NetworkCall();
      return NetworkCall([&p, nJoker] { p.CmdPlayJoker(nJoker); });
    });

    r.RegisterRpc<P>(P::kRpcRpcLaunchVs, "RpcLaunchVs",
                     [](P& p, NetworkReader&) { return NetworkCall([&p] { p.RpcLaunchVs(); }); });
    r.RegisterRpc<P>(P::kRpcRpcResetCurrentScore, "RpcResetCurrentScore",
                     [](P& p, NetworkReader&) { return NetworkCall([&p] { p.RpcResetCurrentScore(); }); });
    r.RegisterRpc<P>(P::kRpcRpcSetCurrentScore, "RpcSetCurrentScore", [](P& p, NetworkReader& in) {
      const int nPoints = in.ReadPackedInt32();
      return NetworkCall([&p, nPoints] { p.RpcSetCurrentScore(nPoints); });
    });
    r.RegisterRpc<P>(P::kRpcRpcSetMiniGameLevels, "RpcSetMiniGameLevels", [](P& p, NetworkReader& in) {
      Levels levels = ReadLevels(in);
      if (!CheckLevelWords(in, "RpcSetMiniGameLevels", levels)) return NetworkCall();
      return NetworkCall([&p, levels = std::move(levels)] { p.RpcSetMiniGameLevels(levels); });
    });
    r.RegisterRpc<P>(P::kRpcRpcGiveServerInfos, "RpcGiveServerInfos", [](P& p, NetworkReader& in) {
      const Level nLevel = in.ReadPackedByte();
      Levels levels = ReadLevels(in);
      if (!CheckLevelWords(in, "RpcGiveServerInfos", levels)) return NetworkCall();
      return NetworkCall([&p, nLevel, levels = std::move(levels)] { p.RpcGiveServerInfos(nLevel, levels); });
    });
    r.RegisterRpc<P>(P::kRpcRpcLaunchNextRound, "RpcLaunchNextRound",
                     [](P& p, NetworkReader&) { return NetworkCall([&p] { p.RpcLaunchNextRound(); }); });
    r.RegisterRpc<P>(P::kRpcRpcLaunchMiniGame, "RpcLaunchMiniGame",
                     [](P& p, NetworkReader&) { return NetworkCall([&p] { p.RpcLaunchMiniGame(); }); });
    r.RegisterRpc<P>(P::kRpcRpcChangeLeader, "RpcChangeLeader",
                     [](P& p, NetworkReader&) { return NetworkCall([&p] { p.RpcChangeLeader(); }); });
    r.RegisterRpc<P>(P::kRpcRpcSelectMiniGame, "RpcSelectMiniGame", [](P& p, NetworkReader& in) {
      const Level nGame = in.ReadPackedByte();
      if (!CheckBelow(in, "RpcSelectMiniGame", "mini-game", nGame, MiniGameCatalogue::miniGameCount))
        return NetworkCall();
      return NetworkCall([&p, nGame] { p.RpcSelectMiniGame(nGame); });
    });
    r.RegisterRpc<P>(P::kRpcRpcSetBattleInfo, "RpcSetBattleInfo", [](P& p, NetworkReader& in) {
      const int nBattleId = in.ReadPackedInt32();
      const int nRoundCount = in.ReadPackedInt32();
      return NetworkCall([&p, nBattleId, nRoundCount] { p.RpcSetBattleInfo(nBattleId, nRoundCount); });
    });
    r.RegisterRpc<P>(P::kRpcRpcSetMiniGameId, "RpcSetMiniGameId", [](P& p, NetworkReader& in) {
      const int nId = in.ReadPackedInt32();
      const int nRound = in.ReadPackedInt32();
      return NetworkCall([&p, nId, nRound] { p.RpcSetMiniGameId(nId, nRound); });
    });
    r.RegisterRpc<P>(P::kRpcRpcPlayEmoticone, "RpcPlayEmoticone", [](P& p, NetworkReader& in) {
      std::string sId = in.ReadString();
      return NetworkCall([&p, sId = std::move(sId)] { p.RpcPlayEmoticone(sId); });
    });
    r.RegisterRpc<P>(P::kRpcRpcPlayJoker, "RpcPlayJoker", [](P& p, NetworkReader& in) {
      const Level nJoker = in.ReadPackedByte();
      if (!CheckBelow(in, "RpcPlayJoker", "joker", nJoker, P::JOKER_KIND_COUNT)) return NetworkCall();
      return NetworkCall([&p, nJoker] { p.RpcPlayJoker(nJoker); });
    });

    r.RegisterNetworkedClass("MV_NetworkPlayer", 0);
    // A client creates both for the host.
    r.RegisterSpawnablePrefab(P::PLAYER_TEMPLATE);
    r.RegisterSpawnablePrefab(P::BOT_TEMPLATE);
  }
};

namespace {
const engine::net::NetworkRegistrar s_registrar(&NetworkPlayerMessages::Register);
}  // namespace

// --- Templates and identity ---------------------------------------------------------------------

void MV_NetworkPlayer::RegisterTemplates(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(PLAYER_TEMPLATE, &BuildPlayerObject);
  catalogue.RegisterPrefab(BOT_TEMPLATE, &BuildPlayerObject);
}

std::string MV_NetworkPlayer::BotNameKey(int nName) {
  char sDigits[16];
  std::snprintf(sDigits, sizeof sDigits, "%02d", nName);
  return std::string("str_IAName_") + sDigits;
}

void MV_NetworkPlayer::InitBot(engine::GameObject& bootObj) {
  if (MV_NetworkPlayer* player = bootObj.GetComponent<MV_NetworkPlayer>()) player->m_bIsIA = true;
}

void MV_NetworkPlayer::Clone(MV_NetworkPlayer& player) {
  const std::string sName = player.m_sPlayerName;
  const std::string sBlason = player.m_sBlasonId;
  const std::string sTitle = player.m_sTitleId;
  const Levels levels = player.m_miniGamesLevel;
  const int xGames = player.m_xAvailableGames;
  const bool bJoker = player.m_bHasJoker;
  const Level nLevel = player.m_nPlayerLevel;
  BattleContext::instance()->InitBotDifficulty(nullptr);
  CallCmdInitPlayer(sName, sTitle, sBlason, bJoker, xGames, nLevel, levels);
  m_bIsInit = true;
  m_currentLocalScore = player.m_currentLocalScore;
  m_currentScore = player.m_currentScore;
  WriteTotalScore(player.m_totalScore);
  m_onChangeNameDlg = player.m_onChangeNameDlg;
  m_onChangeBlasonDlg = player.m_onChangeBlasonDlg;
  m_onChangeTitleDlg = player.m_onChangeTitleDlg;
  m_onUpdateCurrentScoreDlg = player.m_onUpdateCurrentScoreDlg;
  m_onUpdateLocalCurrentScoreDlg = player.m_onUpdateLocalCurrentScoreDlg;
  m_onUpdateTotalScoreDlg = player.m_onUpdateTotalScoreDlg;
  m_onChangeLeaderDlg = player.m_onChangeLeaderDlg;
  m_onMinigameRefreshAsk = player.m_onMinigameRefreshAsk;
  m_onMinigameRefreshAskWithIntArray = player.m_onMinigameRefreshAskWithIntArray;
  m_onEmoticonPlayedDlg = player.m_onEmoticonPlayedDlg;
  m_onJokerPlayedDlg = player.m_onJokerPlayedDlg;
  m_onMinigameBootUpdate = player.m_onMinigameBootUpdate;
}

engine::GameObject* MV_NetworkPlayer::SpawnElement(const std::string& sTemplate) {
  NetworkSystem& net = Net(context());
  if (!net.isHosting()) {
    engine::LogError("SpawnElement(" + sTemplate + "): this device does not host");
    return nullptr;
  }
  engine::Scene& scene = context().scene();
  engine::GameObject* object = scene.Instantiate(sTemplate);
  if (object == nullptr) return nullptr;
  if (!net.server().Spawn(*object)) {
    scene.Destroy(*object);
    return nullptr;
  }
  return object;
}

void MV_NetworkPlayer::Disconnect() {
  NetworkSystem& net = Net(context());
  if (isServer())
    net.server().Disconnect(connectionToClient());
  else
    net.client().Disconnect();
}

int MV_NetworkPlayer::GetMiniGameLevel(MiniGames miniGame) const {
  return MiniGameCatalogue::GetPackedMiniGameLevel(m_miniGamesLevel, miniGame);
}

std::string MV_NetworkPlayer::GetIconeMood(Customisation::CustoEmoticone::EmoMood mood) const {
  const int nMood = static_cast<int>(mood);
  if (nMood < 0 || static_cast<std::size_t>(nMood) >= m_sEmotesId.size()) return {};
  return m_sEmotesId[static_cast<std::size_t>(nMood)];
}

void MV_NetworkPlayer::UnbindIdentityCallbacks() {
  m_onChangeNameDlg = nullptr;
  m_onChangeBlasonDlg = nullptr;
  m_onChangeTitleDlg = nullptr;
  m_onUpdateTotalScoreDlg = nullptr;
}

void MV_NetworkPlayer::DebugLog() const {
  std::string sText = m_sPlayerName + "\n";
  for (int m = 0; m < MiniGameCatalogue::miniGameCount; ++m) {
    const auto miniGame = static_cast<MiniGames>(m);
    sText += std::string(MiniGameCatalogue::GetMiniGameName(miniGame)) + " : " +
             std::to_string(GetMiniGameLevel(miniGame)) + "\n";
  }
  engine::LogInfo(sText);
}

// --- Life cycle ---------------------------------------------------------------------------------

void MV_NetworkPlayer::Awake() {
  // Outside a mini-game, a refresh request carries the opponent's level.
  m_onMinigameRefreshAsk = [](int nLevel) { PlayerData::instance()->GetOpponentLevel(nLevel); };
}

void MV_NetworkPlayer::Start() {
  BattleContext::instance()->RegisterPlayer(this);
  const auto player = PlayerData::instance();
  const auto nLevel = static_cast<Level>(std::clamp(player->levelInfos().nLevel() + 1, 0, 255));
  if (m_bIsIA && !m_bIsInit) {
    BuildBotIdentity(nLevel);
  } else if (isLocalPlayer()) {
    // The identity first, then the level: on the host nobody else is registered yet, so the
    // host's own level is not taken for an opponent's.
    CallCmdInitPlayer(player->playerName(), player->titleId(), player->blasonId(), GameParams::IsJokerEnable(),
                      player->ComputeAvailableMiniGameMask(), nLevel, player->ComputeMiniGameLevels());
    CallCmdRefreshAsk(nLevel);
  }
  m_fScoreSyncTimer = -1;
}

void MV_NetworkPlayer::BuildBotIdentity(Level nLevel) {
  const auto player = PlayerData::instance();
  const auto battle = BattleContext::instance();
  const auto language = qvLanguageManager::instance();
  const TutorialManager::TutoDataPtr tuto = TutorialManager::GetTutoData(player->sCurrentTutorial(), false);
  const auto record = LevelBotDifficultyManager::GetLevelBotDifficulty(nLevel);
  int nBotLevel = nLevel;
  Levels levels(MiniGameCatalogue::MINIGAME_LEVEL_WORD_COUNT, 0);
  if (record) {
    nBotLevel = record->ComputeLevel(nLevel);
    levels = record->ComputeMiniGameLevels(std::max(0, nBotLevel - 1), player->ComputeAverageMiniGameLevel());
  } else {
    engine::LogWarning("MV_NetworkPlayer: no bot table, the bot takes the player's level");
  }
  const auto emotes = Customisation::GetRandomEmoteId();
  m_sEmotesId.assign(emotes.begin(), emotes.end());

  std::string sName, sTitle, sBlason;
  const PartyManager::PartyInfoPtr party =
      battle->isSpecialBot() ? PartyManager::instance()->GetCurrentParty() : nullptr;
  if (party) {
    sBlason = party->GetParam("sBlasonId").value_or("");
    sName = language->GetString(party->GetParam("sNameTxtId").value_or(""));
    sTitle = party->GetParam("sTitleId").value_or("");
    const std::string sEmotes = party->GetParam("emotesArray").value_or("");
    if (!sEmotes.empty()) {
      std::size_t nStart = 0;
      for (std::size_t nPart = 0; nPart < m_sEmotesId.size() && nStart <= sEmotes.size(); ++nPart) {
        const std::size_t nEnd = std::min(sEmotes.find('|', nStart), sEmotes.size());
        if (nEnd > nStart) m_sEmotesId[nPart] = sEmotes.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
      }
    }
    const std::optional<std::vector<int>> difficulty = party->GetBotDifficulty();
    battle->InitBotDifficulty(difficulty ? &*difficulty : nullptr);
  } else {
    if (battle->isInstructor()) {
      sName = language->GetString("str_IAName_Tuto");
      sTitle = "tit_Ins_00";
      sBlason = "bls_Ins_00";
    } else {
      sName = language->GetString(BotNameKey(context().random().Range(0, GameParams::IA_NAME_COUNT)));
      sBlason = Customisation::GetRandomBlasonId();
      sTitle = Customisation::GetRandomTitleId();
    }
    battle->InitBotDifficulty(tuto && tuto->m_nBotDifficulty ? &*tuto->m_nBotDifficulty : nullptr);
  }
  // No joker right, and the same mini-games open as the local player.
  CallCmdInitPlayer(sName, sTitle, sBlason, false, player->ComputeAvailableMiniGameMask(),
                    static_cast<Level>(std::clamp(nBotLevel, 0, 255)), levels);
  m_bIsInit = true;
}

void MV_NetworkPlayer::Update() {
  if (m_bIsIA && m_onMinigameBootUpdate) m_onMinigameBootUpdate(*this);
  if (!isLocalPlayer() && !m_bIsIA) return;
  const double fNow = context().time().realtimeSinceStartup();
  if (fNow <= m_fScoreSyncTimer) return;
  m_fScoreSyncTimer = fNow + 1.0 / GameParams::SCORE_SYNC_BY_SECOND;
  SyncScoreNow();
}

void MV_NetworkPlayer::SyncScoreNow() {
  if (m_currentScore == m_currentLocalScore) return;
  m_currentScore = m_currentLocalScore;
  if (isServer())
    CallRpcSetCurrentScore(m_currentScore);
  else
    CallCmdSetCurrentScore(m_currentScore);
}

void MV_NetworkPlayer::OnDestroy() {
  if (BattleContext::IsInstanceValid()) BattleContext::instance()->UnRegisterPlayer(this);
}

// --- Synchronised variables ---------------------------------------------------------------------

void MV_NetworkPlayer::WritePlayerName(const std::string& sName) {
  SetSyncVar(m_sPlayerName, sName, kSyncPlayerName, [this](const std::string& s) { UpdatePlayerName(s); });
}
void MV_NetworkPlayer::WritePlayerLevel(Level nLevel) {
  SetSyncVar(m_nPlayerLevel, nLevel, kSyncPlayerLevel, [this](Level n) { UpdatePlayerLevel(n); });
}
void MV_NetworkPlayer::WriteTotalScore(int nTotal) {
  SetSyncVar(m_totalScore, nTotal, kSyncTotalScore, [this](int n) { UpdateTotalScore(n); });
}
void MV_NetworkPlayer::WriteBlasonId(const std::string& sBlasonId) {
  SetSyncVar(m_sBlasonId, sBlasonId, kSyncBlasonId, [this](const std::string& s) { UpdateBlasonId(s); });
}
void MV_NetworkPlayer::WriteTitleId(const std::string& sTitleId) {
  SetSyncVar(m_sTitleId, sTitleId, kSyncTitleId, [this](const std::string& s) { UpdateTitleId(s); });
}
void MV_NetworkPlayer::WriteHasJoker(bool bHasJoker) { SetSyncVar(m_bHasJoker, bHasJoker, kSyncHasJoker); }
void MV_NetworkPlayer::WriteAvailableGames(int xGames) { SetSyncVar(m_xAvailableGames, xGames, kSyncAvailableGames); }

void MV_NetworkPlayer::UpdatePlayerName(const std::string& sNewName) {
  Report("UpdatePlayerName", TextSize(sNewName));
  WritePlayerName(sNewName);
  if (m_onChangeNameDlg) m_onChangeNameDlg(sNewName);
}

void MV_NetworkPlayer::UpdatePlayerLevel(Level nNewLevel) { WritePlayerLevel(nNewLevel); }

void MV_NetworkPlayer::UpdateTotalScore(int nTotalScore) {
  Report("UpdateTotalScore", 4);
  WriteTotalScore(nTotalScore);
  if (m_onUpdateTotalScoreDlg) m_onUpdateTotalScoreDlg(nTotalScore, true);
}

void MV_NetworkPlayer::UpdateReadyState(Level nReadyState) {
  Report("UpdateReadyState", 1);
  const bool bWasInHook = m_bInReadyHook;
  m_bInReadyHook = true;
  ChangeReadyState(nReadyState);
  m_bInReadyHook = bWasInHook;
}

void MV_NetworkPlayer::UpdateBlasonId(const std::string& sBlasonId) {
  Report("UpdateBlasonId", TextSize(sBlasonId));
  WriteBlasonId(sBlasonId);
  if (m_onChangeBlasonDlg) m_onChangeBlasonDlg(sBlasonId);
}

void MV_NetworkPlayer::UpdateTitleId(const std::string& sTitleId) {
  Report("UpdateTitleId", TextSize(sTitleId));
  WriteTitleId(sTitleId);
  if (m_onChangeTitleDlg) m_onChangeTitleDlg(sTitleId);
}

void MV_NetworkPlayer::UpdateCurrentScore(int nCurrentScore) {
  Report("UpdateCurrentScore", 4);
  const auto battle = BattleContext::instance();
  const int nLeaderBefore = battle->GetLeader(false);
  const int nOld = m_currentScore;
  m_currentScore = nCurrentScore;
  if (m_onUpdateCurrentScoreDlg) m_onUpdateCurrentScoreDlg(nCurrentScore, nOld < nCurrentScore);
  if (Net(context()).isHosting()) return;
  const int nLeaderAfter = battle->GetLeader(false);
  if (nLeaderAfter != nLeaderBefore && m_onChangeLeaderDlg) m_onChangeLeaderDlg(nLeaderAfter);
}

bool MV_NetworkPlayer::OnSerialize(NetworkWriter& w, bool initialState) {
  const std::uint32_t xMask = initialState ? 0xFFu : syncVarDirtyBits();
  if (!initialState) w.WritePackedUInt32(xMask);
  if (xMask & kSyncPlayerName) w.WriteString(m_sPlayerName);
  if (xMask & kSyncPlayerLevel) w.WritePackedUInt32(m_nPlayerLevel);
  if (xMask & kSyncTotalScore) w.WritePackedInt32(m_totalScore);
  if (xMask & kSyncReadyState) w.WritePackedUInt32(m_nReadyState);
  if (xMask & kSyncBlasonId) w.WriteString(m_sBlasonId);
  if (xMask & kSyncTitleId) w.WriteString(m_sTitleId);
  if (xMask & kSyncHasJoker) w.WriteBool(m_bHasJoker);
  if (xMask & kSyncAvailableGames) w.WritePackedInt32(m_xAvailableGames);
  return initialState || xMask != 0;
}

void MV_NetworkPlayer::OnDeserialize(NetworkReader& r, bool initialState) {
  const std::uint32_t xMask = initialState ? 0xFFu : r.ReadPackedUInt32();
  // Everything is read before anything changes: a short state changes nothing.
  std::optional<std::string> sName, sBlason, sTitle;
  std::optional<Level> nLevel, nReady;
  std::optional<int> nTotal, xGames;
  std::optional<bool> bJoker;
  if (xMask & kSyncPlayerName) sName = r.ReadString();
  if (xMask & kSyncPlayerLevel) nLevel = r.ReadPackedByte();
  if (xMask & kSyncTotalScore) nTotal = r.ReadPackedInt32();
  if (xMask & kSyncReadyState) nReady = r.ReadPackedByte();
  if (xMask & kSyncBlasonId) sBlason = r.ReadString();
  if (xMask & kSyncTitleId) sTitle = r.ReadString();
  if (xMask & kSyncHasJoker) bJoker = r.ReadBool();
  if (xMask & kSyncAvailableGames) xGames = r.ReadPackedInt32();
  if (!r.ok()) return;
  if (initialState) {
    // The object is being created here: its values are stored without hooks or callbacks.
    m_sPlayerName = *sName;
    m_nPlayerLevel = *nLevel;
    m_totalScore = *nTotal;
    m_nReadyState = *nReady;
    m_sBlasonId = *sBlason;
    m_sTitleId = *sTitle;
    m_bHasJoker = *bJoker;
    m_xAvailableGames = *xGames;
    return;
  }
  if (sName) UpdatePlayerName(*sName);
  if (nLevel) UpdatePlayerLevel(*nLevel);
  if (nTotal) UpdateTotalScore(*nTotal);
  if (nReady) UpdateReadyState(*nReady);
  if (sBlason) UpdateBlasonId(*sBlason);
  if (sTitle) UpdateTitleId(*sTitle);
  if (bJoker) m_bHasJoker = *bJoker;
  if (xGames) m_xAvailableGames = *xGames;
}

// --- Ready state --------------------------------------------------------------------------------

void MV_NetworkPlayer::SetReady(readyState state) {
  const auto nState = static_cast<Level>(state);
  // The round's last points go ahead of the report that the round is over.
  if (state == readyState::miniGameEnded) BattleContext::instance()->SyncScoresNow();
  if (!Net(context()).isHosting()) {
    CallCmdSetReady(nState);
    return;
  }
  if (nState != m_nReadyState) ChangeReadyState(nState);
}

void MV_NetworkPlayer::ChangeReadyState(Level nReadyState) {
  // The host's write runs the ready hook, which comes back here: only the outer call checks.
  const bool bFromHook = m_bInReadyHook;
  SetSyncVar(m_nReadyState, nReadyState, kSyncReadyState, [this](Level n) { UpdateReadyState(n); });
  if (!bFromHook && isServer() && m_nReadyState == static_cast<Level>(readyState::initReady))
    CheckEverybodyReadyAndLaunch();
}

void MV_NetworkPlayer::CheckEverybodyReadyAndLaunch() {
  const auto battle = BattleContext::instance();
  if (!battle->IsEveryBodyReady(readyState::initReady)) return;
  // A repeated ready command or a second identity must not launch the battle again.
  if (!battle->MarkBattleLaunched()) {
    engine::LogInfo("MV_NetworkPlayer: the battle is launched already");
    return;
  }
  if (battle->m_onDisableMatchMakingCancel) battle->m_onDisableMatchMakingCancel();
  // The battle is set up before anything of it is drawn; the backend's reply brings only its id.
  battle->InitBattleInfos();
  battle->CreateBattleOnWeb();
  if (battle->isPracticeGame())
    battle->LaunchMiniGame();
  else
    battle->GoToVsScreen();
}

// --- Scores -------------------------------------------------------------------------------------

void MV_NetworkPlayer::ChangeLocalScore(long long nNewScore) {
  const int nOld = m_currentLocalScore;
  const auto battle = BattleContext::instance();
  const int nLeaderBefore = battle->GetLeader(true);
  m_currentLocalScore = ClampScore(nNewScore);
  if (m_onUpdateLocalCurrentScoreDlg) m_onUpdateLocalCurrentScoreDlg(m_currentLocalScore, nOld < m_currentLocalScore);
  const int nLeaderAfter = battle->GetLeader(true);
  if (nLeaderAfter != nLeaderBefore && m_onChangeLeaderDlg) m_onChangeLeaderDlg(nLeaderAfter);
}

void MV_NetworkPlayer::AddLocalCurrentScore(int nAdd) {
  ChangeLocalScore(static_cast<long long>(m_currentLocalScore) + nAdd);
}

void MV_NetworkPlayer::SetLocalCurrentScore(int nPoints) {
  // A substitute's first absolute report fixes the offset that continues its inherited score.
  if (m_bComputeDelta) {
    m_deltaScore = ClampInt(static_cast<long long>(m_currentLocalScore) - nPoints);
    m_bComputeDelta = false;
  }
  ChangeLocalScore(static_cast<long long>(nPoints) + m_deltaScore);
}

// --- Refresh requests, versus -------------------------------------------------------------------

void MV_NetworkPlayer::AskServerToRefresh(Level nAskId) {
  if (Net(context()).isClientActive()) CallCmdRefreshAsk(nAskId);
}

void MV_NetworkPlayer::AskServerToRefreshWithIntArray(Level nAskId, const std::vector<int>& args) {
  if (Net(context()).isClientActive()) CallCmdRefreshAskWithIntArray(nAskId, args);
}

void MV_NetworkPlayer::GoToVsState() {
  const auto battle = BattleContext::instance();
  if (battle->m_onGoToVsState)
    battle->m_onGoToVsState();
  else
    engine::LogWarning("MV_NetworkPlayer: no versus state to go to");
}

void MV_NetworkPlayer::StartVsTransition() {
  engine::Ref<MV_NetworkPlayer> self(this);
  auto goToVsState = [self] {
    if (self) self->GoToVsState();
  };
  const auto battle = BattleContext::instance();
  if (battle->m_onLaunchVs)
    battle->m_onLaunchVs(goToVsState);
  else
    goToVsState();  // no curtain to close
}

// --- Senders ------------------------------------------------------------------------------------

void MV_NetworkPlayer::CallCmdSetReady(Level nState) {
  SendCommand(
      kCmdCmdSetReady, "CmdSetReady", [nState](NetworkWriter& w) { w.WritePackedUInt32(nState); },
      [this, nState] { CmdSetReady(nState); });
}

void MV_NetworkPlayer::CallCmdInitPlayer(const std::string& sName, const std::string& sTitleId,
                                         const std::string& sBlasonId, bool bHasJoker, int xAvailableMiniGame,
                                         Level nPlayerLevel, const Levels& nMiniGameLevel) {
  SendCommand(
      kCmdCmdInitPlayer, "CmdInitPlayer",
      [&](NetworkWriter& w) {
        w.WriteString(sName);
        w.WriteString(sTitleId);
        w.WriteString(sBlasonId);
        w.WriteBool(bHasJoker);
        w.WritePackedInt32(xAvailableMiniGame);
        w.WritePackedUInt32(nPlayerLevel);
        WriteLevels(w, nMiniGameLevel);
      },
      [&] { CmdInitPlayer(sName, sTitleId, sBlasonId, bHasJoker, xAvailableMiniGame, nPlayerLevel, nMiniGameLevel); });
}

void MV_NetworkPlayer::CallCmdAddCurrentScore(int nAdd) {
  SendCommand(
      kCmdCmdAddCurrentScore, "CmdAddCurrentScore", [nAdd](NetworkWriter& w) { w.WritePackedInt32(nAdd); },
      [this, nAdd] { CmdAddCurrentScore(nAdd); });
}

void MV_NetworkPlayer::CallCmdAskServerInfo() {
  SendCommand(kCmdCmdAskServerInfo, "CmdAskServerInfo", nullptr, [this] { CmdAskServerInfo(); });
}

void MV_NetworkPlayer::CallCmdSetCurrentScore(int nPoints) {
  SendCommand(
      kCmdCmdSetCurrentScore, "CmdSetCurrentScore", [nPoints](NetworkWriter& w) { w.WritePackedInt32(nPoints); },
      [this, nPoints] { CmdSetCurrentScore(nPoints); });
}

void MV_NetworkPlayer::CallCmdAddMiniGameScoreToTotalScore() {
  SendCommand(kCmdCmdAddMiniGameScoreToTotalScore, "CmdAddMiniGameScoreToTotalScore", nullptr,
              [this] { CmdAddMiniGameScoreToTotalScore(); });
}

void MV_NetworkPlayer::CallCmdRefreshAsk(Level nAskId) {
  SendCommand(
      kCmdCmdRefreshAsk, "CmdRefreshAsk", [nAskId](NetworkWriter& w) { w.WritePackedUInt32(nAskId); },
      [this, nAskId] { CmdRefreshAsk(nAskId); });
}

void MV_NetworkPlayer::CallCmdRefreshAskWithIntArray(Level nAskId, const Levels& args) {
  SendCommand(
      kCmdCmdRefreshAskWithIntArray, "CmdRefreshAskWithIntArray",
      [&](NetworkWriter& w) {
        w.WritePackedUInt32(nAskId);
        WriteLevels(w, args);
      },
      [&] { CmdRefreshAskWithIntArray(nAskId, args); });
}

void MV_NetworkPlayer::CallCmdPlayEmoticone(const std::string& sEmoticoneId) {
  SendCommand(
      kCmdCmdPlayEmoticone, "CmdPlayEmoticone", [&](NetworkWriter& w) { w.WriteString(sEmoticoneId); },
      [&] { CmdPlayEmoticone(sEmoticoneId); });
}

void MV_NetworkPlayer::CallCmdPlayJoker(Level nJoker) {
  SendCommand(
      kCmdCmdPlayJoker, "CmdPlayJoker", [nJoker](NetworkWriter& w) { w.WritePackedUInt32(nJoker); },
      [this, nJoker] { CmdPlayJoker(nJoker); });
}

void MV_NetworkPlayer::CallRpcLaunchVs() { SendRpc(kRpcRpcLaunchVs, "RpcLaunchVs", nullptr); }
void MV_NetworkPlayer::CallRpcResetCurrentScore() {
  SendRpc(kRpcRpcResetCurrentScore, "RpcResetCurrentScore", nullptr);
}

void MV_NetworkPlayer::CallRpcSetCurrentScore(int nPoints) {
  SendRpc(kRpcRpcSetCurrentScore, "RpcSetCurrentScore", [nPoints](NetworkWriter& w) { w.WritePackedInt32(nPoints); });
}

void MV_NetworkPlayer::CallRpcSetMiniGameLevels(const Levels& nLevels) {
  SendRpc(kRpcRpcSetMiniGameLevels, "RpcSetMiniGameLevels", [&](NetworkWriter& w) { WriteLevels(w, nLevels); });
}

void MV_NetworkPlayer::CallRpcGiveServerInfos(Level nPlayerLevel, const Levels& nMiniGameLevel) {
  SendRpc(kRpcRpcGiveServerInfos, "RpcGiveServerInfos", [&](NetworkWriter& w) {
    w.WritePackedUInt32(nPlayerLevel);
    WriteLevels(w, nMiniGameLevel);
  });
}

void MV_NetworkPlayer::CallRpcLaunchNextRound() { SendRpc(kRpcRpcLaunchNextRound, "RpcLaunchNextRound", nullptr); }
void MV_NetworkPlayer::CallRpcLaunchMiniGame() { SendRpc(kRpcRpcLaunchMiniGame, "RpcLaunchMiniGame", nullptr); }
void MV_NetworkPlayer::CallRpcChangeLeader() { SendRpc(kRpcRpcChangeLeader, "RpcChangeLeader", nullptr); }

void MV_NetworkPlayer::CallRpcSelectMiniGame(Level nGameId) {
  SendRpc(kRpcRpcSelectMiniGame, "RpcSelectMiniGame", [nGameId](NetworkWriter& w) { w.WritePackedUInt32(nGameId); });
}

void MV_NetworkPlayer::CallRpcSetBattleInfo(int nWebBattleId, int nRoundCount) {
  SendRpc(kRpcRpcSetBattleInfo, "RpcSetBattleInfo", [=](NetworkWriter& w) {
    w.WritePackedInt32(nWebBattleId);
    w.WritePackedInt32(nRoundCount);
  });
}

void MV_NetworkPlayer::CallRpcSetMiniGameId(int nWebMiniGameId, int nRound) {
  SendRpc(kRpcRpcSetMiniGameId, "RpcSetMiniGameId", [nWebMiniGameId, nRound](NetworkWriter& w) {
    w.WritePackedInt32(nWebMiniGameId);
    w.WritePackedInt32(nRound);
  });
}

void MV_NetworkPlayer::CallRpcPlayEmoticone(const std::string& sEmoticoneId) {
  SendRpc(kRpcRpcPlayEmoticone, "RpcPlayEmoticone", [&](NetworkWriter& w) { w.WriteString(sEmoticoneId); });
}

void MV_NetworkPlayer::CallRpcPlayJoker(Level nJoker) {
  SendRpc(kRpcRpcPlayJoker, "RpcPlayJoker", [nJoker](NetworkWriter& w) { w.WritePackedUInt32(nJoker); });
}

// --- Command bodies (on the host) ---------------------------------------------------------------

void MV_NetworkPlayer::CmdSetReady(Level nState) {
  Report("CmdSetReady", 1);
  engine::LogInfo("client said ready : " + ReadyName(nState));
  ChangeReadyState(nState);
}

void MV_NetworkPlayer::CmdInitPlayer(const std::string& sName, const std::string& sTitleId,
                                     const std::string& sBlasonId, bool bHasJoker, int xAvailableMiniGame,
                                     Level nPlayerLevel, const Levels& nMiniGameLevel) {
  Report("CmdInitPlayer", TextSize(sName) + TextSize(sTitleId) + TextSize(sBlasonId) + ArraySize(nMiniGameLevel) + 2);
  WritePlayerName(sName);
  WriteTitleId(sTitleId);
  WriteBlasonId(sBlasonId);
  m_currentLocalScore = 0;
  m_currentScore = 0;
  m_deltaScore = 0;
  WriteTotalScore(0);
  WriteHasJoker(bHasJoker);
  WriteAvailableGames(xAvailableMiniGame);
  WritePlayerLevel(nPlayerLevel);
  CallRpcSetMiniGameLevels(nMiniGameLevel);
  if (isLocalPlayer() && hasAuthority()) ChangeReadyState(static_cast<Level>(readyState::initReady));
  const auto battle = BattleContext::instance();
  if (battle->isSubstitution())
    battle->isSubstitution(false);  // a substitute takes over a running battle: nothing to launch
  else
    CheckEverybodyReadyAndLaunch();
}

void MV_NetworkPlayer::CmdAddCurrentScore(int nAdd) {
  Report("CmdAddCurrentScore", 4);
  const auto battle = BattleContext::instance();
  const int nLeaderBefore = battle->GetLeader(false);
  m_currentScore = ClampScore(static_cast<long long>(m_currentScore) + nAdd);
  const int nLeaderAfter = battle->GetLeader(false);
  if (nLeaderAfter == nLeaderBefore) return;
  CallRpcChangeLeader();
  if (m_onChangeLeaderDlg) m_onChangeLeaderDlg(nLeaderAfter);
}

void MV_NetworkPlayer::CmdAskServerInfo() {
  const MV_NetworkPlayer* host = BattleContext::instance()->GetPlayer(0);
  if (host == nullptr) {
    engine::LogWarning("CmdAskServerInfo: the host's player is not registered");
    return;
  }
  CallRpcGiveServerInfos(host->m_nPlayerLevel, host->m_miniGamesLevel);
}

void MV_NetworkPlayer::CmdSetCurrentScore(int nPoints) {
  Report("CmdSetCurrentScore", 4);
  m_currentScore = nPoints;
  SetLocalCurrentScore(nPoints);
}

void MV_NetworkPlayer::CmdAddMiniGameScoreToTotalScore() {
  Report("CmdAddMiniGameScoreToTotalScore", 0);
  WriteTotalScore(ClampInt(static_cast<long long>(m_currentScore) + m_totalScore));
  m_currentLocalScore = 0;
  m_currentScore = 0;
  CallRpcResetCurrentScore();
  m_bComputeDelta = false;
  m_deltaScore = 0;
}

void MV_NetworkPlayer::CmdRefreshAsk(Level nAskId) {
  Report("CmdRefreshAsk", 1);
  if (m_onMinigameRefreshAsk) m_onMinigameRefreshAsk(nAskId);
}

void MV_NetworkPlayer::CmdRefreshAskWithIntArray(Level nAskId, const Levels& args) {
  Report("CmdRefreshAskWithIntArray", ArraySize(args) + 1);
  if (m_onMinigameRefreshAskWithIntArray) m_onMinigameRefreshAskWithIntArray(nAskId, args);
}

void MV_NetworkPlayer::CmdPlayEmoticone(const std::string& sEmoticoneId) {
  Report("CmdPlayEmoticone", TextSize(sEmoticoneId));
  CallRpcPlayEmoticone(sEmoticoneId);
}

void MV_NetworkPlayer::CmdPlayJoker(Level nJoker) {
  Report("CmdPlayJoker", 1);
  // A tap repeated before the host's echo came back must neither charge nor apply it twice.
  const auto xKind = static_cast<std::uint8_t>(1u << nJoker);
  if ((m_xJokersThisPhase & xKind) != 0) {
    engine::LogWarning("CmdPlayJoker: joker " + std::to_string(nJoker) + " was already played in this phase");
    return;
  }
  m_xJokersThisPhase |= xKind;
  CallRpcPlayJoker(nJoker);
}

// --- Remote-call bodies (on every device) -------------------------------------------------------

void MV_NetworkPlayer::RpcLaunchVs() {
  Report("RpcLaunchVs", 0);
  // The other device sets the battle up here; the host did it at the launch (once per battle).
  const auto battle = BattleContext::instance();
  battle->InitBattleInfos();
  battle->MarkVsLaunched();
  if (m_goToVsStateDlg) {
    m_goToVsStateDlg();
    return;
  }
  StartVsTransition();
}

void MV_NetworkPlayer::RpcResetCurrentScore() {
  Report("RpcResetCurrentScore", 0);
  m_currentLocalScore = 0;
  m_currentScore = 0;
}

void MV_NetworkPlayer::RpcSetCurrentScore(int nPoints) {
  Report("RpcSetCurrentScore", 4);
  m_currentScore = nPoints;
  // The host's own player and its bots predicted this score here: the echo only confirms it, and
  // must not take back points added since it was sent, nor add a substitute's offset again.
  if (isServer() && (isLocalPlayer() || m_bIsIA)) return;
  SetLocalCurrentScore(nPoints);
}

void MV_NetworkPlayer::RpcSetMiniGameLevels(const Levels& nLevels) {
  Report("RpcSetMiniGameLevels", ArraySize(nLevels));
  m_miniGamesLevel = nLevels;
  if (isLocalPlayer() && !Net(context()).isHosting()) CallCmdAskServerInfo();
}

void MV_NetworkPlayer::RpcGiveServerInfos(Level nPlayerLevel, const Levels& nMiniGameLevel) {
  Report("RpcGiveServerInfos", ArraySize(nMiniGameLevel) + 1);
  if (Net(context()).isHosting() || !isLocalPlayer()) return;
  if (MV_NetworkPlayer* host = BattleContext::instance()->GetPlayer(1)) {
    host->m_miniGamesLevel = nMiniGameLevel;
    host->WritePlayerLevel(nPlayerLevel);
  } else {
    engine::LogWarning("RpcGiveServerInfos: the host's player is not registered here");
  }
  SetReady(readyState::initReady);
}

void MV_NetworkPlayer::RpcLaunchNextRound() {
  Report("RpcLaunchNextRound", 0);
  StartVsTransition();
}

void MV_NetworkPlayer::RpcLaunchMiniGame() {
  Report("RpcLaunchMiniGame", 0);
  BattleContext::instance()->OnMiniGameLaunched();
  if (m_miniGameLaunchDlg) {
    m_miniGameLaunchDlg();
    return;
  }
  const auto battle = BattleContext::instance();
  // Only a practice game has no versus state to take the launch; elsewhere a late launch would
  // restart the mini-game on both devices.
  if (!battle->isPracticeGame()) {
    engine::LogWarning("RpcLaunchMiniGame: no versus state takes the launch; ignored");
    return;
  }
  if (battle->m_onLaunchMiniGameState)
    battle->m_onLaunchMiniGameState();
  else
    engine::LogWarning("RpcLaunchMiniGame: no mini-game state to go to");
}

void MV_NetworkPlayer::RpcChangeLeader() {
  Report("RpcChangeLeader", 0);
  if (m_onChangeLeaderDlg) m_onChangeLeaderDlg(BattleContext::instance()->GetLeader(false));
}

void MV_NetworkPlayer::RpcSelectMiniGame(Level nGameId) {
  Report("RpcSelectMiniGame", 1);
  BattleContext::instance()->SetSelectedMiniGame(true, static_cast<MiniGames>(nGameId));
}

void MV_NetworkPlayer::RpcSetBattleInfo(int nWebBattleId, int nRoundCount) {
  Report("RpcSetBattleId", 8);
  // The battle was set up at the launch; this brings its id and the host's round count.
  const auto battle = BattleContext::instance();
  battle->SetClientInfos(nRoundCount);
  battle->nBattleChampionRnd(-1);
  battle->nWebBattleId(nWebBattleId);
  // A battle the backend refused has nothing to join.
  if (nWebBattleId >= 0) battle->JoinBattleOnWeb(nWebBattleId);
}

void MV_NetworkPlayer::RpcSetMiniGameId(int nWebMiniGameId, int nRound) {
  Report("RpcSetMiniGameId", 8);
  BattleContext::instance()->OnMiniGameIdReceived(nWebMiniGameId, nRound);
}

void MV_NetworkPlayer::RpcPlayEmoticone(const std::string& sEmoticoneId) {
  Report("RpcPlayEmoticone", TextSize(sEmoticoneId));
  if (m_onEmoticonPlayedDlg) m_onEmoticonPlayedDlg(sEmoticoneId);
}

void MV_NetworkPlayer::RpcPlayJoker(Level nJoker) {
  Report("RpcPlayJoker", 1);
  if (m_onJokerPlayedDlg) m_onJokerPlayedDlg(isLocalPlayer() && !m_bIsIA ? 0 : 1, nJoker);
}
