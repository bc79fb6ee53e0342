// The game's match maker on a device, over the in-memory service its devices share.
#include <gtest/gtest.h>

#include "engine/net/NetworkMatch.h"
#include "tests/engine/net/NetTestSupport.h"

namespace {

using namespace net_test;

class NetworkMatchTest : public NetSessionTest {
 protected:
  // Starts the device's match maker and returns it for direct calls. After StopMatchMaker the
  // manager has none, so the reference is meant for use before that.
  NetworkMatch& StartMatchMaker(int index) {
    engine::ContextScope scope(device(index));
    manager(index).StartMatchMaker();
    return *manager(index).matchMaker();
  }
  // Turns the delayed answer into a plain return value. The request is made within the device's
  // scope, then both devices are stepped until the callback has run. The callback writes into
  // locals of this function, which is why it waits here.
  std::vector<MatchDesc> ListAll(int index) {
    std::vector<MatchDesc> out;
    bool done = false;
    {
      engine::ContextScope scope(device(index));
      manager(index).matchMaker()->ListMatches(0, 10, "Merryvale", true, 1000, 7,
                                               [&](bool ok, const std::string&, const std::vector<MatchDesc>& m) {
                                                 EXPECT_TRUE(ok);
                                                 out = m;
                                                 done = true;
                                               });
    }
    EXPECT_TRUE(RunUntil([&] { return done; }));
    return out;
  }
};

// A caller may rely on its callback not running before CreateMatch returns. The answer carries a
// network id at once, but the address stays empty until a host serves the match.
TEST_F(NetworkMatchTest, AnswersComeInTheReceivePhaseNeverInsideTheCall) {
  NetworkMatch& match = StartMatchMaker(0);
  bool answered = false;
  {
    engine::ContextScope scope(host());
    match.CreateMatch("Merryvale", 2, true, "", "", "", 1000, 7,
                      [&](bool ok, const std::string&, const MatchInfo& info) {
                        EXPECT_TRUE(ok);
                        EXPECT_NE(info.networkId, 0u);
                        EXPECT_TRUE(info.address.empty()) << "not served yet";
                        answered = true;
                      });
  }
  EXPECT_FALSE(answered);
  // A single step is enough for the answer to arrive.
  Step();
  EXPECT_TRUE(answered);
}

// Device 1 lists through a match maker of its own, so what it finds has come through the shared
// service and not from the host's local state.
TEST_F(NetworkMatchTest, AHostedMatchIsListedOnceServedAndGoesWhenItsHostStops) {
  const MatchInfo match = HostMatch();
  StartMatchMaker(1);
  auto listed = ListAll(1);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].networkId, match.networkId);
  EXPECT_EQ(listed[0].name, "Merryvale");
  EXPECT_EQ(listed[0].averageEloScore, 1000);
  EXPECT_FALSE(listed[0].isPrivate);
  {
    engine::ContextScope scope(host());
    manager(0).StopHost();
  }
  Step();
  EXPECT_TRUE(ListAll(1).empty());
}

TEST_F(NetworkMatchTest, StoppingTheMatchMakerDropsItsMatchesAndItsPendingAnswers) {
  HostMatch();
  StartMatchMaker(1);
  // Seen once before the stop, so that the empty list at the end means the match was withdrawn and
  // not that it was missing from the start.
  ASSERT_EQ(ListAll(1).size(), 1u);
  bool called = false;
  {
    engine::ContextScope scope(host());
    manager(0).matchMaker()->ListMatches(
        0, 10, "", true, 0, 7, [&](bool, const std::string&, const std::vector<MatchDesc>&) { called = true; });
    // The request is still unanswered here. Stopping must discard its callback, because the caller
    // may be gone by the time an answer would come.
    manager(0).StopMatchMaker();
    EXPECT_EQ(manager(0).matchMaker(), nullptr);
  }
  // An answer normally takes one step, so two steps would have shown a callback that survived.
  Step(2);
  EXPECT_FALSE(called);
  EXPECT_TRUE(ListAll(1).empty()) << "the host lost its service";
}

TEST_F(NetworkMatchTest, AnUnreachableServiceAnswersFailure) {
  wire().SetMatchServiceReachable(false);
  NetworkMatch& match = StartMatchMaker(0);
  std::string info;
  // Starts as true so that the false checked below can only have come from the answer. The
  // separate flag tells an answer that failed from no answer at all.
  bool success = true;
  bool done = false;
  {
    engine::ContextScope scope(host());
    match.ListMatches(0, 10, "Merryvale", true, 1000, 7,
                      [&](bool ok, const std::string& i, const std::vector<MatchDesc>&) {
                        success = ok;
                        info = i;
                        done = true;
                      });
  }
  ASSERT_TRUE(RunUntil([&] { return done; }));
  EXPECT_FALSE(success);
  EXPECT_EQ(info, "match maker unreachable");
}

// Both requests are queued before any answer arrives. The first callback stops the match maker
// while answers are being handed out, so the delivery has to notice the stop and leave the second
// one uncalled, which keeps the count at 1.
TEST_F(NetworkMatchTest, AStopCalledFromAnAnswerEndsTheOtherAnswers) {
  NetworkMatch& match = StartMatchMaker(0);
  int calls = 0;
  {
    engine::ContextScope scope(host());
    auto stop = [&](bool, const std::string&, const std::vector<MatchDesc>&) {
      ++calls;
      manager(0).StopMatchMaker();
    };
    match.ListMatches(0, 10, "", true, 0, 7, stop);
    match.ListMatches(0, 10, "", true, 0, 7, stop);
  }
  Step(2);
  EXPECT_EQ(calls, 1);
}

}  // namespace
