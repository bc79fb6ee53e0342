/*
 * Checks the table that decides how strong bots are: the mix of difficulties, an offset to the
 * bot's level, and weighted ranges for its mini-game levels. Most tests load a single record
 * through Record and call its Compute methods with a scripted random source, so that results can
 * be worked out by hand. Mini-game levels also depend on the MiniGameLevels table, which must be
 * loaded first because its top levels act as caps. The shuffle tests show that the order is
 * changed inside the record and carries over to the next call.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "account/design/LevelBotDifficultyManager.h"
#include "account/design/MiniGameLevels.h"
#include "tests/account/design/DesignTableFixture.h"

namespace {

using design_testing::FailsNaming;
using LevelBotDifficulty = LevelBotDifficultyManager::LevelBotDifficulty;
using MiniGames = MiniGames;

class LevelBotDifficultyTest : public design_testing::DesignTableTest {
 protected:
  // Wraps one LEVEL in its root element, replaces the whole table with it and returns record 0.
  static LevelBotDifficultyManager::LevelBotDifficultyPtr Record(std::string_view sLevel) {
    LevelBotDifficultyManager::LoadXml("<LEVELBOTDIFFICULTY>" + std::string(sLevel) + "</LEVELBOTDIFFICULTY>");
    return LevelBotDifficultyManager::GetLevelBotDifficulty(0);
  }
  // Every mini-game with levels 0..nTop, but the conveyor belt, which has level 0 only.
  static void LoadUpgradeLevels(int nTop) {
    std::string sLevels;
    // Points start at 10 because the levels table refuses a level 0 that earns nothing.
    for (int n = 0; n <= nTop; ++n) sLevels += "<LEVEL nPoints=\"" + std::to_string(10 + n) + "\"/>";
    std::string sXml;
    for (int n = 0; n < MiniGameCatalogue::miniGameCount; ++n)
      sXml += "<MINIGAME gameId=\"" + std::string(MiniGameCatalogue::GetMiniGameName(static_cast<MiniGames>(n))) +
              "\">" + (n == 1 ? std::string("<LEVEL nPoints=\"10\"/>") : sLevels) + "</MINIGAME>";
    MiniGameLevels::LoadXml(sXml);
  }
  // Expands the packed form into one level per mini-game, in id order, so that expectations can be
  // written as plain lists.
  static std::vector<int> Unpacked(const std::vector<int>& vPacked) {
    std::vector<int> levels;
    for (int n = 0; n < MiniGameCatalogue::miniGameCount; ++n)
      levels.push_back(MiniGameCatalogue::GetPackedMiniGameLevel(vPacked, static_cast<MiniGames>(n)));
    return levels;
  }
};

TEST_F(LevelBotDifficultyTest, ARecordRepeatsEachDifficultyAndDefaultsItsRanges) {
  const auto some = Record(R"(<LEVEL easy="2" hard="1"/>)");
  // The array holds one entry per bot: easy is 0 and appears twice, hard is 2 and appears once.
  EXPECT_EQ(some->m_nDifficultyArray, (std::vector<int>{0, 0, 2}));
  const auto all = Record(R"(<LEVEL fiesta="1" champion="2" medium="1" easy="-3"/>)");
  // Entries follow the order of difficulty, not of the attributes: one medium (1), two champion
  // (3), one fiesta (4). The negative easy count adds nothing and is not an error.
  EXPECT_EQ(all->m_nDifficultyArray, (std::vector<int>{1, 3, 3, 4}));

  const auto bare = Record("<LEVEL/>");
  EXPECT_TRUE(bare->m_nDifficultyArray.empty());
  EXPECT_EQ(bare->m_vLevelBot, (engine::Vector2{0, 0}));
  ASSERT_EQ(bare->m_miniGameLevelWeights.size(), 1u);
  // Without minigameLevel there is still one range, 0 to 0 with weight 1, so a weighted choice has
  // something to pick.
  EXPECT_EQ(bare->m_miniGameLevelWeights[0].m_nWeight, 1);
  EXPECT_EQ(bare->m_miniGameLevelWeights[0].m_vLevel, (engine::Vector2{0, 0}));

  // Ranges are separated by commas and written as weight:min|max. Spaces around numbers are
  // ignored, and so is the extra 9 after the second range.
  const auto ranged = Record(R"(<LEVEL botLevel=" -1 | 2 " minigameLevel="3:0|1,1:-1|0|9"/>)");
  EXPECT_EQ(ranged->m_vLevelBot, (engine::Vector2{-1, 2}));
  ASSERT_EQ(ranged->m_miniGameLevelWeights.size(), 2u);
  EXPECT_EQ(ranged->m_miniGameLevelWeights[1].m_nWeight, 1);
  EXPECT_EQ(ranged->m_miniGameLevelWeights[1].m_vLevel, (engine::Vector2{-1, 0}));
}

TEST_F(LevelBotDifficultyTest, MalformedRecordsAreLoadErrorsNamingTheTable) {
  struct Case {
    const char* sXml;
    const char* sWhy;
  };
  // Besides bad numbers, incomplete ranges are refused: "1:0" has no maximum, and in "1:0|1,2" the
  // second entry is only a weight. "5000" is a valid number but too large a count. A table without
  // records is an error as well.
  const Case cases[] = {
      {R"(<LEVEL easy="two"/>)", "two"},
      {R"(<LEVEL hard="1.0"/>)", "1.0"},
      {R"(<LEVEL easy="5000"/>)", "5000"},
      {R"(<LEVEL botLevel="1"/>)", "botLevel"},
      {R"(<LEVEL botLevel="1|x"/>)", "x"},
      {R"(<LEVEL minigameLevel="1:0"/>)", "minigameLevel"},
      {R"(<LEVEL minigameLevel="1:0|1,2"/>)", "minigameLevel"},
      {R"(<LEVEL minigameLevel="w:0|1"/>)", "w"},
      {"", "no LEVEL"},
      {"<LEVELBOTDIFFICULTY></LEVELBOTDIFFICULTY>", "no LEVEL"},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(FailsNaming([&] { LevelBotDifficultyManager::LoadXml(c.sXml); },
                            LevelBotDifficultyManager::RESOURCE_PATH, c.sWhy))
        << c.sXml;
}

TEST_F(LevelBotDifficultyTest, LevelsOutsideTheTableTakeTheFirstOrLastRecord) {
  EXPECT_FALSE(LevelBotDifficultyManager::GetLevelBotDifficulty(0));  // nothing loaded yet
  std::string sXml;
  // The record at index i has i + 1 easy entries, so the size of its array tells which record a
  // lookup returned.
  for (int n = 1; n <= 20; ++n) sXml += "<LEVEL easy=\"" + std::to_string(n) + "\"/>";
  LevelBotDifficultyManager::LoadXml(sXml);
  const auto easyCount = [](int nLevel) {
    return LevelBotDifficultyManager::GetLevelBotDifficulty(nLevel)->m_nDifficultyArray.size();
  };
  // Levels below the table use record 0 and levels above it use record 19, so callers need not
  // check the range.
  EXPECT_EQ(easyCount(-3), 1u);
  EXPECT_EQ(easyCount(0), 1u);
  EXPECT_EQ(easyCount(7), 8u);
  EXPECT_EQ(easyCount(19), 20u);
  EXPECT_EQ(easyCount(1000), 20u);
}

TEST_F(LevelBotDifficultyTest, TheBotLevelAddsAnOffsetFromItsRange) {
  const auto record = Record(R"(<LEVEL botLevel="-1|2"/>)");
  // The maximum is exclusive: -1|2 spans three offsets. 0.0 gives -1, 0.5 scales to 1.5 and gives
  // 0, 0.99 scales to 2.97 and gives 1. From level 5 the results are therefore 4, 5 and 6, and
  // never 7.
  device().random().Script({0.0, 0.5, 0.99});
  EXPECT_EQ(record->ComputeLevel(5), 4);
  EXPECT_EQ(record->ComputeLevel(5), 5);
  EXPECT_EQ(record->ComputeLevel(5), 6);
  EXPECT_EQ(Record("<LEVEL/>")->ComputeLevel(7), 7);
  EXPECT_EQ(Record(R"(<LEVEL botLevel="3|1"/>)")->ComputeLevel(0), 3);  // a reversed range gives its min
}

TEST_F(LevelBotDifficultyTest, RangesAreChosenByWeight) {
  LoadUpgradeLevels(9);
  const auto record = Record(R"(<LEVEL minigameLevel="3:1|1,1:5|5"/>)");
  // Draws in [0, 4): 0..2 fall in the first range (weight 3), 3 in the second.
  device().random().Script({0.0, 0.5, 0.74, 0.75, 0.99, 0.25, 0.0, 0.8});
  // The second argument is the base level, so the first range gives 2 + 1 = 3 and the second 2 + 5
  // = 7. One scripted value is used per mini-game: 0.74 scales to 2.96 and stays in the first
  // range, 0.75 scales to exactly 3 and falls in the second. The belt uses up its value too, even
  // though the cap hides the outcome.
  const std::vector<int> levels = Unpacked(record->ComputeMiniGameLevels(10, 2));
  EXPECT_EQ(levels, (std::vector<int>{3, 0, 3, 7, 7, 3, 3, 7}));  // the conveyor belt is capped at its level 0
}

TEST_F(LevelBotDifficultyTest, MiniGameLevelsAreCappedByTheBotLevelAndTheTopLevel) {
  LoadUpgradeLevels(9);
  const auto plain = Record("<LEVEL/>");
  // The first argument caps the second: a base of 4 is cut to bot level 1. In the next call
  // neither 50 nor 40 matters, because the table ends at level 9.
  EXPECT_EQ(Unpacked(plain->ComputeMiniGameLevels(1, 4)), (std::vector<int>{1, 0, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(Unpacked(plain->ComputeMiniGameLevels(50, 40)), (std::vector<int>{9, 0, 9, 9, 9, 9, 9, 9}));
  const auto low = Record(R"(<LEVEL minigameLevel="1:-5|-5"/>)");
  // 2 - 5 = -3 is raised to 0, so a strongly negative offset can't produce a level below the
  // table.
  EXPECT_EQ(Unpacked(low->ComputeMiniGameLevels(5, 2)), std::vector<int>(8, 0));
  // The eight levels are packed into two ints, which is why the other checks go through Unpacked.
  EXPECT_EQ(plain->ComputeMiniGameLevels(5, 2).size(), 2u);
}

TEST_F(LevelBotDifficultyTest, TheShuffleSortsTheRecordsOwnArrayInPlace) {
  const auto record = Record(R"(<LEVEL easy="2" hard="1"/>)");
  // Starting from 0, 0, 2, the second entry takes one comparison and the third takes two, hence
  // three values. The 2 passes both zeros and ends in front.
  device().random().Script({0.99, 0.99, 0.99});  // "greater" every time: each entry sinks to the front
  const std::vector<int>& order = record->ComputeBotDifficultyOrder();
  EXPECT_EQ(&order, &record->m_nDifficultyArray);
  EXPECT_EQ(order, (std::vector<int>{2, 0, 0}));
  device().random().Script({0.0, 0.5});  // "less", then "equal": nothing moves
  record->ComputeBotDifficultyOrder();
  EXPECT_EQ(record->m_nDifficultyArray, (std::vector<int>{2, 0, 0}));
  // The order is now 2, 0, 0. "Greater" moves the second entry ahead of the 2, then "less" leaves
  // the last one in place, giving 0, 2, 0.
  device().random().Script({0.99, 0.0});  // the next shuffle starts from the order left
  record->ComputeBotDifficultyOrder();
  EXPECT_EQ(record->m_nDifficultyArray, (std::vector<int>{0, 2, 0}));
}

// A comparison that contradicts itself must never take the sort out of the array.
TEST_F(LevelBotDifficultyTest, TheShuffleKeepsEveryEntryWhateverTheComparisonSays) {
  // The record holds twice this count plus one fiesta entry, so 0 tests an array with a single
  // element.
  for (int nCount : {0, 1, 2, 5, 100}) {
    const auto record =
        Record("<LEVEL easy=\"" + std::to_string(nCount) + "\" hard=\"" + std::to_string(nCount) + "\" fiesta=\"1\"/>");
    // A freshly loaded array is already in ascending order and can serve as the reference without
    // sorting.
    std::vector<int> sorted = record->m_nDifficultyArray;
    for (int nRun = 0; nRun < 50; ++nRun) {
      // Taken by value on purpose: the method returns a reference to the record's own array, and
      // sorting that would disturb the next run.
      std::vector<int> shuffled = record->ComputeBotDifficultyOrder();
      std::sort(shuffled.begin(), shuffled.end());
      ASSERT_EQ(shuffled, sorted) << nCount;
    }
  }
  for (int i = 0; i < 300; ++i) {
    const int nAnswer = LevelBotDifficulty::RandomSort(1, 1);
    ASSERT_TRUE(nAnswer >= -1 && nAnswer <= 1);
  }
}

}  // namespace
