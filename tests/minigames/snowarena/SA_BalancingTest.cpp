/*
 * Checks that the snow arena's design table loads as written and that unplayable tables are turned
 * down. Text goes through SA_Balancing::ReadRecords, which either returns the play records
 * together with the bot records or throws DesignTableError. The shipped table is checked for
 * properties every play record must share, while small XML strings written in the tests pin down
 * field parsing and the single faults that must be refused. The last test loads through a live
 * component and compares its record counts with the shipped ones.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "account/design/DesignTable.h"
#include "engine/Context.h"
#include "flow/SceneData.h"
#include "minigames/snowarena/SA_Balancing.h"
#include "minigames/snowarena/SA_SnowArena.h"
#include "tests/minigames/framework/MiniGameTables.h"
#include "tests/testing/Testing.h"

// The snow arena's design table and scene values: the shipped records and grids, and the records
// the game could not play.
namespace {

using Difficulty = BattleContext::MiniGameDifficulty;

class SA_BalancingTest : public testing_support::DeviceTest {
 protected:
  // Reads the shipped records afresh on the fixture's device at each call, so no test sees changes
  // another made to them.
  SA_Balancing::Records Shipped() { return probe::ShippedRecords<SA_Balancing>(device()); }
};

TEST_F(SA_BalancingTest, TheShippedRecordsLoadAndEndTheRoundTogether) {
  const SA_Balancing::Records records = Shipped();
  ASSERT_FALSE(records.m_datas.empty());
  // A set drops duplicates, so one remaining entry at the end proves that all records share the
  // same round length. Two records of 30 and 20 seconds would leave two entries.
  std::set<int> gameTimes;
  for (const auto& data : records.m_datas) {
    gameTimes.insert(data.gameTime);
    EXPECT_GE(data.m_playerLevelAccepted.x, 1) << "levels count from 1";
    // Equal bounds pass, so a record may accept one single level.
    EXPECT_LE(data.m_playerLevelAccepted.x, data.m_playerLevelAccepted.y);
    // Every grid has snowman groups and places for fixed obstacles to draw from.
    bool bGroup = false, bFixed = false;
    // Both flags only ever turn true, so one matching cell anywhere in the grid is enough. They
    // start again at false for each record, so one good grid cannot cover for another.
    for (int c = 0; c < data.grid.CellCount(); ++c) {
      bGroup = bGroup || data.grid.Value(c) >= SA_Grid::kFirstGroup;
      bFixed = bFixed || data.grid.Value(c) == SA_Grid::kFixedObstacle;
    }
    EXPECT_TRUE(bGroup);
    EXPECT_TRUE(bFixed);
  }
  EXPECT_EQ(gameTimes.size(), 1u);
  // The order of the lists matters here: the first play record and the first bot record must both
  // be easy, so reordering the shipped table can fail this test.
  EXPECT_EQ(records.m_datas.front().gameDifficulty, Difficulty::easy);
  EXPECT_EQ(records.m_bootDatas.front().bootDifficulty, Difficulty::easy);
  std::set<Difficulty> difficulties;
  for (const auto& boot : records.m_bootDatas) difficulties.insert(boot.bootDifficulty);
  EXPECT_EQ(difficulties.size(), 5u) << "a bot record for every difficulty";
  const SceneData& scene = SceneData::Of(SA_SnowArena::SCENE_DATA);
  for (const char* sId : {"ModelPlaneRect.Width", "GamePlaneRect.Height", "SnowBallMinSpeed", "GoldTargetTime"})
    EXPECT_GT(scene.Float(sId, 0), 0) << sId;
}

TEST_F(SA_BalancingTest, ReadsEveryFieldOfARecord) {
  // Neighbouring values differ on purpose, so that a swapped pair of bounds or a mixed-up field
  // shows. The second sequence leaves out goldTargetChance to bring out the default.
  const auto records = SA_Balancing::ReadRecords(R"(<SNOWARENA>
    <DATA gameDifficulty="hard" playerLevelAccepted="4|9" gameTime="25" nomobileObstacleRange="2|4"
          mobileObstacleRange="1|2" mobileSpeed="60.5|90" nTargetMax="3">
     <GRID nRows="2" nCols="3"><ROW row="0 1 -1"/><ROW row="2 2 0"/></GRID>
     <SEQUENCE startTime="0" itemsBySecond="1.5" goldTargetChance="0.2"/>
     <SEQUENCE startTime="8.5" itemsBySecond="2"/>
    </DATA>
    <BOOT bootDifficulty="medium" miniGamelevel="0|2">
     <CURVE id="targetBySecond"><KEY time="0" value="0.5"/><KEY time="1" value="1"/></CURVE>
     <CURVE id="targetBySecondRandomDelta"><KEY time="0" value="0.4"/></CURVE>
     <CURVE id="goldTargetPercent"><KEY time="0" value="0.7"/></CURVE>
    </BOOT>
  </SNOWARENA>)");
  ASSERT_EQ(records.m_datas.size(), 1u);
  const auto& d = records.m_datas[0];
  EXPECT_EQ(d.gameDifficulty, Difficulty::hard);
  EXPECT_EQ(d.gameTime, 25);
  // A "low|high" attribute becomes a vector with the low bound in x and the high bound in y.
  EXPECT_EQ(d.nomobileObstacleRange, (engine::Vector2{2, 4}));
  EXPECT_EQ(d.mobileObstacleRange, (engine::Vector2{1, 2}));
  EXPECT_EQ(d.mobileSpeed, (engine::Vector2{60.5f, 90}));
  EXPECT_EQ(d.nTargetMax, 3);
  EXPECT_EQ(d.grid.nRows, 2);
  EXPECT_EQ(d.grid.nCols, 3);
  // Cells are numbered row by row from 0. With 3 columns, cell 2 ends the first row (-1) and cell
  // 4 is row 1, column 1, which holds 2.
  EXPECT_EQ(d.grid.Value(1), 1);
  EXPECT_EQ(d.grid.Value(2), -1);
  EXPECT_EQ(d.grid.Value(4), 2);
  ASSERT_EQ(d.sequencesArray.size(), 2u);
  EXPECT_FLOAT_EQ(d.sequencesArray[1].startTime, 8.5f);
  EXPECT_FLOAT_EQ(d.sequencesArray[1].goldTargetChance, 0.5f) << "the default chance";
  // The sequence in force is the last one already started: 3 lies between the starts 0 and 8.5 and
  // gives the first, 9 is past 8.5 and gives the second.
  EXPECT_FLOAT_EQ(d.GetSequence(3).itemsBySecond, 1.5f);
  EXPECT_FLOAT_EQ(d.GetSequence(9).itemsBySecond, 2);
  EXPECT_FLOAT_EQ(d.GetSequence(-1).itemsBySecond, 1.5f) << "before every start: the first";
  ASSERT_EQ(records.m_bootDatas.size(), 1u);
  EXPECT_FLOAT_EQ(records.m_bootDatas[0].targetBySecond.Evaluate(1), 1);
  // A curve with a single key keeps that key's value at other times too, here 0.7 at 0.5 though
  // the key sits at 0.
  EXPECT_FLOAT_EQ(records.m_bootDatas[0].goldTargetPercent.Evaluate(0.5f), 0.7f);
}

// A record that cannot be played is refused with the reason, whatever else the table holds.
TEST_F(SA_BalancingTest, RefusesRecordsTheGameCouldNotPlay) {
  // Goes at the end of every table built below, so that the bot part is complete and the refusal
  // comes from the DATA part under test.
  const std::string sBoot = R"(<BOOT><CURVE id="targetBySecond"><KEY time="0" value="0.5"/></CURVE>
    <CURVE id="targetBySecondRandomDelta"><KEY time="0" value="0.4"/></CURVE>
    <CURVE id="goldTargetPercent"><KEY time="0" value="0.7"/></CURVE></BOOT>)";
  // Builds a whole table from a playable base in which a case changes one part. sMore lands after
  // the first DATA element, which lets a case add a second record.
  auto table = [&](const std::string& sAttrs, const std::string& sGrid, const std::string& sSeq,
                   const std::string& sMore = "") {
    // sAttrs replaces the attribute of the same name.
    std::string sData = R"(gameTime="30" nomobileObstacleRange="1|2" mobileObstacleRange="0|1" mobileSpeed="50|60")";
    if (!sAttrs.empty()) {
      // The name keeps its equals sign, and the search puts a space before it. Without that space,
      // mobileObstacleRange= would be found inside nomobileObstacleRange= and the wrong attribute
      // replaced.
      const std::string sName = sAttrs.substr(0, sAttrs.find('=') + 1);
      const std::size_t nAt = sData.find(" " + sName);
      if (nAt == std::string::npos) {
        // An attribute the base lacks, such as nTargetMax, is appended.
        sData += " " + sAttrs;
      } else {
        // The inner search finds the opening quote and the outer one the closing quote. The
        // replacement starts after the space and runs through the closing quote, so the attributes
        // stay separated.
        const std::size_t nEnd = sData.find('"', sData.find('"', nAt) + 1);
        sData.replace(nAt + 1, nEnd - nAt, sAttrs);
      }
    }
    return "<SNOWARENA><DATA " + sData + ">" + sGrid + sSeq + "</DATA>" + sMore + sBoot + "</SNOWARENA>";
  };
  // The playable grid: the two cells of group 2 are side by side, one cell takes a fixed obstacle,
  // and zeros remain for targets.
  const std::string sGrid = R"(<GRID nRows="2" nCols="3"><ROW row="0 2 2"/><ROW row="1 0 0"/></GRID>)";
  const std::string sSeq = R"(<SEQUENCE startTime="0" itemsBySecond="1"/>)";
  struct Case {
    std::string sXml, sReason;
  };
  // Each case pairs a table with words its refusal must contain. In the grid with three 3s, the
  // last one touches the others only at a corner, which does not count as adjacent. A second
  // sequence starting at the same time as the first is refused too, and the cut-off XML must name
  // the resource.
  const Case cases[] = {
      {table("", R"(<GRID nRows="2" nCols="3"><ROW row="0 2 0"/><ROW row="1 0 0"/></GRID>)", sSeq), "single cell"},
      {table("", R"(<GRID nRows="2" nCols="3"><ROW row="2 0 2"/><ROW row="1 0 0"/></GRID>)", sSeq),
       "apart from the others"},
      {table("", R"(<GRID nRows="2" nCols="3"><ROW row="3 3 0"/><ROW row="0 0 3"/></GRID>)", sSeq),
       "apart from the others"},
      {table("", R"(<GRID nRows="2" nCols="3"><ROW row="1 2 2"/><ROW row="1 1 1"/></GRID>)", sSeq), "no target cell"},
      {table("", R"(<GRID nRows="3" nCols="3"><ROW row="0 2 2"/><ROW row="1 0 0"/></GRID>)", sSeq), "rows, not nRows"},
      {table("", R"(<GRID nRows="2" nCols="3"><ROW row="0 2 2"/><ROW row="1 0"/></GRID>)", sSeq), "nCols cells"},
      {table("", R"(<GRID nRows="0" nCols="3"></GRID>)", sSeq), "no cell"},
      {table("", R"(<GRID nRows="1" nCols="2"><ROW row="0 x"/></GRID>)", sSeq), "x"},
      {table("nomobileObstacleRange=\"3|2\"", sGrid, sSeq), "nomobileObstacleRange"},
      {table("mobileObstacleRange=\"-1|2\"", sGrid, sSeq), "mobileObstacleRange"},
      {table("mobileSpeed=\"0|10\"", sGrid, sSeq), "mobileSpeed"},
      {table("nTargetMax=\"0\"", sGrid, sSeq), "nTargetMax"},
      {table("", sGrid, ""), "no sequence"},
      {table("", sGrid, sSeq + R"(<SEQUENCE startTime="0" itemsBySecond="1"/>)"), "starts before"},
      {table("", sGrid, R"(<SEQUENCE startTime="0" itemsBySecond="0"/>)"), "shows no target"},
      {table("", sGrid, R"(<SEQUENCE startTime="0" goldTargetChance="1.5"/>)"), "goldTargetChance"},
      {table("", sGrid, sSeq,
             R"(<DATA gameTime="20" nomobileObstacleRange="1|2" mobileObstacleRange="0|1"
          mobileSpeed="50|60">)" +
                 sGrid + sSeq + "</DATA>"),
       "gameTime differs"},
      {"<SNOWARENA><DATA gameTime=\"30\"", "GameDesign/SnowArena"},
  };
  for (const Case& k : cases) {
    try {
      SA_Balancing::ReadRecords(k.sXml);
      // Reached only when no exception came, so an accepted table fails the test and the loop
      // still goes on to the other cases.
      ADD_FAILURE() << "accepted: " << k.sXml;
    } catch (const DesignTableError& e) {
      // Matching on a part of the message ties each refusal to its own cause, since the exception
      // type is the same for all.
      EXPECT_NE(std::string(e.what()).find(k.sReason), std::string::npos) << e.what();
    }
  }
  // The same table with a playable grid reads.
  EXPECT_EQ(SA_Balancing::ReadRecords(table("", sGrid, sSeq)).m_datas.size(), 1u);
}

TEST_F(SA_BalancingTest, RefusesBotCurvesOutsideTheirRange) {
  const std::string sData = R"(<DATA gameTime="30" mobileSpeed="50|60">
    <GRID nRows="1" nCols="1"><ROW row="0"/></GRID><SEQUENCE startTime="0"/></DATA>)";
  // In turn: a target rate of 0, a missing random delta curve, a gold share of 1.2, which is above
  // 1, and a curve id the table does not know.
  for (const char* sBoot : {
           R"(<BOOT><CURVE id="targetBySecond"><KEY time="0" value="0"/></CURVE>
             <CURVE id="targetBySecondRandomDelta"><KEY time="0" value="0"/></CURVE>
             <CURVE id="goldTargetPercent"><KEY time="0" value="0.5"/></CURVE></BOOT>)",
           R"(<BOOT><CURVE id="targetBySecond"><KEY time="0" value="1"/></CURVE>
             <CURVE id="goldTargetPercent"><KEY time="0" value="0.5"/></CURVE></BOOT>)",
           R"(<BOOT><CURVE id="targetBySecond"><KEY time="0" value="1"/></CURVE>
             <CURVE id="targetBySecondRandomDelta"><KEY time="0" value="0"/></CURVE>
             <CURVE id="goldTargetPercent"><KEY time="0" value="1.2"/></CURVE></BOOT>)",
           R"(<BOOT><CURVE id="speed"><KEY time="0" value="1"/></CURVE></BOOT>)",
       }) {
    // Only the exception type is checked here, so the shared DATA part has to stay readable by
    // itself for the curves to be what is refused.
    EXPECT_THROW(SA_Balancing::ReadRecords("<SNOWARENA>" + sData + sBoot + "</SNOWARENA>"), DesignTableError) << sBoot;
  }
}

TEST_F(SA_BalancingTest, AComponentLoadsTheResource) {
  auto& balancing = scene().CreateObject("Balancing").AddComponent<SA_Balancing>();
  balancing.LoadResource();
  // Two empty lists would match as well; the first test is the one that requires the shipped play
  // records to be present.
  EXPECT_EQ(balancing.m_datas.size(), Shipped().m_datas.size());
  EXPECT_EQ(balancing.m_bootDatas.size(), Shipped().m_bootDatas.size());
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
}

}  // namespace
