/*
 * Checks the conveyor belt's design table from three sides: the shipped records, the reading of
 * single fields, and the refusal of bad records. The shipped records must also agree with each
 * other, because two devices may choose different records for the same round. ReadRecords turns
 * XML text into records or throws a DesignTableError, so the parsing tests need no resource, while
 * the component test goes through LoadResource and checks the log for errors.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "account/design/DesignTable.h"
#include "engine/Context.h"
#include "minigames/conveyorbelt/CB_Balancing.h"
#include "tests/minigames/framework/MiniGameTables.h"
#include "tests/testing/Testing.h"

// The conveyor belt's design table: the shipped records, and the records the game could not play.
namespace {

using Difficulty = BattleContext::MiniGameDifficulty;

class CB_BalancingTest : public testing_support::DeviceTest {
 protected:
  CB_Balancing::Records Shipped() { return probe::ShippedRecords<CB_Balancing>(device()); }
};

TEST_F(CB_BalancingTest, TheShippedRecordsLoadAndEndTheRoundTogether) {
  const CB_Balancing::Records records = Shipped();
  // An assertion that stops the test, since front() is called on this list further down.
  ASSERT_FALSE(records.m_conveyorBeltDatas.empty());
  std::set<int> gameTimes;
  std::set<Difficulty> difficulties;
  // The loop checks each record by itself and gathers the round times, which are compared across
  // records after it.
  for (const auto& data : records.m_conveyorBeltDatas) {
    gameTimes.insert(data.gameTime);
    EXPECT_GE(data.m_playerLevelAccepted.x, 1) << "levels count from 1";
    EXPECT_LE(data.m_playerLevelAccepted.x, data.m_playerLevelAccepted.y);
    // A batch reads the phases on the clock of the device that draws it: the chances are the
    // same in every phase of a record, so that the devices' marks and orders agree.
    for (const auto& s : data.sequencesArray) {
      // The first phase is the reference for the rest. Start time, belt speed, meal rate and
      // number of orders shown are left out of the comparison, so a phase may change those.
      const auto& first = data.sequencesArray.front();
      EXPECT_EQ(s.goodMealPercent, first.goodMealPercent);
      EXPECT_EQ(s.maxBadMealInRow, first.maxBadMealInRow);
      EXPECT_EQ(s.isNotEltPercent, first.isNotEltPercent);
      EXPECT_EQ(s.anyColorPercent, first.anyColorPercent);
    }
  }
  // Each device times the round with its own record.
  EXPECT_EQ(gameTimes.size(), 1u);
  // The first-time tutorial plays record 0 and the first bot record.
  EXPECT_EQ(records.m_conveyorBeltDatas.front().gameDifficulty, Difficulty::easy);
  EXPECT_EQ(records.m_cbBootDatas.front().bootDifficulty, Difficulty::easy);
  // The set drops repeats: several bot records may share a difficulty, but five distinct ones must
  // appear.
  for (const auto& boot : records.m_cbBootDatas) difficulties.insert(boot.bootDifficulty);
  EXPECT_EQ(difficulties.size(), 5u) << "a bot record for every difficulty";
}

TEST_F(CB_BalancingTest, AComponentLoadsTheResource) {
  auto& balancing = scene().CreateObject("Balancing").AddComponent<CB_Balancing>();
  // The component's lists are compared by size with the records read directly, so a load that left
  // out or doubled records would show. The log check catches a failure that was reported without
  // an exception.
  balancing.LoadResource();
  EXPECT_EQ(balancing.m_conveyorBeltDatas.size(), Shipped().m_conveyorBeltDatas.size());
  EXPECT_EQ(balancing.m_cbBootDatas.size(), Shipped().m_cbBootDatas.size());
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
}

// The two phases carry different values in most fields, and the checks look at the second, so a
// reader that repeated the first phase would fail. The good meal chance goes from 55 to 50 here
// and is still accepted: equal chances across phases are a rule for the shipped records, which
// ReadRecords does not enforce.
TEST_F(CB_BalancingTest, ReadsEveryFieldOfARecord) {
  const auto records = CB_Balancing::ReadRecords(R"(<CONVEYORBELT>
    <DATA gameDifficulty="hard" playerLevelAccepted="4|9" gameTime="25" nElementsCount="5" nColorsCount="2">
     <SEQUENCE startTime="0" conveyorSpeed="300" mealBySecond="1.5" goodMealPercent="55" maxBadMealInRow="3"
               orderShown="4" isNotEltPercent="20" anyColorPercent="40"/>
     <SEQUENCE startTime="8.5" conveyorSpeed="320.5" mealBySecond="2" goodMealPercent="50" maxBadMealInRow="1"
               orderShown="2" isNotEltPercent="20" anyColorPercent="40"/>
    </DATA>
    <BOOT bootDifficulty="champion" miniGamelevel="1|3">
     <CURVE id="clickBySecond"><KEY time="0" value="1.5" outTangent="1"/><KEY time="1" value="2.5" inTangent="1"/></CURVE>
     <CURVE id="goodClickPercent"><KEY time="0" value="0.75"/></CURVE>
    </BOOT>
  </CONVEYORBELT>)");
  ASSERT_EQ(records.m_conveyorBeltDatas.size(), 1u);
  const auto& data = records.m_conveyorBeltDatas.front();
  EXPECT_EQ(data.gameDifficulty, Difficulty::hard);
  // The text "4|9" is a pair, lowest level in x and highest in y.
  EXPECT_EQ(data.m_playerLevelAccepted, (engine::Vector2{4, 9}));
  EXPECT_EQ(data.gameTime, 25);
  EXPECT_EQ(data.nElementsCount, 5);
  EXPECT_EQ(data.nColorsCount, 2);
  ASSERT_EQ(data.sequencesArray.size(), 2u);
  const auto& s = data.sequencesArray[1];
  EXPECT_FLOAT_EQ(s.startTime, 8.5f);
  EXPECT_FLOAT_EQ(s.conveyorSpeed, 320.5f);
  EXPECT_FLOAT_EQ(s.mealBySecond, 2);
  EXPECT_EQ(s.goodMealPercent, 50);
  EXPECT_EQ(s.maxBadMealInRow, 1);
  EXPECT_EQ(s.orderShown, 2);
  EXPECT_EQ(s.isNotEltPercent, 20);
  EXPECT_EQ(s.anyColorPercent, 40);
  ASSERT_EQ(records.m_cbBootDatas.size(), 1u);
  const auto& boot = records.m_cbBootDatas.front();
  EXPECT_EQ(boot.bootDifficulty, Difficulty::champion);
  EXPECT_EQ(boot.miniGamelevel, (engine::Vector2{1, 3}));
  EXPECT_FLOAT_EQ(boot.clickBySecond.Evaluate(0), 1.5f);
  // A curve with one key is flat, so time 0.4 gives the key's own 0.75.
  EXPECT_FLOAT_EQ(boot.goodClickPercent.Evaluate(0.4f), 0.75f);
}

// Records the game could not play are refused with the table's name and the reason.
TEST_F(CB_BalancingTest, RefusesRecordsTheGameCouldNotPlay) {
  // The building blocks below are free of the faults under test, so the one part a case changes
  // accounts for the reason it expects.
  const std::string sBoot = R"(<BOOT><CURVE id="clickBySecond"><KEY time="0" value="1"/></CURVE>)"
                            R"(<CURVE id="goodClickPercent"><KEY time="0" value="0.8"/></CURVE></BOOT>)";
  // Without a start time, so that a case can add its own or append one more attribute, such as an
  // isNotEltPercent of -1.
  const std::string sPhase =
      R"(conveyorSpeed="250" mealBySecond="1" goodMealPercent="60" maxBadMealInRow="2" orderShown="3")";
  auto table = [&](const std::string& sData, const std::string& sBoots) {
    return "<CONVEYORBELT>" + sData + sBoots + "</CONVEYORBELT>";
  };
  auto data = [&](const std::string& sAttrs, const std::string& sPhases) {
    return "<DATA " + sAttrs + ">" + sPhases + "</DATA>";
  };
  auto phase = [&](const std::string& sAttrs) { return "<SEQUENCE " + sAttrs + "/>"; };
  // The sound phase, starting at 0. A case that puts a second phase at 0 after it is refused too:
  // start times must rise from one phase to the next, and equal ones do not pass.
  const std::string sGood = phase("startTime=\"0\" " + sPhase);
  // Each case pairs a document with a part of the message it must cause. Limits are tried just
  // outside where possible: counts of 0 and 7 for the range 1 to 6, chances of -1 and 101 for 0 to
  // 100. The last document breaks off in the middle of a tag, and it must come out as the same
  // exception type, with the table's name.
  const struct {
    std::string sXml;
    std::string sWhy;
  } cases[] = {
      {table("", sBoot), "no DATA record"},
      {table(data("", sGood), ""), "no BOOT record"},
      {table(data("nElementsCount=\"7\"", sGood), sBoot), "nElementsCount is outside 1..6"},
      {table(data("nElementsCount=\"0\"", sGood), sBoot), "nElementsCount is outside 1..6"},
      {table(data("nColorsCount=\"0\"", sGood), sBoot), "nColorsCount is outside 1..6"},
      {table(data("", ""), sBoot), "has no sequence"},
      {table(data("", sGood + phase("startTime=\"0\" " + sPhase)), sBoot), "starts before the one above"},
      {table(data("", phase(R"(conveyorSpeed="0" mealBySecond="1" orderShown="2")")), sBoot), "does not move the belt"},
      {table(data("", phase(R"(conveyorSpeed="10" mealBySecond="0" orderShown="2")")), sBoot), "brings no meal"},
      {table(data("", phase(R"(conveyorSpeed="10" mealBySecond="1" orderShown="0")")), sBoot), "shows no order"},
      {table(data("", phase(R"(conveyorSpeed="10" mealBySecond="1" orderShown="2" goodMealPercent="101")")), sBoot),
       "goodMealPercent is outside 0..100"},
      {table(data("", phase(sPhase + R"( isNotEltPercent="-1")")), sBoot), "isNotEltPercent is outside 0..100"},
      {table(data("", phase(sPhase + R"( anyColorPercent="120")")), sBoot), "anyColorPercent is outside 0..100"},
      {table(data("", phase(R"(conveyorSpeed="10" mealBySecond="1" orderShown="2" maxBadMealInRow="-1")")), sBoot),
       "maxBadMealInRow is below 0"},
      {table(data("", sGood), R"(<BOOT><CURVE id="clickBySecond"><KEY time="0" value="0"/></CURVE>)"
                              R"(<CURVE id="goodClickPercent"><KEY time="0" value="0.8"/></CURVE></BOOT>)"),
       "clickBySecond reaches 0"},
      {table(data("", sGood), R"(<BOOT><CURVE id="clickBySecond"><KEY time="0" value="1"/></CURVE></BOOT>)"),
       "has no goodClickPercent curve"},
      {table(data("", sGood), R"(<BOOT><CURVE id="clickBySecond"><KEY time="0" value="1"/></CURVE>)"
                              R"(<CURVE id="goodClickPercent"><KEY time="0" value="1.5"/></CURVE></BOOT>)"),
       "goodClickPercent leaves 0..1"},
      {table(data("", sGood), R"(<BOOT><CURVE id="speed"/></BOOT>)"), "is not a curve of the bot"},
      {"<CONVEYORBELT><DATA", ""},
  };
  for (const auto& c : cases) {
    // A document that is accepted records a failure and the loop goes on, so one run lists all
    // such cases. An exception of another type is not caught here and ends the test at that case.
    try {
      CB_Balancing::ReadRecords(c.sXml);
      ADD_FAILURE() << "accepted: " << c.sXml;
    } catch (const DesignTableError& e) {
      EXPECT_EQ(e.sTable(), CB_Balancing::RESOURCE_PATH);
      // Only a part of the message is looked for, so the text around the reason may change freely.
      // On a mismatch both the message and the expected reason are printed.
      EXPECT_NE(std::string(e.what()).find(c.sWhy), std::string::npos) << e.what() << " / " << c.sWhy;
    }
  }
}

}  // namespace
