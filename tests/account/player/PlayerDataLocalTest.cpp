/*
 * Checks what PlayerData keeps in the device's preference store, from an empty first start to a
 * save that fails midway. The tests write through PlayerData or put raw text under a key, then
 * compare the store with what Load gives a PlayerData object. Load has to come first, because a
 * save asked before it writes nothing. Later saves write all keys in one commit, and a
 * DeferredSave postpones that commit until the outermost one is gone. The last fixture-free test
 * uses an SQLite file, so it can reopen the data as a new run would.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/PreferenceStore.h"
#include "engine/Simulation.h"
#include "tests/testing/Testing.h"
#include "toolkit/qvDicTools.h"

namespace {

// Gives every test its own device, whose preferences the test and the PlayerData objects share. No
// device is handed to PlayerData: it finds the current one by itself.
class PlayerDataLocalTest : public testing_support::DeviceTest {
 protected:
  engine::IPreferenceStore& prefs() { return device().preferences(); }
  // Reads the player id as a login request would carry it. The fallback -999 differs from the "no
  // player" id -1, so a missing key cannot pass for an unknown player.
  static int LoginUserId(const PlayerData& data) {
    return qvDicTools::GetValueInt32(data.ToDictionary(NetworkBDDManager::RequestMethod::UserLogin), "nUserId", -999);
  }
};

TEST_F(PlayerDataLocalTest, FirstStartAppliesEveryDefault) {
  PlayerData data;
  data.Load();
  EXPECT_TRUE(data.IsNameEmpty());
  EXPECT_EQ(data.m_energyTimer, 0u);
  EXPECT_EQ(data.m_adRewardTimer, 0u);
  // -1 stands for "none yet" in these fields, so an id or day of 0 would count as a real value.
  for (const int nInform :
       {data.m_nLastPartyStartInformId, data.m_nLastEventInformId, data.m_nLastPartyGoldenTicketInformId,
        data.m_nPartyGoldenTicketDay, data.m_nPartyHaveToGoldenTicketInformId, data.m_nWelcomePackAlert})
    EXPECT_EQ(nInform, -1);
  EXPECT_EQ(data.bActiveSounds(), (std::array<bool, 2>{true, true}));
  EXPECT_FALSE(data.m_bHasRatePopupShown || data.m_bHasFbPopupShown || data.m_bHasUnlimitedPackPopupShown);
  EXPECT_EQ(data.m_sFacebookId, "");
  EXPECT_EQ(data.nPlayerId(), -1);
  EXPECT_EQ(data.m_nBattlePlayed, 0);
  EXPECT_TRUE(data.lastOpponentLevelDeltaList().empty());
  EXPECT_EQ(data.maxEnergy(), 3);
  EXPECT_EQ(LoginUserId(data), -1);
}

// Every key written by one run is read back by the next, under the names the store has always used.
TEST_F(PlayerDataLocalTest, EveryKeySurvivesARestart) {
  // Seeded straight into the store because nothing below sets the level deltas. The value must
  // come in through Load and still be there after the saves rewrite every key.
  prefs().SetString("sLevelDelta", "-2|0|3");
  {
    PlayerData data;
    data.Load();
    // The store holds signed 32-bit integers: 0xF0000001 is 4026531841 unsigned and is kept as
    // -268435455. Casting back on load restores the same bits.
    data.m_energyTimer = 0xF0000001u;  // above INT_MAX: travels as its 32 bits
    data.m_adRewardTimer = 1700000000u;
    data.m_nLastPartyStartInformId = 11;
    data.m_nLastEventInformId = 12;
    data.m_nLastPartyGoldenTicketInformId = 13;
    data.m_nPartyGoldenTicketDay = 200;
    data.m_nPartyHaveToGoldenTicketInformId = 14;
    data.SetActiveSound(PlayerData::SoundType::Sfx, false);
    data.m_bHasRatePopupShown = true;
    data.m_sFacebookId = "fb-7";
    data.nPlayerId(42);
    data.m_nBattlePlayed = 9;
    data.m_bHasFbPopupShown = true;
    data.m_bHasUnlimitedPackPopupShown = true;
    data.m_nWelcomePackAlert = 5;
    data.m_nAdBattlePlayed = 12;
    // Plain member assignments do not reach the store by themselves. SetName asks for a save, so
    // calling it last writes all the values set above.
    data.SetName("Ada");
  }
  // Sounds are stored as one digit each in array order: with Sfx off, {true, false} becomes "10".
  // Flags in the integer table below are stored as 1.
  const std::vector<std::pair<std::string, std::string>> texts{
      {"PlayerName", "Ada"}, {"activeSounds", "10"}, {"sFacebookId", "fb-7"}, {"sLevelDelta", "-2|0|3"}};
  for (const auto& [sKey, sValue] : texts) EXPECT_EQ(prefs().GetString(sKey), sValue) << sKey;
  const std::vector<std::pair<std::string, int>> ints{{"energyTimer", static_cast<int>(0xF0000001u)},
                                                      {"adRewardTimer", 1700000000},
                                                      {"nLastPartyStartInformId", 11},
                                                      {"nLastEventInformId", 12},
                                                      {"nLastPartyGoldenTicketInformId", 13},
                                                      {"nPartyGoldenTicketDay", 200},
                                                      {"nPartyHaveToGoldenTicketInformId", 14},
                                                      {"hasRatePopupShown", 1},
                                                      {"nPlayerId", 42},
                                                      {"nBattlePlayed", 9},
                                                      {"hasFbPopupShown", 1},
                                                      {"hasUnlimitedPackPopupShown", 1},
                                                      {"nWelcomePackAlert", 5},
                                                      {"nAdBattlePlayed", 12}};
  // -999 is not among the expected values, so an absent key fails here instead of matching by
  // chance.
  for (const auto& [sKey, nValue] : ints) EXPECT_EQ(prefs().GetInt(sKey, -999), nValue) << sKey;

  // A second object on the same device plays the part of the next run: it shares only the store
  // with the first, which is already destroyed.
  PlayerData next;
  next.Load();
  EXPECT_EQ(next.playerName(), "Ada");
  EXPECT_EQ(next.m_energyTimer, 0xF0000001u);
  EXPECT_EQ(next.m_adRewardTimer, 1700000000u);
  EXPECT_EQ(next.m_nLastPartyStartInformId, 11);
  EXPECT_EQ(next.m_nLastEventInformId, 12);
  EXPECT_EQ(next.m_nLastPartyGoldenTicketInformId, 13);
  EXPECT_EQ(next.m_nPartyGoldenTicketDay, 200);
  EXPECT_EQ(next.m_nPartyHaveToGoldenTicketInformId, 14);
  EXPECT_EQ(next.bActiveSounds(), (std::array<bool, 2>{true, false}));
  EXPECT_TRUE(next.m_bHasRatePopupShown && next.m_bHasFbPopupShown && next.m_bHasUnlimitedPackPopupShown);
  EXPECT_EQ(next.m_sFacebookId, "fb-7");
  EXPECT_EQ(next.nPlayerId(), 42);
  EXPECT_EQ(next.m_nBattlePlayed, 9);
  EXPECT_EQ(next.m_nWelcomePackAlert, 5);
  EXPECT_EQ(next.m_nAdBattlePlayed, 0);  // written, never read: an advert may be offered at once
  EXPECT_EQ(next.lastOpponentLevelDeltaList(), (std::vector<int>{-2, 0, 3}));
  EXPECT_EQ(LoginUserId(next), 42);
}

// Without the Load guard, an object still holding its defaults would overwrite a real player's
// stored values. Both setters and the direct save must respect it, and HasKey shows that not even
// a default was written.
TEST_F(PlayerDataLocalTest, SaveBeforeLoadWritesNothing) {
  PlayerData data;
  data.SetName("Early");
  data.SetActiveSound(PlayerData::SoundType::Amb, false);
  data.InternalSave();
  for (const char* sKey : {"PlayerName", "activeSounds", "nPlayerId", "energyTimer", "sLevelDelta"})
    EXPECT_FALSE(prefs().HasKey(sKey)) << sKey;
}

TEST_F(PlayerDataLocalTest, ASaveIsOneCommitAndDeferredSavesFoldIntoOneWithTheFinalValues) {
  const auto data = std::make_shared<PlayerData>();
  data->Load();
  // Commits are counted relative to this point, since Load or the fixture may already have made
  // some.
  std::uint64_t nCommits = prefs().CommitCount();
  data->InternalSave();
  EXPECT_EQ(prefs().CommitCount(), nCommits + 1) << "every key in one transaction";
  EXPECT_TRUE(prefs().HasKey("sLevelDelta"));

  nCommits = prefs().CommitCount();
  {
    // Deferrals nest. The inner one ends while the outer is alive, so its end must not write; the
    // single commit comes when the outer one is destroyed and carries the values as they stand
    // then.
    PlayerData::DeferredSave outer(data);
    data->SetName("Ada");
    {
      PlayerData::DeferredSave inner(data);
      // Changes the battle count from 0 to 1 and asks for a save of its own, which is folded into
      // the outer deferral like the others.
      data->AddOneBattleStat();
    }
    data->SetActiveSound(PlayerData::SoundType::Amb, false);
    EXPECT_EQ(prefs().CommitCount(), nCommits) << "nothing is written while a deferral lives";
  }
  EXPECT_EQ(prefs().CommitCount(), nCommits + 1);
  EXPECT_EQ(prefs().GetString("PlayerName"), "Ada");
  EXPECT_EQ(prefs().GetInt("nBattlePlayed"), 1);
  EXPECT_EQ(prefs().GetString("activeSounds"), "01");

  { PlayerData::DeferredSave unused(data); }
  // The count is still the one reached after the outer deferral, so a deferral commits only if a
  // save was requested during its life.
  EXPECT_EQ(prefs().CommitCount(), nCommits + 1) << "no save asked, none made";
}

// SQLite refuses one key, as a full disk or an I/O error would refuse a write.
void RefuseKey(const std::filesystem::path& file, const std::string& sKey) {
  // Adds a trigger through a second connection to the same file. The trigger is stored in the
  // database, so it also acts on inserts made by the store's own connection. The key is pasted
  // into the SQL text and must not contain a quote.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  const std::string sql = "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = '" + sKey +
                          "' BEGIN SELECT RAISE(ABORT, 'refused by the test'); END";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// On the device's real store: a save that fails at one key keeps every key of the save before.
TEST(PlayerDataLocalFileTest, ASaveThatFailsHalfWayKeepsTheWholeEarlierSave) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("merryvale-playerdata-" + std::to_string(::getpid()));
  // A directory left by an earlier process with the same id would bring in old values and an
  // existing trigger, so it is cleared first.
  std::filesystem::remove_all(dir);
  const std::filesystem::path file = dir / "prefs.sqlite";
  {
    engine::Simulation sim(0);
    engine::ContextOptions options;
    options.preferences = std::make_unique<engine::SqlitePreferenceStore>(file);
    engine::Context& device = sim.AddDevice(std::move(options));
    engine::ContextScope scope(device);
    PlayerData data;
    data.Load();
    data.m_nBattlePlayed = 3;
    // Commits the save that must survive: "Ann" with 3 battles. It has to happen before the
    // trigger exists, or this save would be refused too.
    data.SetName("Ann");
    RefuseKey(file, "nBattlePlayed");
    data.m_nBattlePlayed = 4;
    data.SetName("Bob");  // "PlayerName" goes first, "nBattlePlayed" is refused later in the same save

    // The failure is reported through the log, not to the caller of SetName. Exactly one entry is
    // expected for the one failed save.
    std::size_t nErrors = 0;
    for (const engine::LogEntry& entry : device.log().history())
      if (entry.type == engine::LogType::Error && entry.message.find("refused by the test") != std::string::npos)
        ++nErrors;
    EXPECT_EQ(nErrors, 1u);
  }
  // Opened after the block has destroyed the simulation and its store, so the values come from the
  // file and not from memory. "Bob" here would mean that the first half of the failed save was
  // kept.
  engine::SqlitePreferenceStore stored(file);
  EXPECT_EQ(stored.GetString("PlayerName"), "Ann");
  EXPECT_EQ(stored.GetInt("nBattlePlayed"), 3);
  std::filesystem::remove_all(dir);
}

// The stored form is separated by '#'. Two pieces leave all three slots empty instead of filling
// two, while an empty middle piece still counts and keeps its place.
TEST_F(PlayerDataLocalTest, StoredEmotesNeedThreePieces) {
  const std::vector<std::pair<std::string, std::array<std::string, 3>>> cases{
      {"emo_a#emo_b", {"", "", ""}},
      {"emo_a#emo_b#emo_c", {"emo_a", "emo_b", "emo_c"}},
      {"emo_a##emo_c", {"emo_a", "", "emo_c"}},
  };
  for (const auto& [sStored, expected] : cases) {
    prefs().SetString("emoticonesId", sStored);
    PlayerData data;
    data.Load();
    EXPECT_EQ(data.emoticonesId(), expected) << sStored;
  }
}

// An unreadable piece is dropped and the rest close up, so "1|x|-3" gives {1, -3}. At most three
// values are kept: "1|2|3|4" loses the 4.
TEST_F(PlayerDataLocalTest, DamagedLevelDeltasKeepTheReadablePieces) {
  const std::vector<std::pair<std::string, std::vector<int>>> cases{
      {"", {}}, {"4", {4}}, {"1|x|-3", {1, -3}}, {"1|2|3|4", {1, 2, 3}}};
  for (const auto& [sStored, expected] : cases) {
    prefs().SetString("sLevelDelta", sStored);
    PlayerData data;
    data.Load();
    EXPECT_EQ(data.lastOpponentLevelDeltaList(), expected) << sStored;
  }
}

}  // namespace
