/*
 * Checks how the backend server handles scheduled parties: their place in the party list, the
 * points and ranking of players, and the rank rewards sent as inbox messages. The party tables go
 * into the server's design context before a test starts. Each test then adds dated entries to the
 * schedule, logs in, and moves m_nNow to see how replies change with time. Points are accepted
 * against a battle played beforehand, so the helpers play first and score second. Error 5 is the
 * reply these tests expect for a refused request.
 */
#include <gtest/gtest.h>

#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "tests/services/backend/BackendLoopbackFixture.h"
#include "toolkit/json/qvJSON.h"

namespace {

using backend_testing::BackendLoopbackFixture;
using backend_testing::LoopbackReply;
using Manager = NetworkBDDManager;
using Type = GameItem::ItemType;

// The score steps give levels: 100 points make level 1, and level 2 needs 250. Rank 1 holds two
// GET entries, which is why the reward test expects two messages. p_champion has no steps or
// rewards and serves where just the dates matter.
constexpr std::string_view kParties = R"(<PARTIES>
 <PARTY sId="p_gold" type="gold">
  <STEPS>
   <STEP scoreValue="100">
    <GET eType="Currency" eIndex="Virtual" nValue="50"/>
   </STEP>
   <STEP scoreValue="250">
   </STEP>
  </STEPS>
  <REWARDS>
   <RANKREWARD nEndRank="1">
    <GET eType="Currency" eIndex="Real" nValue="30" eSource="Leaderboard"/>
    <GET eType="Joker" eIndex="Relaunch" nValue="2" eSource="Leaderboard"/>
   </RANKREWARD>
   <RANKREWARD nEndRank="10">
    <GET eType="Currency" eIndex="Virtual" nValue="500" eSource="Leaderboard"/>
   </RANKREWARD>
  </REWARDS>
 </PARTY>
 <PARTY sId="p_champion" type="champion">
 </PARTY>
</PARTIES>)";

class BackendPartyTest : public BackendLoopbackFixture {
 protected:
  // The scope makes LoadXml fill the server's tables instead of the device's. No login happens
  // here, because each test puts its parties on the schedule first and the login reply already
  // lists them.
  void SetUp() override {
    engine::ContextScope scope(m_server->design().context());
    PartyManager::LoadXml(kParties);
  }
  LoopbackReply PartyList() {
    return Call([](Manager& m) { m.UpdatePartyList(); });
  }
  // Gives null when the list is absent or too short, so an index past the end is never
  // dereferenced.
  static qvJsonObjectPtr Entry(const LoopbackReply& reply, const char* sList, std::size_t nIndex) {
    const qvJsonListPtr list = qvDicTools::GetValueList(reply.params, sList);
    return list && list->size() > nIndex ? (*list)[nIndex].AsObject() : nullptr;
  }
  // Sends points with no battle before them, which lets a test repeat a report or send one for an
  // unknown party.
  LoopbackReply Score(std::int32_t nPartyId, int nAdd) {
    return Call([=](Manager& m) { m.UpdatePartyScore(nPartyId, nAdd); });
  }
  // A battle of the party, then its points.
  LoopbackReply PlayAndScore(std::int32_t nPartyId, int nAdd) {
    PlayBotBattle();
    return Score(nPartyId, nAdd);
  }
  // Another player's battle and points, sent by that player's own session.
  void ScoreAsOther(const std::string& sDevice, std::int32_t nPartyId, int nAdd) {
    // The user id -1 leaves the account to be found by its device id. Logging in twice with the
    // same sDevice therefore reaches the same account, and its points add up on one leaderboard
    // row.
    const std::string sSession = qvDicTools::GetValueString(
        Direct("user.login", R"({"sVersion":"17","sUniqueDeviceId":")" + sDevice + R"(","eSource":1,"nUserId":-1})",
               ""),
        "PHPSESSID", "");
    PlayBotBattleAs(sSession);
    // The default of -1 makes a reply without nError fail too, since success is 0.
    EXPECT_EQ(qvDicTools::GetValueInt32(
                  Direct("party.updateScore",
                         R"({"partyId":)" + std::to_string(nPartyId) + R"(,"addValue":)" + std::to_string(nAdd) + "}",
                         sSession),
                  "nError", -1),
              0);
  }
};

TEST_F(BackendPartyTest, AScheduleMovedInTimeShowsInThePartyList) {
  const auto nPast = m_server->schedule().AddParty("p_champion", kStart - 7200, kStart - 3600);
  const auto nCurrent =
      m_server->schedule().AddParty("p_gold", kStart - 100, kStart + 1000, "sBanName=red#roundCount=2");
  // The event begins 500 seconds from now, yet both the login and the list are expected to carry
  // it: coming events are announced ahead.
  const auto nEvent = m_server->schedule().AddEvent("event_winter_00", kStart + 500, kStart + 900);
  const LoopbackReply login = LogIn();
  EXPECT_EQ(qvDicTools::GetValueInt32(Entry(login, "party", 0), "nPartyId", -1), nCurrent);
  EXPECT_EQ(qvDicTools::GetValueInt32(Entry(login, "events", 0), "nEventId", -1), nEvent);

  const LoopbackReply list = PartyList();
  ASSERT_EQ(list.nError, 0);
  const qvJsonObjectPtr current = Entry(list, "party", 0);
  EXPECT_EQ(qvDicTools::GetValueInt32(current, "nPartyId", -1), nCurrent);
  EXPECT_EQ(qvDicTools::GetValueString(current, "sPartyModelId", ""), "p_gold");
  EXPECT_EQ(qvDicTools::GetValueUInt32(current, "begin", 0), kStart - 100);
  EXPECT_EQ(qvDicTools::GetValueUInt32(current, "end", 0), kStart + 1000);
  EXPECT_EQ(qvDicTools::GetValueString(current, "sParam", ""), "sBanName=red#roundCount=2");
  EXPECT_EQ(qvDicTools::GetValueInt32(Entry(list, "party", 1), "nPartyId", -1), nPast) << "the previous one second";
  EXPECT_EQ(qvDicTools::GetValueUInt32(Entry(list, "events", 0), "begin", 0), kStart + 500);

  // The running party ends and the next begins after 2038: unsigned dates, no exponent.
  constexpr std::int64_t kAfter2038 = 2147483648LL + 10;
  // The party that was running now ends at kStart + 50, ten seconds before the clock set below. It
  // becomes the previous party, while the old one becomes the next.
  ASSERT_TRUE(m_server->schedule().MoveParty(nCurrent, kStart - 100, kStart + 50));
  ASSERT_TRUE(m_server->schedule().MoveParty(nPast, kAfter2038, kAfter2038 + 86400));
  ASSERT_TRUE(m_server->schedule().MoveEvent(nEvent, kStart - 10, kStart + 10));
  m_nNow = kStart + 60;
  const LoopbackReply moved = PartyList();
  EXPECT_EQ(qvDicTools::GetValueInt32(Entry(moved, "party", 0), "nPartyId", -1), nPast);
  // 2147483658 is above the signed 32-bit maximum of 2147483647, so a signed read could not return
  // this date.
  EXPECT_EQ(qvDicTools::GetValueUInt32(Entry(moved, "party", 0), "begin", 0), kAfter2038);
  EXPECT_EQ(qvDicTools::GetValueInt32(Entry(moved, "party", 1), "nPartyId", -1), nCurrent);
  // A finished party stays in the list as the previous one, but a finished event is dropped. The
  // list itself must still be present, because it is dereferenced here.
  EXPECT_TRUE(qvDicTools::GetValueList(moved.params, "events")->empty()) << "the event is over";
  EXPECT_FALSE(m_server->schedule().MoveParty(424242, 0, 1));
}

TEST_F(BackendPartyTest, EachBattleOfThePartyAddsItsPointsToTheLeaderboard) {
  const auto nGold = m_server->schedule().AddParty("p_gold", kStart - 10, kStart + 1000);
  LogIn();
  const LoopbackReply won = PlayAndScore(nGold, backend::BackendPartyMethods::kMaxGoldPoints);
  ASSERT_EQ(won.nError, 0);
  // The expected 100 points meet the first step exactly, so a step counts as reached at its own
  // value.
  EXPECT_EQ(won.Int("nScore"), 100);
  EXPECT_EQ(won.Int("nLevel"), 1) << "the first step reached";
  EXPECT_EQ(won.Int("nRanking"), 1);
  EXPECT_EQ(won.Int("nPreviousRanking"), 0);
  // The points of a battle are taken once. A second report without a new battle is refused, and
  // the stored score stays at 100 instead of growing to 140.
  EXPECT_EQ(Score(nGold, 40).nError, 5) << "that battle's points are in";
  EXPECT_EQ(m_server->schedule().Score(nGold, m_nUserId).nScore, 100);

  // Device B ends with 100 and device C with 100 + 100 = 200, so C leads and B ties with the
  // logged-in player.
  ScoreAsOther("device-B", nGold, 100);
  ScoreAsOther("device-C", nGold, 100);
  ScoreAsOther("device-C", nGold, 100);
  const LoopbackReply ranking = Call([=](Manager& m) { m.GetPartyRanking(nGold, 0); });
  ASSERT_EQ(ranking.nError, 0);
  const auto rows = qvDicTools::GetValueList(ranking.params, "leaderBoard");
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ(qvDicTools::GetValueInt32((*rows)[0].AsObject(), "nScore", 0), 200);
  EXPECT_EQ(qvDicTools::GetValueInt32((*rows)[1].AsObject(), "nUserId", 0), m_nUserId) << "first to reach 100";
  // Rows count ranks from 0, so the second row has rank 1, and boardPos follows the same count.
  // The nRanking of a score reply starts at 1 instead.
  EXPECT_EQ(qvDicTools::GetValueInt32((*rows)[1].AsObject(), "rank", -1), 1);
  EXPECT_EQ(ranking.Int("boardPos"), 1);

  // A fresh battle is played while the party still runs, so the refusal below comes from the
  // party's end and not from a lack of unused battles.
  PlayBotBattle();
  m_nNow = kStart + 1001;
  EXPECT_EQ(Score(nGold, 10).nError, 5) << "the party is over";
  EXPECT_EQ(Score(424242, 10).nError, 5);
  EXPECT_EQ(Call([](Manager& m) { m.GetPartyRanking(424242, 0); }).nError, 5);
}

TEST_F(BackendPartyTest, ThePreviousPartysRankRewardsArriveOnceAsInboxMessages) {
  const auto nGold = m_server->schedule().AddParty("p_gold", kStart - 10, kStart + 1000);
  LogIn();
  // 40 points reach no step, but the sole player still ranks first, and the rewards depend on rank
  // alone.
  EXPECT_EQ(PlayAndScore(nGold, 40).nError, 0);
  EXPECT_EQ(Call([](Manager& m) { m.CheckRankPreviousParty(); }).nError, 0);
  EXPECT_TRUE(accounts().Messages(m_nUserId, false).empty()) << "the party still runs";

  m_nNow = kStart + 2000;
  // The check runs twice on purpose: both calls succeed, and the message count below shows that
  // the second adds nothing.
  EXPECT_EQ(Call([](Manager& m) { m.CheckRankPreviousParty(); }).nError, 0);
  EXPECT_EQ(Call([](Manager& m) { m.CheckRankPreviousParty(); }).nError, 0);
  const LoopbackReply poll = Call([](Manager& m) { m.UpdateSituationAndCheckChange(); });
  const qvJsonObjectPtr inbox = qvDicTools::GetValueDictionary(poll.params, "message");
  ASSERT_NE(inbox, nullptr);
  // Rank 1 also lies within nEndRank 10, but that block is not added: the two messages match the
  // two GET entries of the first block.
  ASSERT_EQ(inbox->Size(), 2u) << "one message per reward of rank 1, once";
  for (const auto& [sKey, value] : *inbox) {
    const qvJsonObjectPtr message = value.AsObject();
    EXPECT_EQ(qvDicTools::GetValueInt32(message, "messageType", -1), 2) << sKey;
    EXPECT_EQ(qvDicTools::GetValueInt32(message, "nRewardType", -1), 0) << sKey;
    EXPECT_EQ(qvDicTools::GetValueInt32(message, "eSource", -1), static_cast<int>(GameItem::ItemSource::Leaderboard));
  }
  EXPECT_EQ(
      qvDicTools::GetValueDictionary(Call([](Manager& m) { m.UpdateSituationAndCheckChange(); }).params, "message"),
      nullptr)
      << "a poll carries only new messages";
  // The login lists both messages again even though a poll has already delivered them.
  EXPECT_EQ(qvDicTools::GetValueDictionary(LogIn().params, "message")->Size(), 2u) << "the login carries them all";
}

}  // namespace
