/*
 * Runs a minimal networked mini-game whose level is a row of random numbers that both devices
 * derive from one seed. On the host, Awake draws the seed, stores it with the chosen record's id
 * in the network configuration and builds the level at once. A client instead asks for a refresh.
 * The answering RPC carries both values through the bound delegate to OnRecoverGameData, which
 * applies the record before rebuilding. The lifecycle overrides append their names to m_calls, so
 * a test can check their order.
 */
#include "tests/minigames/framework/ProbeGame.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkRegistry.h"
#include "minigames/framework/MiniGameManager.h"
#include "minigames/framework/MiniGameRecords.h"
#include "toolkit/TwRndHandler.h"

namespace probe {

using engine::net::NetworkCall;
using engine::net::NetworkReader;
using engine::net::NetworkWriter;

namespace {

struct ProbeMessages {
  static void Register(engine::net::NetworkRegistry& r) {
    using C = ProbeNetworkConfig;
    r.RegisterRpc<C>(C::kRpcRecoverGameData, "RpcRecoverGameData", [](C& c, NetworkReader& in) {
      // Read in the order CallRpcRecoverGameData writes: record id, then seed. Swapping either
      // side alone would mix up the two values.
      const std::uint8_t nGameDataId = in.ReadPackedByte();
      const std::uint32_t nInitSeed = in.ReadPackedUInt32();
      return NetworkCall([&c, nGameDataId, nInitSeed] { c.RpcRecoverGameData(nGameDataId, nInitSeed); });
    });
    r.RegisterCommand<C>(C::kCmdPing, "CmdPing",
                         [](C& c, NetworkReader&) { return NetworkCall([&c] { c.CmdPing(); }); });
    r.RegisterNetworkedClass("ProbeNetworkConfig", 0);
    r.RegisterSpawnablePrefab(C::TEMPLATE);
  }
};
const engine::net::NetworkRegistrar s_registrar(&ProbeMessages::Register);

}  // namespace

// --- Configuration ------------------------------------------------------------------------------

void ProbeNetworkConfig::Build(engine::GameObject& root) {
  root.AddComponent<engine::net::NetworkIdentity>();
  root.AddComponent<ProbeNetworkConfig>();
}

void ProbeNetworkConfig::ServerRefreshAsk(int nAsk) {
  // Answers from the stored fields, so Awake must have filled them on the host first. Other
  // request ids get no answer.
  if (nAsk == static_cast<int>(ProbeRequest::recoverGameData)) CallRpcRecoverGameData(m_nGameDataId, m_nInitSeed);
}

void ProbeNetworkConfig::CallRpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed) {
  SendRpc(kRpcRecoverGameData, "RpcRecoverGameData", [nGameDataId, nInitSeed](NetworkWriter& w) {
    w.WritePackedUInt32(nGameDataId);
    w.WritePackedUInt32(nInitSeed);
  });
}

void ProbeNetworkConfig::CallCmdPing() {
  SendCommand(kCmdPing, "CmdPing", nullptr, [this] { CmdPing(); });
}

void ProbeNetworkConfig::RpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed) {
  // Counted before the host check, so receipts on the host show up too.
  ++nRecoverReceived;
  // The host built its level from this very seed already.
  if (isServer()) return;
  // Until SetupNetworkConfigDelegate has bound the handler, a receipt is only counted.
  if (m_onRecoverGameData) m_onRecoverGameData(nGameDataId, nInitSeed);
}

// --- HUD ----------------------------------------------------------------------------------------

void ProbeHud::Build(engine::GameObject& root) {
  auto& hud = root.AddComponent<ProbeHud>();
  MiniGameCommonHud::BuildBase(root, hud);
}

// --- Controller ---------------------------------------------------------------------------------

void ProbeGame::Build(engine::GameObject& root) {
  auto& balancing = root.AddComponent<ProbeBalancing>();
  // A record without nTargets gets 4 targets. ProbeBot adds no fields of its own, so its filler is
  // empty.
  MiniGameRecords::Parse(kRecords, "probe")
      .Fill(
          balancing, [](const MiniGameRecord& record, ProbeData& data) { data.nTargets = record.Int("nTargets", 4); },
          [](const MiniGameRecord&, ProbeBot&) {});
  auto& game = root.AddComponent<ProbeGame>();
  game.m_miniGameHudPrefab = ProbeHud::TEMPLATE;
  game.m_sMusicAmbName = "event:/Probe/Amb";
  game.m_networkConfigPrefab = ProbeNetworkConfig::TEMPLATE;
  game.m_gameBalancing = &balancing;
}

void ProbeGame::Awake() {
  InitGameDataAndBot(BattleContext::instance()->GetMiniGame());
  engine::Ref<ProbeGame> self(this);
  const bool bHost = GenerateNetworkConfig([self] {
    // The reference is tested first because the game may be gone by the time this callback runs.
    if (!self) return;
    ++self->m_nRequestsSent;
    AskServerToRefresh(static_cast<std::uint8_t>(ProbeRequest::recoverGameData));
  });
  if (!bHost) return;
  m_networkConfig->m_nGameDataId = m_nMiniGameDataSelected;
  m_networkConfig->m_nInitSeed = DrawInitSeed();
  BuildLevel(m_networkConfig->m_nInitSeed);
  ReportMiniGameReady();
}

void ProbeGame::SetupNetworkConfigDelegate() {
  engine::Ref<ProbeGame> self(this);
  m_networkConfig->m_onRecoverGameData = [self](std::uint8_t nGameDataId, std::uint32_t nInitSeed) {
    if (self) self->OnRecoverGameData(nGameDataId, nInitSeed);
  };
}

void ProbeGame::OnRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed) {
  // A refused record leaves the level, the rebuild count and the ready state as they were.
  if (!ApplyRecord(nGameDataId)) return;
  BuildLevel(nInitSeed);
  ++m_nRebuilds;
  ReportMiniGameReady();
}

void ProbeGame::BuildLevel(std::uint32_t nSeed) {
  m_nSeed = nSeed;
  // Seeding right before the draws makes the row depend only on the seed and nTargets. A draw in
  // between would shift the values and break the match between devices.
  TwRndHandler::RndSeed(nSeed);
  m_level.clear();
  for (int i = 0; i < m_gameData.nTargets; ++i) m_level.push_back(TwRndHandler::RndRange(0, 100));
}

void ProbeGame::Init() {
  MiniGame::Init();
  InstanciateHud();
  m_gameStats = std::vector<int>(2, 0);
  m_calls.push_back("Init");
}

void ProbeGame::InitWarmUp() {
  MiniGameTemplate::InitWarmUp();
  m_calls.push_back("InitWarmUp");
}

void ProbeGame::StartGame() {
  MiniGameTemplate::StartGame();
  // Each start counts from zero, so the first hit comes a full kHitFrames later.
  m_nPlayFrames = 0;
  m_calls.push_back("StartGame");
}

void ProbeGame::StopPlaying() { m_calls.push_back("StopPlaying"); }

bool ProbeGame::UpdateGamePlay() {
  if (!CheckAndUpdateTime()) return false;
  // The frame is counted before the test, so hits fall on frames 8, 16, 24; 20 frames of play give
  // two. A frame refused by the time check above is not counted.
  if (++m_nPlayFrames % kHitFrames == 0) {
    BattleContext::instance()->AddPoint(m_nGoodPointsWin, 0);
    ++(*m_gameStats)[0];
  }
  return true;
}

void ProbeGame::Clean() {
  m_calls.push_back("Clean:game");
  // The configuration goes before the base class cleans up, and the two log entries bracket both
  // steps.
  DestroyNetworkConfig();
  MiniGameTemplate::Clean();
  m_calls.push_back("Clean:base");
}

void RegisterProbeContent(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(ProbeGame::TEMPLATE, &ProbeGame::Build);
  catalogue.RegisterPrefab(ProbeHud::TEMPLATE, &ProbeHud::Build);
  catalogue.RegisterPrefab(ProbeNetworkConfig::TEMPLATE, &ProbeNetworkConfig::Build);
}

}  // namespace probe
