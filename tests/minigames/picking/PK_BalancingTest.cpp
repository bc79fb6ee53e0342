/*
 * Checks the records of PK_Balancing along three paths: the shipped ones fetched through a probe,
 * XML text handed straight to ReadRecords, and a component that fills its own lists with
 * LoadResource. The shipped data is tested for rules that hold across records, not for exact
 * values, so it can be retuned without touching the tests. Exact values are tested only on a small
 * inline document. The refusal cases start from a minimal valid document and spoil one thing at a
 * time, so the reason in the error can be tied to that one defect.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "account/design/DesignTable.h"
#include "engine/Context.h"
#include "flow/SceneData.h"
#include "minigames/picking/PK_Balancing.h"
#include "minigames/picking/PK_Item.h"
#include "tests/minigames/framework/MiniGameTables.h"
#include "tests/testing/Testing.h"

// The picking game's design table and scene values: the shipped records, and the records the
// game could not play.
namespace {

using Difficulty = BattleContext::MiniGameDifficulty;
using Type = PK_ItemType;

class PK_BalancingTest : public testing_support::DeviceTest {
 protected:
  // Fetches the records anew at each call and returns them by value, so a test holds its own copy.
  PK_Balancing::Records Shipped() { return probe::ShippedRecords<PK_Balancing>(device()); }
};

TEST_F(PK_BalancingTest, TheShippedRecordsLoadAndEndTheRoundTogether) {
  const PK_Balancing::Records records = Shipped();
  // Must stop the test here when the list is empty, because front() is called on it further down.
  ASSERT_FALSE(records.m_datas.empty());
  // A set keeps one entry per distinct value, so a size of 1 at the end means that all the records
  // share one gameTime.
  std::set<int> gameTimes;
  for (const auto& data : records.m_datas) {
    gameTimes.insert(data.gameTime);
    EXPECT_GE(data.m_playerLevelAccepted.x, 1) << "levels count from 1";
    // Equal bounds pass, so a record may serve a single level.
    EXPECT_LE(data.m_playerLevelAccepted.x, data.m_playerLevelAccepted.y);
  }
  // The client times the round with the host's record, but both must end together anyway.
  EXPECT_EQ(gameTimes.size(), 1u);
  // The first-time tutorial plays record 0 and the first bot record.
  EXPECT_EQ(records.m_datas.front().gameDifficulty, Difficulty::easy);
  EXPECT_EQ(records.m_bootDatas.front().bootDifficulty, Difficulty::easy);
  std::set<Difficulty> difficulties;
  for (const auto& boot : records.m_bootDatas) difficulties.insert(boot.bootDifficulty);
  EXPECT_EQ(difficulties.size(), 5u) << "a bot record for every difficulty";
  // Every kind falls; the speed ratios are scene values.
  const SceneData& scene = SceneData::Of(PK_Item::SCENE_DATA);
  for (Type type : qvEnumValueList<Type>) {
    // The key is built from the enumerator's name, for example "Speed.basic". Renaming or adding a
    // kind in PK_ItemType therefore requires a matching scene value.
    const std::string sId = "Speed." + std::string(qvEnumName(type));
    EXPECT_TRUE(scene.Has(sId)) << sId;
    EXPECT_GT(scene.Float(sId, 0), 0) << sId;
  }
}

TEST_F(PK_BalancingTest, ReadsEveryFieldOfARecord) {
  const auto records = PK_Balancing::ReadRecords(R"(<PICKING>
    <DATA gameDifficulty="hard" playerLevelAccepted="4|9" gameTime="25" fTolerance="90" fPerfectTolerance="30" referenceSpeed="510">
     <SEQUENCE startTime="0" nLanes="3" itemsBySecond="1.5" basic="4" fast="2"/>
     <SEQUENCE startTime="8.5" nLanes="5" itemsBySecond="2.5" doubleTouch="1" bad="3" doubleTouchOther="0.5"/>
    </DATA>
    <BOOT bootDifficulty="champion" miniGamelevel="1|3" bUseNewBehavior="true">
     <CURVE id="goodItemChance"><KEY time="0" value="0.5"/><KEY time="1" value="0.9"/></CURVE>
     <CURVE id="badItemChance"><KEY value="0.7"/></CURVE>
     <CURVE id="perfectChance"><KEY value="0.2"/></CURVE>
    </BOOT></PICKING>)");
  ASSERT_EQ(records.m_datas.size(), 1u);
  const auto& data = records.m_datas[0];
  EXPECT_EQ(data.gameDifficulty, Difficulty::hard);
  // The "4|9" of the attribute is split at the bar into x and y, the lowest and highest level.
  EXPECT_EQ(data.m_playerLevelAccepted, engine::Vector2(4, 9));
  EXPECT_EQ(data.gameTime, 25);
  EXPECT_EQ(data.fTolerance, 90);
  EXPECT_EQ(data.fPerfectTolerance, 30);
  EXPECT_EQ(data.referenceSpeed, 510);
  ASSERT_EQ(data.sequencesArray.size(), 2u);
  const auto& s = data.sequencesArray[1];
  EXPECT_EQ(s.startTime, 8.5f);
  EXPECT_EQ(s.nLanes, 5);
  EXPECT_EQ(s.itemsBySecond, 2.5f);
  // The weights come out in the order basic, fast, doubleTouch, bad, doubleTouchOther, whatever
  // the order of the attributes. Those left out of the XML read as 0, here basic and fast.
  EXPECT_EQ(s.itemsWeight.ToArray(), (std::array<float, 5>{0, 0, 1, 3, 0.5f}));
  EXPECT_EQ(data.sequencesArray[0].itemsWeight.ToArray(), (std::array<float, 5>{4, 2, 0, 0, 0}));
  ASSERT_EQ(records.m_bootDatas.size(), 1u);
  const auto& boot = records.m_bootDatas[0];
  EXPECT_EQ(boot.bootDifficulty, Difficulty::champion);
  EXPECT_EQ(boot.miniGamelevel, engine::Vector2(1, 3));
  EXPECT_TRUE(boot.bUseNewBehavior);
  // Halfway between the keys 0.5 at time 0 and 0.9 at time 1, the curve gives 0.7.
  EXPECT_FLOAT_EQ(boot.goodItemChance.Evaluate(0.5f), 0.7f);
  // A curve with a single key and no time holds that key's value, here even at 0.9.
  EXPECT_FLOAT_EQ(boot.badItemChance.Evaluate(0.9f), 0.7f);
  EXPECT_FLOAT_EQ(boot.perfectChance.Evaluate(0.1f), 0.2f);
}

TEST_F(PK_BalancingTest, RefusesRecordsTheGameCouldNotPlay) {
  // The least a bot record needs when bUseNewBehavior is not set: these two curves. With the flag
  // set, the cases below ask for the three chance curves instead.
  const std::string sBoot =
      R"(<BOOT><CURVE id="clickBySecond"><KEY value="1"/></CURVE><CURVE id="goodClickPercent"><KEY value="1"/></CURVE></BOOT>)";
  const std::string sSeq0 = R"(<SEQUENCE startTime="0" nLanes="3"/>)";
  // Pairs the DATA under test with a valid BOOT, so that only the DATA can be the cause of the
  // refusal; withBoot does the reverse.
  auto withData = [&](const std::string& sData) { return "<PICKING>" + sData + sBoot + "</PICKING>"; };
  auto withBoot = [&](const std::string& sBootXml) {
    return "<PICKING><DATA>" + sSeq0 + "</DATA>" + sBootXml + "</PICKING>";
  };
  struct Case {
    std::string sXml;
    std::string sReason;
  };
  // Each reason is a fragment to be found in the error's text. Two sequences both starting at 0
  // are refused, so start times must strictly increase. A click rate that falls to 0 at its last
  // key is enough to refuse the curve. The last case leaves the closing DATA tag without its
  // bracket, so the XML itself is malformed and the error is expected to name the table.
  const Case cases[] = {
      {"<PICKING>" + sBoot + "</PICKING>", "no DATA record"},
      {"<PICKING><DATA>" + sSeq0 + "</DATA></PICKING>", "no BOOT record"},
      {withData("<DATA></DATA>"), "has no sequence"},
      {withData(R"(<DATA gameTime="0">)" + sSeq0 + "</DATA>"), "has no play time"},
      {withData(R"(<DATA fTolerance="0">)" + sSeq0 + "</DATA>"), "fTolerance is not positive"},
      {withData(R"(<DATA fTolerance="40" fPerfectTolerance="50">)" + sSeq0 + "</DATA>"),
       "fPerfectTolerance is outside 0..fTolerance"},
      {withData(R"(<DATA referenceSpeed="-1">)" + sSeq0 + "</DATA>"), "referenceSpeed is not positive"},
      {withData("<DATA>" + sSeq0 + sSeq0 + "</DATA>"), "starts before the one above"},
      {withData(R"(<DATA><SEQUENCE startTime="0"/></DATA>)"), "has no lane"},
      {withData(R"(<DATA><SEQUENCE nLanes="2" itemsBySecond="0"/></DATA>)"), "drops no item"},
      {withData(R"(<DATA><SEQUENCE nLanes="2" bad="-1"/></DATA>)"), "has a negative weight"},
      {withData(R"(<DATA gameDifficulty="brutal">)" + sSeq0 + "</DATA>"), "brutal"},
      {withBoot(R"(<BOOT><CURVE id="goodClickPercent"><KEY value="1"/></CURVE></BOOT>)"), "has no clickBySecond curve"},
      {withBoot(
           R"(<BOOT><CURVE id="clickBySecond"><KEY value="1"/><KEY time="1" value="0"/></CURVE><CURVE id="goodClickPercent"><KEY value="1"/></CURVE></BOOT>)"),
       "clickBySecond reaches 0"},
      {withBoot(
           R"(<BOOT bUseNewBehavior="true"><CURVE id="goodItemChance"><KEY value="1"/></CURVE><CURVE id="badItemChance"><KEY value="1"/></CURVE></BOOT>)"),
       "has no perfectChance curve"},
      {withBoot(
           R"(<BOOT bUseNewBehavior="true"><CURVE id="goodItemChance"><KEY value="1.5"/></CURVE><CURVE id="badItemChance"><KEY value="1"/></CURVE><CURVE id="perfectChance"><KEY value="1"/></CURVE></BOOT>)"),
       "goodItemChance leaves 0..1"},
      {withBoot(R"(<BOOT><CURVE id="speed"><KEY value="1"/></CURVE></BOOT>)"), "is not a curve of the bot"},
      {"<PICKING><DATA>" + sSeq0 + "</DATA" + sBoot + "</PICKING>", "GameDesign/Picking"},
  };
  for (const Case& k : cases) {
    try {
      PK_Balancing::ReadRecords(k.sXml);
      // Reached only if nothing was thrown. It records the failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "read: " << k.sXml;
    } catch (const DesignTableError& e) {
      EXPECT_EQ(e.sTable(), PK_Balancing::RESOURCE_PATH);
      EXPECT_NE(std::string(e.what()).find(k.sReason), std::string::npos) << k.sReason << ": " << e.what();
    }
  }
}

TEST_F(PK_BalancingTest, AComponentLoadsTheResource) {
  auto& balancing = scene().CreateObject("Balancing").AddComponent<PK_Balancing>();
  balancing.LoadResource();
  // Compared with the probe's counts instead of fixed numbers, so adding a shipped record does not
  // break the test.
  EXPECT_EQ(balancing.m_datas.size(), Shipped().m_datas.size());
  EXPECT_EQ(balancing.m_bootDatas.size(), Shipped().m_bootDatas.size());
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
}

}  // namespace
