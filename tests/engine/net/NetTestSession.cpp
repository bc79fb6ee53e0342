/*
 * Puts several simulated devices in one process, joined by an in-memory network, so tests can play
 * host and clients against each other. Calls on a test player or configuration go out as commands
 * and remote calls; the receivers registered here read the arguments and return a body that leaves
 * a note. A session sets up each device, then hosts a match, joins it and runs frames until the
 * objects exist on both sides. Tests judge the outcome by the notes, the managers' events, the
 * logs and the bytes caught by the tap. Work on a device is done inside a ContextScope for it.
 */
#include "tests/engine/net/NetTestSession.h"

#include "tests/testing/Bytes.h"

#include <algorithm>
#include <cstdio>

#include "engine/net/NetworkRegistry.h"

namespace net_test {

// Reads hex text in either case, two digits to a byte: "0A 1f" gives 10 and 31. An odd digit left
// at the end is dropped.
std::vector<std::uint8_t> Bytes(std::string_view hex) {
  std::vector<std::uint8_t> out;
  int high = -1;
  for (char c : hex) {
    int v = -1;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    // Skipping a separator keeps the pending digit, so a pair may be split: "A B" still gives
    // 0xAB.
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

std::string Hex(std::span<const std::uint8_t> bytes) { return testing_support::Hex(bytes); }

// An empty needle is found in any haystack that is not empty itself.
bool Contains(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

namespace {

// The game's commands and remote calls come as frames; these receivers read their arguments
// and give back the body.
const NetworkRegistrar s_registrar([](NetworkRegistry& r) {
  // The argument is read before the body is made and captured by value, so the body does not need
  // the reader. It does hold the player by reference, so the player must outlive the call.
  r.RegisterCommand<TestPlayer>(TestPlayer::kCmdSetReady, "CmdSetReady", [](TestPlayer& p, NetworkReader& in) {
    const std::uint8_t state = in.ReadPackedByte();
    return NetworkCall([&p, state] {
      p.Note("CmdSetReady:" + std::to_string(state));
      p.WriteReady(state);
    });
  });
  r.RegisterCommand<TestPlayer>(TestPlayer::kCmdAsk, "CmdAsk", [](TestPlayer& p, NetworkReader&) {
    return NetworkCall([&p] {
      p.Note("CmdAsk");
      p.CallRpcEcho();
    });
  });
  // Sent after CmdAsk, it shows whether the echo which that command sends had already run on this
  // same player when the next command's body ran.
  r.RegisterCommand<TestPlayer>(TestPlayer::kCmdCheck, "CmdCheck", [](TestPlayer& p, NetworkReader&) {
    return NetworkCall([&p] { p.Note(p.CountNoted("RpcEcho") > 0 ? "CmdCheck:after echo" : "CmdCheck:before echo"); });
  });
  r.RegisterCommand<TestPlayer>(TestPlayer::kCmdPick, "CmdPick", [](TestPlayer& p, NetworkReader& in) {
    const std::uint32_t value = in.ReadPackedUInt32();
    // Checked at full width before any use: cut to a byte, 257 would pass as 1. On failure the
    // reader carries the message and the empty call has no body, so nothing is noted.
    if (value >= 8) {
      in.Fail("CmdPick: " + std::to_string(value) + " is out of range");
      return NetworkCall();
    }
    return NetworkCall([&p, value] { p.Note("CmdPick:" + std::to_string(value)); });
  });
  r.RegisterRpc<TestPlayer>(TestPlayer::kRpcSelectMiniGame, "RpcSelectMiniGame", [](TestPlayer& p, NetworkReader& in) {
    const std::uint8_t game = in.ReadPackedByte();
    return NetworkCall([&p, game] { p.Note("RpcSelectMiniGame:" + std::to_string(game)); });
  });
  r.RegisterRpc<TestPlayer>(TestPlayer::kRpcSetBattleInfo, "RpcSetBattleInfo", [](TestPlayer& p, NetworkReader& in) {
    // Read in the order CallRpcSetBattleInfo writes them; swapping the two would exchange the
    // values without any error.
    const std::int32_t battle = in.ReadPackedInt32();
    const std::int32_t rounds = in.ReadPackedInt32();
    return NetworkCall(
        [&p, battle, rounds] { p.Note("RpcSetBattleInfo:" + std::to_string(battle) + "," + std::to_string(rounds)); });
  });
  r.RegisterRpc<TestPlayer>(TestPlayer::kRpcEcho, "RpcEcho", [](TestPlayer& p, NetworkReader&) {
    // Reads the total when the body runs, not when the frame is parsed, so the note tells whether
    // a synchronised total was applied before the call.
    return NetworkCall([&p] { p.Note("RpcEcho:total=" + std::to_string(p.m_nTotal)); });
  });
  r.RegisterRpc<TestPlayer>(TestPlayer::kRpcGreet, "RpcGreet", [](TestPlayer& p, NetworkReader& in) {
    std::string text = in.ReadString();
    return NetworkCall([&p, text] { p.Note("RpcGreet:" + text); });
  });
  r.RegisterRpc<TestConfig>(TestConfig::kRpcConfigure, "RpcConfigure", [](TestConfig& c, NetworkReader& in) {
    const std::uint32_t seed = in.ReadPackedUInt32();
    return NetworkCall([&c, seed] { c.m_vNotes.push_back("RpcConfigure:" + std::to_string(seed)); });
  });
  r.RegisterNetworkedClass("TestPlayer", 0);
  r.RegisterNetworkedClass("TestConfig", 0);
});

void BuildNetworked(GameObject& root) { root.AddComponent<NetworkIdentity>(); }

}  // namespace

// The first lambda writes the argument for the wire, the second is the body to run here. That body
// keeps the low 8 bits because the receiver holds the state in one byte: 0x101 is noted and
// written as 1.
void TestPlayer::CallCmdSetReady(std::uint32_t state) {
  SendCommand(
      kCmdSetReady, "CmdSetReady", [state](NetworkWriter& w) { w.WritePackedUInt32(state); },
      [this, state] {
        Note("CmdSetReady:" + std::to_string(state & 0xFF));
        WriteReady(state & 0xFF);
      });
}

// Sends any command that takes no arguments. The name is copied into the body, as a string_view
// may not outlive the call, and the note ends in ":here", which the registered receivers never
// add, so a test can tell the two paths apart.
void TestPlayer::CallCmd(std::uint32_t id, std::string_view name) {
  SendCommand(id, name, nullptr, [this, name = std::string(name)] { Note(name + ":here"); });
}

// Does not check the range, so a test can send 8 or more and watch the receiver refuse it. There
// is no local body.
void TestPlayer::CallCmdPick(std::uint32_t value) {
  SendCommand(
      kCmdPick, "CmdPick", [value](NetworkWriter& w) { w.WritePackedUInt32(value); }, nullptr);
}

void TestPlayer::CallRpcSelectMiniGame(std::uint32_t game) {
  SendRpc(kRpcSelectMiniGame, "RpcSelectMiniGame", [game](NetworkWriter& w) { w.WritePackedUInt32(game); });
}

void TestPlayer::CallRpcSetBattleInfo(std::int32_t battle, std::int32_t rounds) {
  SendRpc(kRpcSetBattleInfo, "RpcSetBattleInfo", [=](NetworkWriter& w) {
    w.WritePackedInt32(battle);
    w.WritePackedInt32(rounds);
  });
}

void TestPlayer::CallRpcEcho() { SendRpc(kRpcEcho, "RpcEcho", nullptr); }

void TestPlayer::CallRpcGreet(const std::string& text) {
  SendRpc(kRpcGreet, "RpcGreet", [text](NetworkWriter& w) { w.WriteString(text); });
}

void TestConfig::CallRpcConfigure(std::uint32_t seed) {
  SendRpc(kRpcConfigure, "RpcConfigure", [seed](NetworkWriter& w) { w.WritePackedUInt32(seed); });
}

// Matches the whole note, while CountNoted takes a prefix: "RpcEcho" counts "RpcEcho:total=5" but
// is not Noted by it.
bool TestPlayer::Noted(const std::string& note) const {
  return std::find(m_vNotes.begin(), m_vNotes.end(), note) != m_vNotes.end();
}

int TestPlayer::CountNoted(const std::string& prefix) const {
  return static_cast<int>(
      std::count_if(m_vNotes.begin(), m_vNotes.end(), [&](const std::string& n) { return n.rfind(prefix, 0) == 0; }));
}

// The initial state is all four values without a mask. An update is the dirty mask followed by the
// marked values in bit order: 0x05 sends the name, then the total. OnDeserialize must read in
// exactly this order, since nothing in the stream marks the fields.
bool TestPlayer::OnSerialize(NetworkWriter& w, bool initialState) {
  if (initialState) {
    w.WriteString(m_sName);
    w.WritePackedUInt32(m_nLevel);
    w.WritePackedUInt32(m_nTotal);
    w.WritePackedUInt32(m_nReady);
    return true;
  }
  const std::uint32_t mask = syncVarDirtyBits();
  w.WritePackedUInt32(mask);
  if (mask & 0x01) w.WriteString(m_sName);
  if (mask & 0x02) w.WritePackedUInt32(m_nLevel);
  if (mask & 0x04) w.WritePackedUInt32(m_nTotal);
  if (mask & 0x08) w.WritePackedUInt32(m_nReady);
  // With nothing dirty the zero mask has been written all the same; the result tells the caller
  // there was no change.
  return mask != 0;
}

void TestPlayer::OnDeserialize(NetworkReader& r, bool initialState) {
  // Initial values go straight into the fields, so no hook runs and no note is left; only updates
  // do that.
  if (initialState) {
    m_sName = r.ReadString();
    m_nLevel = r.ReadPackedUInt32();
    m_nTotal = r.ReadPackedUInt32();
    m_nReady = r.ReadPackedUInt32();
    return;
  }
  const std::uint32_t mask = r.ReadPackedUInt32();
  // Stands in for the hook of a numeric variable: notes the new value, then stores it through the
  // normal write path. For the mask 0x0A it runs for level and then ready.
  auto hook = [this](const char* what, std::uint32_t n, void (TestPlayer::*write)(std::uint32_t)) {
    Note(std::string(what) + ":" + std::to_string(n));
    (this->*write)(n);
  };
  if (mask & 0x01) UpdateName(r.ReadString());
  if (mask & 0x02) hook("level", r.ReadPackedUInt32(), &TestPlayer::WriteLevel);
  if (mask & 0x04) hook("total", r.ReadPackedUInt32(), &TestPlayer::WriteTotal);
  if (mask & 0x08) hook("ready", r.ReadPackedUInt32(), &TestPlayer::WriteReady);
}

// Counts by prefix, so "ClientConnect" includes "ClientConnect(local)" as well.
int RecordingManager::Count(const std::string& prefix) const {
  return static_cast<int>(
      std::count_if(m_vEvents.begin(), m_vEvents.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
}

// Keeps the scene whether or not this device takes over. The outcome of BecomeNewHost is stored
// for the test to read, and stays as it was when m_bBecomeHost is off.
void TestMigration::OnClientDisconnectedFromHost(const ConnectionPtr& /*conn*/, SceneChangeOption& sceneChange) {
  ++m_nLosses;
  sceneChange = SceneChangeOption::StayInOnlineScene;
  if (m_bBecomeHost) m_bBecameHost = BecomeNewHost(NetworkManager::kDefaultMatchPort);
}

// The network runs on the simulation's clock, so m_sim has to be declared before m_wire. The tap
// copies the bytes because the span is only a view of the sender's data.
NetSession::NetSession(int devices) : m_sim(devices), m_wire(m_sim.clock()) {
  m_wire.SetTap([this](const std::string& from, const std::string&, std::span<const std::uint8_t> bytes) {
    m_sent.emplace_back(from, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  });
  for (int i = 0; i < devices; ++i) {
    engine::Context& d = device(i);
    m_wire.Attach(d);
    engine::ContextScope scope(d);
    auto player = [](GameObject& root) {
      BuildNetworked(root);
      root.AddComponent<TestPlayer>();
    };
    d.catalogue().RegisterPrefab("TestPlayer", player);
    d.catalogue().RegisterPrefab("TestBot", player);
    // In the catalogue but not registered as spawnable, unlike TestBot and TestConfig, so tests
    // can try an object the network system was not told about.
    d.catalogue().RegisterPrefab("Unlisted", player);
    d.catalogue().RegisterPrefab("TestConfig", [](GameObject& root) {
      BuildNetworked(root);
      root.AddComponent<TestConfig>();
    });
    NetworkSystem& system = NetworkSystem::Of(d);
    system.RegisterSpawnablePrefab("TestBot");
    system.RegisterSpawnablePrefab("TestConfig");
    auto& manager = d.scene().CreateObject("NetworkManager").AddComponent<RecordingManager>();
    manager.SetPlayerPrefab("TestPlayer");
    manager.SetMaxConnections(2);
    // Pushed in device order, so manager(i) belongs to device(i). The scene object owns the
    // manager; this is a plain pointer.
    m_managers.push_back(&manager);
  }
}

// The tap holds a pointer to this session and appends to m_sent, so it is taken off before the
// members are destroyed.
NetSession::~NetSession() { m_wire.SetTap(nullptr); }

// Nothing is returned if the answer does not come within the frame limit of RunUntil, or if
// creating, listening or starting fails. The server listens before the host starts, and the &&
// chain stops at the first failure.
std::optional<MatchInfo> NetSession::HostMatch() {
  bool done = false;
  std::optional<MatchInfo> hosted;
  {
    engine::ContextScope scope(host());
    RecordingManager& m = manager(0);
    m.StartMatchMaker();
    m.matchMaker()->CreateMatch(
        "Merryvale", 2, true, "", "", "", 1000, 7, [&](bool ok, const std::string&, const MatchInfo& match) {
          done = true;
          if (ok && m.ResetServerAndListen(match, NetworkManager::kDefaultMatchPort) && m.StartHost(match))
            hosted = match;
        });
  }
  if (!RunUntil([&] { return done; })) return std::nullopt;
  return hosted;
}

// Waits for the match maker's answer, not for the connection: true means the join was granted and
// StartClient accepted it. A refusal also counts as an answer, so it ends the wait at once.
bool NetSession::JoinAndStart(int index, const MatchInfo& match) {
  bool answered = false;
  bool started = false;
  {
    engine::ContextScope scope(device(index));
    RecordingManager& m = manager(index);
    m.StartMatchMaker();
    m.matchMaker()->JoinMatch(match.networkId, "", "", "", 1000, 7,
                              [&](bool ok, const std::string&, const MatchInfo& joined) {
                                answered = true;
                                started = ok && m.StartClient(joined);
                              });
  }
  return RunUntil([&] { return answered; }) && started;
}

bool NetSession::Connect(int clientIndex) {
  const std::optional<MatchInfo> match = HostMatch();
  if (!match || !JoinAndStart(clientIndex, *match)) return false;
  // Waits for exactly two objects on each side, the two players, so use it on a fresh session:
  // with a third object spawned before, the condition would not hold.
  if (!RunUntil([&] { return net(0).Objects().size() == 2 && net(clientIndex).Objects().size() == 2; })) return false;
  Step();  // the new objects start
  return true;
}

// Gives that device's own copy of the object, or null if the id is unknown there or the object has
// no TestPlayer, as with a TestConfig.
TestPlayer* NetSession::Player(int deviceIndex, std::uint32_t netId) {
  NetworkIdentity* identity = net(deviceIndex).FindObject(netId);
  return identity != nullptr ? identity->gameObject().GetComponent<TestPlayer>() : nullptr;
}

// Null means either that the template could not be instantiated or that the server refused to
// spawn the object.
GameObject* NetSession::SpawnOnHost(const std::string& prefab) {
  engine::ContextScope scope(host());
  GameObject* object = host().scene().Instantiate(prefab);
  if (object != nullptr && !net(0).server().Spawn(*object)) return nullptr;
  return object;
}

// Leaving out the text counts every entry of the type, since an empty string is found in any
// message.
std::size_t NetSession::Logged(int deviceIndex, engine::LogType type, const std::string& part) {
  std::size_t n = 0;
  for (const auto& e : device(deviceIndex).log().history())
    if (e.type == type && e.message.find(part) != std::string::npos) ++n;
  return n;
}

// One hex string for each message this host sent, to whatever receiver, in the order the tap saw
// them.
std::vector<std::string> NetSession::Sent(const std::string& fromHost) {
  std::vector<std::string> out;
  for (const auto& [from, bytes] : m_sent)
    if (from == fromHost) out.push_back(Hex(bytes));
  return out;
}

}  // namespace net_test
