/*
 * Checks the reading of the draw shape's design table from two sides: the records that ship with
 * the game and XML written in the tests. The shipped records come through the fixture's device,
 * and the tests look at relations between them, such as one shared round time, that a change of
 * the design data could break. The written XML goes straight to ReadRecords, which either returns
 * the DATA and BOOT lists or throws DesignTableError. The component's LoadResource is held against
 * the same shipped records, so both ways in must agree on the record counts.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "account/design/DesignTable.h"
#include "engine/Context.h"
#include "minigames/drawshape/DS_Balancing.h"
#include "tests/minigames/framework/MiniGameTables.h"
#include "tests/testing/Testing.h"

// The draw shape's design table: the shipped records, and the records the game could not play.
namespace {

using Difficulty = BattleContext::MiniGameDifficulty;

class DS_BalancingTest : public testing_support::DeviceTest {
 protected:
  DS_Balancing::Records Shipped() { return probe::ShippedRecords<DS_Balancing>(device()); }
};

TEST_F(DS_BalancingTest, TheShippedRecordsLoadAndEndTheRoundTogether) {
  const DS_Balancing::Records records = Shipped();
  // Stops the test on an empty list, since front() further down needs an element.
  ASSERT_FALSE(records.m_datas.empty());
  // A set keeps one entry per distinct value, so a size of 1 after the loop means that the records
  // share one round time.
  std::set<int> gameTimes;
  for (const auto& data : records.m_datas) {
    gameTimes.insert(data.gameTime);
    EXPECT_GE(data.m_playerLevelAccepted.x, 1) << "levels count from 1";
    // Equal ends are accepted: such a record serves a single level.
    EXPECT_LE(data.m_playerLevelAccepted.x, data.m_playerLevelAccepted.y);
    // Each shape has more points than it has cells would repeat a cell; the shipped ones never do.
    EXPECT_LE(static_cast<int>(data.pointsCount.y) - 1, data.nGridColumnCount * data.nGridRowCount);
  }
  // Each device times the round with its own record.
  EXPECT_EQ(gameTimes.size(), 1u);
  // The first-time tutorial plays record 0 and the first bot record.
  EXPECT_EQ(records.m_datas.front().gameDifficulty, Difficulty::easy);
  EXPECT_EQ(records.m_bootDatas.front().bootDifficulty, Difficulty::easy);
  std::set<Difficulty> difficulties;
  for (const auto& boot : records.m_bootDatas) {
    difficulties.insert(boot.bootDifficulty);
    // Every curve starts the round at nothing and ends it at the final score.
    for (const auto& curve : boot.pointsEvolution) {
      // The start must be exactly 0, while the end may differ from 1 by float rounding.
      EXPECT_EQ(curve.Evaluate(0), 0);
      EXPECT_FLOAT_EQ(curve.Evaluate(1), 1);
    }
  }
  // Several bot records may share a difficulty, as the set counts each one once; a difficulty left
  // without a record brings the count below 5.
  EXPECT_EQ(difficulties.size(), 5u) << "a bot record for every difficulty";
}

TEST_F(DS_BalancingTest, AComponentLoadsTheResource) {
  auto& balancing = scene().CreateObject("Balancing").AddComponent<DS_Balancing>();
  balancing.LoadResource();
  EXPECT_EQ(balancing.m_datas.size(), Shipped().m_datas.size());
  EXPECT_EQ(balancing.m_bootDatas.size(), Shipped().m_bootDatas.size());
  // Equal counts alone would not show a load that also logged an error.
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
}

// The first DATA gives its fields values that differ from the defaults, so a field that was not
// read shows up. The second is empty, to show the defaults. The two curves share one id and must
// both be kept, in document order.
TEST_F(DS_BalancingTest, ReadsEveryFieldOfARecord) {
  const auto records = DS_Balancing::ReadRecords(R"(<DRAWSHAPE>
    <DATA gameDifficulty="hard" playerLevelAccepted="4|9" gameTime="25" pointsCount="3|6" fShapeWidth="48.5"
          fModelFadeOutTime="2.5" nGridColumnCount="4" nGridRowCount="2"/>
    <DATA/>
    <BOOT bootDifficulty="champion" miniGamelevel="1|3" finalScore="100|200">
     <CURVE id="pointsEvolution"><KEY time="0" value="0" outTangent="1"/><KEY time="1" value="1" inTangent="1"/></CURVE>
     <CURVE id="pointsEvolution"><KEY time="0" value="0.5"/></CURVE>
    </BOOT>
   </DRAWSHAPE>)");
  // The size is asserted first because the lines below index into the list.
  ASSERT_EQ(records.m_datas.size(), 2u);
  const auto& d = records.m_datas[0];
  EXPECT_EQ(d.gameDifficulty, Difficulty::hard);
  EXPECT_EQ(d.m_playerLevelAccepted, (engine::Vector2{4, 9}));
  EXPECT_EQ(d.gameTime, 25);
  EXPECT_EQ(d.pointsCount, (engine::Vector2{3, 6}));
  // 48.5 and 2.5 have exact binary forms, so plain equality works after parsing.
  EXPECT_EQ(d.fShapeWidth, 48.5f);
  EXPECT_EQ(d.fModelFadeOutTime, 2.5f);
  EXPECT_EQ(d.nGridColumnCount, 4);
  EXPECT_EQ(d.nGridRowCount, 2);
  // An attribute left out keeps the record's default.
  const auto& e = records.m_datas[1];
  EXPECT_EQ(e.gameTime, 30);
  EXPECT_EQ(e.pointsCount, (engine::Vector2{4, 4}));
  EXPECT_EQ(e.fShapeWidth, 10);
  EXPECT_EQ(e.fModelFadeOutTime, 5);
  EXPECT_EQ(e.nGridColumnCount, 3);
  EXPECT_EQ(e.nGridRowCount, 4);
  ASSERT_EQ(records.m_bootDatas.size(), 1u);
  const auto& b = records.m_bootDatas[0];
  EXPECT_EQ(b.bootDifficulty, Difficulty::champion);
  EXPECT_EQ(b.miniGamelevel, (engine::Vector2{1, 3}));
  EXPECT_EQ(b.finalScore, (engine::Vector2{100, 200}));
  ASSERT_EQ(b.pointsEvolution.size(), 2u);
  // The keys (0, 0) and (1, 1) with slope 1 at both ends describe a straight line, so time 0.5
  // gives 0.5.
  EXPECT_FLOAT_EQ(b.pointsEvolution[0].Evaluate(0.5f), 0.5f);
  // A single key holds its value at other times too: the key at time 0 still gives 0.5 at 0.7.
  EXPECT_EQ(b.pointsEvolution[1].Evaluate(0.7f), 0.5f);
}

// Each record the game could not play is refused with the reason, naming the table.
TEST_F(DS_BalancingTest, RefusesRecordsThatCannotBePlayed) {
  // A playable bot record, added to the cases with a bad DATA so that the missing BOOT cannot be
  // the reason for the refusal.
  const std::string kBoot =
      R"(<BOOT><CURVE id="pointsEvolution"><KEY time="0" value="0"/><KEY time="1" value="1"/></CURVE></BOOT>)";
  struct Case {
    std::string sXml;
    std::string sReason;
  };
  // The numbers sit around the limits: a 9 by 8 grid has 72 cells, over the 64 allowed, and 70000
  // by 70000 is 4,900,000,000, more than a 32-bit int holds. 1e30 does not fit an int either, and
  // nan compares false with any bound, so a plain range check can miss it.
  const Case cases[] = {
      {"<DRAWSHAPE>" + kBoot + "</DRAWSHAPE>", "no DATA record"},
      {"<DRAWSHAPE><DATA/></DRAWSHAPE>", "no BOOT record"},
      {R"(<DRAWSHAPE><DATA pointsCount="2|4"/>)" + kBoot + "</DRAWSHAPE>", "DATA 0 pointsCount gives fewer than 3"},
      {R"(<DRAWSHAPE><DATA pointsCount="5|4"/>)" + kBoot + "</DRAWSHAPE>", "DATA 0 pointsCount max is below min"},
      {R"(<DRAWSHAPE><DATA pointsCount="4|1e30"/>)" + kBoot + "</DRAWSHAPE>", "pointsCount gives more than 64"},
      {R"(<DRAWSHAPE><DATA pointsCount="nan|4"/>)" + kBoot + "</DRAWSHAPE>", "GameDesign/DrawShape"},
      {R"(<DRAWSHAPE><DATA pointsCount="4"/>)" + kBoot + "</DRAWSHAPE>", "pointsCount '4' is not two numbers"},
      {R"(<DRAWSHAPE><DATA nGridColumnCount="0"/>)" + kBoot + "</DRAWSHAPE>", "DATA 0 grid has no cell"},
      {R"(<DRAWSHAPE><DATA nGridRowCount="-2"/>)" + kBoot + "</DRAWSHAPE>", "DATA 0 grid has no cell"},
      {R"(<DRAWSHAPE><DATA nGridColumnCount="9" nGridRowCount="8"/>)" + kBoot + "</DRAWSHAPE>",
       "grid has more than 64 cells"},
      {R"(<DRAWSHAPE><DATA nGridColumnCount="70000" nGridRowCount="70000"/>)" + kBoot + "</DRAWSHAPE>",
       "grid has more than 64 cells"},
      {R"(<DRAWSHAPE><DATA fShapeWidth="0"/>)" + kBoot + "</DRAWSHAPE>", "DATA 0 fShapeWidth is not above 0"},
      {R"(<DRAWSHAPE><DATA fModelFadeOutTime="-1"/>)" + kBoot + "</DRAWSHAPE>", "fModelFadeOutTime is not above 0"},
      {R"(<DRAWSHAPE><DATA/><BOOT></BOOT></DRAWSHAPE>)", "BOOT 0 has no pointsEvolution curve"},
      {R"(<DRAWSHAPE><DATA/><BOOT><CURVE id="pointsEvolution"></CURVE></BOOT></DRAWSHAPE>)",
       "BOOT 0 curve 0 has no key"},
      // Not the next record's curve taken, nor the two records merged.
      {R"(<DRAWSHAPE><DATA/><BOOT><CURVE id="pointsEvolution"/></BOOT>)" + kBoot + "</DRAWSHAPE>",
       "BOOT 0 curve 0 has no key"},
      {R"(<DRAWSHAPE><DATA/><BOOT><CURVE id="speed"><KEY/></CURVE></BOOT></DRAWSHAPE>)",
       "BOOT curve 'speed' is not a curve of the bot"},
      {R"(<DRAWSHAPE><DATA/><BOOT finalScore="9|1"><CURVE id="pointsEvolution"><KEY/></CURVE></BOOT></DRAWSHAPE>)",
       "BOOT 0 finalScore min is above max"},
      {"<DRAWSHAPE><DATA>", "GameDesign/DrawShape"},
  };
  for (const Case& c : cases) {
    try {
      DS_Balancing::ReadRecords(c.sXml);
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining cases
      // still run, and the XML in the message tells which case it was.
      ADD_FAILURE() << "accepted: " << c.sXml;
    } catch (const DesignTableError& e) {
      // Looks for a part of the message, so the wording around the reason may change without
      // breaking the test.
      EXPECT_NE(std::string(e.what()).find(c.sReason), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("GameDesign/DrawShape"), std::string::npos) << e.what();
    }
  }
}

TEST_F(DS_BalancingTest, MoreThan255RecordsAreRefused) {
  std::string sXml = "<DRAWSHAPE>";
  // 256 is the first count above the limit. The BOOT added after the loop keeps the table from
  // being refused for having no bot record.
  for (int i = 0; i < 256; ++i) sXml += "<DATA/>";
  sXml += R"(<BOOT><CURVE id="pointsEvolution"><KEY/></CURVE></BOOT></DRAWSHAPE>)";
  EXPECT_THROW(DS_Balancing::ReadRecords(sXml), DesignTableError);
}

}  // namespace
