// Losing a client or the host, stopping, migration, and the limits of a session.
#include <gtest/gtest.h>

#include "tests/engine/net/NetTestSupport.h"

namespace {

using namespace net_test;

constexpr std::uint32_t kHostPlayer = 1;
constexpr std::uint32_t kClientPlayer = 2;

class NetworkLossTest : public NetSessionTest {
 protected:
  // Adds a migration manager to the device's scene and registers it with that device's network
  // manager. The tests call it before they connect, so that it is in place when the link goes, and
  // keep the reference to steer it and to read what it saw.
  TestMigration& AddMigration(int index) {
    engine::ContextScope scope(device(index));
    auto& migration = device(index).scene().CreateObject("Migration").AddComponent<TestMigration>();
    manager(index).SetupMigrationManager(migration);
    return migration;
  }
};

// Without a migration manager both sides clean up by themselves: the host drops the lost
// connection's player and keeps its own, and the client stops and loses both players from its
// scene.
TEST_F(NetworkLossTest, ALostLinkIsReportedOnBothSidesAndTheDefaultsCleanUp) {
  Connect();
  wire().Kill("device0", "device1");
  ASSERT_TRUE(
      RunUntil([&] { return manager(0).Count("ServerDisconnect") == 1 && manager(1).Count("ClientDisconnect") == 1; }));
  // The scenes are looked at one step after the events were counted, not in the step that raised
  // them.
  Step();
  EXPECT_EQ(net(0).FindObject(kClientPlayer), nullptr) << "the lost connection's objects go";
  EXPECT_NE(net(0).FindObject(kHostPlayer), nullptr);
  EXPECT_EQ(host().scene().FindObjectsOfType<TestPlayer>().size(), 1u);
  EXPECT_FALSE(net(1).isClientActive()) << "without migration the client stops";
  EXPECT_TRUE(client().scene().FindObjectsOfType<TestPlayer>().empty());
  ASSERT_EQ(manager(0).m_lost.size(), 1u);
  // The recorded connection can still be read after the loss, but it is closed and no longer leads
  // to a player object.
  EXPECT_FALSE(manager(0).m_lost[0]->isConnected());
  EXPECT_EQ(manager(0).m_lost[0]->playerObject(), nullptr);
}

TEST_F(NetworkLossTest, TheHostsOwnDisconnectOfAClientIsALossOnBothSides) {
  Connect();
  {
    engine::ContextScope scope(host());
    // The connection is reached through the player it owns. Disconnect returns before anything is
    // reported, and the two events then arrive as they do for a link that died.
    net(0).server().Disconnect(net(0).FindObject(kClientPlayer)->connectionToClient());
    EXPECT_EQ(manager(0).Count("ServerDisconnect"), 0) << "reported in the receive phase, not inside the call";
  }
  ASSERT_TRUE(
      RunUntil([&] { return manager(0).Count("ServerDisconnect") == 1 && manager(1).Count("ClientDisconnect") == 1; }));
}

TEST_F(NetworkLossTest, AClientsOwnDisconnectIsALossOnBothSides) {
  Connect();
  {
    engine::ContextScope scope(client());
    // Unlike StopClient in the next test, a plain Disconnect does raise ClientDisconnect on the
    // side that called it.
    net(1).client().Disconnect();
  }
  ASSERT_TRUE(
      RunUntil([&] { return manager(0).Count("ServerDisconnect") == 1 && manager(1).Count("ClientDisconnect") == 1; }));
}

// Both kinds of stop are tried in turn. The client stops first, which the host sees as a loss, and
// then the host stops with no remote client left.
TEST_F(NetworkLossTest, StoppingIsNeverReportedAsALossOnTheStoppingSide) {
  Connect();
  {
    engine::ContextScope scope(client());
    manager(1).StopClient();
  }
  ASSERT_TRUE(RunUntil([&] { return manager(0).Count("ServerDisconnect") == 1; }));
  EXPECT_EQ(manager(1).Count("ClientDisconnect"), 0);
  Step();
  EXPECT_TRUE(client().scene().FindObjectsOfType<TestPlayer>().empty());

  {
    engine::ContextScope scope(host());
    manager(0).StopHost();
  }
  Step(3);
  // This one is still the client's earlier departure. Stopping the host adds no loss for its own
  // local connection, and the three steps above give a late report time to show up.
  EXPECT_EQ(manager(0).Count("ServerDisconnect"), 1);
  EXPECT_EQ(manager(0).Count("StopHost"), 1);
  EXPECT_EQ(manager(0).Count("StopServer"), 1);
  EXPECT_FALSE(manager(0).isNetworkActive());
  EXPECT_TRUE(host().scene().FindObjectsOfType<TestPlayer>().empty());
}

// Here the client is still connected when the host stops, so the loss appears on the client's side
// and the stopping host counts none.
TEST_F(NetworkLossTest, AHostThatStopsIsALossForItsClient) {
  Connect();
  {
    engine::ContextScope scope(host());
    manager(0).StopHost();
  }
  ASSERT_TRUE(RunUntil([&] { return manager(1).Count("ClientDisconnect") == 1; }));
  EXPECT_EQ(manager(0).Count("ServerDisconnect"), 0);
}

// The client turns into the host without rebuilding its scene: the two objects it had keep their
// ids, and their roles change from client to server.
TEST_F(NetworkLossTest, TheLostHostsClientMigratesInPlaceAndHostsWhatItKept) {
  TestMigration& migration = AddMigration(1);
  Connect();
  wire().Kill("device0", "device1");
  ASSERT_TRUE(RunUntil([&] { return migration.m_nLosses == 1; }));
  EXPECT_TRUE(migration.m_bBecameHost);
  // The migration manager is asked before the default handling, and once it takes the loss the
  // manager's own disconnect event is not raised.
  EXPECT_EQ(manager(1).Count("ClientDisconnect"), 0) << "the migration took the loss";
  EXPECT_EQ(manager(1).Count("StartHost"), 1);
  EXPECT_TRUE(net(1).isHosting() && net(1).isLocalClientActive());

  NetworkIdentity* mine = net(1).FindObject(kClientPlayer);
  ASSERT_NE(mine, nullptr);
  // As host the device gains the server role and authority over its player, which stays the local
  // player and now hangs on a local connection.
  EXPECT_TRUE(mine->isServer() && mine->hasAuthority() && mine->isLocalPlayer());
  EXPECT_TRUE(mine->connectionToClient()->isLocal());
  NetworkIdentity* former = net(1).FindObject(kHostPlayer);
  ASSERT_NE(former, nullptr) << "the former host's object stays until the game destroys it";
  EXPECT_TRUE(former->isServer() && !former->isLocalPlayer());

  // A host now: commands run at once, remote calls reach its own client, objects spawn.
  GameObject* bot = nullptr;
  {
    engine::ContextScope scope(client());
    TestPlayer* p = mine->gameObject().GetComponent<TestPlayer>();
    p->CallCmdSetReady(2);
    // Checked without a step in between: on the new host the command runs inside the call and is
    // not sent anywhere. The greeting below is different and has to be waited for.
    EXPECT_TRUE(p->Noted("ready:2"));
    p->CallRpcGreet("hi");
    bot = client().scene().Instantiate("TestBot");
    ASSERT_TRUE(net(1).server().Spawn(*bot));
    client().scene().Destroy(former->gameObject());
  }
  // The kept objects hold 1 and 2, so the first new spawn gets 3. Counting from 1 again would
  // clash with the kept ids.
  EXPECT_EQ(bot->GetComponent<NetworkIdentity>()->netId(), 3u) << "ids go on after the kept ones";
  ASSERT_TRUE(RunUntil([&] { return Player(1, kClientPlayer)->Noted("RpcGreet:hi"); }));
  Step();
  EXPECT_EQ(net(1).FindObject(kHostPlayer), nullptr);
  EXPECT_EQ(Logged(1, engine::LogType::Error), 0u);
}

// Registering the base class changes nothing about a loss: the client still gets ClientDisconnect
// and stops. Keeping the session takes a derived class.
TEST_F(NetworkLossTest, TheBaseMigrationManagerLeavesAsWithoutOne) {
  {
    engine::ContextScope scope(client());
    auto& base = client().scene().CreateObject("Migration").AddComponent<NetworkMigrationManager>();
    manager(1).SetupMigrationManager(base);
  }
  Connect();
  wire().Kill("device0", "device1");
  ASSERT_TRUE(RunUntil([&] { return manager(1).Count("ClientDisconnect") == 1; }));
  EXPECT_FALSE(net(1).isClientActive());
}

// The detached component still exists in the scene, but the manager no longer asks it, so its loss
// count stays at 0 and the default stop applies.
TEST_F(NetworkLossTest, ADetachedMigrationManagerIsNotConsulted) {
  TestMigration& migration = AddMigration(1);
  {
    engine::ContextScope scope(client());
    manager(1).ClearMigrationManager();
    EXPECT_EQ(manager(1).migrationManager(), nullptr);
  }
  Connect();
  wire().Kill("device0", "device1");
  ASSERT_TRUE(RunUntil([&] { return manager(1).Count("ClientDisconnect") == 1; }));
  EXPECT_EQ(migration.m_nLosses, 0);
  EXPECT_FALSE(net(1).isClientActive());
}

// A third outcome between leaving and hosting: the client stays active with both objects but has
// no host, and the game may take over later.
TEST_F(NetworkLossTest, StayingWithoutBecomingHostKeepsTheSessionForTheGame) {
  TestMigration& migration = AddMigration(1);
  migration.m_bBecomeHost = false;
  Connect();
  wire().Kill("device0", "device1");
  ASSERT_TRUE(RunUntil([&] { return migration.m_nLosses == 1; }));
  // The extra steps give a delayed stop or disconnect event time to appear before the checks that
  // there is none.
  Step(3);
  EXPECT_EQ(manager(1).Count("ClientDisconnect"), 0);
  EXPECT_TRUE(net(1).isClientActive());
  EXPECT_EQ(net(1).Objects().size(), 2u);
  {
    engine::ContextScope scope(client());
    Player(1, kClientPlayer)->CallCmdSetReady(1);  // nowhere to go: noted, not sent
    EXPECT_EQ(Logged(1, engine::LogType::Warning, "no link to the host"), 1u);
    // The session was kept, so becoming host is still possible after the loss was handled. The
    // second call returns false.
    EXPECT_TRUE(migration.BecomeNewHost(-1));
    EXPECT_FALSE(migration.BecomeNewHost(-1)) << "once only";
  }
}

TEST_F(NetworkLossTest, AConnectionThatNeverCompletedReportsNoLostHost) {
  TestMigration& migration = AddMigration(1);
  {
    engine::ContextScope scope(client());
    // True means that the attempt has begun, not that a host answered. The failure shows up later,
    // when the client goes inactive.
    ASSERT_TRUE(manager(1).StartClient(MatchInfo{5, "device0:9000", 7}));  // nobody listens
  }
  ASSERT_TRUE(RunUntil([&] { return !net(1).isClientActive(); }));
  // There was never a session to keep, so neither the migration manager nor the disconnect event
  // is involved. The single warning is the one trace of the failure.
  EXPECT_EQ(migration.m_nLosses, 0);
  EXPECT_EQ(manager(1).Count("ClientDisconnect"), 0);
  EXPECT_EQ(Logged(1, engine::LogType::Warning, "failed"), 1u);
}

TEST_F(NetworkLossTest, ALocalHostAcceptsNoRemotePeer) {
  {
    engine::ContextScope scope(host());
    // The limit counts the host's own client, so a limit of 1 leaves no place for a remote device.
    manager(0).SetMaxConnections(1);
    ASSERT_TRUE(manager(0).StartLocalHost());
    EXPECT_EQ(manager(0).m_vEvents, (std::vector<std::string>{"StartHost", "StartClient"}))
        << "the own client joins later";
    // Even a listener left open would not let anyone in.
    ASSERT_TRUE(net(0).server().Listen(9000));
  }
  // The own client has to be in before device 1 tries, because it is what fills the single place.
  ASSERT_TRUE(RunUntil([&] { return net(0).Objects().size() == 1; }));
  {
    engine::ContextScope scope(client());
    ASSERT_TRUE(manager(1).StartClient(MatchInfo{1, "device0:9000", 7}));
  }
  ASSERT_TRUE(RunUntil([&] { return !net(1).isClientActive(); }));
  EXPECT_EQ(Logged(0, engine::LogType::Warning, "the session is full"), 1u);
  EXPECT_EQ(manager(0).Count("ServerConnect"), 1);  // its own client only
}

class NetworkThreeDeviceTest : public NetSessionTest {
 protected:
  NetworkThreeDeviceTest() : NetSessionTest(3) {}
};

// The limit that applies without a call to SetMaxConnections is 2, and the host's own client and
// device 1 use it up. Device 2 gets the address directly, so it is the host that turns it away.
TEST_F(NetworkThreeDeviceTest, AFullSessionRefusesTheThirdDevice) {
  Connect();
  const MatchInfo match{1, "device0:9000", 7};
  {
    engine::ContextScope scope(device(2));
    ASSERT_TRUE(manager(2).StartClient(match));
  }
  ASSERT_TRUE(RunUntil([&] { return !net(2).isClientActive(); }));
  EXPECT_EQ(Logged(0, engine::LogType::Warning, "the session is full (2 connections)"), 1u);
  EXPECT_EQ(net(0).Objects().size(), 2u);
}

TEST_F(NetworkThreeDeviceTest, ALateClientGetsEveryObjectInFull) {
  {
    engine::ContextScope scope(host());
    // Raised before anyone connects; with the usual limit of 2 the third device would be refused.
    manager(0).SetMaxConnections(3);
  }
  Connect();
  GameObject* bot = SpawnOnHost("TestBot");
  ASSERT_NE(bot, nullptr);
  {
    engine::ContextScope scope(host());
    bot->GetComponent<TestPlayer>()->WriteTotal(90);
  }
  // The new total is written and stepped before device 2 joins, so that device can learn the 90
  // just from the full state it receives on joining.
  Step(2);
  {
    engine::ContextScope scope(device(2));  // the match of two is full: straight to the host
    ASSERT_TRUE(manager(2).StartClient(MatchInfo{1, "device0:9000", 7}));
  }
  // Four objects: the players 1 and 2, the bot 3 and the newcomer's own player 4.
  ASSERT_TRUE(RunUntil([&] { return net(2).Objects().size() == 4; }));
  EXPECT_EQ(Player(2, 3)->m_nTotal, 90u);
  EXPECT_TRUE(net(2).FindObject(4)->isLocalPlayer());
  EXPECT_FALSE(net(2).FindObject(kClientPlayer)->isLocalPlayer());
  ASSERT_TRUE(RunUntil([&] { return net(1).Objects().size() == 4; })) << "the newcomer's player reaches the others";
}

TEST_F(NetworkThreeDeviceTest, DevicesOfDifferentNetworkedTablesRefuseEachOther) {
  {
    engine::ContextScope scope(device(2));
    // One extra class on device 2 alone is enough to make its table differ from the host's.
    net(2).RegisterNetworkedClass("MG_Extra", 0);
  }
  Connect();
  {
    engine::ContextScope scope(device(2));
    ASSERT_TRUE(manager(2).StartClient(MatchInfo{1, "device0:9000", 7}));
  }
  ASSERT_TRUE(RunUntil([&] { return !net(2).isClientActive(); }));
  // The session is already full with two connections here, so this text also shows that the tables
  // are compared before the limit is checked.
  EXPECT_EQ(Logged(0, engine::LogType::Warning, "networked classes differ"), 1u);
}

}  // namespace
