/*
 * Checks the balloon drill's records along two routes. Shipped() and a component's LoadResource()
 * supply the shipped table, which is checked for what a round relies on; static ReadRecords()
 * parses XML written in the tests, to check single fields and refusals. A table yields two lists,
 * the drill data and the bot data, and a table that cannot be played ends in a DesignTableError
 * instead of records. The tests share no records, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "account/design/DesignTable.h"
#include "engine/Context.h"
#include "minigames/balloondrill/BD_Balancing.h"
#include "tests/minigames/framework/MiniGameTables.h"
#include "tests/testing/Testing.h"

// The balloon drill's design table: the shipped records, and the records the game could not play.
namespace {

using Difficulty = BattleContext::MiniGameDifficulty;

class BD_BalancingTest : public testing_support::DeviceTest {
 protected:
  BD_Balancing::Records Shipped() { return probe::ShippedRecords<BD_Balancing>(device()); }
};

TEST_F(BD_BalancingTest, TheShippedRecordsLoadAndEndTheRoundTogether) {
  const BD_Balancing::Records records = Shipped();
  // Fatal, because an empty list would pass the loop unchecked and make front() below undefined.
  ASSERT_FALSE(records.m_balloonDrillDatas.empty());
  // A set drops duplicates, so its size counts the distinct values: one game time means that the
  // records agree, however many there are.
  std::set<int> gameTimes;
  std::set<Difficulty> difficulties;
  for (const auto& data : records.m_balloonDrillDatas) {
    gameTimes.insert(data.gameTime);
    EXPECT_GE(data.m_playerLevelAccepted.x, 1) << "levels count from 1";
    // x is the lowest level and y the highest; a record for a single level, with x equal to y, is
    // valid.
    EXPECT_LE(data.m_playerLevelAccepted.x, data.m_playerLevelAccepted.y);
  }
  // Each device times the round with its own record.
  EXPECT_EQ(gameTimes.size(), 1u);
  // The first-time tutorial plays record 0 and the first bot record.
  EXPECT_EQ(records.m_balloonDrillDatas.front().gameDifficulty, Difficulty::easy);
  EXPECT_EQ(records.m_balloonBootDatas.front().bootDifficulty, Difficulty::easy);
  for (const auto& boot : records.m_balloonBootDatas) difficulties.insert(boot.bootDifficulty);
  // Counts distinct difficulties, so a second bot record of the same difficulty does not make up
  // for a missing one.
  EXPECT_EQ(difficulties.size(), 5u) << "a bot record for every difficulty";
}

TEST_F(BD_BalancingTest, AComponentLoadsTheResource) {
  auto& balancing = scene().CreateObject("Balancing").AddComponent<BD_Balancing>();
  balancing.LoadResource();
  // Compares the number of records only; their contents are covered by the other tests.
  EXPECT_EQ(balancing.m_balloonDrillDatas.size(), Shipped().m_balloonDrillDatas.size());
  EXPECT_EQ(balancing.m_balloonBootDatas.size(), Shipped().m_balloonBootDatas.size());
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
}

TEST_F(BD_BalancingTest, ReadsEveryFieldOfARecord) {
  // The first sequence leaves out the disruptive attributes to show their defaults. The second
  // sits on accepted limits: 2 colours, 0 percent, and a speed whose minimum equals its maximum.
  const auto records = BD_Balancing::ReadRecords(R"(<BALLOONDRILL>
    <DATA gameDifficulty="hard" playerLevelAccepted="4|9" gameTime="25">
     <SEQUENCE startTime="0" colorCount="5" balloonBySecond="3" goodColorPercent="35" speed="300|420"/>
     <SEQUENCE startTime="8.5" colorCount="2" balloonBySecond="1" goodColorPercent="0" speed="10|10"
               disruptiveElements="random|wind" disruptiveElementSpeed="-120|20"/>
    </DATA>
    <BOOT bootDifficulty="champion" miniGamelevel="1|3">
     <CURVE id="clickBySecond"><KEY time="0" value="1.5" outTangent="1"/><KEY time="1" value="2.5" inTangent="1"/></CURVE>
     <CURVE id="goodClickPercent"><KEY time="0" value="0.5"/></CURVE>
    </BOOT></BALLOONDRILL>)");
  ASSERT_EQ(records.m_balloonDrillDatas.size(), 1u);
  const auto& data = records.m_balloonDrillDatas[0];
  EXPECT_EQ(data.gameDifficulty, Difficulty::hard);
  EXPECT_EQ(data.m_playerLevelAccepted, engine::Vector2(4, 9));
  EXPECT_EQ(data.gameTime, 25);
  ASSERT_EQ(data.sequencesArray.size(), 2u);
  const auto& s = data.sequencesArray[1];
  EXPECT_EQ(s.startTime, 8.5f);
  EXPECT_EQ(s.colorCount, 2);
  EXPECT_EQ(s.balloonBySecond, 1);
  EXPECT_EQ(s.goodColorPercent, 0);
  EXPECT_EQ(s.speed, engine::Vector2(10, 10));
  // The mask adds 1 for random and 2 for wind, so both together give 3; the first sequence names
  // neither and gives 0.
  EXPECT_EQ(s.GetDisruptiveMask(), 3);
  EXPECT_EQ(s.disruptiveElementSpeed, engine::Vector2(-120, 20));
  EXPECT_EQ(data.sequencesArray[0].GetDisruptiveMask(), 0);
  ASSERT_EQ(records.m_balloonBootDatas.size(), 1u);
  const auto& boot = records.m_balloonBootDatas[0];
  EXPECT_EQ(boot.bootDifficulty, Difficulty::champion);
  EXPECT_EQ(boot.miniGamelevel, engine::Vector2(1, 3));
  // Both tangents equal the slope between the keys, (2.5 - 1.5) / 1 = 1, so the curve is a
  // straight line and reads 1.5 + 0.5 = 2.0 half-way.
  EXPECT_FLOAT_EQ(boot.clickBySecond.Evaluate(0.5f), 2.0f);
  // A curve with one key holds that key's value at later times too.
  EXPECT_FLOAT_EQ(boot.goodClickPercent.Evaluate(0.9f), 0.5f);
}

TEST_F(BD_BalancingTest, RefusesRecordsTheGameCouldNotPlay) {
  // A bot record that passes, with constant curves of 1. The cases reuse it so that the refusal
  // comes from the part they change.
  const std::string sBoot =
      R"(<BOOT><CURVE id="clickBySecond"><KEY value="1"/></CURVE><CURVE id="goodClickPercent"><KEY value="1"/></CURVE></BOOT>)";
  const std::string sSeq0 = R"(<SEQUENCE startTime="0" balloonBySecond="2"/>)";
  struct Case {
    // The whole table as text, handed to the reader as it stands.
    std::string sXml;
    // A fragment of the expected message, not its full wording; for an unknown name it is the
    // offending word itself.
    std::string sReason;
  };
  // Values just outside a range show that its ends are checked: colorCount 1 and 7 for 2..6,
  // goodColorPercent 101 for 0..100. A second sequence at 0 s after one at 0 s is refused, so
  // start times must strictly increase. The bot with only a "speed" curve also lacks both required
  // curves, yet the message must name the unknown one. The last case is malformed XML, a closing
  // DATA tag without its bracket, so its expected text is a path and not a rule.
  const Case cases[] = {
      {"<BALLOONDRILL>" + sBoot + "</BALLOONDRILL>", "no DATA record"},
      {"<BALLOONDRILL><DATA>" + sSeq0 + "</DATA></BALLOONDRILL>", "no BOOT record"},
      {"<BALLOONDRILL><DATA></DATA>" + sBoot + "</BALLOONDRILL>", "has no sequence"},
      {R"(<BALLOONDRILL><DATA><SEQUENCE startTime="1" balloonBySecond="2"/></DATA>)" + sBoot + "</BALLOONDRILL>",
       "does not start with a sequence at 0 s"},
      {"<BALLOONDRILL><DATA>" + sSeq0 + R"(<SEQUENCE startTime="0" balloonBySecond="2"/></DATA>)" + sBoot +
           "</BALLOONDRILL>",
       "starts before the one above"},
      {R"(<BALLOONDRILL><DATA><SEQUENCE startTime="0"/></DATA>)" + sBoot + "</BALLOONDRILL>", "launches no balloon"},
      {R"(<BALLOONDRILL><DATA><SEQUENCE balloonBySecond="2" colorCount="7"/></DATA>)" + sBoot + "</BALLOONDRILL>",
       "colorCount is outside 2..6"},
      {R"(<BALLOONDRILL><DATA><SEQUENCE balloonBySecond="2" colorCount="1"/></DATA>)" + sBoot + "</BALLOONDRILL>",
       "colorCount is outside 2..6"},
      {R"(<BALLOONDRILL><DATA><SEQUENCE balloonBySecond="2" goodColorPercent="101"/></DATA>)" + sBoot +
           "</BALLOONDRILL>",
       "goodColorPercent is outside 0..100"},
      {R"(<BALLOONDRILL><DATA><SEQUENCE balloonBySecond="2" speed="300|200"/></DATA>)" + sBoot + "</BALLOONDRILL>",
       "speed min is above max"},
      {R"(<BALLOONDRILL><DATA><SEQUENCE balloonBySecond="2" speed="300"/></DATA>)" + sBoot + "</BALLOONDRILL>",
       "is not two numbers"},
      {R"(<BALLOONDRILL><DATA><SEQUENCE balloonBySecond="2" disruptiveElements="storm"/></DATA>)" + sBoot +
           "</BALLOONDRILL>",
       "storm"},
      {R"(<BALLOONDRILL><DATA gameDifficulty="brutal">)" + sSeq0 + "</DATA>" + sBoot + "</BALLOONDRILL>", "brutal"},
      {"<BALLOONDRILL><DATA>" + sSeq0 +
           R"(</DATA><BOOT><CURVE id="goodClickPercent"><KEY value="1"/></CURVE></BOOT></BALLOONDRILL>)",
       "has no clickBySecond curve"},
      {"<BALLOONDRILL><DATA>" + sSeq0 +
           R"(</DATA><BOOT><CURVE id="clickBySecond"><KEY value="1"/><KEY time="1" value="0"/></CURVE><CURVE id="goodClickPercent"><KEY value="1"/></CURVE></BOOT></BALLOONDRILL>)",
       "clickBySecond reaches 0"},
      {"<BALLOONDRILL><DATA>" + sSeq0 +
           R"(</DATA><BOOT><CURVE id="clickBySecond"><KEY value="1"/></CURVE><CURVE id="goodClickPercent"><KEY value="1.2"/></CURVE></BOOT></BALLOONDRILL>)",
       "goodClickPercent leaves 0..1"},
      {"<BALLOONDRILL><DATA>" + sSeq0 +
           R"(</DATA><BOOT><CURVE id="speed"><KEY value="1"/></CURVE></BOOT></BALLOONDRILL>)",
       "is not a curve of the bot"},
      {"<BALLOONDRILL><DATA>" + sSeq0 + "</DATA" + sBoot + "</BALLOONDRILL>", "GameDesign/BalloonDrill"},
  };
  for (const Case& k : cases) {
    try {
      BD_Balancing::ReadRecords(k.sXml);
      // Reached only when nothing was thrown; the failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "read: " << k.sXml;
    } catch (const DesignTableError& e) {
      EXPECT_EQ(e.sTable(), BD_Balancing::RESOURCE_PATH);
      // The reason tells the refusals apart: without it, a case refused by the wrong check would
      // still pass.
      EXPECT_NE(std::string(e.what()).find(k.sReason), std::string::npos) << e.what();
    }
  }
}

}  // namespace
