/*
 * Runs two whole games in one process and turns the traffic between them into lines that tests can
 * count and compare. The two-device fixture logs both games in, pays for the battle, taps the
 * network and prepares a manager on each device; connecting then creates a match on the host,
 * joins it from the client and waits for both players. Singletons belong to a device, so code for
 * one of them runs through On. The local fixture does without a second device and keeps its own
 * one current for its whole life.
 */
#include "tests/flow/network/BattleTestSupport.h"

#include "tests/testing/Bytes.h"

#include <cstdio>

#include "account/backend/NetworkBDDManager.h"
#include "account/design/Customisation.h"
#include "account/design/LevelBotDifficultyManager.h"
#include "account/design/MiniGameInfos.h"
#include "account/design/MiniGameLevels.h"
#include "account/design/TutorialManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "account/progression/LevelUp.h"
#include "engine/GameObject.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkMatch.h"
#include "engine/net/NetworkMessage.h"
#include "engine/net/NetworkRegistry.h"
#include "engine/net/NetworkSystem.h"
#include "flow/GameSingleton.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace battle_test {

using engine::net::MsgType;
using engine::net::NetworkReader;
using engine::net::NetworkWriter;

// Works on the battle of the device that is current at the call. The callbacks keep a reference to
// counts, which must therefore outlive them.
void CountFlowHooks(FlowHookCounts& counts) {
  const auto battle = BattleContext::instance();
  battle->m_onDisableMatchMakingCancel = [&counts] { ++counts.nDisableCancel; };
  battle->m_onLaunchVs = [&counts](std::function<void()> onClosed) {
    ++counts.nLaunchVs;
    // The launch hands over its continuation as a callback, and no screen exists here to call it,
    // so it is called at once.
    onClosed();
  };
  battle->m_onGoToVsState = [&counts] { ++counts.nGoToVsState; };
  battle->m_onLaunchMiniGameState = [&counts] { ++counts.nMiniGameState; };
}

// --- WireLog --------------------------------------------------------------------------------------

namespace {


// Falls back to the id in hex when the registry has no entry, so an unknown call still gets a
// readable line: 42 becomes 0x0000002A.
std::string CallName(std::uint32_t nId) {
  const auto* entries = engine::net::NetworkRegistry::Defaults().FindCalls(nId);
  if (entries == nullptr || entries->empty()) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", nId);
    return text;
  }
  return entries->front().sName;
}

}  // namespace

WireLog::WireLog(engine::net::MemoryNetwork& network, std::string sHost, std::string sClient)
    : m_network(network), m_sHost(std::move(sHost)), m_sClient(std::move(sClient)) {
  // The tap holds a plain pointer to this log, so the log must stay at one address while the tap
  // is set.
  m_network.SetTap([this](const std::string& from, const std::string&, std::span<const std::uint8_t> bytes) {
    Decode(from, bytes);
  });
}

// Without this the network would go on calling into a destroyed log. It also means that the
// network has to outlive the log.
WireLog::~WireLog() { m_network.SetTap(nullptr); }

// Matches any part of a line and keeps the order of sending, so front() and back() are the first
// and last message; with no match the result is empty.
std::vector<std::string> WireLog::With(const std::string& part) const {
  std::vector<std::string> out;
  for (const auto& line : m_lines)
    if (line.find(part) != std::string::npos) out.push_back(line);
  return out;
}

void WireLog::Decode(const std::string& from, std::span<const std::uint8_t> bytes) {
  if (from != m_sHost && from != m_sClient) return;  // the match maker's own traffic
  const std::string sDir = from == m_sHost ? "H>C " : "C>H ";
  NetworkReader packet(bytes);
  std::uint16_t type = 0;
  NetworkReader body;
  std::size_t nFrameStart = 0;
  // One packet can hold several frames. Each turn moves packet past one frame and leaves its
  // content in body.
  while (engine::net::NextFrame(packet, type, body)) {
    // The bytes between the old and the new reader position are the frame with its header. It is
    // stored before the switch, so frames that get no line are kept as well.
    m_frames.push_back(testing_support::Hex(bytes.subspan(nFrameStart, packet.position() - nFrameStart)));
    nFrameStart = packet.position();
    switch (static_cast<MsgType>(type)) {
      case MsgType::Command:
      case MsgType::Rpc: {
        const std::uint32_t nId = body.ReadPackedUInt32();
        const std::uint32_t nNetId = body.ReadPackedUInt32();
        // What follows the two ids is the arguments. They stay as hex, since their layout depends
        // on the call.
        const auto args = body.ReadBytes(body.remaining());
        m_lines.push_back(sDir + (type == engine::net::ToWire(MsgType::Command) ? "CMD " : "RPC ") + CallName(nId) +
                          " #" + std::to_string(nNetId) + " [" + testing_support::Hex(args) + "]");
        break;
      }
      case MsgType::ObjectSpawn: {
        const std::uint32_t nNetId = body.ReadPackedUInt32();
        const std::string sAsset = body.ReadString();
        m_lines.push_back(sDir + "SPAWN " + sAsset + " #" + std::to_string(nNetId));
        break;
      }
      case MsgType::UpdateVars: {
        const std::uint32_t nNetId = body.ReadPackedUInt32();
        // These reads only move the reader on to the mask of changed fields, and they fit an
        // object with one networked behaviour.
        body.ReadPackedUInt32();  // behaviours: one
        body.ReadPackedUInt32();  // its index
        body.ReadUInt16();        // its length
        char mask[16];
        std::snprintf(mask, sizeof mask, "0x%02X", body.ReadPackedUInt32());
        m_lines.push_back(sDir + "STATE #" + std::to_string(nNetId) + " mask=" + mask);
        break;
      }
      case MsgType::ObjectDestroy:
        m_lines.push_back(sDir + "DESTROY #" + std::to_string(body.ReadPackedUInt32()));
        break;
      case MsgType::Ready:
        m_lines.push_back(sDir + "READY");
        break;
      case MsgType::AddPlayer:
        m_lines.push_back(sDir + "ADDPLAYER");
        break;
      default:
        break;  // the handshake
    }
  }
}

// Writes the layout that Decode reads: call id, object id, arguments. The writer may put in
// anything or be left empty, which lets a test build frames that the game itself would not send.
std::vector<std::uint8_t> CallFrame(bool bCommand, std::uint32_t nId, std::uint32_t nNetId,
                                    const std::function<void(NetworkWriter&)>& args) {
  return engine::net::BuildFrame(bCommand ? MsgType::Command : MsgType::Rpc, [&](NetworkWriter& w) {
    w.WritePackedUInt32(nId);
    w.WritePackedUInt32(nNetId);
    if (args) args(w);
  });
}

// --- TwoDeviceBattle ------------------------------------------------------------------------------

namespace {

constexpr int kElo = 1000;
constexpr int kDomain = 7;

// The first scene's network manager, or a new one on a device without it.
engine::net::NetworkManager& AddManager(engine::Context& device) {
  // Looks at the current device, so it has to be called inside On or an open scope.
  engine::net::NetworkManager* found = engine::net::NetworkManager::Current();
  auto& manager = found != nullptr
                      ? *found
                      : device.scene().CreateObject("NetworkManager").AddComponent<engine::net::NetworkManager>();
  manager.SetPlayerPrefab(MV_NetworkPlayer::PLAYER_TEMPLATE);
  manager.SetMaxConnections(2);
  return manager;
}

}  // namespace

TwoDeviceBattle::TwoDeviceBattle(double fLatency, std::uint64_t nBackendDelayFrames)
    : m_harness([nBackendDelayFrames] {
        testing_support::GameHarness::Options options;
        options.nBackendDelayFrames = nBackendDelayFrames;
        return options;
      }()) {
  // A constructor cannot use ASSERT_, so a failed login is recorded and the set-up goes on.
  EXPECT_TRUE(m_harness.RunUntilLoggedIn());
  // Both players pay for the battle first, as the hub's launch does: the backend creates and
  // joins only battles whose energy was charged.
  for (int n = 0; n < 2; ++n) On(n, [] { GameSingleton::instance()->networkManager()->UseEnergy(0); });
  // An empty queue on both devices means that the payments have been dealt with before a battle is
  // asked for.
  EXPECT_TRUE(m_harness.RunUntil([&] {
    for (int n = 0; n < 2; ++n)
      if (On(n, [] { return GameSingleton::instance()->networkManager()->GetQueuedRequestCount(); }) > 0) return false;
    return true;
  }));
  // Set only now, so that the delay applies to the battle and not to the login before it.
  m_harness.network().SetLatency(fLatency);
  // The tap is in place before a session starts, so the log begins with the client's first
  // message.
  m_wire = std::make_unique<WireLog>(m_harness.network(), "device0", "device1");
  for (int n = 0; n < 2; ++n) {
    On(n, [&] {
      m_managers[n] = &AddManager(m_harness.device(n));
      // The counters are set before connecting, because the launch follows from the connection
      // without further calls by the test.
      CountFlowHooks(m_hooks[n]);
    });
  }
}

void TwoDeviceBattle::Connect() {
  std::optional<engine::net::MatchInfo> hosted;
  On(kHost, [&] {
    engine::net::NetworkManager& m = *m_managers[kHost];
    m.StartMatchMaker();
    m.matchMaker()->CreateMatch(
        "Merryvale", 2, true, "", "", "", kElo, kDomain,
        [&](bool bOk, const std::string&, const engine::net::MatchInfo& match) {
          ASSERT_TRUE(bOk);
          ASSERT_TRUE(m.ResetServerAndListen(match, engine::net::NetworkManager::kDefaultMatchPort));
          ASSERT_TRUE(m.StartHost(match));
          // Set last, once the host is running: the client waits for this value and joins with its
          // network id.
          hosted = match;
        });
  });
  ASSERT_TRUE(RunUntil([&] { return hosted.has_value(); }));
  bool bStarted = false;
  On(kClient, [&] {
    engine::net::NetworkManager& m = *m_managers[kClient];
    m.StartMatchMaker();
    m.matchMaker()->JoinMatch(hosted->networkId, "", "", "", kElo, kDomain,
                              [&](bool bOk, const std::string&, const engine::net::MatchInfo& joined) {
                                ASSERT_TRUE(bOk);
                                ASSERT_TRUE(m.StartClient(joined));
                                bStarted = true;
                              });
  });
  ASSERT_TRUE(RunUntil([&] { return bStarted; }));
  // Each device must hold both players, its own and its copy of the other's; they need not get
  // there in the same frame.
  ASSERT_TRUE(RunUntil([&] {
    for (int n = 0; n < 2; ++n)
      if (On(n, [] { return BattleContext::instance()->playerCount(); }) != 2) return false;
    return true;
  }));
}

void TwoDeviceBattle::RunToVersus() {
  Connect();
  ASSERT_TRUE(RunUntil([&] { return hooks(kHost).nGoToVsState > 0 && hooks(kClient).nGoToVsState > 0; }));
}

// Index 0 is the device's own player and 1 the other one, so Player(kHost, 1) and Player(kClient,
// 0) are two objects for the same person.
MV_NetworkPlayer* TwoDeviceBattle::Player(int n, int nIndex) {
  return On(n, [nIndex] { return BattleContext::instance()->GetPlayer(nIndex); });
}

// An id means the same player on both devices, but each has its own object. The result is null
// until the object has been spawned there, so tests can poll it.
MV_NetworkPlayer* TwoDeviceBattle::Object(int n, std::uint32_t nNetId) {
  return On(n, [nNetId]() -> MV_NetworkPlayer* {
    engine::net::NetworkIdentity* identity = engine::net::NetworkSystem::Current().FindObject(nNetId);
    return identity != nullptr ? identity->gameObject().GetComponent<MV_NetworkPlayer>() : nullptr;
  });
}

// Puts raw bytes on the link in the sender's name, past the checks that its own game makes before
// sending.
void TwoDeviceBattle::Inject(int nFrom, const std::vector<std::uint8_t>& frame) {
  ASSERT_TRUE(m_harness.network().Inject(nFrom == kHost ? "device0" : "device1", nFrom == kHost ? "device1" : "device0",
                                         frame));
}

std::string TwoDeviceBattle::PlayerName(int n) {
  return On(n, [] { return PlayerData::instance()->playerName(); });
}

// --- LocalBattle ----------------------------------------------------------------------------------

LocalBattle::LocalBattle() {
  // The scope stays open until the destructor, so instance() calls in a test need no On.
  m_scope.emplace(device());
  MV_NetworkPlayer::RegisterTemplates(device().catalogue());
  // The braces deduce one element type, so each Init listed here must have the same signature.
  for (auto init : {&MiniGameLevels::Init, &MiniGameInfos::Init, &Customisation::Init, &PartyManager::Init,
                    &TutorialManager::Init, &LevelUp::Init, &LevelBotDifficultyManager::Init})
    init();
  PlayerData::instance()->Load();
  qvLanguageManager::instance()->AddTextFile("en-US", "en-US", "Texts");
  qvLanguageManager::instance()->SetAndLoadLanguage(0);
  m_manager = &AddManager(device());
  // Replaces the limit of two from AddManager, as only one player takes part.
  m_manager->SetMaxConnections(1);
  CountFlowHooks(m_hooks);
}

LocalBattle::~LocalBattle() {
  // The scene is emptied while the device is still current, since components may reach for its
  // singletons as they are destroyed.
  device().scene().Clear();
  m_scope.reset();
}

void LocalBattle::StartLocalHost() {
  ASSERT_TRUE(m_manager->StartLocalHost());
  ASSERT_TRUE(m_sim.RunUntil([] { return BattleContext::instance()->playerCount() == 1; }, 20));
}

MV_NetworkPlayer* LocalBattle::SpawnBot() {
  engine::GameObject* bot = BattleContext::instance()->SpawnElement(MV_NetworkPlayer::BOT_TEMPLATE);
  if (bot == nullptr) return nullptr;
  MV_NetworkPlayer::InitBot(*bot);
  return bot->GetComponent<MV_NetworkPlayer>();
}

// Searches the whole history of the device, so a test that repeats an action has to compare with
// an earlier count.
std::size_t LocalBattle::Logged(engine::LogType type, const std::string& part) {
  std::size_t n = 0;
  for (const auto& e : device().log().history())
    if (e.type == type && e.message.find(part) != std::string::npos) ++n;
  return n;
}

}  // namespace battle_test
