/*
 * Checks the expressions game's balancing records from two sides: what the shipped table and the
 * scene built for it hold, and how the reader treats small tables written inline. Text goes
 * through EX_Balancing::ReadRecords, which returns phases, bot records and arrival curves together
 * or throws DesignTableError. The shipped records are then held against the sprites, spots and
 * curves of the instantiated controller, so a change to the table or to the scene can fail here.
 * Further tests cover the reward text in each language and the component that loads the same
 * resource by itself.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "account/design/DesignTable.h"
#include "engine/Context.h"
#include "flow/SceneData.h"
#include "minigames/expressions/EX_Balancing.h"
#include "minigames/expressions/EX_Expressions.h"
#include "tests/account/design/ContentTesting.h"
#include "tests/testing/Testing.h"
#include "toolkit/localisation/qvLanguageManager.h"

// The expressions game's design table and scene data: the shipped records, and the records the
// game could not play.
namespace {

using Difficulty = BattleContext::MiniGameDifficulty;

class EX_BalancingTest : public testing_support::DeviceTest {
 protected:
  // A resource that cannot be loaded becomes empty text, so the test goes on to the reader instead
  // of stopping here.
  std::string Text(std::string_view sPath) { return device().resources().LoadText(std::string(sPath)).value_or(""); }
  // Parses the table afresh on each call, so the records belong to the caller and no test sees
  // another's changes.
  EX_Balancing::Records Shipped() { return EX_Balancing::ReadRecords(Text(EX_Balancing::RESOURCE_PATH)); }
};

TEST_F(EX_BalancingTest, TheShippedRecordsLoadPlayAndEndTheRoundTogether) {
  const EX_Balancing::Records records = Shipped();
  // Stops the test on an empty list, because front() below would be undefined on one. The bot list
  // needs no such check: the reader refuses a table without a BOOT record.
  ASSERT_FALSE(records.m_datas.empty());
  std::set<int> gameTimes;
  std::set<Difficulty> difficulties;
  for (const auto& data : records.m_datas) {
    gameTimes.insert(data.gameTime);
    EXPECT_GE(data.m_playerLevelAccepted.x, 1) << "levels count from 1";
    EXPECT_LE(data.m_playerLevelAccepted.x, data.m_playerLevelAccepted.y);
    // Every phase starts within the round, so every phase plays.
    for (const auto& s : data.sequencesArray) EXPECT_LT(s.startTime, data.gameTime);
  }
  // Every device times the round with the host's record, and the records agree besides.
  EXPECT_EQ(gameTimes.size(), 1u);
  // The position in the table counts here, not just the content: putting a harder record first
  // would fail this.
  EXPECT_EQ(records.m_datas.front().gameDifficulty, Difficulty::easy) << "the first-time tutorial plays record 0";
  EXPECT_EQ(records.m_bootDatas.front().bootDifficulty, Difficulty::easy);
  for (const auto& boot : records.m_bootDatas) difficulties.insert(boot.bootDifficulty);
  // The set folds repeated difficulties into one, so several bot records may share a difficulty as
  // long as all five occur.
  EXPECT_EQ(difficulties.size(), 5u) << "a bot record for every difficulty";
  // The arrival curves start hidden and end out.
  for (const auto& apparition : records.m_apparitions) {
    // Only the two ends are fixed. Between them a curve may pass 1, as a rebound does with 1.2 at
    // its middle key.
    EXPECT_EQ(apparition.m_translationCurve.Evaluate(0), 0);
    EXPECT_EQ(apparition.m_translationCurve.Evaluate(1), 1);
  }
  content_testing::ExpectContainersClosed(
      EX_Balancing::RESOURCE_PATH, Text(EX_Balancing::RESOURCE_PATH),
      {"EXPRESSIONS", "EXPRESSIONSDATAS", "BOOTDATAS", "APPARITIONS", "DATA", "BOOT", "CURVE", "APPARITION"});
}

// What the controller's template holds matches what the records put in play.
TEST_F(EX_BalancingTest, TheSceneHoldsTheSpritesSpotsAndCurvesTheRecordsNeed) {
  // The character template gets a builder that does nothing, which is enough because this test
  // looks at the controller's own arrays and never at a character. It is registered before the
  // controller is instantiated.
  device().catalogue().RegisterPrefab(EX_Character::TEMPLATE, [](engine::GameObject&) {});
  device().catalogue().RegisterPrefab("Expressions", &EX_Expressions::Build);
  engine::GameObject* object = scene().Instantiate("Expressions", nullptr, false);
  ASSERT_NE(object, nullptr);
  const EX_Expressions& game = *object->GetComponent<EX_Expressions>();
  EXPECT_EQ(game.m_hideSpotArray.size(), 6u);
  EXPECT_EQ(game.m_apparitionAnimationDataArray.size(), 4u);
  // The loop keeps the temporary records alive because m_datas is named directly on them. Reaching
  // the list through a function that returns a reference would not extend their life in the same
  // way.
  for (const auto& data : Shipped().m_datas)
    for (const auto& s : data.sequencesArray) {
      // The count may equal the array's size but not pass it. The reader's own limit of 6 knows
      // nothing of the scene, so removing a sprite there shows up only in this comparison.
      EXPECT_LE(static_cast<std::size_t>(s.nEyeDifferentSpriteCount), game.m_eyeSpritesArray.size());
      EXPECT_LE(static_cast<std::size_t>(s.nMouthDifferentSpriteCount), game.m_mouthSpritesArray.size());
    }
  // Gathers the end points so that two spots at the same place fold into one entry and leave the
  // set smaller than the array. The comparison is exact: spots a fraction of a unit apart still
  // count as different.
  std::set<std::pair<float, float>> places;
  for (const auto& ref : game.m_hideSpotArray) {
    const EX_MoveConfig& spot = *ref;
    EXPECT_NE(spot.m_vStartPoint, spot.m_vEndPoint);
    EXPECT_LT(spot.m_nOrderLayer, EX_Character::FOUND_ORDER_LAYER) << "a found character draws above every spot";
    // Out, a character stands on the screen and above the HUD's slots.
    EXPECT_LE(std::abs(spot.m_vEndPoint.x), 440);
    EXPECT_GT(spot.m_vEndPoint.y, -600);
    EXPECT_LT(spot.m_vEndPoint.y, 700);
    places.insert({spot.m_vEndPoint.x, spot.m_vEndPoint.y});
  }
  EXPECT_EQ(places.size(), game.m_hideSpotArray.size());
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
  const SceneData sceneData = SceneData::Parse(Text(EX_Expressions::SCENE_DATA), "expressions");
  // Looks the key up in the parsed scene data itself, apart from the object built above.
  EXPECT_TRUE(sceneData.Has("Spot5.Order"));
}

// Goes through the languages by index, and for each one adds its text file before loading it, so
// that the key is looked up in that language's own texts.
TEST_F(EX_BalancingTest, TheRewardTextIsInEveryLanguage) {
  auto manager = qvLanguageManager::instance();
  for (int i = 0; i < manager->nLanguageCount(); ++i) {
    const std::string sCode = manager->Item(i)->m_sLanguageCulture;
    manager->AddTextFile(sCode, sCode, "Texts");
    manager->SetAndLoadLanguage(i);
    EXPECT_TRUE(manager->HasStringKey(ExpressionSlot::REWARD_KEY)) << sCode;
    // Looks for the digits of the amount, so a translation that has the key but drops the number
    // fails too.
    EXPECT_NE(ExpressionSlot::RewardText(150).find("150"), std::string::npos) << sCode;
  }
  // With no language at all the loop would run zero times and check nothing; this count keeps the
  // test from passing that way.
  EXPECT_GE(manager->nLanguageCount(), 2);
}

// The second phase is given values that differ from the defaults checked on the first, so an
// attribute the reader skipped would show up as a default.
TEST_F(EX_BalancingTest, ReadsEveryFieldOfARecord) {
  const auto records = EX_Balancing::ReadRecords(R"(<EXPRESSIONS>
    <DATA gameDifficulty="hard" playerLevelAccepted="4|9" gameTime="25" nPlayerChoiceCount="4">
     <SEQUENCE startTime="0"/>
     <SEQUENCE startTime="8.5" apparitionTime="0.2|0.3" idleTime="0.5|1.5" disappearTime="0.1|0.15"
               timebetweenSpawn="0.6|0.9" goodInRow="2|3" badInRow="1|4" goodExpressionPercent="35"
               nEyeDifferentSpriteCount="5" nMouthDifferentSpriteCount="6"/>
    </DATA>
    <BOOT bootDifficulty="champion" miniGamelevel="1|3" fRandomGapForReactionTime="0.2">
     <CURVE id="characterAnimationRatioReactionTime"><KEY time="0" value="0.5"/></CURVE>
     <CURVE id="goodReactionPercentWithGoodElement"><KEY time="0" value="0.8"/><KEY time="1" value="0.9"/></CURVE>
     <CURVE id="goodReactionPercentWithBadElement"><KEY time="0" value="0.95"/></CURVE>
    </BOOT>
    <APPARITION curveType="rebound"><KEY time="0" value="0"/><KEY time="0.5" value="1.2"/><KEY time="1" value="1"/></APPARITION>
    </EXPRESSIONS>)");
  ASSERT_EQ(records.m_datas.size(), 1u);
  const auto& data = records.m_datas[0];
  EXPECT_EQ(data.gameDifficulty, Difficulty::hard);
  EXPECT_EQ(data.m_playerLevelAccepted, engine::Vector2(4, 9));
  EXPECT_EQ(data.gameTime, 25);
  EXPECT_EQ(data.nPlayerChoiceCount, 4);
  ASSERT_EQ(data.sequencesArray.size(), 2u);
  // A phase without attributes takes the defaults, which play.
  const auto& d = data.sequencesArray[0];
  EXPECT_EQ(d.apparitionTime, engine::Vector2(1, 1));
  EXPECT_EQ(d.disappearTime, engine::Vector2(0.1f, 0.5f));
  EXPECT_EQ(d.timebetweenSpawn, engine::Vector2(1, 2));
  EXPECT_EQ(d.goodExpressionPercent, 0);
  EXPECT_EQ(d.nEyeDifferentSpriteCount, 3);
  const auto& s = data.sequencesArray[1];
  EXPECT_EQ(s.startTime, 8.5f);
  EXPECT_EQ(s.apparitionTime, engine::Vector2(0.2f, 0.3f));
  EXPECT_EQ(s.idleTime, engine::Vector2(0.5f, 1.5f));
  EXPECT_EQ(s.disappearTime, engine::Vector2(0.1f, 0.15f));
  EXPECT_EQ(s.timebetweenSpawn, engine::Vector2(0.6f, 0.9f));
  EXPECT_EQ(s.goodInRow, engine::Vector2(2, 3));
  EXPECT_EQ(s.badInRow, engine::Vector2(1, 4));
  EXPECT_EQ(s.goodExpressionPercent, 35);
  EXPECT_EQ(s.nEyeDifferentSpriteCount, 5);
  EXPECT_EQ(s.nMouthDifferentSpriteCount, 6);
  ASSERT_EQ(records.m_bootDatas.size(), 1u);
  const auto& boot = records.m_bootDatas[0];
  EXPECT_EQ(boot.bootDifficulty, Difficulty::champion);
  EXPECT_EQ(boot.miniGamelevel, engine::Vector2(1, 3));
  EXPECT_EQ(boot.fRandomGapForReactionTime, 0.2f);
  // A curve with a single key has that key's value at all times, so 0.7 gives 0.5 although the key
  // sits at 0.
  EXPECT_EQ(boot.characterAnimationRatioReactionTime.Evaluate(0.7f), 0.5f);
  EXPECT_EQ(boot.goodReactionPercentWithGoodElement.length(), 2);
  EXPECT_EQ(boot.goodReactionPercentWithBadElement.Evaluate(0), 0.95f);
  ASSERT_EQ(records.m_apparitions.size(), 1u);
  EXPECT_EQ(records.m_apparitions[0].m_curveType, EX_ExpressionsTypes::ApparitionCurveType::rebound);
  // Sampled exactly on a key, so the result does not depend on how the curve runs between keys.
  // The 1.2 also shows that values above 1 are kept for an arrival curve, while a bot's percentage
  // curve is refused for them.
  EXPECT_EQ(records.m_apparitions[0].m_translationCurve.Evaluate(0.5f), 1.2f);
}

// Records the game could not play are refused with the table's name and the reason.
TEST_F(EX_BalancingTest, RefusesRecordsTheGameCouldNotPlay) {
  // A bot record with just enough to be accepted: the three curves, one key each. Together with
  // the arrival curve below it fills the sections a case is not about, so that they give no other
  // reason for refusal.
  const std::string sBoot = R"(<BOOT><CURVE id="characterAnimationRatioReactionTime"><KEY value="0.5"/></CURVE>
      <CURVE id="goodReactionPercentWithGoodElement"><KEY value="0.5"/></CURVE>
      <CURVE id="goodReactionPercentWithBadElement"><KEY value="0.5"/></CURVE></BOOT>)";
  const std::string sCurve = R"(<APPARITION><KEY time="0" value="0"/><KEY time="1" value="1"/></APPARITION>)";
  // Joins the three sections in order; an empty argument leaves its section out, which is how the
  // "no ... record" cases are made.
  auto table = [&](const std::string& sData, const std::string& sBoots, const std::string& sCurves) {
    return "<EXPRESSIONS>" + sData + sBoots + sCurves + "</EXPRESSIONS>";
  };
  // Puts a valid phase at 0 s before the given one, so the given one is SEQUENCE 1, counted from
  // 0. A second phase also at 0 s is refused, so start times must strictly increase.
  auto data = [&](const std::string& sSequence, const std::string& sAttrs = "") {
    return table("<DATA " + sAttrs + "><SEQUENCE startTime=\"0\"/>" + sSequence + "</DATA>", sBoot, sCurve);
  };
  // Places the attribute under test on a phase at 5 s, after a valid one, which shows that later
  // phases are checked as well as the first.
  auto phase = [&](const std::string& sAttrs) { return data("<SEQUENCE startTime=\"5\" " + sAttrs + "/>"); };
  // Each reason is a piece of the expected message. Some records have two faults and so fix which
  // one must be named: the bot with a gap of -0.1 also has no curves, and the "bounce" arrival
  // also has no key. Limits are tried one step outside, such as 101 percent or 7 eye sprites. The
  // upper bound of 26 wanted faces is 27 possible ones less one decoy.
  const struct {
    std::string sXml;
    std::string sWhy;
  } cases[] = {
      {table("", sBoot, sCurve), "no DATA record"},
      {table("<DATA><SEQUENCE/></DATA>", "", sCurve), "no BOOT record"},
      {table("<DATA><SEQUENCE/></DATA>", sBoot, ""), "no APPARITION curve"},
      {table("<DATA/>", sBoot, sCurve), "DATA 0 has no SEQUENCE"},
      {table("<DATA><SEQUENCE startTime=\"2\"/></DATA>", sBoot, sCurve), "does not start with a SEQUENCE at 0 s"},
      {data("<SEQUENCE startTime=\"0\"/>"), "SEQUENCE 1 starts too early"},
      {data("", "gameTime=\"0\""), "gameTime is not above 0"},
      {phase("timebetweenSpawn=\"0|1\""), "timebetweenSpawn reaches 0"},
      {phase("apparitionTime=\"0|0.5\""), "apparitionTime reaches 0"},
      {phase("disappearTime=\"0|0.5\""), "disappearTime reaches 0"},
      {phase("idleTime=\"2|1\""), "idleTime is not a range"},
      {phase("badInRow=\"-1|2\""), "badInRow is not a range"},
      {phase("goodInRow=\"3|1\""), "goodInRow is not a range"},
      {phase("goodExpressionPercent=\"101\""), "goodExpressionPercent is outside 0..100"},
      {phase("nEyeDifferentSpriteCount=\"7\""), "nEyeDifferentSpriteCount is outside 1..6"},
      {phase("nMouthDifferentSpriteCount=\"0\""), "nMouthDifferentSpriteCount is outside 1..6"},
      {phase("timebetweenSpawn=\"1\""), "timebetweenSpawn '1' is not two numbers"},
      // 1 x 1 x 2 faces: one wanted face leaves one decoy, two leave none.
      {table("<DATA nPlayerChoiceCount=\"2\"><SEQUENCE startTime=\"0\" nEyeDifferentSpriteCount=\"1\" "
             "nMouthDifferentSpriteCount=\"2\"/></DATA>",
             sBoot, sCurve),
       "nPlayerChoiceCount is outside 1..1"},
      {data("", "nPlayerChoiceCount=\"0\""), "nPlayerChoiceCount is outside 1..26"},
      {table("<DATA><SEQUENCE/></DATA>", "<BOOT/>", sCurve), "characterAnimationRatioReactionTime has no key"},
      {table("<DATA><SEQUENCE/></DATA>",
             R"(<BOOT><CURVE id="characterAnimationRatioReactionTime"><KEY value="0.5"/></CURVE>
                <CURVE id="goodReactionPercentWithGoodElement"><KEY value="1.5"/></CURVE>
                <CURVE id="goodReactionPercentWithBadElement"><KEY value="0.5"/></CURVE></BOOT>)",
             sCurve),
       "goodReactionPercentWithGoodElement leaves 0..1"},
      {table("<DATA><SEQUENCE/></DATA>", "<BOOT fRandomGapForReactionTime=\"-0.1\"/>", sCurve),
       "fRandomGapForReactionTime is below 0"},
      {table("<DATA><SEQUENCE/></DATA>", R"(<BOOT><CURVE id="speed"/></BOOT>)", sCurve), "BOOT curve 'speed'"},
      {table("<DATA><SEQUENCE/></DATA>", sBoot, "<APPARITION/>"), "APPARITION 0 has no key"},
      {table("<DATA><SEQUENCE/></DATA>", sBoot, "<APPARITION curveType=\"bounce\"/>"), "'bounce'"},
      {table("<DATA gameDifficulty=\"impossible\"><SEQUENCE/></DATA>", sBoot, sCurve), "'impossible'"},
      {"<EXPRESSIONS><DATA>", "Expressions"},
  };
  for (const auto& k : cases) {
    try {
      EX_Balancing::ReadRecords(k.sXml);
      // Reached only when the reader did not throw. It records the failure without leaving the
      // loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << k.sXml;
    } catch (const DesignTableError& e) {
      // Unclosed XML, the last case, must arrive as the same exception type with the same table
      // name as a bad value. Another type would not be caught here and would end the test.
      EXPECT_EQ(e.sTable(), EX_Balancing::RESOURCE_PATH);
      EXPECT_NE(std::string(e.what()).find(k.sWhy), std::string::npos) << e.what() << "\n  wanted: " << k.sWhy;
    }
  }
}

// Compares only the sizes of the three lists with a separate read of the same resource; the values
// are covered by the tests above.
TEST_F(EX_BalancingTest, AComponentLoadsTheResource) {
  auto& balancing = scene().CreateObject("Balancing").AddComponent<EX_Balancing>();
  balancing.LoadResource();
  EXPECT_EQ(balancing.m_datas.size(), Shipped().m_datas.size());
  EXPECT_EQ(balancing.m_bootDatas.size(), Shipped().m_bootDatas.size());
  EXPECT_EQ(balancing.m_apparitions.size(), Shipped().m_apparitions.size());
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
}

}  // namespace
