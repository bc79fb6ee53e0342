/*
 * Checks three things: which balancing record a round gets, which record the bot gets, and how
 * many points a good action earns. The random generator is scripted, so every expected index or
 * score follows from known draws. The two table-driven tests queue a case's draws and then a
 * sentinel, so an extra or a missing draw fails as surely as a wrong index. That order matters: a
 * level draw or a fiesta draw taken out of turn would read the value meant for the next one. The
 * points test instead shares one battle context through all its steps, and each step builds on the
 * state left by the one before.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "account/design/MiniGameLevels.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "minigames/framework/MiniGameData.h"
#include "tests/flow/network/BattleTestSupport.h"

namespace {

using Difficulty = BattleContext::MiniGameDifficulty;

// Accepted player levels from x to y, both included and counted from 1. They are floats because
// the cases also try fractional bounds and bounds too large for an integer.
struct Range {
  Difficulty eDifficulty;
  float x, y;
};

// Scripted after a case's draws: what the next draw reads when the case took exactly its own.
constexpr double kSentinel = 0.3125;

// A level draw of the ordinary generator lands on value n of [0, nCount) with this scripted value.
double Pick(int n, int nCount) { return (n + 0.5) / nCount; }

class MiniGameDataTest : public battle_test::LocalBattle {
 protected:
  void SetUp() override { SetTutorial(""); }
  static void SetTutorial(const std::string& sTutoId) {
    PlayerData::instance()->DeserializeDatas("sTutoId:" + sTutoId +
                                             ";xAvailableGame:255;xMiniGameTuto:255;xTutoMask:2");
  }
  void Script(std::initializer_list<double> values) { device().random().Script(values); }
  static std::vector<MiniGameBalancingData> Records(std::initializer_list<Range> ranges) {
    std::vector<MiniGameBalancingData> datas;
    for (const Range& r : ranges) {
      MiniGameBalancingData& data = datas.emplace_back();
      data.gameDifficulty = r.eDifficulty;
      data.m_playerLevelAccepted = {r.x, r.y};
    }
    return datas;
  }
  static std::vector<MiniGameBootData> Bots(std::initializer_list<Difficulty> difficulties) {
    std::vector<MiniGameBootData> bots;
    for (Difficulty e : difficulties) bots.emplace_back().bootDifficulty = e;
    return bots;
  }
};

// The script lists draws in the order the selection takes them: from nLevel 4 up, first the fiesta
// draw out of 100, then the draw among the candidates. A lone candidate still costs a draw, while
// an empty candidate list costs none and gives index 0.
struct RecordCase {
  const char* sName;
  std::vector<Range> records;
  int nLevel;  // from 0
  std::vector<double> script;
  int nExpected;
};

TEST_F(MiniGameDataTest, TheRoundsRecordFollowsThePlayersLevelAndTheFiestaDraw) {
  constexpr auto E = Difficulty::easy;
  constexpr auto F = Difficulty::fiesta;
  // The ranges count levels from 1 and nLevel from 0, so nLevel 4 is tested as level 5: {1, 3}
  // refuses it and {5, 5.5} takes it. In the whole-number case, level 10 is beyond both ranges,
  // and 2.7 and 2.2 both count as 2. The two records tie, and Pick(1, 2) = 0.75 selects index 1.
  const RecordCase cases[] = {
      {"a range that holds level 1 wins over one that does not", {{E, 0, 20}, {E, 5, 20}}, 0, {Pick(0, 1)}, 0},
      {"beyond every range: the record that reaches highest", {{E, 5, 10}, {E, 12, 15}}, 0, {Pick(0, 1)}, 1},
      {"both bounds are included", {{E, 1, 3}, {E, 5, 5.5f}}, 4, {Pick(50, 100), Pick(0, 1)}, 1},
      {"a uniform draw among the candidates",
       {{E, 0, 20}, {Difficulty::medium, 0, 20}, {E, 0, 20}},
       6,
       {Pick(50, 100), Pick(2, 3)},
       2},
      {"fiesta at a draw of 0", {{E, 0, 20}, {F, 0, 20}}, 4, {Pick(0, 100), Pick(0, 1)}, 1},
      {"fiesta at a draw of 1: two chances in a hundred", {{E, 0, 20}, {F, 0, 20}}, 4, {Pick(1, 100), Pick(0, 1)}, 1},
      {"no fiesta at a draw of 2", {{E, 0, 20}, {F, 0, 20}}, 4, {Pick(2, 100), Pick(0, 1)}, 0},
      {"no fiesta draw below level 4", {{F, 0, 20}, {E, 0, 20}}, 3, {Pick(0, 1)}, 1},
      {"fiesta candidates in index order", {{F, 0, 20}, {E, 0, 20}, {F, 0, 20}}, 8, {Pick(0, 100), Pick(1, 2)}, 2},
      {"the highest bound is compared as a whole number",
       {{E, 1, 2.7f}, {E, 1, 2.2f}},
       9,
       {Pick(50, 100), Pick(1, 2)},
       1},
      {"a fiesta record raises the bound but is never the fallback", {{F, 0, 50}, {E, 1, 3}}, 9, {Pick(50, 100)}, 0},
      {"bounds far beyond any level", {{E, 5, 10}, {E, 1e19f, 1e20f}}, 0, {Pick(0, 1)}, 1},
      {"no record", {}, 0, {}, 0},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.sName);
    std::vector<MiniGameBalancingData> records;
    // An initializer_list cannot be built from a vector at run time, so each range is converted
    // alone and its record copied out.
    for (const Range& r : c.records) records.push_back(Records({r}).front());
    // Relies on each Script call adding to the values already queued instead of replacing them.
    for (double v : c.script) device().random().Script({v});
    // 0.3125 is 5/16, exact in binary, so it survives the conversion to float and can be compared
    // for equality.
    device().random().Script({kSentinel});
    EXPECT_EQ(MiniGameBalancingData::GetDataId(records, c.nLevel), c.nExpected);
    // Every scripted draw was taken, and no more.
    EXPECT_EQ(device().random().Value(), static_cast<float>(kSentinel));
  }
}

TEST_F(MiniGameDataTest, DuringTheFirstTimeTutorialTheFirstRecordsArePlayed) {
  SetTutorial("TUTO2_004");
  // Outside the tutorial, level 1 would select index 1, the only range that holds it. Index 0
  // therefore shows that the ranges are bypassed.
  const auto records = Records({{Difficulty::easy, 5, 10}, {Difficulty::easy, 0, 20}});
  EXPECT_EQ(MiniGameBalancingData::GetDataId(records, 0), 0);
  const auto bots = Bots({Difficulty::easy, Difficulty::hard});
  EXPECT_EQ(MiniGameBootData::GetDataId(bots, Difficulty::hard), 0);
}

struct BotCase {
  const char* sName;
  std::vector<Difficulty> bots;
  Difficulty eAsked;
  std::vector<double> script;
  int nExpected;
};

TEST_F(MiniGameDataTest, TheBotRecordStepsDownToTheNearestDifficultyServed) {
  using D = Difficulty;
  // The scripted pick counts within the matching records, but the result is an index into the
  // whole list: for champion, the hard records are 1 and 2, so pick 0 gives 1. The search only
  // goes down, so easy never reaches a hard record and falls back to 0 without a draw.
  const BotCase cases[] = {
      {"the difficulty asked", {D::easy, D::medium, D::hard}, D::medium, {Pick(0, 1)}, 1},
      {"hard with only easy records: medium, then easy", {D::easy, D::easy}, D::hard, {Pick(1, 2)}, 1},
      {"champion falls to hard", {D::easy, D::hard, D::hard}, D::champion, {Pick(0, 2)}, 1},
      {"easy without an easy record", {D::hard}, D::easy, {}, 0},
      {"no record", {}, D::fiesta, {}, 0},
  };
  for (const BotCase& c : cases) {
    SCOPED_TRACE(c.sName);
    std::vector<MiniGameBootData> bots;
    for (D e : c.bots) bots.emplace_back().bootDifficulty = e;
    for (double v : c.script) device().random().Script({v});
    device().random().Script({kSentinel});
    EXPECT_EQ(MiniGameBootData::GetDataId(bots, c.eAsked), c.nExpected);
    EXPECT_EQ(device().random().Value(), static_cast<float>(kSentinel));
  }
}

// Points of a good action, BalloonDrill's table: 10, 12, 15, 19, 24, 30, 37 ...
TEST_F(MiniGameDataTest, TheBotsPointsComeFromItsLevelUnderTheEqualiserTheBotGameOrTheOffsetDraw) {
  constexpr MiniGames kGame = MiniGames::BalloonDrill;
  const auto& levels = MiniGameLevels::GetLevels(static_cast<int>(kGame));
  // levels[4] is read below, so a shorter table must stop the test here.
  ASSERT_GE(levels.size(), 5u);
  const int nTop = static_cast<int>(levels.size()) - 1;
  StartLocalHost();
  const auto battle = BattleContext::instance();

  // Alone: an offset in [2, 5) over the local level 0, times the multiplier.
  MiniGameBootData bot;
  bot.miniGamelevel = {2, 5};
  battle->battleMultiplier(2);
  // Pick(2, 3) is about 0.83, the third of the offsets 2, 3 and 4. Level 0 + 4 is worth 24 points,
  // doubled to 48.
  Script({Pick(2, 3)});
  bot.ComputeGoodActionPointWin(kGame);
  EXPECT_EQ(bot.m_nGoodActionPointWin, levels[4].nPoints * 2);
  // The division is in whole numbers before the cast: 48 / 10 gives 4, not 4.8. The divisor is
  // level 0 without the multiplier.
  EXPECT_EQ(bot.ComputeLevelCoeff(kGame), static_cast<float>(levels[4].nPoints * 2 / levels[0].nPoints));
  // An offset past the table is clamped to its top.
  bot.miniGamelevel = {100, 200};
  Script({Pick(0, 100)});
  bot.ComputeGoodActionPointWin(kGame);
  EXPECT_EQ(bot.m_nGoodActionPointWin, levels[static_cast<std::size_t>(nTop)].nPoints * 2);
  // The local player's own points: its level, times the multiplier.
  EXPECT_EQ(ComputeGoodActionPoints(kGame), levels[0].nPoints * 2);
  // The multiplier lives in the shared battle context, and the expectations below are plain table
  // points.
  battle->battleMultiplier(1);

  // A bot game: the bot's own level, without a draw.
  MV_NetworkPlayer* opponent = SpawnBot();
  ASSERT_NE(opponent, nullptr);
  ASSERT_TRUE(sim().RunUntil([&] { return battle->playerCount() == 2; }, 20));
  const int nBotLevel = opponent->GetMiniGameLevel(kGame);
  // This range must have no effect now: no draw is scripted for it, and the expected points depend
  // on nBotLevel alone.
  bot.miniGamelevel = {0, 10};
  bot.ComputeGoodActionPointWin(kGame);
  EXPECT_EQ(bot.m_nGoodActionPointWin, MiniGameLevelPoints(kGame, nBotLevel));
  // The equaliser: the higher of both levels, for the bot and for the local player.
  battle->isMiniGameEqualizer(true);
  // The local level was 0 above, so with a bot above level 0 it is the local player's points that
  // rise.
  const int nMax = std::max(nBotLevel, battle->GetPlayer(0)->GetMiniGameLevel(kGame));
  bot.ComputeGoodActionPointWin(kGame);
  EXPECT_EQ(bot.m_nGoodActionPointWin, MiniGameLevelPoints(kGame, nMax));
  EXPECT_EQ(ComputeGoodActionPoints(kGame), MiniGameLevelPoints(kGame, nMax));
}

TEST_F(MiniGameDataTest, LevelPointsStayInsideTheTable) {
  const auto& levels = MiniGameLevels::GetLevels(static_cast<int>(MiniGames::Picking));
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(MiniGameLevelPoints(MiniGames::Picking, -3), levels.front().nPoints);
  EXPECT_EQ(MiniGameLevelPoints(MiniGames::Picking, 1000), levels.back().nPoints);
  // Level 0 is within any table that has entries, so the 0 points come from the unknown game and
  // not from the level.
  EXPECT_EQ(MiniGameLevelPoints(static_cast<MiniGames>(42), 0), 0);
}

}  // namespace
