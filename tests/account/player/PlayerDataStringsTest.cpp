/*
 * Checks how PlayerData reads the compact text fields and lists that describe a player, and how it
 * writes the emote slots back. Each Deserialize method splits its text by its own separators and
 * changes the members it finds values for, so absent or damaged pieces have a defined effect:
 * kept, emptied, zeroed or skipped with a warning. No test calls Load, so everything here happens
 * in memory. Tests that call one method twice on m_data also check what the second text does to
 * the first result.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "tests/testing/Testing.h"
#include "toolkit/json/qvJSON.h"

namespace {

using Strings = std::vector<std::string>;

// m_data is a member of the fixture, so it is built after the base has set up the device and
// starts each test with its defaults. Level turns a game into its index in the level table.
class PlayerDataStringsTest : public testing_support::DeviceTest {
 protected:
  PlayerData m_data;
  int Level(MiniGames game) const { return m_data.miniGameDatas()[static_cast<int>(game)].nLevel; }
};

TEST_F(PlayerDataStringsTest, UserDatasApplyTheirKeysAndLeaveAbsentOnesAlone) {
  // Pairs one text with the check of its result, so each row can look at different members.
  struct Case {
    std::string sDatas;
    std::function<void(const PlayerData&)> check;
  };
  // Entries are separated by ';' and unknown keys such as "bogus" are ignored. The first row names
  // no energy limit, so the default of 3 stays. Emote slots use "||": a single piece fills the
  // first slot, unlike the stored '#' form, which needs three.
  const std::vector<Case> cases{
      {"sTitleId:tit_01;xTutoMask:6", [](const PlayerData& d) { EXPECT_EQ(d.maxEnergy(), 3); }},
      {"nEnergyMax:5", [](const PlayerData& d) { EXPECT_EQ(d.maxEnergy(), 5); }},
      {"sEmoticones:emo_a",
       [](const PlayerData& d) {
         EXPECT_EQ(d.emoticonesId(), (std::array<std::string, 3>{"emo_a", "", ""}));
       }},
      {"sEmoticones:emo_a||emo_c",
       [](const PlayerData& d) {
         EXPECT_EQ(d.emoticonesId(), (std::array<std::string, 3>{"emo_a", "", "emo_c"}));
       }},
      {"xMiniGameTuto:3;xAvailableGame:7;sBlasonId:bls_1;sTitleId:tit_2;xTutoMask:4;sTutoId:TUTO_010;bogus:1",
       [](const PlayerData& d) {
         EXPECT_EQ(d.xMiniGameTutoDone(), 3);
         EXPECT_EQ(d.xMiniGameAvailable(), 7);
         EXPECT_EQ(d.blasonId(), "bls_1");
         EXPECT_EQ(d.titleId(), "tit_2");
         EXPECT_EQ(d.xTutoDoneFlag(), 4);
         EXPECT_EQ(d.sCurrentTutorial(), "TUTO_010");
       }},
      // Only the text between the first and the second ':' is the value.
      {"sBlasonId:bls_1:extra", [](const PlayerData& d) { EXPECT_EQ(d.blasonId(), "bls_1"); }},
  };
  for (const Case& c : cases) {
    // A new object for each row, so that no value from an earlier text can satisfy a later check.
    PlayerData data;
    data.DeserializeDatas(c.sDatas);
    SCOPED_TRACE(c.sDatas);
    c.check(data);
  }
}

// The migration looks at the stored name, whatever the no-name label reads.
TEST_F(PlayerDataStringsTest, FirstTutorialMigratesOnlyForAnUnnamedPlayer) {
  // An unnamed player on the first tutorial is moved to the new one, and the game mask 63 sent in
  // the same text is replaced by 1, which leaves only game 0 open.
  m_data.DeserializeDatas("sTutoId:TUTO_000;xAvailableGame:63");
  EXPECT_EQ(m_data.sCurrentTutorial(), "TUTO2_000");
  EXPECT_EQ(m_data.xMiniGameAvailable(), 1);
  EXPECT_EQ(CountLogged(engine::LogType::Log, "tuto : TUTO2_000"), 1u);

  PlayerData named;
  // Before a Load the name is kept only in memory, which is enough to stop the migration: both the
  // tutorial and the full mask stay as sent.
  named.SetName("Ada");
  named.DeserializeDatas("sTutoId:TUTO_000;xAvailableGame:63");
  EXPECT_EQ(named.sCurrentTutorial(), "TUTO_000");
  EXPECT_EQ(named.xMiniGameAvailable(), 63);
}

TEST_F(PlayerDataStringsTest, CustomPiecesGoToTheListOfTheirType) {
  // Entries are "type:id;id". Types 1 and 15 go to the blasons, 7 to the titles, 5 and 14 to the
  // emotes, and several types add to one list in text order. Types 3, 8, 10 and 99 belong to none
  // of the three.
  m_data.DeserializeCustom("1:bls_a;bls_b|7:tit_a|5:emo_a|10:kid|3:spot|8:golden|15:bls_w|14:emo_w|99:far");
  EXPECT_EQ(m_data.blasonList(), (Strings{"bls_a", "bls_b", "bls_w"}));
  EXPECT_EQ(m_data.titleList(), (Strings{"tit_a"}));
  EXPECT_EQ(m_data.emoticonesList(), (Strings{"emo_a", "emo_w"}));

  // The lists are replaced, not added to; a malformed entry is skipped with a warning.
  m_data.DeserializeCustom("x:bls_z|0:bls_r|noColon|12:bls_e");
  EXPECT_EQ(m_data.blasonList(), (Strings{"bls_r", "bls_e"}));
  EXPECT_TRUE(m_data.titleList().empty());
  EXPECT_TRUE(m_data.emoticonesList().empty());
  // Only "x:bls_z" and "noColon" are warned about. The count covers both calls, so unlisted types
  // such as 99 are passed over without a warning.
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "customisation entry"), 2u);
}

TEST_F(PlayerDataStringsTest, CollectionStepsSetOnlyThePiecesPresent) {
  // Empty text has no piece to apply, so every step keeps -1. The later calls work on the same
  // object: two pieces leave the third step alone, and a fourth piece is dropped.
  m_data.DeserializeCollectionSteps("");
  EXPECT_EQ(m_data.collectionsSteps(), (std::array<int, 3>{-1, -1, -1}));
  m_data.DeserializeCollectionSteps("2|0");
  EXPECT_EQ(m_data.collectionsSteps(), (std::array<int, 3>{2, 0, -1}));
  m_data.DeserializeCollectionSteps("3|4|5|6");
  EXPECT_EQ(m_data.collectionsSteps(), (std::array<int, 3>{3, 4, 5}));
}

TEST_F(PlayerDataStringsTest, MiniGameLevelsReadTheFirstFieldOnly) {
  using MG = MiniGames;
  // Entries are "game:level#rest", and what follows '#' does not affect the level. Game 2 is
  // absent here and is set only by the second text.
  m_data.DeserializeMiniGame("0:3#120|1:0#0|3:4");
  EXPECT_EQ(Level(MG::BalloonDrill), 3);
  EXPECT_EQ(Level(MG::ConveyorBelt), 0);
  EXPECT_EQ(Level(MG::DrawShape), 4);

  // An empty first field keeps the level; games outside the eight and malformed entries are skipped.
  m_data.DeserializeMiniGame("3:#55|0:x#1|8:9|-1:9|oops|2:7");
  EXPECT_EQ(Level(MG::DrawShape), 4);
  EXPECT_EQ(Level(MG::BalloonDrill), 0);  // a level that is not a number reads 0
  EXPECT_EQ(Level(MG::GreatClimbing), 7);
  // The three warnings are for games 8 and -1 and for "oops". The level "x" is not among them: it
  // is read as 0 without a warning.
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "mini-game entry"), 3u);
}

TEST_F(PlayerDataStringsTest, ShortStatisticsListLeavesTheLastGamesEmpty) {
  // Six elements for eight games: the two missing ones must still get a record, so that callers
  // can use every index.
  const qvJsonListPtr stats = qvJSON::Deserialize(R"([{"0":{"0":4}},{},{},{},{},{}])").AsList();
  ASSERT_TRUE(stats);
  m_data.SetupMiniGameStats(stats);
  const auto& records = m_data.miniGameStats();
  for (const auto& record : records) ASSERT_TRUE(record.has_value());
  // The first record updates the login's own dictionary in place.
  EXPECT_EQ(records[0]->GetDictionary(), (*stats)[0].AsObject());
  for (const int n : {6, 7}) EXPECT_TRUE(records[n]->GetDictionary()->Empty()) << n;

  // Elements that are not dictionaries read as empty statistics.
  m_data.SetupMiniGameStats(qvJSON::Deserialize(R"([1,"x",null])").AsList());
  // All eight records are replaced, so the dictionary given to the first game before is gone as
  // well.
  for (const auto& record : m_data.miniGameStats()) EXPECT_TRUE(record->GetDictionary()->Empty());
}

TEST_F(PlayerDataStringsTest, EmoteSlotsWrittenBackKeepEmptyFields) {
  m_data.DeserializeDatas("sEmoticones:emo_a||emo_c");
  // The empty middle slot must be written as an empty field, or emo_c would move to the second
  // slot when read back.
  EXPECT_EQ(m_data.SerializeEmoticones(), "emo_a||emo_c");
}

}  // namespace
