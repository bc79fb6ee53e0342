/*
 * Follows game events from Quests::CheckQuestsComplete and CheckQuestsArrayComplete to two ends:
 * the scores of the running quests and the request posted to the backend. The fixture loads a
 * small table, logs in, sets up four quests and then notes how many posts were made, so each test
 * sees only its own report. The player's level, set by AtLevel before the event, decides whether
 * local scores move. The report is sent either way and tells the backend which case applied.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/player/PlayerData.h"
#include "account/quests/Quests.h"
#include "tests/account/backend/BackendClientFixture.h"
#include "toolkit/json/qvJSON.h"

namespace {

using Type = Quests::QuestType;
using State = Quests::QuestState;
constexpr int ANY = -1;
constexpr int DRAW = static_cast<int>(MiniGames::DrawShape);

// One quest open to any mini-game, one tied to DrawShape, one that keeps a best score and one for
// jokers, so a single event can be seen to move some and leave others.
constexpr const char* TABLE = R"(<QUESTS>
 <QUEST sId="play" questType="gamePlayed" nGoalValue="3"/>
 <QUEST sId="draw" questType="gamePlayed" eMiniGame="DrawShape" nGoalValue="2"/>
 <QUEST sId="score" questType="scoreReached" nGoalValue="1000"/>
 <QUEST sId="joker" questType="jokerUse" nGoalValue="1"/>
</QUESTS>)";

// Reports go out through the backend client; the running quests are those of the login reply.
class QuestReportsTest : public backend_testing::BackendClientTest {
 protected:
  QuestReportsTest() {
    Quests::LoadXml(TABLE);
    // The login posts requests of its own, which is why the post count is taken at the end of the
    // constructor.
    LogIn();
    m_player->SetupQuests(qvJSON::Deserialize(R"([
      {"sQuestId":"play","nQuestId":1,"nCurrentValue":1,"nState":0},
      {"sQuestId":"draw","nQuestId":2,"nCurrentValue":0,"nState":0},
      {"sQuestId":"score","nQuestId":3,"nCurrentValue":300,"nState":0},
      {"sQuestId":"joker","nQuestId":4,"nCurrentValue":0,"nState":0}])")
                              .AsList(),
                          3600);
    m_nPostsBefore = PostCount();
  }

  void AtLevel(int nLevel) { m_player->levelInfos().SetupLevel(nLevel); }
  int Score(int nQuestId) const { return m_player->GetQuestRunning(nQuestId)->currentScore(); }
  // The parameters of the only request sent since the set-up.
  qvJsonObjectPtr SentParams(const std::string& sMethod) {
    // Pump has to run first, so that a report still waiting to go out is counted as posted.
    Pump();
    EXPECT_EQ(MethodsPosted(m_nPostsBefore), std::vector<std::string>{sMethod});
    // The expectation above does not stop the test. Without this return a missing report would be
    // read past the last post; an empty object makes the later checks fail plainly instead.
    if (PostCount() <= m_nPostsBefore) return qvMakeJsonObject();
    return qvJSON::Deserialize(RequestText(m_nPostsBefore)).AsObject()->Find("oParams")->AsObject();
  }
  static std::string Text(const qvJsonObjectPtr& params, const char* sKey) {
    const qvJsonValue* value = params->Find(sKey);
    // A missing key or a value of another type gives a text no test expects, so the check fails
    // without dereferencing null. Integer does the same with -999.
    return value != nullptr && value->AsString() != nullptr ? *value->AsString() : "<not a text>";
  }
  static std::int64_t Integer(const qvJsonObjectPtr& params, const char* sKey) {
    const qvJsonValue* value = params->Find(sKey);
    return value != nullptr && value->AsInteger() != nullptr ? *value->AsInteger() : -999;
  }

  std::shared_ptr<PlayerData> m_player = PlayerData::instance();
  std::size_t m_nPostsBefore = 0;
};

TEST_F(QuestReportsTest, BelowTheQuestLevelNothingProgressesAndTheReportSaysSo) {
  AtLevel(1);
  // The event matches both "play" and "draw", so only the level can be what holds their scores at
  // 1 and 0.
  Quests::CheckQuestsComplete(Type::gamePlayed, DRAW, 1);
  EXPECT_EQ(Score(1), 1);
  EXPECT_EQ(Score(2), 0);
  const qvJsonObjectPtr params = SentParams("quests.checkComplete");
  EXPECT_EQ(Text(params, "questType"), "gamePlayed");
  EXPECT_EQ(Text(params, "miniGame"), "DrawShape");
  // The flag travels as the text "0" or "1", while nAddValue is a real integer; the two helpers
  // would reject the wrong kind.
  EXPECT_EQ(Text(params, "bUpdateDailyQuests"), "0");
  EXPECT_EQ(Integer(params, "nAddValue"), 1);
}

TEST_F(QuestReportsTest, FromTheQuestLevelEveryMatchingQuestProgressesAndTheReportSaysSo) {
  AtLevel(2);
  Quests::CheckQuestsComplete(Type::gamePlayed, DRAW, 1);
  // The event is in DrawShape: the untied quest goes from 1 to 2 and the tied one from 0 to 1. The
  // score quest has another type and stays at 300.
  EXPECT_EQ(Score(1), 2);
  EXPECT_EQ(Score(2), 1);
  EXPECT_EQ(Score(3), 300);
  const qvJsonObjectPtr params = SentParams("quests.checkComplete");
  EXPECT_EQ(Text(params, "bUpdateDailyQuests"), "1");
  EXPECT_EQ(Integer(params, "nUserId"), 42);
}

TEST_F(QuestReportsTest, AnEventOfNoMiniGameIsSentAsNone) {
  AtLevel(3);
  Quests::CheckQuestsComplete(Type::jokerUse, ANY, 1);
  // The goal is 1, so a single joker finishes the quest at once, before any reply from the
  // backend.
  EXPECT_EQ(m_player->GetQuestRunning(4)->questState(), State::finish);
  EXPECT_EQ(m_player->GetQuestComplete(), 1);
  EXPECT_EQ(Text(SentParams("quests.checkComplete"), "miniGame"), "none");
}

TEST_F(QuestReportsTest, AnArrayCountsEveryEntryInOrderAndForwardsTheListAsItIs) {
  AtLevel(2);
  // "play" takes the first and third entries, 1 to 2 to 3. "draw" takes only the first, as the
  // third is for another mini-game. "score" rises from 300 to 450, then meets an entry without
  // nAddValue, which cannot beat 450. The unknown type is skipped with a warning.
  const qvJsonListPtr entries = qvJSON::Deserialize(R"([
    {"questType":"gamePlayed","miniGameId":3,"miniGame":"DrawShape","nAddValue":1},
    {"questType":"scoreReached","miniGameId":3,"miniGame":"DrawShape","nAddValue":450},
    {"questType":"gamePlayed","miniGameId":4,"miniGame":"Picking","nAddValue":1},
    {"questType":"noSuchType","miniGameId":3,"nAddValue":7},
    {"questType":"scoreReached","miniGameId":4,"miniGame":"Picking"}])")
                                    .AsList();
  Quests::CheckQuestsArrayComplete(entries);
  const Quests::QuestRunning* play = m_player->GetQuestRunning(1);
  EXPECT_EQ(play->currentScore(), 3);
  EXPECT_EQ(play->oldScore(), 2);  // before the last entry it took
  EXPECT_EQ(play->questState(), State::finish);
  EXPECT_EQ(Score(2), 1);
  EXPECT_EQ(m_player->GetQuestRunning(3)->currentScore(), 450);
  EXPECT_EQ(m_player->GetQuestRunning(3)->oldScore(), 450);  // a best that did not rise
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "unknown type"), 1u);

  const qvJsonObjectPtr params = SentParams("quests.checkArrayComplete");
  EXPECT_EQ(Text(params, "bUpdateDailyQuests"), "1");
  const qvJsonValue* sent = params->Find("quests");
  ASSERT_NE(sent, nullptr);
  ASSERT_NE(sent->AsList(), nullptr);
  // The whole list goes out unchanged, including the entry of unknown type that was skipped
  // locally.
  EXPECT_EQ(*sent->AsList(), *entries);
}

TEST_F(QuestReportsTest, AnArrayBelowTheQuestLevelIsOnlySent) {
  AtLevel(0);
  Quests::CheckQuestsArrayComplete(
      qvJSON::Deserialize(R"([{"questType":"gamePlayed","miniGameId":-1,"nAddValue":1}])").AsList());
  // The untied quest would match this entry, so its score of 1 shows that the level check covers
  // arrays as well.
  EXPECT_EQ(Score(1), 1);
  EXPECT_EQ(Text(SentParams("quests.checkArrayComplete"), "bUpdateDailyQuests"), "0");
}

}  // namespace
