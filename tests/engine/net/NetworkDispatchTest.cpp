// What a device does with messages it must not run: short, garbled or misrouted frames are
// dropped with a logged error and both devices go on.
#include <gtest/gtest.h>

#include "tests/engine/net/NetTestSupport.h"

namespace {

using namespace net_test;

// Net ids follow spawn order, so the host's player gets 1, the client's 2 and the next object a
// test spawns 3. The raw frames below have these ids written into their bytes, so a change in the
// order of joining would aim them at other objects.
constexpr std::uint32_t kHostPlayer = 1;
constexpr std::uint32_t kClientPlayer = 2;

class NetworkDispatchTest : public NetSessionTest {
 protected:
  // A fatal failure in SetUp makes googletest skip the test body, so no test goes on to look up
  // players of a session that never formed.
  void SetUp() override { Connect(); }

  // The devices still work: a command goes up and its state comes back.
  void ExpectBothGoOn(std::uint32_t state) {
    {
      engine::ContextScope scope(client());
      Player(1, kClientPlayer)->CallCmdSetReady(state);
    }
    // The wait is on the client's own copy, which changes when the host has run the command and
    // its state has travelled back. One condition thus covers both directions. The state passed in
    // must differ from the current one, or the wait would end at once.
    EXPECT_TRUE(RunUntil([&] { return Player(1, kClientPlayer)->m_nReady == state; })) << state;
  }
};

TEST_F(NetworkDispatchTest, BadFramesFromTheClientAreDroppedWithALog) {
  struct Case {
    const char* what;
    const char* bytes;
    engine::LogType type;
    const char* logged;
  };
  // A row is one raw packet: two bytes of body length, low byte first and not counting the
  // four-byte header, two bytes of message type, then the body. The truncated frame announces 7
  // body bytes and brings 3.
  const Case cases[] = {
      {"truncated frame", "07 00 05 00 FB 35 86", engine::LogType::Error, "exceeds"},
      {"header cut", "07", engine::LogType::Error, "short message"},
      {"garbled packed id", "03 00 05 00 FC 00 00", engine::LogType::Error, "invalid packed value"},
      {"unknown command id", "04 00 05 00 07 02 01 02", engine::LogType::Error, "unknown command id 0x00000007"},
      {"missing argument", "06 00 05 00 FB 35 86 A3 DE 02", engine::LogType::Error, "CmdSetReady: short message"},
      {"bytes after the arguments", "08 00 05 00 FB 35 86 A3 DE 02 03 03", engine::LogType::Error, "bytes after"},
      {"argument out of range", "07 00 05 00 FB 03 00 57 7E 02 09", engine::LogType::Error, "out of range"},
      {"unknown object", "07 00 05 00 FB 35 86 A3 DE 63 03", engine::LogType::Warning, "unknown object 99"},
      {"unknown message type", "00 00 63 00", engine::LogType::Error, "unexpected message type"},
      {"a remote call sent up", "07 00 02 00 FB 2F 30 FE 3F 01 04", engine::LogType::Error,
       "RPC RpcSelectMiniGame called on server."},
      {"a second handshake", "05 00 14 00 01 00 00 00 00", engine::LogType::Error, "bad handshake"},
  };
  // The eleven cases use the states 10 to 20, one each, so a value left by the case before cannot
  // satisfy the wait.
  std::uint32_t state = 10;
  for (const Case& c : cases) {
    // Counted afresh for each case because the texts overlap: the missing argument's "CmdSetReady:
    // short message" also contains the "short message" of the cut header. The check for one more
    // entry also catches a frame that is logged twice.
    const std::size_t before = Logged(0, c.type, c.logged);
    ASSERT_TRUE(wire().Inject("device1", "device0", Bytes(c.bytes))) << c.what;
    Step(2);
    EXPECT_EQ(Logged(0, c.type, c.logged), before + 1) << c.what;
    ExpectBothGoOn(state++);
  }
  EXPECT_FALSE(Player(0, kClientPlayer)->Noted("CmdPick:9"));
  // The remote call sent up names object 1, so running it on the host would have left a note here.
  EXPECT_EQ(Player(0, kHostPlayer)->m_vNotes.size(), 0u) << "nothing ran on the host's own object";
}

TEST_F(NetworkDispatchTest, BadFramesFromTheHostAreDroppedWithALog) {
  struct Case {
    const char* what;
    const char* bytes;
    const char* logged;
  };
  // The two bad strings fail for different reasons. The count 00 80 is 32768 and is refused for
  // its size, while 09 00 is an acceptable count with just two bytes behind it.
  const Case cases[] = {
      {"a command sent down", "07 00 05 00 FB 35 86 A3 DE 02 03", "Command CmdSetReady called on client."},
      {"an over-long string", "0A 00 02 00 FB 02 01 57 7E 01 00 80 41 41", "ReadString() too long: 32768"},
      {"a string past the frame", "0A 00 02 00 FB 02 01 57 7E 01 09 00 41 41", "RpcGreet: short message"},
      {"a state for a behaviour the object lacks", "06 00 08 00 01 01 05 01 00 00", "state for behaviour 5"},
      {"a state cut short", "06 00 08 00 01 01 00 05 00 01", "short message"},
      {"a state with bytes left", "07 00 08 00 01 01 00 02 00 00 00", "bytes left in a state update"},
      {"a spawn of an unregistered template", "0D 00 03 00 09 08 00 55 6E 6C 69 73 74 65 64 00 00",
       "not a registered network template"},
      {"a spawn whose id is taken", "0F 00 03 00 01 0A 00 54 65 73 74 50 6C 61 79 65 72 00 00", "the id is taken"},
      {"a spawn with the wrong behaviours", "0C 00 03 00 09 07 00 54 65 73 74 42 6F 74 00 02", "behaviours differ"},
      {"a destroy cut short", "00 00 01 00", "short message"},
  };
  for (const Case& c : cases) {
    const std::size_t before = Logged(1, engine::LogType::Error, c.logged);
    ASSERT_TRUE(wire().Inject("device0", "device1", Bytes(c.bytes))) << c.what;
    Step(2);
    EXPECT_EQ(Logged(1, engine::LogType::Error, c.logged), before + 1) << c.what;
  }
  // The two players are still the whole table: the three refused spawns registered nothing, and
  // the destroy that was cut short removed nothing.
  EXPECT_EQ(net(1).Objects().size(), 2u);
  EXPECT_TRUE(Player(1, kHostPlayer)->m_vNotes.empty());
  ExpectBothGoOn(6);
  {
    engine::ContextScope scope(host());
    Player(0, kHostPlayer)->CallRpcGreet("still here");
  }
  EXPECT_TRUE(RunUntil([&] { return Player(1, kHostPlayer)->Noted("RpcGreet:still here"); }));
}

// The sending side checks its role before it writes a frame. The recorded traffic is cleared first
// because connecting has already sent some.
TEST_F(NetworkDispatchTest, SendersOnTheWrongSideLogTheGamesTextsAndSendNothing) {
  m_sent.clear();
  {
    engine::ContextScope scope(client());
    Player(1, kHostPlayer)->CallRpcSelectMiniGame(1);
  }
  EXPECT_EQ(Logged(1, engine::LogType::Error, "RPC Function RpcSelectMiniGame called on client."), 1u);
  {
    // A device with no session: no client runs there.
    engine::ContextScope scope(host());
    // With the host stopped, device 0 has no client to send a command for. While it hosts, the
    // same call on its own player would run at once instead of being logged.
    manager(0).StopHost();
    GameObject* loose = host().scene().Instantiate("TestPlayer");
    loose->GetComponent<TestPlayer>()->CallCmdSetReady(1);
  }
  EXPECT_EQ(Logged(0, engine::LogType::Error, "Command function CmdSetReady called on server."), 1u);
  EXPECT_TRUE(Sent("device1").empty());
}

TEST_F(NetworkDispatchTest, ACommandForAnObjectWithoutThatClassIsADispatchError) {
  GameObject* config = SpawnOnHost("TestConfig");
  ASSERT_NE(config, nullptr);
  // The client must hold object 3 before the frame arrives, otherwise the lookup of the object
  // would fail first and the class check would not be reached.
  ASSERT_TRUE(RunUntil([&] { return net(1).FindObject(3) != nullptr; }));
  // RpcSelectMiniGame belongs to TestPlayer; object 3 carries a TestConfig.
  ASSERT_TRUE(wire().Inject("device0", "device1", Bytes("07 00 02 00 FB 2F 30 FE 3F 03 04")));
  Step(2);
  EXPECT_EQ(Logged(1, engine::LogType::Error, "RpcSelectMiniGame: object 3 has no behaviour that takes it"), 1u);
  // Bots and host objects take no command from a client.
  ASSERT_TRUE(wire().Inject("device1", "device0", Bytes("07 00 05 00 FB 35 86 A3 DE 03 01")));
  Step(2);
  // Object 3 does not belong to the client either, yet the missing behaviour is what gets logged.
  EXPECT_EQ(Logged(0, engine::LogType::Error, "CmdSetReady: object 3 has no behaviour that takes it"), 1u);
}

// A string that is too long to write spoils the whole call: no partial frame leaves the host, and
// the host's own client does not run it either.
TEST_F(NetworkDispatchTest, AMessageThatCannotBeWrittenIsNotSent) {
  m_sent.clear();
  {
    engine::ContextScope scope(host());
    Player(0, kHostPlayer)->CallRpcGreet(std::string(40000, 'x'));
  }
  EXPECT_EQ(Logged(0, engine::LogType::Error, "Serialize(string) too long: 40000"), 1u);
  // The host's own run of a remote call comes later than the call itself, so an empty note list
  // proves something only after some steps.
  Step(3);
  EXPECT_TRUE(Sent("device0").empty());
  EXPECT_TRUE(Player(0, kHostPlayer)->m_vNotes.empty());
}

}  // namespace
