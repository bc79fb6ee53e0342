/*
 * Feeds game results to MiniGameStats and reads them back, either through the typed getters or as
 * the serialized text of its dictionary. UpdateStats writes into the dictionary handed to the
 * constructor, so the caller's copy of the pointer sees the changes as well. Comparing text also
 * pins the key order: known keys stay in place and new ones go to the end. The last test needs no
 * record and checks the static lookup of stat names.
 */
#include <gtest/gtest.h>

#include "account/player/MiniGameStats.h"
#include "toolkit/json/qvJSON.h"

namespace {

using Global = MiniGameStats::MiniGameGlobalStats;
using StatType = MiniGameStats::MiniGameStatType;
using MiniGames = MiniGames;

std::string Text(const MiniGameStats& stats) { return qvJSON::Serialize(qvJsonValue(stats.GetDictionary())); }

TEST(MiniGameStatsTest, TwoGamesAddUpOnTheBackendsOwnDictionary) {
  const qvJsonObjectPtr dic = qvMakeJsonObject();
  MiniGameStats stats(dic);

  // Each pair is a mini-game index and its score, and the index becomes the key of a nested entry.
  stats.UpdateStats(120, false, {{0, 5}, {1, 2}});
  EXPECT_EQ(Text(stats), R"({"gamePlayed":1,"bestScoreNormal":120,"0":{"total":5,"best":5},"1":{"total":2,"best":2}})")
      << "a lost first game writes no gameWon";

  // Game 0 goes from 5 to 5 + 3 = 8 while its best stays 5, game 1 is not listed and keeps its 2,
  // and 100 does not beat 120.
  stats.UpdateStats(100, true, {{0, 3}});
  EXPECT_EQ(stats.GetGloablStatsValue(Global::gamePlayed), 2);
  EXPECT_EQ(stats.GetGloablStatsValue(Global::gameWon), 1);
  EXPECT_EQ(stats.GetGloablStatsValue(Global::bestScoreNormal), 120);
  EXPECT_EQ(stats.GetMiniGameStatsValue(0, StatType::total), 8);
  EXPECT_EQ(stats.GetMiniGameStatsValue(0, StatType::best), 5);
  EXPECT_EQ(stats.GetMiniGameStatsValue(1, StatType::total), 2);
  // The fifth key is gameWon, which the second, won game has added.
  EXPECT_EQ(dic->Size(), 5u) << "the record changes the very dictionary it was given";
}

TEST(MiniGameStatsTest, ABackendRecordIsUpdatedInPlace) {
  const qvJsonObjectPtr dic =
      qvJSON::Deserialize(
          R"({"gamePlayed":4,"gameWon":2,"bestScoreNormal":300,"bestScoreFiesta":90,"2":{"total":40,"best":12}})")
          .AsObject();
  MiniGameStats stats(dic);
  // Game 2 gets 40 + 15 = 55 and a new best of 15, while bestScoreFiesta passes through untouched.
  stats.UpdateStats(350, true, {{2, 15}, {0, 1}});
  EXPECT_EQ(Text(stats),
            R"({"gamePlayed":5,"gameWon":3,"bestScoreNormal":350,"bestScoreFiesta":90,"2":{"total":55,"best":15},)"
            R"("0":{"total":1,"best":1}})");
}

TEST(MiniGameStatsTest, AbsentValuesReadAsZero) {
  MiniGameStats stats(nullptr);
  EXPECT_EQ(stats.GetGloablStatsValue(Global::gamePlayed), 0);
  EXPECT_EQ(stats.GetMiniGameStatsValue(3, StatType::best), 0);
  stats.UpdateStats(10, false, {});
  EXPECT_EQ(stats.GetMiniGameStatsValue(3, StatType::total), 0) << "a stat never counted";
}

TEST(MiniGameStatsTest, MalformedBackendValuesCountAsZeroAndNeverStopTheUpdate) {
  // Every bad value starts from zero, so one game makes gamePlayed 1, not an error.
  MiniGameStats stats(
      qvJSON::Deserialize(R"({"gamePlayed":"many","bestScoreNormal":[1],"0":7,"1":{"total":"x","best":null}})")
          .AsObject());
  stats.UpdateStats(40, false, {{0, 2}, {1, 3}});
  EXPECT_EQ(stats.GetGloablStatsValue(Global::gamePlayed), 1);
  EXPECT_EQ(stats.GetGloablStatsValue(Global::bestScoreNormal), 40);
  EXPECT_EQ(stats.GetMiniGameStatsValue(0, StatType::total), 2) << "an entry that is no dictionary is replaced";
  EXPECT_EQ(stats.GetMiniGameStatsValue(1, StatType::total), 3);
  EXPECT_EQ(stats.GetMiniGameStatsValue(1, StatType::best), 3);
}

TEST(MiniGameStatsTest, StatNamesPerMiniGame) {
  EXPECT_EQ(MiniGameStats::GetMiniGameEnumStringArray(MiniGames::GreatClimbing),
            (std::vector<std::string>{"centimetersClimb", "centimetersFalls", "flowerKill"}));
  EXPECT_EQ(MiniGameStats::GetMiniGameEnumStringArray(MiniGames::BalloonDrill),
            (std::vector<std::string>{"goodBalloonsDrills", "badBalloonsDrills"}));
  EXPECT_EQ(MiniGameStats::GetMiniGameEnumStringArray(MiniGames::SnowArena),
            (std::vector<std::string>{"goodChoice", "BadChoice"}));
  for (int m = 0; m < MiniGameCatalogue::miniGameCount; ++m)
    EXPECT_TRUE(MiniGameStats::GetMiniGameEnumStringArray(static_cast<MiniGames>(m)).has_value()) << m;
  // A value outside the catalogue gives an empty optional.
  EXPECT_FALSE(MiniGameStats::GetMiniGameEnumStringArray(static_cast<MiniGames>(8)).has_value());
  EXPECT_FALSE(MiniGameStats::GetMiniGameEnumStringArray(static_cast<MiniGames>(-1)).has_value());
}

}  // namespace
