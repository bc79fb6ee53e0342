// Two devices in one process over the in-memory network: the session, spawned objects, their
// state, commands and remote calls.
#include <gtest/gtest.h>

#include "tests/engine/net/NetTestSupport.h"

namespace {

using namespace net_test;

// Host's own player has net id 1, the client's player 2 (they are spawned in that order).
constexpr std::uint32_t kHostPlayer = 1;
// An object that a test spawns after connecting gets the next id, 3.
constexpr std::uint32_t kClientPlayer = 2;

// Each test runs once per latency value, so its outcome must not depend on messages arriving at
// once. That is why the tests wait for a condition where something has to travel.
class NetworkSessionTest : public NetSessionTest, public ::testing::WithParamInterface<double> {
 protected:
  void SetUp() override {
    // Set before connecting, so the handshake and the first spawns are delayed as well.
    wire().SetLatency(GetParam());
    Connect();
  }
};

TEST_P(NetworkSessionTest, EachConnectionGetsOnePlayerObjectWithTheRightRolesOnBothDevices) {
  // What one device should think of one object. On the host both players are server and client
  // objects, since its own client runs there too, but a player is local, and under authority, just
  // on the device that plays it.
  struct Role {
    int device;
    std::uint32_t netId;
    bool isServer, isClient, isLocalPlayer, hasAuthority;
  };
  const Role roles[] = {
      {0, kHostPlayer, true, true, true, true},      // the host's own player
      {0, kClientPlayer, true, true, false, false},  // the client's player, as the host holds it
      {1, kHostPlayer, false, true, false, false},   // the host's player on the client
      {1, kClientPlayer, false, true, true, true},   // the client's own player
  };
  for (const Role& r : roles) {
    NetworkIdentity* id = net(r.device).FindObject(r.netId);
    ASSERT_NE(id, nullptr) << r.device << "/" << r.netId;
    EXPECT_EQ(id->isServer(), r.isServer) << r.device << "/" << r.netId;
    EXPECT_EQ(id->isClient(), r.isClient) << r.device << "/" << r.netId;
    EXPECT_EQ(id->isLocalPlayer(), r.isLocalPlayer) << r.device << "/" << r.netId;
    EXPECT_EQ(id->hasAuthority(), r.hasAuthority) << r.device << "/" << r.netId;
    EXPECT_EQ(id->assetId(), "TestPlayer");
    // One start per copy, also on the host, where the object has both the server and the client
    // role.
    EXPECT_EQ(Player(r.device, r.netId)->m_nStarts, 1);
  }
  EXPECT_TRUE(net(0).FindObject(kHostPlayer)->connectionToClient()->isLocal());
  EXPECT_EQ(net(0).FindObject(kClientPlayer)->connectionToClient()->playerObject(), net(0).FindObject(kClientPlayer));
  EXPECT_TRUE(net(0).isHosting() && net(0).isLocalClientActive());
  EXPECT_TRUE(!net(1).isHosting() && net(1).isClientActive());

  // The host's own client completes all its steps before the remote one begins. The whole list is
  // compared, so an extra or repeated event fails the test too.
  const std::vector<std::string> hostEvents = {"StartHost",
                                               "StartClient",
                                               "ServerConnect(local)",
                                               "ClientConnect(local)",
                                               "ServerReady(local)",
                                               "ServerAddPlayer(local)",
                                               "ServerConnect",
                                               "ServerReady",
                                               "ServerAddPlayer"};
  EXPECT_EQ(manager(0).m_vEvents, hostEvents);
  EXPECT_EQ(manager(1).m_vEvents, (std::vector<std::string>{"StartClient", "ClientConnect"}));
}

TEST_P(NetworkSessionTest, FullStateOnCreationWithoutHooksThenIncrementalWithHooks) {
  // A third object, written before any client has it: the client reads it in full.
  TestPlayer* bot = nullptr;
  {
    engine::ContextScope scope(host());
    GameObject* object = host().scene().Instantiate("TestBot");
    bot = object->GetComponent<TestPlayer>();
    bot->WriteName("Bob");
    bot->WriteTotal(150);
    bot->m_vNotes.clear();
    ASSERT_TRUE(net(0).server().Spawn(*object));
  }
  ASSERT_TRUE(RunUntil([&] { return Player(1, 3) != nullptr; }));
  TestPlayer* copy = Player(1, 3);
  EXPECT_EQ(copy->m_sName, "Bob");
  EXPECT_EQ(copy->m_nTotal, 150u);
  EXPECT_TRUE(copy->m_vNotes.empty()) << "the full form calls no hook";
  EXPECT_FALSE(net(1).FindObject(3)->hasAuthority()) << "a bot belongs to the host";
  EXPECT_TRUE(net(0).FindObject(3)->hasAuthority());
  EXPECT_FALSE(net(0).FindObject(3)->isLocalPlayer());

  // Two variables in one frame: one incremental state, mask then values in bit order.
  m_sent.clear();
  {
    engine::ContextScope scope(host());
    // Both writes happen before the next step, so they leave together as one state update.
    TestPlayer* hostCopy = Player(0, kClientPlayer);
    hostCopy->WriteName("Ann");
    hostCopy->WriteReady(2);
  }
  TestPlayer* mine = Player(1, kClientPlayer);
  // Cleared after the host's writes but before any step, so the notes that follow come from this
  // update.
  mine->m_vNotes.clear();
  ASSERT_TRUE(RunUntil([&] { return mine->m_nReady == 2; }));
  EXPECT_EQ(mine->m_vNotes, (std::vector<std::string>{"name:Ann", "ready:2"}));
  bool seen = false;
  // The mask 09 is 01 for the name plus 08 for ready. Then come the string count 03 00, the
  // letters of "Ann" and the value 02. It is searched for inside the sent bytes because a header
  // and the object's id stand before it.
  for (const auto& [from, bytes] : m_sent)
    seen = seen || (from == "device0" && Contains(bytes, Bytes("09 03 00 41 6E 6E 02")));
  EXPECT_TRUE(seen) << "the incremental payload of name \"Ann\" and ready 2";
}

TEST_P(NetworkSessionTest, ACommandReachesTheHostFromItsOwnerOnlyAndItsStateComesBack) {
  m_sent.clear();
  {
    engine::ContextScope scope(client());
    Player(1, kClientPlayer)->CallCmdSetReady(3);
  }
  // No step has been taken, so the command leaves within the call. The 7 body bytes are five for
  // the command id, one for object 2 and one for state 3.
  EXPECT_EQ(Sent("device1"), (std::vector<std::string>{"07 00 05 00 FB 35 86 A3 DE 02 03"}));
  ASSERT_TRUE(RunUntil([&] { return Player(1, kClientPlayer)->m_nReady == 3; }));
  EXPECT_TRUE(Player(0, kClientPlayer)->Noted("CmdSetReady:3"));

  // The state argument 259 keeps its low 8 bits.
  ASSERT_TRUE(wire().Inject("device1", "device0", Bytes("08 00 05 00 FB 35 86 A3 DE 02 F1 13")));
  ASSERT_TRUE(RunUntil([&] {
    // F1 13 is the packed form of 240 + 19 = 259, and 259 - 256 leaves 3. The note therefore reads
    // like the first one, and just the count of 2 tells that the second command ran.
    return Player(0, kClientPlayer)->Noted("CmdSetReady:3") &&
           Player(0, kClientPlayer)->CountNoted("CmdSetReady:3") == 2;
  }));

  // The same command for the host's own object, from the client: refused, not run.
  ASSERT_TRUE(wire().Inject("device1", "device0", Bytes("07 00 05 00 FB 35 86 A3 DE 01 05")));
  // Object 1 belongs to the host's own connection. The host compares the owner with the sender
  // before it runs a command, so the ready value stays at 0.
  ASSERT_TRUE(RunUntil([&] { return Logged(0, engine::LogType::Warning, "does not own it") == 1; }));
  EXPECT_FALSE(Player(0, kHostPlayer)->Noted("CmdSetReady:5"));
  EXPECT_EQ(Player(0, kHostPlayer)->m_nReady, 0u);
}

// The scope stays open to the end because nothing is stepped: command, write and hook have all
// finished when the call returns.
TEST_P(NetworkSessionTest, OnTheHostsOwnObjectACommandRunsAtOnceWithoutAFrame) {
  m_sent.clear();
  engine::ContextScope scope(host());
  Player(0, kHostPlayer)->CallCmdSetReady(4);
  EXPECT_TRUE(Player(0, kHostPlayer)->Noted("CmdSetReady:4"));
  EXPECT_TRUE(Player(0, kHostPlayer)->Noted("ready:4")) << "the host's own write runs the hook";
  EXPECT_TRUE(Sent("device0").empty());
}

// The frames leave inside the call, but the host's own client gets its turn later, so code that
// sends a remote call never sees its effects straight after it.
TEST_P(NetworkSessionTest, ARemoteCallRunsOnEveryClientAndOnTheHostOnlyLater) {
  m_sent.clear();
  TestPlayer* onHost = Player(0, kHostPlayer);
  {
    engine::ContextScope scope(host());
    onHost->CallRpcSelectMiniGame(4);
    onHost->CallRpcSetBattleInfo(1234, 3);
    EXPECT_TRUE(onHost->m_vNotes.empty()) << "never inside the sender";
  }
  // The small arguments take one byte each. 1234 is packed as F4 E2, which is 240 + 3 * 256 + 226.
  EXPECT_EQ(Sent("device0"),
            (std::vector<std::string>{"07 00 02 00 FB 2F 30 FE 3F 01 04", "09 00 02 00 FB 1E B4 2E CB 01 F4 E2 03"}));
  ASSERT_TRUE(RunUntil([&] { return Player(1, kHostPlayer)->m_vNotes.size() == 2; }));
  const std::vector<std::string> expected = {"RpcSelectMiniGame:4", "RpcSetBattleInfo:1234,3"};
  EXPECT_EQ(Player(1, kHostPlayer)->m_vNotes, expected);
  // By the time the client has both calls the host has run them too, in the order they were sent.
  EXPECT_EQ(onHost->m_vNotes, expected);
}

// The host handles the two commands in one receive phase, and the echo that the first one queued
// has to run between them. If it waited for the end of the batch, CmdCheck would be noted before
// RpcEcho.
TEST_P(NetworkSessionTest, TheHostsOwnRemoteCallRunsBeforeTheNextCommandOfTheSameBatch) {
  {
    engine::ContextScope scope(client());
    TestPlayer* mine = Player(1, kClientPlayer);
    mine->CallCmd(TestPlayer::kCmdAsk, "CmdAsk");      // its body sends RpcEcho
    mine->CallCmd(TestPlayer::kCmdCheck, "CmdCheck");  // arrives in the same receive phase
  }
  TestPlayer* onHost = Player(0, kClientPlayer);
  ASSERT_TRUE(RunUntil([&] { return onHost->CountNoted("CmdCheck") == 1; }));
  EXPECT_EQ(onHost->m_vNotes, (std::vector<std::string>{"CmdAsk", "RpcEcho:total=0", "CmdCheck:after echo"}));
  ASSERT_TRUE(RunUntil([&] { return Player(1, kClientPlayer)->CountNoted("RpcEcho") == 1; }));
}

// The call pushes out the object's pending state ahead of its own frame. If it overtook the state,
// the client's echo would note the old total of 0 instead of 7.
TEST_P(NetworkSessionTest, StateWrittenBeforeARemoteCallReachesTheClientBeforeIt) {
  {
    engine::ContextScope scope(host());
    TestPlayer* p = Player(0, kHostPlayer);
    p->WriteTotal(7);  // well within the send interval: only the call makes it go now
    p->CallRpcEcho();
  }
  ASSERT_TRUE(RunUntil([&] { return Player(1, kHostPlayer)->CountNoted("RpcEcho") == 1; }));
  EXPECT_TRUE(Player(1, kHostPlayer)->Noted("RpcEcho:total=7"));
}

TEST_P(NetworkSessionTest, DestroyingTheHostsCopyDestroysItOnTheClient) {
  GameObject* config = SpawnOnHost("TestConfig");
  ASSERT_NE(config, nullptr);
  // The client must have its copy first, so that what follows is the removal of an object it
  // really held.
  ASSERT_TRUE(RunUntil([&] { return net(1).FindObject(3) != nullptr; }));
  {
    engine::ContextScope scope(host());
    TestConfig* c = config->GetComponent<TestConfig>();
    c->CallRpcConfigure(77);
    // Destroyed straight after a remote call. The call has to reach the client while its copy
    // still exists, and the check for no errors at the end covers that order.
    host().scene().Destroy(*config);
  }
  ASSERT_TRUE(RunUntil([&] { return net(1).FindObject(3) == nullptr; }));
  Step();
  // The id is already gone from the client's table; this checks that the object has left the scene
  // as well.
  EXPECT_EQ(client().scene().FindObjectOfType<TestConfig>(), nullptr);
  EXPECT_EQ(Logged(1, engine::LogType::Error), 0u);
}

INSTANTIATE_TEST_SUITE_P(Latency, NetworkSessionTest, ::testing::Values(0.0, 0.1),
                         [](const ::testing::TestParamInfo<double>& info) {
                           // googletest allows just letters, digits and underscores in these
                           // names, so a value such as 0.1 cannot serve as one. Exact comparison
                           // works because the parameter is the same constant that was passed in.
                           return info.param == 0.0 ? std::string("Immediate") : std::string("Delayed");
                         });

// A player's object on the host writes through its hook only when the host's own client runs; a
// client's write only stores and never travels.
class NetworkSyncVarTest : public NetSessionTest {};

// The hook writes the variable again itself. A guard is up while it runs, so that inner write does
// not call the hook a second time, and the guard must be down again afterwards or later writes
// would skip it.
TEST_F(NetworkSyncVarTest, TheHostsWriteRunsTheHookOnceAndSetsTheBitOnlyOnAChange) {
  Connect();
  engine::ContextScope scope(host());
  TestPlayer* p = Player(0, kHostPlayer);
  p->m_vNotes.clear();
  // Connecting may have left bits set, and they would hide which bit this write sets.
  p->ClearAllDirtyBits();
  p->WriteName("Zoe");
  EXPECT_EQ(p->m_vNotes, (std::vector<std::string>{"name:Zoe"})) << "the hook's own write is guarded";
  EXPECT_EQ(p->syncVarDirtyBits(), 0x01u);
  EXPECT_FALSE(p->syncVarHookGuard());
  p->ClearAllDirtyBits();
  p->WriteName("Zoe");
  EXPECT_EQ(p->syncVarDirtyBits(), 0u) << "no change, no bit";
}

// The client's copy now differs from the host's, which holds the real value. Nothing sends the
// local write up; a command is the way for a client to change state.
TEST_F(NetworkSyncVarTest, AClientsWriteOnlyStores) {
  Connect();
  {
    engine::ContextScope scope(client());
    TestPlayer* p = Player(1, kClientPlayer);
    p->m_vNotes.clear();
    p->WriteName("Mallory");
    EXPECT_TRUE(p->m_vNotes.empty());
    EXPECT_EQ(p->m_sName, "Mallory");
  }
  // Ten steps give a stray update time to reach the host before its copy is checked.
  Step(10);
  EXPECT_EQ(Player(0, kClientPlayer)->m_sName, "");
}

}  // namespace
