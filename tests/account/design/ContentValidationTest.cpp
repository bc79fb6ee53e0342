/*
 * Loads the game-design tables from the device's resources and checks them against each other,
 * against the language texts and against ids and limits fixed in the tests. The fixture runs the
 * loaders before each test, and the tests then read the static tables those loaders filled. Two
 * tests go back to the raw XML text instead, since a badly closed container no longer shows once
 * it is loaded. Checks on texts collect their keys first and pass them to MissingTexts, which goes
 * through the languages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "account/design/CollectionData.h"
#include "account/design/Customisation.h"
#include "account/design/LevelBotDifficultyManager.h"
#include "account/design/MiniGameInfos.h"
#include "account/design/MiniGameLevels.h"
#include "account/design/TutorialManager.h"
#include "engine/Context.h"
#include "tests/account/design/ContentTesting.h"
#include "tests/testing/Testing.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/xml/qvXmlReader.h"

// The shipped game-design tables: each loads, and holds what the code looks up in it.
namespace {

using MiniGames = MiniGames;
using CustoType = GameItem::CustoType;
using TutorialData = TutorialManager::TutorialData;

// Valid difficulties are therefore 0 to 4. The number is written by hand, so it has to be changed
// together with the enum.
constexpr int DIFFICULTY_COUNT = 5;  // BattleContext::MiniGameDifficulty: easy to fiesta

class ContentValidationTest : public testing_support::DeviceTest {
 protected:
  // GoogleTest calls this before each test on a new fixture object, so the tables are loaded again
  // every time and a test may rely on all of them.
  void SetUp() override {
    // In start-up order.
    MiniGameLevels::Init();
    MiniGameInfos::Init();
    Customisation::Init();
    CollectionData::Init();
    TutorialManager::Init();
    LevelBotDifficultyManager::Init();
  }

  // Keys missing from any shipped language.
  static std::vector<std::string> MissingTexts(const std::set<std::string>& keys) {
    auto manager = qvLanguageManager::instance();
    std::vector<std::string> missing;
    // Each language is registered and made current before the lookups, because HasStringKey is
    // asked without naming a language. A key absent from two languages is reported twice, each
    // time after its language code. The last language stays current on return.
    for (int i = 0; i < manager->nLanguageCount(); ++i) {
      const std::string sCode = manager->Item(i)->m_sLanguageCulture;
      manager->AddTextFile(sCode, sCode, "Texts");
      manager->SetAndLoadLanguage(i);
      for (const std::string& sKey : keys)
        if (!manager->HasStringKey(sKey)) missing.push_back(sCode + " " + sKey);
    }
    return missing;
  }
};

// The loading was done in SetUp, so only its outcome is checked here. The two emptiness checks
// catch a table that loads quietly but holds nothing.
TEST_F(ContentValidationTest, EveryTableLoadsWithoutAMessage) {
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
  EXPECT_EQ(CountLogged(engine::LogType::Warning), 0u);
  EXPECT_FALSE(TutorialManager::TUTOS_DICTIONARY().Empty());
  EXPECT_FALSE(LevelBotDifficultyManager::LEVELBOT_LIST().empty());
}

// A container written as an empty-element tag would swallow the elements after it.
TEST_F(ContentValidationTest, ContainersKeepTheirEndTags) {
  // Only elements that hold others are listed. A leaf such as GET may be written as an
  // empty-element tag, since it has no content to read.
  const std::pair<std::string_view, std::set<std::string>> files[] = {
      {MiniGameLevels::RESOURCE_PATH, {"MINIGAME"}},
      {CollectionData::RESOURCE_PATH, {"COLLECTIONS", "BLASONS", "TITLES", "EMOTICONES", "STEP"}},
  };
  for (const auto& [sPath, containers] : files)
    content_testing::ExpectContainersClosed(sPath, *device().resources().LoadText(std::string(sPath)), containers);
}

// The conveyor belt's records: a record or a bot written as an empty-element tag would swallow
// the next one's phases or curves; its title and rules are in every language.
TEST_F(ContentValidationTest, TheConveyorBeltsRecordsKeepTheirEndTagsAndItsTextsAreThere) {
  constexpr std::string_view sPath = "GameDesign/ConveyorBelt";
  const std::optional<std::string> sText = device().resources().LoadText(std::string(sPath));
  // Stops the test before the optional is dereferenced when the resource can't be loaded.
  ASSERT_TRUE(sText.has_value());
  content_testing::ExpectContainersClosed(sPath, *sText,
                                          {"CONVEYORBELT", "CONVEYORBELTDATAS", "BOOTDATAS", "DATA", "BOOT", "CURVE"});
  // Comparing with an empty list, rather than asking whether the result is empty, makes a failure
  // print the missing keys.
  EXPECT_EQ(MissingTexts({"str_miniGameTitle_ConveyorBelt", "str_collection_ConveyorBelt_rules"}),
            std::vector<std::string>{});
}

// Follows m_sNextTutorial from the first step until it is empty, collecting the ids passed and the
// mini-games unlocked so far. The ids serve again at the end, to tell chain steps from one-off
// ones.
TEST_F(ContentValidationTest, TheFirstTimeTutorialIsOneChainFromItsFirstStepToItsEnd) {
  const auto& tutos = TutorialManager::TUTOS_DICTIONARY();
  std::set<std::string> chain;
  std::string sId = "TUTO2_000";
  int xAvailable = 1;  // a new account opens with the balloon drill alone
  while (!sId.empty()) {
    // Inserting an id already in the set reports false, which ends the test; without this a chain
    // that loops would never finish.
    ASSERT_TRUE(chain.insert(sId).second) << "the chain loops at " << sId;
    const auto step = tutos.Find(sId);
    ASSERT_TRUE(step) << "the chain names a missing step " << sId;
    EXPECT_EQ(step->m_tutoCondition, TutorialManager::tutoCondition::none) << sId;
    // Unlocks are added before the step's own battle is checked, so a step may play a mini-game it
    // has just opened. Bits are only ever added, so what an earlier step opened stays open. A step
    // without unlocks goes through an empty list.
    for (MiniGames miniGame : step->m_miniGamesUnlock.value_or(std::vector<MiniGames>{}))
      xAvailable |= MiniGameCatalogue::GetMiniGameFlag(miniGame);
    // Each round of the step's battle has its mini-game, open to the player by then, and its bot difficulty.
    if (step->m_miniGames) {
      // The list may be longer than the round count but not shorter: 3 rounds need at least 3
      // entries. The loop below checks the spare entries too.
      EXPECT_GE(step->m_miniGames->size(), static_cast<std::size_t>(step->m_nRoundCount)) << sId;
      for (MiniGames miniGame : *step->m_miniGames)
        EXPECT_TRUE(MiniGameCatalogue::IsMiniGameInMask(xAvailable, miniGame)) << sId;
    }
    if (step->m_nBotDifficulty) {
      // Same rule as for the mini-games, and each difficulty listed must also lie in the valid
      // range.
      EXPECT_GE(step->m_nBotDifficulty->size(), static_cast<std::size_t>(step->m_nRoundCount)) << sId;
      for (int nDifficulty : *step->m_nBotDifficulty) EXPECT_TRUE(nDifficulty >= 0 && nDifficulty < DIFFICULTY_COUNT);
    }
    sId = step->m_sNextTutorial;
  }
  EXPECT_TRUE(tutos.Find("TUTO2_000")->m_bSave);
  // Every other step starts a one-off tutorial, or nothing would ever show it.
  for (const auto& [sStepId, step] : tutos)
    if (!chain.contains(sStepId)) {
      // A step off the chain needs a condition, while the loop above requires chain steps to have
      // none, so the two kinds can't mix.
      EXPECT_NE(step->m_tutoCondition, TutorialManager::tutoCondition::none) << sStepId << " is never reached";
    }
}

TEST_F(ContentValidationTest, EachOneOffTutorialHasItsStepAndSetsItsOwnFlag) {
  using Condition = TutorialManager::tutoCondition;
  for (Condition condition : {Condition::firstJoker, Condition::firstParty, Condition::welcomePackAlert}) {
    // The lookup by condition gives the step's id and the step itself; the step is asserted before
    // it is read, as it may be null.
    const auto [sId, step] = TutorialManager::GetTutoData(condition);
    ASSERT_TRUE(step) << qvEnumName(condition);
    // The condition that starts a one-off tutorial must also be the flag recorded at its end.
    EXPECT_EQ(step->m_tutoEndFlag, condition) << sId;
  }
  // Parties stay closed until the first-joker flag is set, which only the joker phase sets.
  const auto joker = TutorialManager::GetTutoData(Condition::firstJoker).second;
  EXPECT_EQ(joker->m_endTutorialType, TutorialManager::endTutorialType::jokerUse);
}

// Ids used outside the tables are spelt out here, so renaming or removing one of these pieces in
// the data fails this test. The last two loops build a throwaway GameItem from each piece's
// custoType and let GameItem classify it, so a blason filed with an emote's kind is caught.
TEST_F(ContentValidationTest, TheCustomisationsHoldWhatTheGameAndItsBackendName) {
  // The instructor's pieces, the backend's starting pieces and its shop rotation.
  for (const char* sId : {"bls_Ins_00", "bls_001", "bls_010", "bls_011", "bls_012", "bls_013"})
    EXPECT_TRUE(Customisation::BLASONS_DICTIONARY().Contains(sId)) << sId;
  for (const char* sId : {"tit_Ins_00", "tit_001"})
    EXPECT_TRUE(Customisation::TITLES_DICTIONARY().Contains(sId)) << sId;
  for (const char* sId : {"emo_001", "emo_002", "emo_003", "emo_010", "emo_011", "emo_012", "emo_013"})
    EXPECT_TRUE(Customisation::EMOTICONES_DICTIONARY().Contains(sId)) << sId;
  // A bot draws a title, a blason and one emote of each mood.
  EXPECT_FALSE(Customisation::GetRandomTitleId().empty());
  EXPECT_FALSE(Customisation::GetRandomBlasonId().empty());
  for (const std::string& sEmote : Customisation::GetRandomEmoteId()) EXPECT_FALSE(sEmote.empty());
  // Each piece's kind matches what it is, so that sprites and acquisitions go the right way.
  for (const auto& [sId, blason] : Customisation::BLASONS_DICTIONARY())
    EXPECT_TRUE(GameItem(GameItem::ItemType::Custom, static_cast<int>(blason->custoType), 1, {}, -1, "", "").IsBlason())
        << sId;
  for (const auto& [sId, emote] : Customisation::EMOTICONES_DICTIONARY())
    EXPECT_TRUE(GameItem(GameItem::ItemType::Custom, static_cast<int>(emote->custoType), 1, {}, -1, "", "").IsEmote())
        << sId;
}

// Scores must rise strictly, and each reward must have a positive amount and be marked as coming
// from a collection step. Blason and emote rewards must also name a piece that exists.
TEST_F(ContentValidationTest, CollectionStepsClimbWithinTheirCollectionAndRewardRealPieces) {
  using CollectionType = CollectionData::CollectionType;
  const std::pair<CollectionType, std::size_t> collections[] = {
      {CollectionType::blasons, Customisation::BLASONS_DICTIONARY().Count()},
      {CollectionType::titles, Customisation::TITLES_DICTIONARY().Count()},
      {CollectionType::emotes, Customisation::EMOTICONES_DICTIONARY().Count()},
  };
  for (const auto& [collection, nPieces] : collections) {
    const auto& steps = CollectionData::GetSteps(collection);
    ASSERT_FALSE(steps.empty()) << qvEnumName(collection);
    // Starting from 0 makes the first step need a score of at least 1. Scores of 5, 10 pass, while
    // 5, 5 fail on the second step.
    int nPrevious = 0;
    for (const CollectionData::StepModel& step : steps) {
      EXPECT_GT(step.m_nScoreValue, nPrevious) << qvEnumName(collection);
      nPrevious = step.m_nScoreValue;
      EXPECT_FALSE(step.m_itemRewards.empty());
      for (const GameItem& reward : step.m_itemRewards) {
        EXPECT_GT(reward.nValue(), 0);
        EXPECT_EQ(reward.eSource(), GameItem::ItemSource::CollectionStep);
        // For blasons and emotes the additional data holds the piece's id, which is looked up in
        // the matching dictionary.
        if (reward.IsBlason()) {
          EXPECT_TRUE(Customisation::BLASONS_DICTIONARY().Contains(reward.sAdditionalData()));
        }
        if (reward.IsEmote()) {
          EXPECT_TRUE(Customisation::EMOTICONES_DICTIONARY().Contains(reward.sAdditionalData()));
        }
      }
    }
    // After the loop nPrevious holds the last step's score. With 40 pieces in a collection, a last
    // step at 40 passes and one at 41 fails.
    EXPECT_LE(static_cast<std::size_t>(nPrevious), nPieces)
        << "the last " << qvEnumName(collection) << " step is out of reach";
  }
}

TEST_F(ContentValidationTest, EveryMiniGameHasUpgradesAndAnUnlockLevel) {
  for (int n = 0; n < MiniGameCatalogue::miniGameCount; ++n) {
    // Two entries are the least that allow one upgrade, and the assertion also protects the reads
    // of levels[0] below.
    const auto& levels = MiniGameLevels::GetLevels(n);
    ASSERT_GE(levels.size(), 2u) << n;
    EXPECT_GT(levels[0].nPoints, 0) << n;
    // Starts at 1 because each level is compared with the one before it. The price is checked only
    // from here on, so the first level may have none.
    for (std::size_t nLevel = 1; nLevel < levels.size(); ++nLevel) {
      EXPECT_GT(levels[nLevel].nPoints, levels[nLevel - 1].nPoints) << n << " level " << nLevel;
      EXPECT_GT(levels[nLevel].nPrice, 0) << n << " level " << nLevel;
    }
    EXPECT_GE(MiniGameInfos::GetMinigameUnlockLevel(n), 0) << n;
  }
}

// Each record needs at least three difficulties, all within 0 to 4. Level ranges are stored as x
// to y and may hold a single level, so 5 to 5 passes and 6 to 5 fails. A weight of 0 is refused.
TEST_F(ContentValidationTest, BotRecordsGiveADifficultyForEveryRoundAndSoundRanges) {
  for (const auto& record : LevelBotDifficultyManager::LEVELBOT_LIST()) {
    EXPECT_GE(record->m_nDifficultyArray.size(), 3u);
    for (int nDifficulty : record->m_nDifficultyArray) EXPECT_TRUE(nDifficulty >= 0 && nDifficulty < DIFFICULTY_COUNT);
    EXPECT_LE(record->m_vLevelBot.x, record->m_vLevelBot.y);
    for (const auto& weight : record->m_miniGameLevelWeights) {
      EXPECT_GT(weight.m_nWeight, 0);
      EXPECT_LE(weight.m_vLevel.x, weight.m_vLevel.y);
    }
  }
}

TEST_F(ContentValidationTest, EveryTextKeyTheTablesNameIsInEveryLanguage) {
  // A set, so a key shared by several steps or titles is looked up once per language.
  std::set<std::string> keys;
  for (const auto& [sId, step] : TutorialManager::TUTOS_DICTIONARY())
    if (!step->m_sPopupTxt.empty()) keys.insert(step->m_sPopupTxt);
  // A tutorial step may go without a popup text and is then skipped, but a title must have its
  // text key.
  for (const auto& [sId, title] : Customisation::TITLES_DICTIONARY()) {
    EXPECT_FALSE(title->sTxtId.empty()) << sId;
    keys.insert(title->sTxtId);
  }
  EXPECT_EQ(MissingTexts(keys), std::vector<std::string>{});
}

}  // namespace
