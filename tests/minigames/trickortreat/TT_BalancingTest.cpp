/*
 * Checks how the design table is turned from XML into records, and which tables are turned down.
 * One test reads the shipped table and the scene values and holds them to the limits play depends
 * on, while another parses a small table written inline and compares it field by field. The
 * refusal test feeds ReadRecords tables with a single defect and expects a DesignTableError that
 * names the resource and the reason. The last test loads through the component and compares its
 * record counts with those the fixture reads.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "account/design/DesignTable.h"
#include "engine/Context.h"
#include "flow/SceneData.h"
#include "minigames/trickortreat/TT_Balancing.h"
#include "minigames/trickortreat/TT_TrickOrTreat.h"
#include "tests/minigames/framework/MiniGameTables.h"
#include "tests/testing/Testing.h"

// Trick or treat's design table and scene values: the shipped records, and the records the game
// could not play.
namespace {

using Difficulty = BattleContext::MiniGameDifficulty;
using Type = TT_CandyType;
using Types = TT_TrickOrTreatTypes;

class TT_BalancingTest : public testing_support::DeviceTest {
 protected:
  // Returns the records by value, so a caller must keep them in a variable before looping over
  // their vectors, as the first test does.
  TT_Balancing::Records Shipped() { return probe::ShippedRecords<TT_Balancing>(device()); }
};

// The limits here are checked on the real data, so an edit to the shipped table or the scene
// values can fail this test without any code change.
TEST_F(TT_BalancingTest, TheShippedRecordsLoadAndEndTheRoundTogether) {
  const TT_Balancing::Records records = Shipped();
  // Fatal on purpose: with no records the loop would check nothing, and front() further down would
  // be undefined.
  ASSERT_FALSE(records.m_datas.empty());
  std::set<int> gameTimes;
  for (const auto& data : records.m_datas) {
    // A set keeps one copy of equal times, so its size after the loop tells whether the records
    // agree: 30 and 30 leave one entry, 30 and 40 leave two.
    gameTimes.insert(data.gameTime);
    EXPECT_GE(data.m_playerLevelAccepted.x, 1) << "levels count from 1";
    EXPECT_LE(data.m_playerLevelAccepted.x, data.m_playerLevelAccepted.y);
    // A grid needs a cell outside the centre block. Up to 3 x 3 every cell counts as centre, while
    // 3 x 4 has outer cells in its first and last rows.
    EXPECT_TRUE(Types::HasOuterCell(data.nGridColumnCount, data.nGridRowCount));
    // The pools hold ten of each kind; the permanent enemies fit in them.
    EXPECT_LE(data.nPumpkyCount, TT_TrickOrTreat::POOL_SIZE);
    EXPECT_LE(data.nFrankyCount, TT_TrickOrTreat::POOL_SIZE);
  }
  EXPECT_EQ(gameTimes.size(), 1u);
  EXPECT_EQ(records.m_datas.front().gameDifficulty, Difficulty::easy);
  EXPECT_EQ(records.m_bootDatas.front().bootDifficulty, Difficulty::easy);
  // Gathered into a set so that two bot records of one difficulty count once; five entries
  // therefore mean five different difficulties.
  std::set<Difficulty> difficulties;
  for (const auto& boot : records.m_bootDatas) difficulties.insert(boot.bootDifficulty);
  EXPECT_EQ(difficulties.size(), 5u) << "a bot record for every difficulty";
  const SceneData& scene = SceneData::Of(TT_TrickOrTreat::SCENE_DATA);
  // The fallback of 0 makes a missing value fail the second check too; the first check tells a
  // missing value from one that is present but not positive.
  for (const char* sId : {"Area.Width", "Area.Height", "BadPointsLost", "InvincibleTime"}) {
    EXPECT_TRUE(scene.Has(sId)) << sId;
    EXPECT_GT(scene.Float(sId, 0), 0) << sId;
  }
  for (Type type : qvEnumValueList<Type>) {
    // The key is built from the enumerator's name, as in Candy.gold.PointCoeff, so renaming a
    // candy type also means renaming its scene values. ShowTime only has to be present, whereas
    // PointCoeff must be above 0.
    const std::string sName(qvEnumName(type));
    EXPECT_GT(scene.Float("Candy." + sName + ".PointCoeff", 0), 0) << sName;
    EXPECT_TRUE(scene.Has("Candy." + sName + ".ShowTime")) << sName;
  }
}

TEST_F(TT_BalancingTest, ReadsEveryFieldOfARecord) {
  // Each sequence leaves out some weights, and the second BOOT curve has a key without a time, so
  // the defaults for missing attributes are covered as well.
  const auto records = TT_Balancing::ReadRecords(R"(<TRICKORTREAT>
    <DATA gameDifficulty="hard" playerLevelAccepted="4|9" gameTime="25" nGridColumnCount="5" nGridRowCount="3"
          nPumpkyCount="2" fPumpkySpeed="150|210" nFrankyCount="1" fFrankySpeed="80|95" nCandyMax="6">
     <SEQUENCE startTime="0" itemsBySecond="1.5" normal="4" gold="2" ghostBySecond="0"/>
     <SEQUENCE startTime="8.5" itemsBySecond="2.5" flash="1" ghostBySecond="0.5" fGhostSpeed="200|260"/>
    </DATA>
    <BOOT bootDifficulty="champion" miniGamelevel="1|3" minTimeBeforeEnemyHit="3|5" timeToTakeCandy="0.5|1.5">
     <CURVE id="percentChanceToBeHitByEnemy"><KEY time="0" value="0.2"/><KEY time="1" value="0.4"/></CURVE>
     <CURVE id="percentChanceToTakeFlashCandy"><KEY value="0.7"/></CURVE>
    </BOOT></TRICKORTREAT>)");
  ASSERT_EQ(records.m_datas.size(), 1u);
  const auto& data = records.m_datas[0];
  EXPECT_EQ(data.gameDifficulty, Difficulty::hard);
  EXPECT_EQ(data.m_playerLevelAccepted, engine::Vector2(4, 9));
  EXPECT_EQ(data.gameTime, 25);
  EXPECT_EQ(data.nGridColumnCount, 5);
  EXPECT_EQ(data.nGridRowCount, 3);
  EXPECT_EQ(data.nPumpkyCount, 2);
  EXPECT_EQ(data.fPumpkySpeed, engine::Vector2(150, 210));
  EXPECT_EQ(data.nFrankyCount, 1);
  EXPECT_EQ(data.fFrankySpeed, engine::Vector2(80, 95));
  EXPECT_EQ(data.nCandyMax, 6);
  ASSERT_EQ(data.sequencesArray.size(), 2u);
  // The array order is normal, flash, gold. The first sequence gives normal 4 and gold 2 but no
  // flash, which reads as 0.
  EXPECT_EQ(data.sequencesArray[0].candyWeight.ToArray(), (std::array<float, 3>{4, 0, 2}));
  EXPECT_EQ(data.sequencesArray[0].ghostBySecond, 0);
  const auto& s = data.sequencesArray[1];
  EXPECT_EQ(s.startTime, 8.5f);
  EXPECT_EQ(s.itemsBySecond, 2.5f);
  EXPECT_EQ(s.candyWeight.ToArray(), (std::array<float, 3>{0, 1, 0}));
  EXPECT_EQ(s.ghostBySecond, 0.5f);
  EXPECT_EQ(s.fGhostSpeed, engine::Vector2(200, 260));
  ASSERT_EQ(records.m_bootDatas.size(), 1u);
  const auto& boot = records.m_bootDatas[0];
  EXPECT_EQ(boot.bootDifficulty, Difficulty::champion);
  EXPECT_EQ(boot.miniGamelevel, engine::Vector2(1, 3));
  EXPECT_EQ(boot.minTimeBeforeEnemyHit, engine::Vector2(3, 5));
  EXPECT_EQ(boot.timeToTakeCandy, engine::Vector2(0.5f, 1.5f));
  // Halfway between the keys 0.2 at time 0 and 0.4 at time 1 the curve gives 0.3. The curve with a
  // single key holds its 0.7 at any time asked for here.
  EXPECT_FLOAT_EQ(boot.percentChanceToBeHitByEnemy.Evaluate(0.5f), 0.3f);
  EXPECT_FLOAT_EQ(boot.percentChanceToTakeFlashCandy.Evaluate(0.9f), 0.7f);
}

TEST_F(TT_BalancingTest, RefusesRecordsTheGameCouldNotPlay) {
  // A bot record that passes with its other attributes left to their defaults, so a table made by
  // withData can only be refused for its DATA part.
  const std::string sBoot =
      R"(<BOOT><CURVE id="percentChanceToBeHitByEnemy"><KEY value="0.5"/></CURVE><CURVE id="percentChanceToTakeFlashCandy"><KEY value="0.5"/></CURVE></BOOT>)";
  const std::string sSeq0 = R"(<SEQUENCE startTime="0"/>)";
  auto withData = [&](const std::string& sData) { return "<TRICKORTREAT>" + sData + sBoot + "</TRICKORTREAT>"; };
  // The counterpart of withData: the DATA part is sound and the BOOT part under test is the one at
  // fault.
  auto withBoot = [&](const std::string& sBootXml) {
    return "<TRICKORTREAT><DATA>" + sSeq0 + "</DATA>" + sBootXml + "</TRICKORTREAT>";
  };
  // Varies only the grid size: grid(3, 4) writes 3 columns and 4 rows around one plain sequence.
  // The refused sizes and the accepted ones at the end of the test both come from here.
  auto grid = [&](int C, int R) {
    return withData(R"(<DATA nGridColumnCount=")" + std::to_string(C) + R"(" nGridRowCount=")" + std::to_string(R) +
                    R"(">)" + sSeq0 + "</DATA>");
  };
  struct Case {
    std::string sXml;
    // A part of the expected message, not the whole of it, so the wording around it may change
    // freely.
    std::string sReason;
  };
  // Each table breaks one rule, so the reason found points to one check. Two sequences that both
  // start at 0 are refused, which means start times must strictly rise. The last table has an
  // unclosed DATA end tag and fails as XML, so its message is matched by the table's path instead
  // of a rule.
  const Case cases[] = {
      {"<TRICKORTREAT>" + sBoot + "</TRICKORTREAT>", "no DATA record"},
      {"<TRICKORTREAT><DATA>" + sSeq0 + "</DATA></TRICKORTREAT>", "no BOOT record"},
      {withData("<DATA></DATA>"), "has no sequence"},
      {withData(R"(<DATA gameTime="0">)" + sSeq0 + "</DATA>"), "has no play time"},
      {withData("<DATA>" + sSeq0 + R"(</DATA><DATA gameTime="40">)" + sSeq0 + "</DATA>"),
       "DATA 1 plays longer or shorter than DATA 0"},
      // Every cell of these grids is a centre cell.
      {grid(3, 3), "every cell is a centre cell"},
      {grid(2, 2), "every cell is a centre cell"},
      {grid(1, 3), "every cell is a centre cell"},
      {grid(0, 4), "a grid without cells"},
      {grid(4, 100000), "a grid over 100 cells wide or high"},
      {withData(R"(<DATA nGridColumnCount="1" nGridRowCount="5" nPumpkyCount="1">)" + sSeq0 + "</DATA>"),
       "ring too thin"},
      {withData(R"(<DATA nCandyMax="0">)" + sSeq0 + "</DATA>"), "no room for a candy"},
      {withData(R"(<DATA nFrankyCount="-1">)" + sSeq0 + "</DATA>"), "negative enemy count"},
      {withData(R"(<DATA nPumpkyCount="1" fPumpkySpeed="200|100">)" + sSeq0 + "</DATA>"),
       "fPumpkySpeed is not a positive min|max"},
      {withData(R"(<DATA nFrankyCount="1" fFrankySpeed="0|100">)" + sSeq0 + "</DATA>"),
       "fFrankySpeed is not a positive min|max"},
      {withData("<DATA>" + sSeq0 + sSeq0 + "</DATA>"), "starts before the one above"},
      {withData(R"(<DATA><SEQUENCE itemsBySecond="0"/></DATA>)"), "drops no candy"},
      {withData(R"(<DATA><SEQUENCE ghostBySecond="-1"/></DATA>)"), "negative ghost rate"},
      {withData(R"(<DATA><SEQUENCE fGhostSpeed="0|0"/></DATA>)"), "fGhostSpeed is not a positive min|max"},
      {withData(R"(<DATA><SEQUENCE gold="-1"/></DATA>)"), "has a negative weight"},
      {withData(R"(<DATA gameDifficulty="brutal">)" + sSeq0 + "</DATA>"), "brutal"},
      {withBoot(R"(<BOOT><CURVE id="percentChanceToTakeFlashCandy"><KEY value="1"/></CURVE></BOOT>)"),
       "has no percentChanceToBeHitByEnemy curve"},
      {withBoot(
           R"(<BOOT><CURVE id="percentChanceToBeHitByEnemy"><KEY value="1.5"/></CURVE><CURVE id="percentChanceToTakeFlashCandy"><KEY value="1"/></CURVE></BOOT>)"),
       "percentChanceToBeHitByEnemy leaves 0..1"},
      {withBoot(
           R"(<BOOT minTimeBeforeEnemyHit="0|2"><CURVE id="percentChanceToBeHitByEnemy"><KEY value="1"/></CURVE><CURVE id="percentChanceToTakeFlashCandy"><KEY value="1"/></CURVE></BOOT>)"),
       "minTimeBeforeEnemyHit is not a positive min|max"},
      {withBoot(
           R"(<BOOT timeToTakeCandy="2|1"><CURVE id="percentChanceToBeHitByEnemy"><KEY value="1"/></CURVE><CURVE id="percentChanceToTakeFlashCandy"><KEY value="1"/></CURVE></BOOT>)"),
       "timeToTakeCandy is not a min|max from 0"},
      {withBoot(R"(<BOOT><CURVE id="speed"><KEY value="1"/></CURVE></BOOT>)"), "is not a curve of the bot"},
      {"<TRICKORTREAT><DATA>" + sSeq0 + "</DATA" + sBoot + "</TRICKORTREAT>", "GameDesign/TrickOrTreat"},
  };
  for (const Case& k : cases) {
    try {
      TT_Balancing::ReadRecords(k.sXml);
      // Reached only when ReadRecords did not throw. The failure is not fatal, so the remaining
      // cases still run, and the XML is printed to show which one got through.
      ADD_FAILURE() << "read: " << k.sXml;
    } catch (const DesignTableError& e) {
      // Only DesignTableError is caught; an exception of another type would leave the loop and
      // fail the whole test.
      EXPECT_EQ(e.sTable(), TT_Balancing::RESOURCE_PATH);
      EXPECT_NE(std::string(e.what()).find(k.sReason), std::string::npos) << k.sReason << ": " << e.what();
    }
  }
  // The default grid, and grids of four columns or four rows, are played.
  for (auto [C, R] : {std::pair{3, 4}, std::pair{4, 3}, std::pair{4, 1}, std::pair{1, 4}})
    EXPECT_NO_THROW(TT_Balancing::ReadRecords(grid(C, R))) << C << "x" << R;
}

TEST_F(TT_BalancingTest, AComponentLoadsTheResource) {
  auto& balancing = scene().CreateObject("Balancing").AddComponent<TT_Balancing>();
  balancing.LoadResource();
  // Compares counts only; the contents of the records are checked by the tests above.
  EXPECT_EQ(balancing.m_datas.size(), Shipped().m_datas.size());
  EXPECT_EQ(balancing.m_bootDatas.size(), Shipped().m_bootDatas.size());
  // LoadResource is called without a try block or a result to check, so the log is inspected for
  // errors as well as the record counts.
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
}

}  // namespace
