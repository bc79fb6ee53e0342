/*
 * Checks how PlayerData keeps its list of running quests: filled at set-up, extended with new
 * quests, updated from the backend and shortened by removals. The fixture loads a two-quest table,
 * then records the counts raised by the two change events, so a test can compare both the list and
 * what listeners heard. Quest lists enter as JSON text, in the same shape the backend sends, and
 * ids of changed quests leave through a queue that is popped one by one. The player is reached
 * through PlayerData::instance(), so the quest table has to be loaded before a list is set up
 * against it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "account/quests/Quests.h"
#include "tests/testing/Testing.h"
#include "toolkit/json/qvJSON.h"

namespace {

using State = Quests::QuestState;

qvJsonListPtr List(const std::string& sJson) { return qvJSON::Deserialize(sJson).AsList(); }

// Writes one entry in the shape SetupQuests and AddNewQuests read. UpdateQuests reads other keys,
// eState and nScore, so its tests spell their JSON out.
std::string Quest(const char* sQuestId, int nQuestId, int nValue, int nState) {
  return R"({"sQuestId":")" + std::string(sQuestId) + R"(","nQuestId":)" + std::to_string(nQuestId) +
         R"(,"nCurrentValue":)" + std::to_string(nValue) + R"(,"nState":)" + std::to_string(nState) + "}";
}

class PlayerDataQuestsTest : public testing_support::DeviceTest {
 protected:
  PlayerDataQuestsTest() {
    // The table leaves out questType for "play", which then counts as gamePlayed. The goals are 3
    // and 2, so "play" at 3 or "win" at 2 is a finished quest in the lists below.
    Quests::LoadXml(R"(<QUESTS><QUEST sId="play" nGoalValue="3"/><QUEST sId="win" questType="gameWin" nGoalValue="2"/>
      </QUESTS>)");
    // The handlers capture this and write into the vectors below, so they may only run while the
    // fixture is alive.
    m_player->m_onQuestCompleteChange.Add([this](int nCount) { m_completeEvents.push_back(nCount); });
    m_player->m_onNewQuest.Add([this](int nCount) { m_newEvents.push_back(nCount); });
  }

  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const Quests::QuestRunning& quest : m_player->quests()) ids.push_back(quest.nId());
    return ids;
  }
  // Drains the queue of changed quests, giving their ids in marking order. A second call without a
  // change in between gives an empty list.
  std::vector<int> PopAll() {
    std::vector<int> ids;
    while (const std::optional<int> nId = m_player->PopUpdatedQuest()) ids.push_back(*nId);
    return ids;
  }
  // The renewal time is an absolute moment on this clock, held as a float; the cast keeps both
  // sides of the comparison at the same precision.
  float Now() { return static_cast<float>(device().time().realtimeSinceStartup()); }

  std::shared_ptr<PlayerData> m_player = PlayerData::instance();
  std::vector<int> m_completeEvents;
  std::vector<int> m_newEvents;
};

TEST_F(PlayerDataQuestsTest, SetupReplacesTheListMarksEveryQuestAndSetsTheRenewalTime) {
  // This first list must leave no trace: its id 9 is missing from both the ids and the popped
  // marks after the second set-up.
  m_player->SetupQuests(List("[" + Quest("win", 9, 0, 0) + "]"), 10);
  // Moving the clock on shows that the renewal time counts from the second set-up and is not added
  // to the first one.
  Step(30);
  m_player->SetupQuests(List("[" + Quest("play", 1, 2, 0) + "," + Quest("win", 2, 2, 1) + "]"), 3600);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2}));
  const Quests::QuestRunning* win = m_player->GetQuestRunning(2);
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->data().m_questType, Quests::QuestType::gameWin);
  EXPECT_EQ(win->currentScore(), 2);
  // A quest fresh from set-up has equal old and current scores, so there is no progress left to
  // show.
  EXPECT_EQ(win->oldScore(), 2);
  EXPECT_EQ(win->questState(), State::finish);
  EXPECT_EQ(m_player->GetQuestComplete(), 1);
  EXPECT_FLOAT_EQ(m_player->questRefreshTimer(), Now() + 3600.0f);
  EXPECT_EQ(PopAll(), (std::vector<int>{1, 2}));
  EXPECT_FALSE(m_player->HasUpdatedQuest());
  // Set-up stays silent even though one quest arrives finished; readers ask GetQuestComplete for
  // the count.
  EXPECT_TRUE(m_completeEvents.empty());
  EXPECT_TRUE(m_newEvents.empty());
}

// A quest this version does not define has no texts nor rules: it is left out, with a warning.
TEST_F(PlayerDataQuestsTest, QuestsTheTableDoesNotKnowAreLeftOut) {
  // Of the four entries only id 2 survives: the others have an unknown sId, an undefined state 9
  // and a bare number in place of a dictionary. Each bad entry costs itself and one warning, not
  // the rest of the list.
  m_player->SetupQuests(
      List("[" + Quest("gone", 1, 0, 0) + "," + Quest("play", 2, 0, 0) + "," + Quest("win", 3, 0, 9) + ", 5]"), 60);
  EXPECT_EQ(Ids(), std::vector<int>{2});
  EXPECT_EQ(PopAll(), std::vector<int>{2});
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "'gone'"), 1u);
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "state 9"), 1u);
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "not a dictionary"), 1u);
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
}

TEST_F(PlayerDataQuestsTest, NewQuestsAreAppendedWithoutMarkingThem) {
  m_player->SetupQuests(List("[" + Quest("play", 1, 0, 0) + "]"), 60);
  // Clears the marks left by set-up, so that a mark found later could only come from AddNewQuests.
  PopAll();
  Step(10);
  m_player->AddNewQuests(List("[" + Quest("win", 5, 0, 0) + "," + Quest("play", 6, 1, 0) + "]"), 120);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 5, 6}));
  // The event carries how many quests were added, 2, and not the new length of the list, 3.
  EXPECT_EQ(m_newEvents, std::vector<int>{2});
  EXPECT_FALSE(m_player->HasUpdatedQuest());
  EXPECT_FLOAT_EQ(m_player->questRefreshTimer(), Now() + 120.0f);
}

TEST_F(PlayerDataQuestsTest, NoNewQuestStillSetsTheRenewalTimeAndRaisesNothing) {
  // Null, empty and only unknown quests must behave alike. The clock moves in each round, so a
  // renewal time left over from the round before would not match.
  for (const qvJsonListPtr& quests : {qvJsonListPtr(), List("[]"), List("[" + Quest("gone", 1, 0, 0) + "]")}) {
    Step(5);
    m_player->AddNewQuests(quests, 0);
    EXPECT_FLOAT_EQ(m_player->questRefreshTimer(), Now());
  }
  EXPECT_TRUE(m_player->quests().empty());
  EXPECT_TRUE(m_newEvents.empty());
}

TEST_F(PlayerDataQuestsTest, UpdatesApplyTheBackendsProgressAndMarkEachQuestOnce) {
  m_player->SetupQuests(List("[" + Quest("play", 1, 0, 0) + "," + Quest("win", 2, 0, 0) + "]"), 60);
  // Pops quest 1 and leaves quest 2 marked from set-up. The update then names 2, 1, 2 and 77:
  // quest 2 keeps its single place in front, quest 1 is marked again behind it, and 77 is not
  // running.
  EXPECT_EQ(m_player->PopUpdatedQuest(), 1);
  m_player->UpdateQuests(List(R"([{"nQuestId":2,"eState":1,"nScore":2},{"nQuestId":1,"eState":0,"nScore":1},
                                  {"nQuestId":2,"eState":1,"nScore":2},{"nQuestId":77,"eState":1,"nScore":3}])"));
  const Quests::QuestRunning* win = m_player->GetQuestRunning(2);
  EXPECT_EQ(win->currentScore(), 2);
  // The repeated entry for quest 2 brings the same score, 2, and must not move the old score up
  // from 0, or the progress would no longer show.
  EXPECT_EQ(win->oldScore(), 0);
  EXPECT_TRUE(win->bJustUpdate());
  EXPECT_EQ(m_player->GetQuestRunning(1)->currentScore(), 1);
  // One event for the whole call, with the number of finished quests, however many entries the
  // list had.
  EXPECT_EQ(m_completeEvents, std::vector<int>{1});
  EXPECT_EQ(PopAll(), (std::vector<int>{2, 1}));
  EXPECT_EQ(m_player->GetQuestRunning(77), nullptr);
}

TEST_F(PlayerDataQuestsTest, AnEmptyUpdateRaisesNothingAndAnUnknownIdRaisesTheSameCount) {
  m_player->SetupQuests(List("[" + Quest("play", 1, 3, 1) + "]"), 60);
  m_player->UpdateQuests(nullptr);
  m_player->UpdateQuests(List("[]"));
  EXPECT_TRUE(m_completeEvents.empty());
  // A list with an entry raises the event even if no quest matched; the count is still 1 from the
  // quest finished at set-up.
  m_player->UpdateQuests(List(R"([{"nQuestId":8,"eState":0,"nScore":1}])"));
  EXPECT_EQ(m_completeEvents, std::vector<int>{1});
}

TEST_F(PlayerDataQuestsTest, AnUpdateToAnUnknownStateIsIgnored) {
  m_player->SetupQuests(List("[" + Quest("play", 1, 0, 0) + "]"), 60);
  // The entry is dropped as a whole: its score of 3 is not taken over either.
  m_player->UpdateQuests(List(R"([{"nQuestId":1,"eState":12,"nScore":3}])"));
  EXPECT_EQ(m_player->GetQuestRunning(1)->questState(), State::inProgress);
  EXPECT_EQ(m_player->GetQuestRunning(1)->currentScore(), 0);
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "unknown state 12"), 1u);
}

TEST_F(PlayerDataQuestsTest, RemovingAQuestRaisesTheNewCountOnlyWhenItRan) {
  // Two quests share id 2, the first in progress and the second finished. Removing id 2 takes only
  // the first, so the count raised is 2: quest 1 and the second quest 2.
  m_player->SetupQuests(
      List("[" + Quest("play", 1, 3, 1) + "," + Quest("win", 2, 0, 0) + "," + Quest("win", 2, 2, 1) + "]"), 60);
  m_player->RemoveQuest(9);
  EXPECT_TRUE(m_completeEvents.empty());
  m_player->RemoveQuest(2);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2}));
  EXPECT_EQ(m_completeEvents, std::vector<int>{2});
  m_player->RemoveQuest(1);
  EXPECT_EQ(m_completeEvents, (std::vector<int>{2, 1}));
}

TEST_F(PlayerDataQuestsTest, AValueOfTheWrongTypeRaisesAndKeepsTheOldList) {
  m_player->SetupQuests(List("[" + Quest("play", 1, 0, 0) + "]"), 60);
  // The first entry is valid and the second has a text for its id. The throw must come before the
  // list is replaced, so quest 2 does not appear half-way.
  EXPECT_ANY_THROW(m_player->SetupQuests(
      List("[" + Quest("win", 2, 0, 0) + R"(,{"sQuestId":"play","nQuestId":"three","nCurrentValue":0,"nState":0}])"),
      60));
  EXPECT_EQ(Ids(), std::vector<int>{1});
}

}  // namespace

namespace {

TEST_F(PlayerDataQuestsTest, WithoutABackendClientProgressIsStillCountedAndTheLossLogged) {
  m_player->SetupQuests(List("[" + Quest("play", 1, 0, 0) + "]"), 60);
  // Level 2 is high enough for quests to progress; at a lower level the score would stay at 0 and
  // the test would prove nothing about the client.
  m_player->levelInfos().SetupLevel(2);
  Quests::CheckQuestsComplete(Quests::QuestType::gamePlayed, -1, 2);
  EXPECT_EQ(m_player->GetQuestRunning(1)->currentScore(), 2);
  EXPECT_EQ(CountLogged(engine::LogType::Error, "No backend client"), 1u);
}

}  // namespace
