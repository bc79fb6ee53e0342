/*
 * Checks how the great climbing's XML design table is read, first on the shipped resource and then
 * on small hand-written tables. ReadRecords turns text and a cell size into two lists, play
 * records and bot records, and throws a DesignTableError when a rule is broken. LoadResource fills
 * a component's lists from the shipped resource and logs an error instead. The last test spoils
 * one rule at a time and looks for the matching reason in the message.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "account/design/DesignTable.h"
#include "engine/Context.h"
#include "minigames/greatclimbing/GC_Balancing.h"
#include "tests/testing/Testing.h"

// The great climbing's design table: the shipped records, and the records the game could not play.
namespace {

using Difficulty = BattleContext::MiniGameDifficulty;
// The wall's cell size given to the reader, against which grip distances are judged. A distMax of
// 380 stays inside one cell and is refused, while 600 reaches past it.
constexpr float S = 384;

class GC_BalancingTest : public testing_support::DeviceTest {
 protected:
  // Parses the shipped text afresh on each call. The check is an EXPECT because a fatal assertion
  // cannot be used in a function that returns a value; value_or then avoids reading an absent
  // optional.
  GC_Balancing::Records Shipped() {
    const std::optional<std::string> sText = device().resources().LoadText(std::string(GC_Balancing::RESOURCE_PATH));
    EXPECT_TRUE(sText.has_value());
    return GC_Balancing::ReadRecords(sText.value_or(""), S);
  }
};

TEST_F(GC_BalancingTest, TheShippedRecordsLoadAndEndTheRoundTogether) {
  const GC_Balancing::Records records = Shipped();
  // Fatal, since front() is called on this list further down.
  ASSERT_FALSE(records.m_greatClimbingDatas.empty());
  // A set folds equal times together, so a size of one at the end proves that all records agree.
  std::set<int> gameTimes;
  for (const auto& data : records.m_greatClimbingDatas) {
    gameTimes.insert(data.gameTime);
    EXPECT_GE(data.m_playerLevelAccepted.x, 1) << "levels count from 1";
    EXPECT_LE(data.m_playerLevelAccepted.x, data.m_playerLevelAccepted.y);
    EXPECT_FALSE(data.sequencesArray.empty());
  }
  // Clients time the round with the host's record, and every record has the same time anyway.
  EXPECT_EQ(gameTimes.size(), 1u);
  EXPECT_EQ(records.m_greatClimbingDatas.front().gameDifficulty, Difficulty::easy);
  // Several bot records may share a difficulty, so distinct values are counted rather than
  // records.
  std::set<Difficulty> difficulties;
  for (const auto& boot : records.m_greatClimbingBootDatas) {
    difficulties.insert(boot.bootDifficulty);
    EXPECT_FALSE(boot.altEvolution.empty());
  }
  EXPECT_EQ(records.m_greatClimbingBootDatas.front().bootDifficulty, Difficulty::easy);
  EXPECT_EQ(difficulties.size(), 5u) << "a bot record for every difficulty";
}

TEST_F(GC_BalancingTest, AComponentLoadsTheResource) {
  auto& balancing = scene().CreateObject("Balancing").AddComponent<GC_Balancing>();
  balancing.LoadResource(S);
  // Only the sizes are compared: the component must end up with as many records as a direct parse
  // with the same cell size.
  EXPECT_EQ(balancing.m_greatClimbingDatas.size(), Shipped().m_greatClimbingDatas.size());
  EXPECT_EQ(balancing.m_greatClimbingBootDatas.size(), Shipped().m_greatClimbingBootDatas.size());
  // Checked before the failing load below, which logs an error of its own.
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
  // A broken table leaves nothing to play, and says so.
  auto& small = scene().CreateObject("Small").AddComponent<GC_Balancing>();
  // The text is the same, but with cells of 10000 a band's distances no longer reach out of the
  // parent's cell, so the load fails.
  small.LoadResource(10000);
  EXPECT_TRUE(small.m_greatClimbingDatas.empty());
  // The exact count shows that the failure is reported once, not once per band or record.
  EXPECT_EQ(CountLogged(engine::LogType::Error, "never leave their parent's cell"), 1u);
}

TEST_F(GC_BalancingTest, ReadsEveryFieldOfARecord) {
  // The two bands differ on purpose. The first leaves out bAllowNeighborgForChildren and has a
  // fixed fAngle, so it needs no angleDispersionCurve. The second leaves out nextGripCount to show
  // its default, and its fAngle of -1 makes the dispersion curve compulsory.
  const auto records = GC_Balancing::ReadRecords(R"(<GREATCLIMBING>
    <DATA gameDifficulty="hard" playerLevelAccepted="4|9" gameTime="25">
     <SEQUENCE altitudeStart="0" distMin="400" distMax="600" fAngle="90" nextGripCount="1|3">
      <CURVE id="gripSizeProbability"><KEY time="0" value="0"/><KEY time="1" value="2"/></CURVE>
      <CURVE id="gripObstacleLifeProbability"><KEY time="0" value="1"/></CURVE>
     </SEQUENCE>
     <SEQUENCE altitudeStart="7.5" distMin="500" distMax="700" fAngle="-1" bAllowNeighborgForChildren="true">
      <CURVE id="angleDispersionCurve"><KEY time="0" value="-40"/><KEY time="1" value="40"/></CURVE>
      <CURVE id="gripSizeProbability"><KEY time="0" value="1"/></CURVE>
      <CURVE id="gripObstacleLifeProbability"><KEY time="0" value="3"/></CURVE>
     </SEQUENCE>
    </DATA>
    <BOOT bootDifficulty="champion" miniGamelevel="1|3" finalAltitude="18|23">
     <CURVE id="altEvolution"><KEY time="0" value="0"/><KEY time="1" value="1"/></CURVE>
     <CURVE id="altEvolution"><KEY time="0" value="0.5"/></CURVE>
    </BOOT></GREATCLIMBING>)",
                                                 S);
  // The size checks before an index are fatal, so a short list stops the test instead of being
  // read past its end.
  ASSERT_EQ(records.m_greatClimbingDatas.size(), 1u);
  const auto& data = records.m_greatClimbingDatas[0];
  EXPECT_EQ(data.gameDifficulty, Difficulty::hard);
  // A pair written "4|9" is read as x = 4 and y = 9, the lower and upper bounds.
  EXPECT_EQ(data.m_playerLevelAccepted, engine::Vector2(4, 9));
  EXPECT_EQ(data.gameTime, 25);
  ASSERT_EQ(data.sequencesArray.size(), 2u);
  const auto& a = data.sequencesArray[0];
  EXPECT_EQ(a.distMin, 400);
  EXPECT_EQ(a.distMax, 600);
  EXPECT_EQ(a.fAngle, 90);
  EXPECT_FALSE(a.bAllowNeighborgForChildren);
  EXPECT_EQ(a.nextGripCount, engine::Vector2(1, 3));
  EXPECT_FLOAT_EQ(a.gripSizeProbability.Evaluate(1), 2);
  const auto& b = data.sequencesArray[1];
  EXPECT_EQ(b.altitudeStart, 7.5f);
  EXPECT_TRUE(b.bAllowNeighborgForChildren);
  EXPECT_EQ(b.nextGripCount, engine::Vector2(2, 2)) << "the default";
  EXPECT_FLOAT_EQ(b.angleDispersionCurve.Evaluate(0), -40);
  // A curve with a single key is constant: its value at 0.3 is that of the key at 0.
  EXPECT_FLOAT_EQ(b.gripObstacleLifeProbability.Evaluate(0.3f), 3);
  ASSERT_EQ(records.m_greatClimbingBootDatas.size(), 1u);
  const auto& boot = records.m_greatClimbingBootDatas[0];
  EXPECT_EQ(boot.bootDifficulty, Difficulty::champion);
  EXPECT_EQ(boot.miniGamelevel, engine::Vector2(1, 3));
  EXPECT_EQ(boot.finalAltitude, engine::Vector2(18, 23));
  ASSERT_EQ(boot.altEvolution.size(), 2u);
  // Curves with the same id are kept in document order, so index 1 is the second one, whose only
  // key gives 0.5 at any time.
  EXPECT_FLOAT_EQ(boot.altEvolution[1].Evaluate(0.7f), 0.5f);
}

TEST_F(GC_BalancingTest, RefusesRecordsTheGameCouldNotPlay) {
  // The valid building blocks: the two curves a band must have, a band of 400 to 600, and a bot
  // with one curve. Each case changes one thing around them, so the refusal can be tied to a
  // single rule.
  const std::string sCurves =
      R"(<CURVE id="gripSizeProbability"><KEY value="1"/></CURVE><CURVE id="gripObstacleLifeProbability"><KEY value="0"/></CURVE>)";
  const std::string sBand = R"(<SEQUENCE distMin="400" distMax="600">)" + sCurves + "</SEQUENCE>";
  const std::string sBoot = R"(<BOOT><CURVE id="altEvolution"><KEY value="1"/></CURVE></BOOT>)";
  // Wraps one band with the given attributes and curves in a table whose bot is valid.
  auto Band = [&](const std::string& sAttributes, const std::string& sInner) {
    return "<GREATCLIMBING><DATA><SEQUENCE " + sAttributes + ">" + sInner + "</SEQUENCE></DATA>" + sBoot +
           "</GREATCLIMBING>";
  };
  // The reverse: the band is valid and the bot is the part under test.
  auto Boot = [&](const std::string& sBot) {
    return "<GREATCLIMBING><DATA>" + sBand + "</DATA>" + sBot + "</GREATCLIMBING>";
  };
  struct Case {
    std::string sXml;
    // A fragment that the error message must contain, not the whole message.
    std::string sReason;
  };
  // Some cases rest on numbers. With cells of 384, a distMax of 4000 is over ten cells, past the
  // limit of 8. Using sBand twice gives two bands with the same start altitude, so the second does
  // not begin above the first. An fAngle of -1 fails without a dispersion curve, and also with one
  // whose key is 200, beyond 180. The last table lacks the closing bracket of its DATA tag, so it
  // is malformed XML, and the message is only expected to name the table.
  const Case cases[] = {
      {"<GREATCLIMBING>" + sBoot + "</GREATCLIMBING>", "no DATA record"},
      {"<GREATCLIMBING><DATA>" + sBand + "</DATA></GREATCLIMBING>", "no BOOT record"},
      {"<GREATCLIMBING><DATA></DATA>" + sBoot + "</GREATCLIMBING>", "has no band"},
      {R"(<GREATCLIMBING><DATA gameTime="30">)" + sBand + R"(</DATA><DATA gameTime="31">)" + sBand + "</DATA>" + sBoot +
           "</GREATCLIMBING>",
       "different game times"},
      {R"(<GREATCLIMBING><DATA gameTime="0">)" + sBand + "</DATA>" + sBoot + "</GREATCLIMBING>", "no play time"},
      {"<GREATCLIMBING><DATA>" + sBand + sBand + "</DATA>" + sBoot + "</GREATCLIMBING>", "starts below the one above"},
      {Band(R"(distMin="700" distMax="600")", sCurves), "distance range is upside down"},
      {Band(R"(distMin="0" distMax="0")", sCurves), "never leave their parent's cell"},
      {Band(R"(distMin="0" distMax="380")", sCurves), "never leave their parent's cell"},
      {Band(R"(distMin="400" distMax="4000")", sCurves), "more than 8 cells away"},
      {Band(R"(distMin="400" distMax="600" nextGripCount="3|2")", sCurves), "child count range is upside down"},
      {Band(R"(distMin="400" distMax="600" nextGripCount="-1|2")", sCurves), "child count range is upside down"},
      {Band(R"(distMin="400" distMax="600" nextGripCount="2")", sCurves), "is not two numbers"},
      {Band(R"(distMin="400" distMax="600" fAngle="-1")", sCurves), "angleDispersionCurve has no keys"},
      {Band(R"(distMin="400" distMax="600" fAngle="-1")",
            sCurves + R"(<CURVE id="angleDispersionCurve"><KEY value="200"/></CURVE>)"),
       "angleDispersionCurve leaves -180..180"},
      {Band(R"(distMin="400" distMax="600")", R"(<CURVE id="gripObstacleLifeProbability"><KEY value="0"/></CURVE>)"),
       "gripSizeProbability has no keys"},
      {Band(
           R"(distMin="400" distMax="600")",
           R"(<CURVE id="gripSizeProbability"><KEY time="0" value="0"/><KEY time="1" value="2.6"/></CURVE><CURVE id="gripObstacleLifeProbability"><KEY value="0"/></CURVE>)"),
       "gripSizeProbability leaves 0..2"},
      {Band(
           R"(distMin="400" distMax="600")",
           R"(<CURVE id="gripSizeProbability"><KEY value="0"/></CURVE><CURVE id="gripObstacleLifeProbability"><KEY value="-0.6"/></CURVE>)"),
       "gripObstacleLifeProbability leaves 0..3"},
      {Band(
           R"(distMin="400" distMax="600")",
           R"(<CURVE id="gripSizeProbability"><KEY value="0"/></CURVE><CURVE id="gripObstacleLifeProbability"><KEY value="3.6"/></CURVE>)"),
       "gripObstacleLifeProbability leaves 0..3"},
      {Band(R"(distMin="400" distMax="600")", sCurves + R"(<CURVE id="speed"><KEY value="0"/></CURVE>)"),
       "is not a curve of a band"},
      {Boot("<BOOT></BOOT>"), "has no altEvolution curve"},
      {Boot(R"(<BOOT><CURVE id="altEvolution"><KEY value="1.2"/></CURVE></BOOT>)"), "altEvolution 0 leaves 0..1"},
      {Boot(R"(<BOOT><CURVE id="altEvolution"></CURVE></BOOT>)"), "altEvolution 0 has no keys"},
      {Boot(R"(<BOOT finalAltitude="20|15"><CURVE id="altEvolution"><KEY value="1"/></CURVE></BOOT>)"),
       "finalAltitude range is upside down"},
      {Boot(R"(<BOOT><CURVE id="altitude"><KEY value="1"/></CURVE></BOOT>)"), "is not a curve of the bot"},
      {R"(<GREATCLIMBING><DATA gameDifficulty="brutal">)" + sBand + "</DATA>" + sBoot + "</GREATCLIMBING>", "brutal"},
      {"<GREATCLIMBING><DATA>" + sBand + "</DATA" + sBoot + "</GREATCLIMBING>", "GameDesign/GreatClimbing"},
  };
  for (const Case& k : cases) {
    // A plain try block, rather than EXPECT_THROW, gives access to the exception's table and text.
    try {
      GC_Balancing::ReadRecords(k.sXml, S);
      // Reached only when the bad table was accepted. The failure is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << "read: " << k.sXml;
    } catch (const DesignTableError& e) {
      EXPECT_EQ(e.sTable(), GC_Balancing::RESOURCE_PATH);
      // The message and the XML are both printed, since the loop itself does not tell which case
      // failed.
      EXPECT_NE(std::string(e.what()).find(k.sReason), std::string::npos) << e.what() << "\n" << k.sXml;
    }
  }
}

}  // namespace
