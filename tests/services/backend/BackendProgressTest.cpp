/*
 * Checks how the server counts quest and level progress from the client's reports, and how
 * finished quests and levels are claimed, cancelled, bought and renewed. Each test starts with a
 * logged-in player who runs both quests of the table. Battles are played before the reports that
 * speak of them, and results are read both from the reply and from the account store. Error 5
 * marks a refused request, 6 a lack of gems and 1 a malformed report.
 */
#include <gtest/gtest.h>

#include <functional>

#include "account/progression/LevelUp.h"
#include "account/quests/Quests.h"
#include "tests/services/backend/BackendLoopbackFixture.h"
#include "toolkit/json/qvJSON.h"

namespace {

using backend_testing::BackendLoopbackFixture;
using backend_testing::LoopbackReply;
using Manager = NetworkBDDManager;
using Type = GameItem::ItemType;

// Q_PLAY adds up plays until 3, while Q_SCORE_BD keeps a best score in one mini-game. With just
// two quests in the table, a draw while one of them runs has a single possible result, so tests
// can name it.
constexpr std::string_view kQuests = R"(<QUESTS>
 <QUEST sId="Q_PLAY" questType="gamePlayed" nGoalValue="3" rewardType="Currency" rewardIndex="1" rewardValue="100"/>
 <QUEST sId="Q_SCORE_BD" questType="scoreReached" eMiniGame="BalloonDrill" nGoalValue="500" rewardType="Currency" rewardIndex="0" rewardValue="5"/>
</QUESTS>)";

// Level 0 needs both of its objectives, two plays and one win, and pays 200 of currency index 1.
// Level 1 pays nothing and has a single objective, which the claim test expects to start at 0.
constexpr std::string_view kLevels = R"(<LEVELUP>
 <LEVEL nLevel="0">
  <GET eType="Currency" eIndex="Virtual" nValue="200"/>
  <OBJECTIVE sId="L0_play" questType="gamePlayed" nGoalValue="2"/>
  <OBJECTIVE sId="L0_win" questType="gameWin" nGoalValue="1"/>
 </LEVEL>
 <LEVEL nLevel="1">
  <OBJECTIVE sId="L1_pts" questType="pointsWin" eMiniGame="ConveyorBelt" nGoalValue="100"/>
 </LEVEL>
</LEVELUP>)";

qvJsonListPtr Events(std::string_view sJson) { return qvJSON::Deserialize(std::string(sJson)).AsList(); }

// Ids are compared as serialized JSON, so the same search works for integer quest ids and for text
// objective ids. The result is -1 when no entry matches, which keeps a missing entry apart from a
// score of 0.
int ScoreOf(const qvJsonListPtr& updates, const char* sIdKey, const qvJsonValue& id) {
  for (const qvJsonValue& entry : *updates) {
    const qvJsonObjectPtr dic = entry.AsObject();
    if (qvJSON::Serialize(qvDicTools::GetValue(dic, sIdKey)) == qvJSON::Serialize(id))
      return qvDicTools::GetValueInt32(dic, "nScore", -1);
  }
  return -1;
}

// The server's design tables for these tests, read by the client's readers in the server's own
// Context; the device reads the same texts, so both sides can count.
class BackendProgressTest : public BackendLoopbackFixture {
 protected:
  void SetUp() override {
    {
      // The inner block ends this scope before the second Quests::LoadXml, which then fills the
      // device's own table. Without the block both loads would go to the server's context.
      engine::ContextScope scope(m_server->design().context());
      Quests::LoadXml(kQuests);
      LevelUp::LoadXml(kLevels);
    }
    Quests::LoadXml(kQuests);
    LogIn();
    // The quests are added after the login because they need m_nUserId. They go straight into the
    // store, so the number of slots the level opens does not limit them.
    m_play = accounts().AddQuest(m_nUserId, "Q_PLAY");
    m_score = accounts().AddQuest(m_nUserId, "Q_SCORE_BD");
  }
  // With bQuests false the report counts for level objectives and leaves the quests alone.
  LoopbackReply Report(std::string_view sEvents, bool bQuests) {
    const qvJsonListPtr events = Events(sEvents);
    return Call([&](Manager& m) { m.CheckQuestsArrayComplete(events, bQuests); });
  }
  // Reads the store again on each call, since m_play and m_score are copies taken in SetUp and do
  // not follow later progress. A quest that is gone gives a default-constructed value.
  backend::BackendQuest Stored(std::int32_t nQuestId) {
    for (const auto& quest : accounts().Quests(m_nUserId))
      if (quest.nQuestId == nQuestId) return quest;
    return {};
  }

  backend::BackendQuest m_play;
  backend::BackendQuest m_score;
};

TEST_F(BackendProgressTest, QuestProgressIsCountedAsTheClientCountsIt) {
  // The events cover three cases for Q_SCORE_BD: a first score of 300, a lower 250 that must not
  // replace or add to it, and a higher 900 in another mini-game that must not count.
  const std::string_view sEvents = R"([
    {"questType":"gamePlayed","miniGameId":0,"miniGame":"BalloonDrill","nAddValue":1},
    {"questType":"scoreReached","miniGameId":0,"miniGame":"BalloonDrill","nAddValue":300},
    {"questType":"scoreReached","miniGameId":0,"miniGame":"BalloonDrill","nAddValue":250},
    {"questType":"scoreReached","miniGameId":1,"miniGame":"ConveyorBelt","nAddValue":900}])";
  PlayBotBattle({{300, 100, 0}, {900, 100, 1}});
  const LoopbackReply reply = Report(sEvents, true);
  ASSERT_EQ(reply.nError, 0);

  // The client's own count of the same events on the same definitions.
  const qvJsonListPtr events = Events(sEvents);
  // The client's own QuestRunning starts from 0 and takes the same events. Its score is then
  // compared with the reply and with the stored value, so a difference in counting rules on either
  // side shows up here.
  for (const auto& [quest, sId] : {std::pair{m_play, "Q_PLAY"}, std::pair{m_score, "Q_SCORE_BD"}}) {
    ASSERT_NE(Quests::GetQuestData(sId), nullptr) << "device table";
    Quests::QuestRunning local(quest.nQuestId, *Quests::GetQuestData(sId), 0, Quests::QuestState::inProgress);
    for (const qvJsonValue& entry : *events) {
      const auto dic = entry.AsObject();
      local.CheckQuestComplete(*qvEnumFromName<Quests::QuestType>(qvDicTools::GetValueString(dic, "questType", "")),
                               qvDicTools::GetValueInt32(dic, "miniGameId", -1),
                               qvDicTools::GetValueInt32(dic, "nAddValue", 0));
    }
    const auto updates = qvDicTools::GetValueList(reply.params, "questUpdate");
    EXPECT_EQ(ScoreOf(updates, "nQuestId", quest.nQuestId), local.currentScore()) << sId;
    EXPECT_EQ(Stored(quest.nQuestId).nValue, local.currentScore()) << sId;
  }
  EXPECT_EQ(Stored(m_play.nQuestId).nValue, 1);
  EXPECT_EQ(Stored(m_score.nQuestId).nValue, 300) << "a best value, and only in its own mini-game";

  // Below the quest level the client says so: only the level objectives count.
  PlayBotBattle({{500, 100, 2}});
  const LoopbackReply gated = Report(R"([{"questType":"gamePlayed","miniGameId":2,"nAddValue":1}])", false);
  EXPECT_TRUE(qvDicTools::GetValueList(gated.params, "questUpdate")->empty());
  EXPECT_EQ(Stored(m_play.nQuestId).nValue, 1);
  const auto progression = qvDicTools::GetValueDictionary(gated.params, "progressionUpdate");
  // The objective stands at 2 because both reports counted for the level: 1 play from the first
  // and 1 from this one. The quest took just the first.
  EXPECT_EQ(ScoreOf(qvDicTools::GetValueList(progression, "progressionUpdate"), "sObjectiveId", "L0_play"), 2);
}

TEST_F(BackendProgressTest, AFinishedQuestIsClaimedOnceForItsReward) {
  // At 0 of 3 plays the claim is refused.
  EXPECT_EQ(Call([&](Manager& m) { m.ClaimQuestsReward(m_play.nQuestId); }).nError, 5) << "not finished";
  // Three rounds in mini-game 4 back the report of 3 plays below, which reaches the goal of Q_PLAY
  // in one step.
  const std::vector<backend_testing::BotRound> threeRounds(3, {500, 100, 4});
  PlayBotBattle(threeRounds);
  const LoopbackReply done = Call([](Manager& m) { m.CheckQuestsComplete("gamePlayed", 4, 3, true); });
  const auto updates = qvDicTools::GetValueList(done.params, "questUpdate");
  // Q_SCORE_BD is absent from the updates, because a play is not a score.
  ASSERT_EQ(updates->size(), 1u);
  EXPECT_EQ(qvDicTools::GetValueInt32(updates->front().AsObject(), "eState", -1), 1);
  PlayBotBattle(threeRounds);
  // The report itself succeeds, since new rounds were played, but the finished quest stays at 3
  // instead of going to 6.
  EXPECT_EQ(Call([](Manager& m) { m.CheckQuestsComplete("gamePlayed", 4, 3, true); }).nError, 0);
  EXPECT_EQ(Stored(m_play.nQuestId).nValue, 3) << "a finished quest takes no more";

  const LoopbackReply claimed = Call([&](Manager& m) { m.ClaimQuestsReward(m_play.nQuestId); });
  EXPECT_EQ(claimed.nError, 0);
  EXPECT_EQ(claimed.Int("nQuestId"), m_play.nQuestId);
  EXPECT_EQ(Held(Type::Currency, 1), 100);
  EXPECT_EQ(Call([&](Manager& m) { m.ClaimQuestsReward(m_play.nQuestId); }).nError, 5) << "claimed once";
  EXPECT_EQ(Held(Type::Currency, 1), 100);

  // An unfinished quest can be cancelled once. The store is empty afterwards because the claim
  // above already removed Q_PLAY.
  EXPECT_EQ(Call([&](Manager& m) { m.CancelQuests(m_score.nQuestId); }).nError, 0);
  EXPECT_EQ(Call([&](Manager& m) { m.CancelQuests(m_score.nQuestId); }).nError, 5);
  EXPECT_TRUE(accounts().Quests(m_nUserId).empty());
}

TEST_F(BackendProgressTest, ANewQuestCostsFiftyGemsAndIsOneNotRunning) {
  // Both quests are running at this point, yet the reply is 6 and not 5, so the gems are checked
  // before the free slot. The refusal also carries the inventory, which must equal the account's.
  const LoopbackReply poor = Call([](Manager& m) { m.QuestAskNew(); });
  EXPECT_EQ(poor.nError, 6);
  EXPECT_EQ(poor.Text("sInventory"), accounts().Inventory(m_nUserId));

  Give(Type::Currency, 0, 120);
  EXPECT_EQ(Call([](Manager& m) { m.QuestAskNew(); }).nError, 5) << "both quests run";
  EXPECT_EQ(Held(Type::Currency, 0), 120) << "nothing charged for a refusal";

  // Q_PLAY still runs, so the draw can return nothing but Q_SCORE_BD.
  accounts().RemoveQuest(m_nUserId, m_score.nQuestId);
  const LoopbackReply drawn = Call([](Manager& m) { m.QuestAskNew(); });
  ASSERT_EQ(drawn.nError, 0);
  const auto quests = qvDicTools::GetValueList(drawn.params, "quests");
  ASSERT_EQ(quests->size(), 1u);
  EXPECT_EQ(qvDicTools::GetValueString(quests->front().AsObject(), "sQuestId", ""), "Q_SCORE_BD");
  EXPECT_EQ(drawn.Int("questsRemainTime"), 3600);
  // 120 gems less the price of 50 leave 70.
  EXPECT_EQ(Held(Type::Currency, 0), 70);
  EXPECT_EQ(qvDicTools::GetValueList(LogIn().params, "quests")->size(), 2u);
}

TEST_F(BackendProgressTest, ACompleteLevelIsClaimedForItsRewardsAndTheNextObjectives) {
  EXPECT_EQ(Call([](Manager& m) { m.ClaimLevelWin(0); }).nError, 5) << "not complete";
  // Both rounds are lost 100 to 500, so the battle counts as two plays without a win. That
  // completes L0_play and leaves L0_win open until the won battle below.
  PlayBotBattle({{100, 500}, {100, 500}});
  Report(R"([{"questType":"gamePlayed","miniGameId":0,"nAddValue":2}])", true);
  PlayBotBattle({{500, 100}});
  const LoopbackReply win = Report(R"([{"questType":"gameWin","miniGameId":0,"nAddValue":1}])", true);
  EXPECT_TRUE(qvDicTools::GetValueBool(qvDicTools::GetValueDictionary(win.params, "progressionUpdate"), "levelComplete",
                                       false));
  // The level is complete by now, so this refusal can come from nothing but the wrong level
  // number.
  EXPECT_EQ(Call([](Manager& m) { m.ClaimLevelWin(3); }).nError, 5) << "another level than the account's";

  const LoopbackReply claimed = Call([](Manager& m) { m.ClaimLevelWin(0); });
  ASSERT_EQ(claimed.nError, 0);
  EXPECT_EQ(claimed.Int("nLevel"), 1);
  const auto items = qvDicTools::GetValueList(claimed.params, "aItemsGet");
  ASSERT_EQ(items->size(), 1u);
  EXPECT_EQ(qvDicTools::GetValueInt32(items->front().AsObject(), "nValue", 0), 200);
  EXPECT_EQ(qvDicTools::GetValueInt32(items->front().AsObject(), "eSource", 0),
            static_cast<int>(GameItem::ItemSource::LevelUp));
  EXPECT_EQ(Held(Type::Currency, 1), 200);
  EXPECT_EQ(claimed.Int("xAvailableGame"), 0b111) << "the games that open at level 1, by the MiniGameInfos table";
  const auto objectives = qvDicTools::GetValueList(claimed.params, "objectives");
  ASSERT_EQ(objectives->size(), 1u);
  EXPECT_EQ(qvDicTools::GetValueString(objectives->front().AsObject(), "sObjectiveId", ""), "L1_pts");
  EXPECT_EQ(qvDicTools::GetValueInt32(objectives->front().AsObject(), "nCurrentValue", -1), 0);
  // The account has moved to level 1, so level 0 is no longer the one it can claim.
  EXPECT_EQ(Call([](Manager& m) { m.ClaimLevelWin(0); }).nError, 5) << "claimed once";

  const auto progression = qvDicTools::GetValueDictionary(LogIn().params, "progression");
  EXPECT_EQ(qvDicTools::GetValueInt32(progression, "level", -1), 1);
  // The default is true, so a reply without the key fails the test as well. The new level is
  // incomplete because L1_pts stands at 0.
  EXPECT_FALSE(qvDicTools::GetValueBool(progression, "bLevelComplete", true));
}

TEST_F(BackendProgressTest, AMalformedReportIsRefusedAndCountsNothing) {
  // The request goes to the dispatcher as raw text in order to carry "many" where a number
  // belongs, which the Manager's integer arguments cannot express.
  const auto reply = qvJSON::Deserialize(m_server->dispatcher().Dispatch(
      R"({"sMethod":"quests.checkArrayComplete","oParams":{"quests":[{"questType":"gamePlayed","nAddValue":"many"}],"bUpdateDailyQuests":"1"}})",
      m_sSession));
  EXPECT_EQ(*reply.AsObject()->Find("nError")->AsInteger(), 1);
  EXPECT_EQ(Stored(m_play.nQuestId).nValue, 0);
}

}  // namespace

namespace {

TEST_F(BackendProgressTest, TheRenewalFillsOpenQuestSlotsAndThePollCarriesOnlyTheNewOnes) {
  // Both quests from SetUp are removed so that the renewal has an open slot to fill.
  accounts().RemoveQuest(m_nUserId, m_play.nQuestId);
  accounts().RemoveQuest(m_nUserId, m_score.nQuestId);
  const auto Poll = [this] { return Call([](Manager& m) { m.UpdateSituationAndCheckChange(); }); };
  // The renewal falls due 3600 seconds after the login. One second earlier the poll carries no
  // quests, and at exactly 3600 it does, so the limit is inclusive.
  m_nNow += 3599;
  EXPECT_EQ(Poll().params->Contains("quests"), false) << "not yet due";
  m_nNow += 1;
  const LoopbackReply renewed = Poll();
  const auto quests = qvDicTools::GetValueList(renewed.params, "quests");
  ASSERT_NE(quests, nullptr);
  ASSERT_EQ(quests->size(), 1u) << "level 0 opens one slot";
  EXPECT_EQ(renewed.Int("questsRemainTime"), 3600);
  EXPECT_EQ(accounts().Quests(m_nUserId).size(), 1u);
  // The clock has not moved since the renewal, and the quest already delivered is not sent again.
  EXPECT_EQ(Poll().params->Contains("quests"), false);
}

}  // namespace

namespace {

TEST_F(BackendProgressTest, ProgressTheServerSawOutsideBattlesCountsOnceForTheReportThatFollows) {
  Give(Type::Currency, 1, 1000);
  m_host->m_worn = {"bls_001", "tit_001", {"emo_001", "emo_002", "emo_003"}};
  // The blason is granted to the account before the device wears it, so the change sent later
  // names an item the player holds.
  accounts().GrantItem(m_nUserId,
                       GameItem(Type::Custom, static_cast<int>(GameItem::CustoType::BlasonCommon), 1,
                                GameItem::ItemSource::DevGift, -1, "bls_002", ""),
                       m_nNow);
  m_host->m_worn.sBlasonId = "bls_002";
  // Three plays finish Q_PLAY and the claim follows. That claim is the action behind the last case
  // of the table, which therefore has none of its own.
  PlayBotBattle({{500, 100, 4}, {500, 100, 4}, {500, 100, 4}});
  ASSERT_EQ(Call([](Manager& m) { m.CheckQuestsComplete("gamePlayed", 4, 3, true); }).nError, 0);
  ASSERT_EQ(Call([&](Manager& m) { m.ClaimQuestsReward(m_play.nQuestId); }).nError, 0);
  // Each case pairs an action the server sees for itself with the report the client sends
  // afterwards. A mini-game of -1 ties the report to no game, while the upgrade names game 0, the
  // one it upgrades.
  const struct {
    const char* sWhat;
    std::function<void(Manager&)> action;
    const char* sQuestType;
    int nMiniGame;
    int nValue;
  } cases[] = {
      {"a joker played",
       [](Manager& m) {
         m.UseJoker({1, 0, 0}, 1, 0);
       },
       "jokerUse", -1, 1},
      {"a blason worn", [](Manager& m) { m.UserUpdateDatas(); }, "blasonChange", -1, 1},
      {"a mini-game upgraded", [](Manager& m) { m.UpgradeMiniGame(0); }, "gameUpgrade", 0, 1},
      {"a quest claimed", nullptr, "questComplete", -1, 1},
  };
  for (const auto& c : cases) {
    // An empty std::function tests false, which skips the call for the quest claimed before the
    // loop.
    if (c.action) {
      ASSERT_EQ(Call(c.action).nError, 0) << c.sWhat;
    }
    // The same report is sent twice: the first uses up the one action the server saw, and the
    // second finds nothing left to count and gets error 5.
    const auto report = [&](Manager& m) { m.CheckQuestsComplete(c.sQuestType, c.nMiniGame, c.nValue, true); };
    EXPECT_EQ(Call(report).nError, 0) << c.sWhat;
    EXPECT_EQ(Call(report).nError, 5) << c.sWhat << ": counted once";
  }
}

}  // namespace
