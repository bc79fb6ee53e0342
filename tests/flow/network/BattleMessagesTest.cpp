// The battle's messages between two devices: scores, bots, jokers, and what a receiver refuses.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/net/NetworkSystem.h"
#include "flow/network/GeneratedNetworkCode.h"
#include "tests/flow/network/BattleTestSupport.h"

namespace battle_test {
namespace {

using engine::LogType;
using engine::net::NetworkWriter;
using P = MV_NetworkPlayer;

// Network ids follow the spawn order: the host's player is spawned first and the client's second.
// A bot spawned later is found through its netId().
constexpr std::uint32_t kHostObject = 1;
constexpr std::uint32_t kClientObject = 2;

// Scores after the player object's own update in the frame, as a mini-game reporting late in
// the frame would: between a score's sending and its echo on the host's own client.
class LateScorer : public engine::Component {
 public:
  // Clearing this from the test stops the scoring while the component stays in the scene.
  engine::Ref<MV_NetworkPlayer> m_player;
  // Tally of the points given, so the test can work out the exact score without knowing how many
  // frames ran.
  int m_nAdded = 0;

 protected:
  void LateUpdate() override {
    if (!m_player) return;
    m_player->AddLocalCurrentScore(5);
    m_nAdded += 5;
  }
};

// Each test starts at the versus screen with both player objects spawned. The road's traffic is in
// the wire log by then, which matters to a test that counts messages: CmdSetReady, for one, has
// already been sent once.
class BattleMessagesTest : public TwoDeviceBattle {
 protected:
  void SetUp() override {
    RunToVersus();
    // The backend's battle id has reached both devices: nothing of the road is left in flight.
    ASSERT_TRUE(RunUntil([&] { return On(kClient, [] { return BattleContext::instance()->nWebBattleId(); }) > 0; }));
  }

  // A bot spawned by the host while the battle runs; both devices hold it once this returns.
  MV_NetworkPlayer* SpawnHostBot() {
    MV_NetworkPlayer* bot = On(kHost, [] {
      engine::GameObject* object = BattleContext::instance()->SpawnElement(P::BOT_TEMPLATE);
      // The cast gives both returns the type MV_NetworkPlayer*; a bare nullptr would break the
      // deduction of the lambda's return type.
      if (object == nullptr) return static_cast<MV_NetworkPlayer*>(nullptr);
      P::InitBot(*object);
      return object->GetComponent<P>();
    });
    // The checks are EXPECT_ because an ASSERT_ may only stand in a function that returns void.
    EXPECT_NE(bot, nullptr);
    EXPECT_TRUE(RunUntil([&] { return Object(kClient, bot->netId()) != nullptr; }));
    // The client's object exists as soon as the spawn is read. These steps let the messages behind
    // it arrive too, since callers compare the copy's name and levels straight away.
    Steps(2);
    return bot;
  }
};

// Trace for each device: 5 points go out as [05]; then 3 and 4 points fall between two syncs, so 8
// is never sent and one message carries 12, hex 0C. The message holds the whole score, not the
// change, which is why skipping a value loses nothing.
TEST_F(BattleMessagesTest, ScoresChangedTwiceBetweenTwoSyncsTravelOnceWithTheLatestValue) {
  struct Case {
    int nDevice;
    const char* sLine;
  };
  // The host announces its score by a remote call on its own object, the client asks by a command
  // on its own, so each direction is counted by its own line.
  for (const Case& c : {Case{kHost, "H>C RPC RpcSetCurrentScore #1"}, Case{kClient, "C>H CMD CmdSetCurrentScore #2"}}) {
    SCOPED_TRACE(c.sLine);
    MV_NetworkPlayer* player = Player(c.nDevice, 0);
    On(c.nDevice, [&] { player->AddLocalCurrentScore(5); });
    ASSERT_TRUE(RunUntil([&] { return wire().Count(c.sLine) == 1; }));
    EXPECT_EQ(wire().With(c.sLine).back(), std::string(c.sLine) + " [05]");
    // Right after a sync: two more changes before the next one.
    On(c.nDevice, [&] { player->AddLocalCurrentScore(3); });
    // The step puts the two changes in different frames, so one message for both shows a limit
    // over time and not just a merge within a frame.
    Steps(1);
    On(c.nDevice, [&] { player->AddLocalCurrentScore(4); });
    ASSERT_TRUE(RunUntil([&] { return wire().Count(c.sLine) == 2; }));
    EXPECT_EQ(wire().With(c.sLine).back(), std::string(c.sLine) + " [0C]");
    // A second spans several send intervals, so a repeat of an unchanged score would show up here.
    harness().RunFor(1);
    EXPECT_EQ(wire().Count(c.sLine), 2u) << "nothing changed, nothing sent";

    // Scoring every frame for three seconds: at most three messages a second.
    for (int i = 0; i < 96; ++i) {
      On(c.nDevice, [&] { player->AddLocalCurrentScore(1); });
      Steps(1);
    }
    // The two messages counted above are taken off. Three seconds at three a second make 9, and
    // the bounds leave one either way for where the interval falls.
    const std::size_t nSent = wire().Count(c.sLine) - 2;
    EXPECT_GE(nSent, 8u);
    EXPECT_LE(nSent, 10u);
    // Gives the last value time to cross and be confirmed; until then currentScore() may trail
    // currentLocalScore().
    harness().RunFor(1);
    // The other device's copy shows the score, predicted and confirmed.
    MV_NetworkPlayer* copy = Player(1 - c.nDevice, 1);
    // The score is 5 + 3 + 4 = 12 from the first part plus 96 single points, 108 on both devices.
    EXPECT_EQ(copy->currentLocalScore(), 12 + 96);
    EXPECT_EQ(copy->currentScore(), 12 + 96);
    EXPECT_EQ(player->currentScore(), 12 + 96);
  }
}

// The host is also its own client, so its remote call comes back to it. If a score of 5 is sent
// and then raised to 10, the echo still says 5, and taking it over would lose points. The host's
// player and the bot are both scored by the host, so both are tried.
TEST_F(BattleMessagesTest, TheHostsOwnEchoOfAScoreItPredictedTakesNothingBack) {
  MV_NetworkPlayer* bot = SpawnHostBot();
  for (MV_NetworkPlayer* player : {Player(kHost, 0), bot}) {
    SCOPED_TRACE(player->isBot() ? "bot" : "host's player");
    LateScorer* scorer = On(kHost, [&] {
      auto& s = harness().device(kHost).scene().CreateObject("Scorer").AddComponent<LateScorer>();
      s.m_player = player;
      return &s;
    });
    // Read before another frame runs, while m_nAdded is still 0, so the two add up to the expected
    // score later.
    const int nStart = player->currentLocalScore();
    harness().RunFor(2);
    EXPECT_EQ(player->currentLocalScore(), nStart + scorer->m_nAdded);
    // The confirmed score can only catch up once the scoring stops, so the scorer is silenced
    // before the two are compared.
    scorer->m_player = nullptr;
    harness().RunFor(1);
    EXPECT_EQ(player->currentScore(), player->currentLocalScore());
    EXPECT_EQ(Object(kClient, player->netId())->currentLocalScore(), player->currentLocalScore());
  }
}

// The bot takes over at 120 points while its mini-game counts from 0. The first report fixes an
// offset of 120, so reports of 0, 10 and 25 show as 120, 130 and 145.
TEST_F(BattleMessagesTest, ASubstituteContinuesTheInheritedScoreAndStaysThereUnderEchoes) {
  On(kClient, [&] { Player(kClient, 0)->AddLocalCurrentScore(120); });
  MV_NetworkPlayer* lost = Player(kHost, 1);
  ASSERT_TRUE(RunUntil([&] { return lost->currentLocalScore() == 120; }));
  MV_NetworkPlayer* bot = SpawnHostBot();
  On(kHost, [&] {
    // The test raises the flag and never lowers it, so the false read below shows that the
    // take-over itself ended the substitution.
    BattleContext::instance()->isSubstitution(true);
    bot->Clone(*lost);
    bot->bComputeDeltaScore(true);
  });
  EXPECT_FALSE(On(kHost, [] { return BattleContext::instance()->isSubstitution(); }));
  EXPECT_EQ(bot->playerName(), lost->playerName());
  EXPECT_EQ(bot->titleId(), lost->titleId());
  EXPECT_EQ(bot->blasonId(), lost->blasonId());
  // The mini-game reports the bot's score from 0.
  const std::pair<int, int> reports[] = {{0, 120}, {10, 130}, {25, 145}};
  for (const auto& [nReported, nShown] : reports) {
    On(kHost, [&] { bot->SetLocalCurrentScore(nReported); });
    // Checked once as predicted and again after a second, since an echo that carried the bare
    // report would pull 130 back to 10.
    EXPECT_EQ(bot->currentLocalScore(), nShown);
    harness().RunFor(1);
    EXPECT_EQ(bot->currentLocalScore(), nShown) << "after its echoes";
    // The inherited score itself was confirmed already and is not sent again.
    if (nShown != 120) {
      EXPECT_EQ(Object(kClient, bot->netId())->currentLocalScore(), nShown);
    }
  }
  // Moving the round into the total clears the offset.
  On(kHost, [&] { bot->CallCmdAddMiniGameScoreToTotalScore(); });
  // No step runs before these reads: on the host the command has to take effect within the call.
  EXPECT_EQ(bot->deltaScore(), 0);
  EXPECT_EQ(bot->totalScore(), 145);
  On(kHost, [&] { bot->SetLocalCurrentScore(7); });
  // With the old offset of 120 left in place, this would show 127.
  EXPECT_EQ(bot->currentLocalScore(), 7);
}

// Only the host drives a bot. The client's copy gets its name, levels and score by message, is not
// marked as a bot and never runs the bot's update, so the score has a single source.
TEST_F(BattleMessagesTest, TheClientsCopyOfABotIsAnOrdinaryRemotePlayer) {
  MV_NetworkPlayer* bot = SpawnHostBot();
  MV_NetworkPlayer* copy = Object(kClient, bot->netId());
  int nHostUpdates = 0, nClientUpdates = 0;
  bot->m_onMinigameBootUpdate = [&](MV_NetworkPlayer&) { ++nHostUpdates; };
  copy->m_onMinigameBootUpdate = [&](MV_NetworkPlayer&) { ++nClientUpdates; };
  EXPECT_TRUE(bot->isBot());
  EXPECT_FALSE(copy->isBot());
  EXPECT_EQ(copy->playerName(), bot->playerName());
  EXPECT_EQ(copy->miniGamesLevel(), bot->miniGamesLevel());
  EXPECT_EQ(copy->miniGamesLevel().size(), 2u);
  On(kHost, [&] { bot->AddLocalCurrentScore(30); });
  harness().RunFor(1);
  EXPECT_GT(nHostUpdates, 0);
  EXPECT_EQ(nClientUpdates, 0);
  EXPECT_EQ(copy->currentLocalScore(), 30);
  // The spaces on both sides keep object 3 from matching object 30. A spawn line ends with the id
  // and so does not match.
  const std::string sBot = " #" + std::to_string(bot->netId()) + " ";
  EXPECT_EQ(wire().Count("H>C RPC RpcSetCurrentScore" + sBot), 1u);
  // rfind from position 0 finds the prefix only at the start of a line, so this checks that the
  // client sent nothing for the bot.
  for (const auto& line : wire().With(sBot)) EXPECT_NE(line.rfind("C>H", 0), 0u) << line;
}

// The index is relative to the device that shows it. When the client plays joker 1, the host
// reports index 1 and the client index 0. A bot is nobody's own player, so it is index 1 on both
// devices, the host included.
TEST_F(BattleMessagesTest, AJokerIsPlayerZeroOnItsOwnDeviceAndOneOnTheOther) {
  MV_NetworkPlayer* bot = SpawnHostBot();
  std::vector<std::string> seen;
  auto listen = [&](int n, MV_NetworkPlayer* p) {
    // n is copied because it is a parameter of listen and gone when the callback fires; seen
    // outlives the callbacks' use and is shared.
    p->m_onJokerPlayedDlg = [&seen, n](int nIndex, std::uint8_t nJoker) {
      seen.push_back(std::to_string(n) + ":" + std::to_string(nIndex) + ":" + std::to_string(nJoker));
    };
  };
  // Every object is watched on both devices, so a joker that fires on the wrong object or twice
  // leaves an extra entry.
  for (int n : {kHost, kClient})
    for (std::uint32_t id : {kHostObject, kClientObject, static_cast<std::uint32_t>(bot->netId())})
      listen(n, Object(n, id));
  struct Case {
    int nDevice;
    std::uint32_t nObject;
    std::uint8_t nJoker;
    std::vector<std::string> expected;  // device:index:joker
  };
  const std::vector<Case> cases = {
      {kClient, kClientObject, 1, {"0:1:1", "1:0:1"}},
      {kHost, kHostObject, 2, {"0:0:2", "1:1:2"}},
      {kHost, bot->netId(), 0, {"0:1:0", "1:1:0"}},  // the round screen plays the bot's
  };
  for (const Case& c : cases) {
    seen.clear();
    On(c.nDevice, [&] { Object(c.nDevice, c.nObject)->CallCmdPlayJoker(c.nJoker); });
    Steps(6);
    // The devices may report in either order; the expected lists are written in sorted order.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, c.expected) << "joker " << int(c.nJoker);
  }
}

// The host is the one that counts. All three taps leave the client before any echo: 0 is taken,
// the second 0 is refused with a warning, and 2 is taken, which makes two relays.
TEST_F(BattleMessagesTest, TheHostTakesEachKindOfJokerOncePerPhaseFromAParticipant) {
  int nPlayed = 0;
  Object(kClient, kClientObject)->m_onJokerPlayedDlg = [&nPlayed](int, std::uint8_t) { ++nPlayed; };
  auto tap = [&](std::uint8_t nJoker) {
    On(kClient, [&] { Object(kClient, kClientObject)->CallCmdPlayJoker(nJoker); });
  };
  // Two taps before the echo, then the other kind.
  tap(0);
  tap(0);
  tap(2);
  Steps(6);
  EXPECT_EQ(nPlayed, 2);
  EXPECT_EQ(wire().Count("H>C RPC RpcPlayJoker"), 2u);
  EXPECT_EQ(Logged(kHost, LogType::Warning, "CmdPlayJoker: joker 0 was already played in this phase"), 1u);
  // A new phase takes the kind again.
  On(kHost, [&] { Object(kHost, kClientObject)->ResetJokerPhase(); });
  // The phase was reset only on the host's copy of the client's player, which is enough because
  // the refusal is made there.
  tap(0);
  Steps(6);
  EXPECT_EQ(nPlayed, 3);
}

TEST_F(BattleMessagesTest, MessagesTravelInTheGamesFrames) {
  wire().Clear();
  On(kClient, [&] { Player(kClient, 0)->CallCmdSetReady(3); });
  On(kHost, [&] { Player(kHost, 0)->CallRpcSelectMiniGame(4); });
  Steps(4);
  const auto& frames = wire().frames();
  // Whole frames are compared, header included, so a change in how a call is packed fails here.
  // Both end with the object's id and the argument: 02 03 is the client's object with ready state
  // 3, 01 04 the host's object with mini-game 4.
  auto sent = [&](const char* sHex) { return std::find(frames.begin(), frames.end(), sHex) != frames.end(); };
  EXPECT_TRUE(sent("07 00 05 00 FB 35 86 A3 DE 02 03"));
  EXPECT_TRUE(sent("07 00 02 00 FB 2F 30 FE 3F 01 04"));
  for (int n : {kHost, kClient})
    EXPECT_EQ(On(n, [] { return BattleContext::instance()->selectedMiniGame(); }), MiniGames::Picking);
  EXPECT_EQ(Player(kClient, 0)->currentReadyState(), P::readyState::jokerReady);
}

TEST_F(BattleMessagesTest, TheRemainingMessagesReachTheirCallbacksOnEveryDevice) {
  std::vector<std::string> seen;
  auto note = [&seen](int n, const std::string& s) { seen.push_back(std::to_string(n) + ":" + s); };
  for (int n : {kHost, kClient}) {
    for (std::uint32_t id : {kHostObject, kClientObject}) {
      MV_NetworkPlayer* p = Object(n, id);
      const std::string sWho = id == kHostObject ? "H" : "C";
      // The callbacks outlive this loop, so n, sWho and note are copied; the copy of note still
      // refers to the one seen list.
      p->m_onEmoticonPlayedDlg = [=](const std::string& e) { note(n, sWho + " emote " + e); };
      p->m_onChangeLeaderDlg = [=](int nLeader) { note(n, sWho + " leader " + std::to_string(nLeader)); };
      p->m_onMinigameRefreshAsk = [=](int nAsk) { note(n, sWho + " ask " + std::to_string(nAsk)); };
      p->m_onMinigameRefreshAskWithIntArray = [=](int nAsk, const std::vector<int>& args) {
        note(n, sWho + " ask " + std::to_string(nAsk) + " with " + std::to_string(args.size()));
      };
      p->m_onUpdateTotalScoreDlg = [=](int nTotal, bool b) {
        note(n, sWho + " total " + std::to_string(nTotal) + (b ? "+" : "-"));
      };
    }
  }
  // Both lists are sorted since arrival order between devices is not fixed, but duplicates stay
  // and must match in number. seen is emptied so that the next block starts fresh.
  auto expect = [&](std::vector<std::string> expected) {
    Steps(8);
    std::sort(seen.begin(), seen.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
    seen.clear();
  };
  MV_NetworkPlayer* client = Player(kClient, 0);
  On(kClient, [&] { client->CallCmdPlayEmoticone("emo_003"); });
  expect({"0:C emote emo_003", "1:C emote emo_003"});
  On(kClient, [&] {
    client->AskServerToRefresh(5);
    client->AskServerToRefreshWithIntArray(2, {1, 2, 3});
  });
  // A refresh request runs on the host alone, unlike the emote above, which is relayed to both.
  expect({"0:C ask 5", "0:C ask 2 with 3"});
  On(kHost, [&] { Player(kHost, 0)->CallCmdAddCurrentScore(5); });  // no step of the battle sends it
  expect({"0:H leader 0", "0:H leader 0", "1:H leader -1"});
  // A round's id belongs to a launched round; the host relays the backend's reply.
  On(kHost, [&] { BattleContext::instance()->LaunchMiniGame(); });
  Steps(4);
  On(kHost, [&] { BattleContext::instance()->OnMiniGameWebCreated(false, 77); });
  Steps(4);
  for (int n : {kHost, kClient}) EXPECT_EQ(On(n, [] { return BattleContext::instance()->nWebMiniGameId(); }), 77);

  // The round into the total: the host adds the confirmed score, every device clears the round.
  On(kClient, [&] { client->AddLocalCurrentScore(30); });
  // The command adds the score that the host has confirmed, so sending it before the 30 points
  // arrive would add too little.
  ASSERT_TRUE(RunUntil([&] { return Player(kHost, 1)->currentScore() == 30; }));
  seen.clear();  // the leaders of the predicted scores
  On(kClient, [&] { client->CallCmdAddMiniGameScoreToTotalScore(); });
  expect({"0:C total 30+", "1:C total 30+"});
  for (int n : {kHost, kClient}) {
    MV_NetworkPlayer* p = Object(n, kClientObject);
    EXPECT_EQ(p->totalScore(), 30);
    EXPECT_EQ(p->currentScore(), 0);
    EXPECT_EQ(p->currentLocalScore(), 0);
  }
}

// A frame is dropped whole and logged; nothing of it takes effect, and the session goes on.
TEST_F(BattleMessagesTest, ReceiversDropHostileArgumentsAndWrongSenders) {
  using W = NetworkWriter;
  auto levels = [](std::vector<int> words) {
    // words is copied into the writer, because the parameter is gone by the time the writer runs.
    return [words](W& w) { GeneratedNetworkCode::_WriteArrayInt32_None(w, &words); };
  };
  // Builds the arguments of CmdInitPlayer up to its level array. The name comes first and is part
  // of the snapshot below, so a receiver that stored it before refusing the levels would be
  // caught. Without the array the frame simply ends early.
  auto initPlayer = [](std::vector<int> words, bool bWithLevels) {
    return [=](W& w) {
      w.WriteString("Mallory");
      w.WriteString("tit_x");
      w.WriteString("bls_x");
      w.WriteBool(true);
      w.WritePackedUInt32(255);
      w.WritePackedUInt32(9);
      if (bWithLevels) GeneratedNetworkCode::_WriteArrayInt32_None(w, &words);
    };
  };
  auto byte = [](std::uint32_t v) { return [v](W& w) { w.WritePackedUInt32(v); }; };
  struct Case {
    const char* sName;
    int nFrom;
    std::vector<std::uint8_t> frame;
    LogType eType;
    const char* sLog;
  };
  // Commands come from the client and are refused by the host; remote calls go the other way.
  // Level arrays are tried on both sides of the right size of 2. The wrong owner case uses a valid
  // ready state, so only the sender can be the cause.
  const std::vector<Case> cases = {
      {"ready past miniGameEnded", kClient, CallFrame(true, P::kCmdCmdSetReady, kClientObject, byte(8)), LogType::Error,
       "CmdSetReady: ready state 8 is out of range"},
      {"joker kind 3", kClient, CallFrame(true, P::kCmdCmdPlayJoker, kClientObject, byte(3)), LogType::Error,
       "CmdPlayJoker: joker 3 is out of range"},
      {"one level word", kClient, CallFrame(true, P::kCmdCmdInitPlayer, kClientObject, initPlayer({7}, true)),
       LogType::Error, "CmdInitPlayer: 1 mini-game level words instead of 2"},
      {"three level words", kClient, CallFrame(true, P::kCmdCmdInitPlayer, kClientObject, initPlayer({7, 7, 7}, true)),
       LogType::Error, "CmdInitPlayer: 3 mini-game level words instead of 2"},
      {"no level array", kClient, CallFrame(true, P::kCmdCmdInitPlayer, kClientObject, initPlayer({}, false)),
       LogType::Error, "CmdInitPlayer"},
      {"bytes after the arguments", kClient,
       CallFrame(true, P::kCmdCmdSetReady, kClientObject,
                 [](W& w) {
                   // 4 is a valid ready state, so the refusal can only come from the extra byte.
                   w.WritePackedUInt32(4);
                   w.WriteRawByte(0);
                 }),
       LogType::Error, "CmdSetReady: 1 bytes after the arguments"},
      {"the host's object", kClient, CallFrame(true, P::kCmdCmdSetReady, kHostObject, byte(4)), LogType::Warning,
       "does not own it"},
      {"mini-game 8", kHost, CallFrame(false, P::kRpcRpcSelectMiniGame, kHostObject, byte(8)), LogType::Error,
       "RpcSelectMiniGame: mini-game 8 is out of range"},
      {"joker kind 5 relayed", kHost, CallFrame(false, P::kRpcRpcPlayJoker, kHostObject, byte(5)), LogType::Error,
       "RpcPlayJoker: joker 5 is out of range"},
      {"three level words relayed", kHost,
       CallFrame(false, P::kRpcRpcSetMiniGameLevels, kClientObject, levels({1, 2, 3})), LogType::Error,
       "RpcSetMiniGameLevels: 3 mini-game level words"},
      {"no server levels", kHost,
       CallFrame(false, P::kRpcRpcGiveServerInfos, kClientObject,
                 [](W& w) {
                   w.WritePackedUInt32(3);
                   // A null array is read back as one of no words.
                   GeneratedNetworkCode::_WriteArrayInt32_None(w, nullptr);
                 }),
       LogType::Error, "RpcGiveServerInfos: 0 mini-game level words"},
  };
  // Played jokers leave no mark in the snapshot, so they are counted separately.
  int nJokers = 0;
  for (int n : {kHost, kClient})
    for (std::uint32_t id : {kHostObject, kClientObject})
      Object(n, id)->m_onJokerPlayedDlg = [&](int, std::uint8_t) { ++nJokers; };
  // Taken on both devices, because a command that the host wrongly accepted could also reach the
  // client's copies.
  auto snapshot = [&] {
    std::vector<std::string> state;
    for (int n : {kHost, kClient}) {
      state.push_back(
          std::to_string(On(n, [] { return static_cast<int>(BattleContext::instance()->selectedMiniGame()); })));
      for (std::uint32_t id : {kHostObject, kClientObject}) {
        const MV_NetworkPlayer* p = Object(n, id);
        state.push_back(p->playerName() + "/" + std::to_string(p->playerLevel()) + "/" +
                        std::to_string(static_cast<int>(p->currentReadyState())) + "/" +
                        std::to_string(p->miniGamesLevel().size()) + "/" + std::to_string(p->availableGames()));
      }
    }
    return state;
  };
  const auto before = snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sName);
    const int nTo = 1 - c.nFrom;
    // The texts overlap: the search for "CmdInitPlayer" also matches the errors of the two cases
    // before it, so only one more than before counts.
    const std::size_t nLogged = Logged(nTo, c.eType, c.sLog);
    wire().Clear();
    // An injected frame does not appear in the wire log, so an empty log afterwards means that
    // neither device sent anything.
    Inject(c.nFrom, c.frame);
    Steps(4);
    EXPECT_EQ(Logged(nTo, c.eType, c.sLog), nLogged + 1);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(nJokers, 0);
    EXPECT_TRUE(wire().lines().empty()) << "nothing answered";
  }
  // A packed byte keeps its low 8 bits: 259 is the ready state 3, which is in range.
  Inject(kClient, CallFrame(true, P::kCmdCmdSetReady, kClientObject, byte(259)));
  // The state is read on the client, so the value has gone to the host and come back.
  ASSERT_TRUE(RunUntil([&] { return Player(kClient, 0)->currentReadyState() == P::readyState::jokerReady; }));
  EXPECT_EQ(Logged(kHost, LogType::Log, "client said ready : jokerReady"), 1u);
}

TEST_F(BattleMessagesTest, TheFourReportsOfMisroutedMessages) {
  // A remote call sent by a client.
  On(kClient, [&] { Player(kClient, 0)->CallRpcLaunchVs(); });
  EXPECT_EQ(Logged(kClient, LogType::Error, "RPC Function RpcLaunchVs called on client."), 1u);
  // A command frame that reaches a client, a remote-call frame that reaches the host.
  Inject(kHost, CallFrame(true, P::kCmdCmdSetReady, kClientObject, [](NetworkWriter& w) { w.WritePackedUInt32(2); }));
  Inject(kClient, CallFrame(false, P::kRpcRpcLaunchVs, kHostObject));
  Steps(4);
  EXPECT_EQ(Logged(kClient, LogType::Error, "Command CmdSetReady called on client."), 1u);
  EXPECT_EQ(Logged(kHost, LogType::Error, "RPC RpcLaunchVs called on server."), 1u);
  // The command carried ready state 2, so the old state shows that it was not applied.
  EXPECT_EQ(Player(kClient, 0)->currentReadyState(), P::readyState::initReady);
  // The versus state was entered once on the road; a second entry would mean that a misrouted
  // launch took effect.
  for (int n : {kHost, kClient}) EXPECT_EQ(hooks(n).nGoToVsState, 1);
  // A command sent where no client runs.
  On(kClient, [&] {
    // With the session stopped no client is running, and the object made next belongs to no
    // session, so its command has nowhere to go and is only logged.
    engine::net::NetworkSystem::Current().StopSession();
    engine::GameObject* object = harness().device(kClient).scene().Instantiate(P::PLAYER_TEMPLATE);
    object->GetComponent<P>()->CallCmdSetReady(1);
  });
  EXPECT_EQ(Logged(kClient, LogType::Error, "Command function CmdSetReady called on server."), 1u);
  EXPECT_EQ(wire().Count("C>H CMD CmdSetReady"), 1u) << "only the road's own";
}

}  // namespace
}  // namespace battle_test
