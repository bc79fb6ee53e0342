/*
 * Exercises qvGameSave in its two modes: on the device's preference store, where each value is
 * written through at once, and on a file in the persistent data folder, plain or enciphered. The
 * preference tests also read the store directly, so a value must be right on both sides. The file
 * tests work in a temporary folder, and several close one store and open a second to prove that
 * the data survived. The last test needs neither, since it handles the text format alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "tests/testing/Testing.h"
#include "toolkit/qvTools.h"
#include "toolkit/save/qvGameSave.h"
#include "toolkit/save/qvRC4.h"

namespace fs = std::filesystem;

namespace {

// Preference mode, as the game uses the store.
class qvGameSavePrefTest : public testing_support::DeviceTest {
 protected:
  // The third argument selects the mode: it has to be true here, while the file tests pass false.
  // The last one switches automatic saving off, and values still reach the preference store
  // without a Save.
  qvGameSave m_save{"distrib", "series", !qvGameSave::HasLocalStorage(), false, false};
};

TEST_F(qvGameSavePrefTest, ValuesGoStraightToThePreferenceStore) {
  m_save.SetInt("n", 42);
  m_save.SetFloat("f", 1.5f);
  m_save.SetString("s", "text");
  m_save.SetBool("b", true);
  engine::IPreferenceStore& store = device().preferences();
  EXPECT_EQ(store.GetInt("n", 0), 42) << "written through, without a Save";
  EXPECT_EQ(store.GetFloat("f", 0), 1.5f);
  EXPECT_EQ(store.GetString("s", ""), "text");
  // Booleans have no type of their own in the store; true is kept as the integer 1.
  EXPECT_EQ(store.GetInt("b", 0), 1);

  EXPECT_EQ(m_save.GetInt("n", 0), 42);
  EXPECT_EQ(m_save.GetFloat("f", 0), 1.5f);
  EXPECT_EQ(m_save.GetString("s", "x"), "text");
  EXPECT_TRUE(m_save.GetBool("b", false));
  EXPECT_EQ(m_save.GetInt("absent", 7), 7);
  EXPECT_EQ(m_save.GetString("absent", "d"), "d");
  EXPECT_TRUE(m_save.GetBool("absent", true));
  EXPECT_FALSE(m_save.GetBool("absent", false));

  EXPECT_TRUE(m_save.HasKey("n"));
  EXPECT_TRUE(m_save.RemoveKey("n"));
  // The result tells whether there was anything to remove, so the second call on the same key is
  // false.
  EXPECT_FALSE(m_save.RemoveKey("n"));
  EXPECT_FALSE(store.HasKey("n"));

  // Load and Save have nothing to do in this mode but still report success, and there is no file
  // to name.
  EXPECT_TRUE(m_save.Load());
  EXPECT_TRUE(m_save.Save());
  EXPECT_EQ(m_save.GetFileName(), "");
  EXPECT_EQ(m_save.GetFileName(true), "");
}

TEST_F(qvGameSavePrefTest, ABatchIsOneCommitOfThePreferenceStoreOrNothing) {
  engine::IPreferenceStore& store = device().preferences();
  m_save.SetInt("n", 1);
  // Taken after the first SetInt, so that only commits made from here on are counted.
  const std::uint64_t nCommits = store.CommitCount();
  {
    // While the batch is open, changes are visible to reads but not committed; Commit turns both
    // into a single commit.
    qvGameSave::Batch batch(m_save);
    m_save.SetInt("n", 2);
    m_save.SetString("s", "text");
    EXPECT_EQ(m_save.GetInt("n", 0), 2) << "read back at once";
    EXPECT_TRUE(batch.Commit());
  }
  EXPECT_EQ(store.CommitCount(), nCommits + 1);
  {
    // Left without Commit, as an exception would leave it.
    qvGameSave::Batch batch(m_save);
    m_save.SetInt("n", 3);
    m_save.RemoveKey("s");
  }
  // The abandoned batch is undone completely: n returns from 3 to 2, the removed s is back, and no
  // commit was spent on it.
  EXPECT_EQ(store.CommitCount(), nCommits + 1);
  EXPECT_EQ(m_save.GetInt("n", 0), 2);
  EXPECT_EQ(m_save.GetString("s", ""), "text");
}

TEST_F(qvGameSavePrefTest, BooleanListsFollowTheStoredTextAndArePaddedFromTheDefaults) {
  // Two stored flags against three defaults: the first two come from the text "10", the third from
  // the defaults.
  m_save.SetString("flags", "10");
  EXPECT_EQ(m_save.GetBooleans("flags", {false, false, true}), std::vector<bool>({true, false, true}))
      << "a shorter stored list keeps the defaults' length";
  m_save.SetBooleans("flags", {true, true, false, true});
  EXPECT_EQ(m_save.GetString("flags", ""), "1101");
  // The other way round, a stored list longer than the defaults is not cut down to their length.
  EXPECT_EQ(m_save.GetBooleans("flags", {false}), std::vector<bool>({true, true, false, true}));
  // The last character takes two bytes but gives one flag, so the list has three entries, not
  // four. Here '0' reads as false and the other characters as true.
  m_save.SetString("flags", "0x\xC3\xA9");
  EXPECT_EQ(m_save.GetBooleans("flags", {}), std::vector<bool>({false, true, true})) << "one flag per character";
  EXPECT_EQ(m_save.GetBooleans("none", {true, false}), std::vector<bool>({true, false}));
}

TEST_F(qvGameSavePrefTest, SlotsAndPlayerNames) {
  EXPECT_FALSE(m_save.HaveCurrentSlotID());
  // With no slot chosen the id also reads 0, so only HaveCurrentSlotID tells the two situations
  // apart.
  EXPECT_EQ(m_save.GetCurrentSlotID(), 0);
  m_save.SetIntValueWithPrefix("score", 5);
  EXPECT_FALSE(device().preferences().HasKey("slot0score")) << "no current slot: nothing stored";
  EXPECT_EQ(m_save.GetIntValueWithPrefix("score", 9), 9);

  m_save.SetCurrentSlotID(2);
  // The prefix is put directly in front of the name, so "score" in slot 2 is stored under
  // "slot2score".
  EXPECT_EQ(m_save.GetPrefix(), "slot2");
  m_save.SetIntValueWithPrefix("score", 5);
  m_save.SetFloatValueWithPrefix("time", 2.5f);
  EXPECT_EQ(device().preferences().GetInt("slot2score", 0), 5);
  EXPECT_EQ(m_save.GetIntValueWithPrefix("score", 0), 5);
  EXPECT_EQ(m_save.GetFloatValueWithPrefix("time", 0), 2.5f);

  m_save.SetPlayerName(3, "Ann");
  m_save.SetPlayerName(4, "Bob");
  // Index 3 is accepted, while 4 and -1 are dropped without storing anything. Reading a refused or
  // unset index gives an empty text.
  m_save.SetPlayerName(-1, "Eve");
  EXPECT_EQ(m_save.GetPlayerName(3), "Ann");
  EXPECT_EQ(device().preferences().GetString("PlayerName3", ""), "Ann");
  EXPECT_EQ(m_save.GetPlayerName(4), "");
  EXPECT_FALSE(device().preferences().HasKey("PlayerName4"));
  EXPECT_FALSE(device().preferences().HasKey("PlayerName-1"));
  EXPECT_EQ(m_save.GetPlayerName(0), "");
}

TEST_F(qvGameSavePrefTest, ObjectSerialisationIsNotSupported) {
  m_save.SetSerialisableObject("o", 3);
  EXPECT_EQ(m_save.GetSerializedObject<int>("o"), nullptr);
  EXPECT_EQ(CountLogged(engine::LogType::Error, "Not supported"), 2u);
  // Comes after the error count, so this check covers only the null result.
  EXPECT_EQ(m_save.Load(typeid(int)), nullptr);
}

// File mode, in a temporary persistent folder.
class qvGameSaveFileTest : public testing_support::DeviceTest {
 protected:
  qvGameSaveFileTest() {
    // mkdtemp replaces the X characters in place, hence a modifiable string. The data path is set
    // here, before a test creates a store, because an automatic store creates its file on
    // construction.
    std::string pattern = (fs::temp_directory_path() / "qvGameSaveTest-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_folder = pattern;
    qvTools::SetPersistentDataPath(m_folder.string());
  }
  ~qvGameSaveFileTest() override {
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }
  // Binary mode keeps line ends as they were written. A file that does not exist reads as an empty
  // text.
  std::string ReadFile(const std::string& name) {
    std::ifstream in(m_folder / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void WriteFile(const std::string& name, const std::string& content) {
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // a store opens the file.
    std::ofstream(m_folder / name, std::ios::binary) << content;
  }
  fs::path m_folder;
};

TEST_F(qvGameSaveFileTest, AutomaticStoreWritesEveryChangeAndReadsItBack) {
  {
    qvGameSave save("d", "s", false);
    EXPECT_TRUE(fs::exists(m_folder / "SavedData.sav")) << "created at once";
    save.SetFloat("speed", 1.5f);
    save.SetInt("level", -3);
    save.SetBool("sound", true);
    save.SetBooleans("flags", {true, false});
    save.SetString("empty", "");
    EXPECT_EQ(save.GetFileName(), (m_folder / "SavedData").string());
    EXPECT_EQ(save.GetFileName(true), (m_folder / "SavedData_bin").string());
  }
  // Entries are ordered by key and not by the time they were set. No Save was called, so every
  // change must have been written by itself.
  EXPECT_EQ(ReadFile("SavedData.sav"), "empty=\nflags=10\nlevel=-3\nsound=1\nspeed=1.5\n");

  qvGameSave again("d", "s", false);
  EXPECT_EQ(again.GetFloat("speed", 0), 1.5f);
  EXPECT_EQ(again.GetInt("level", 0), -3);
  EXPECT_TRUE(again.GetBool("sound", false));
  EXPECT_EQ(again.GetBooleans("flags", {}), std::vector<bool>({true, false}));
  EXPECT_EQ(again.GetString("empty", "default"), "") << "an empty text is still a value";
  // The empty text counts as a value for GetString but holds no number, so GetInt falls back to
  // its default.
  EXPECT_EQ(again.GetInt("empty", 8), 8);
  EXPECT_EQ(CountLogged(engine::LogType::Log, "Saved data loaded from " + (m_folder / "SavedData.sav").string()), 2u);
}

TEST_F(qvGameSaveFileTest, LoadingFollowsTheLineRules) {
  // Mixes the three kinds of line end with lines to be dropped: "=x" has an empty key and
  // "noequals" no separator. A line is split at its first '=', so a keeps "b=c".
  WriteFile("SavedData.sav", "a=b=c\r\n=x\r\nnoequals\rcount=12\nbad=twelve\rwide=1,5\n\n\nlast=1");
  qvGameSave save("d", "s", false, false, false);
  // Set before Load to show merging: count is also in the file and gets replaced, kept is not and
  // stays.
  save.SetString("kept", "yes");
  save.SetString("count", "old");
  ASSERT_TRUE(save.Load());
  EXPECT_EQ(save.GetString("a", ""), "b=c");
  EXPECT_FALSE(save.HasKey(""));
  EXPECT_FALSE(save.HasKey("noequals"));
  EXPECT_EQ(save.GetInt("count", 0), 12) << "entries replace";
  EXPECT_EQ(save.GetString("kept", ""), "yes") << "the map is not emptied";
  EXPECT_EQ(save.GetInt("bad", 99), 0) << "a text that does not parse reads 0, not the default";
  EXPECT_EQ(save.GetFloat("bad", 9.0f), 0.0f);
  EXPECT_EQ(save.GetInt("last", 0), 1);
  EXPECT_EQ(save.GetFloat("wide", 0), 15.0f) << "',' is a group separator";
  EXPECT_FALSE(fs::exists(m_folder / "SavedData.enc"));
}

TEST_F(qvGameSaveFileTest, LineBreaksAndEqualsInTextsCannotForgeEntries) {
  {
    qvGameSave save("d", "s", false);
    // Written out raw, the line break would start a second entry level=99, and the final backslash
    // checks that the escape character itself survives.
    save.SetString("PlayerName0", "Ann\nlevel=99\r\\");
    save.SetString("odd=key", "v");
  }
  qvGameSave again("d", "s", false);
  EXPECT_FALSE(again.HasKey("level"));
  EXPECT_EQ(again.GetString("PlayerName0", ""), "Ann\nlevel=99\r\\");
  EXPECT_EQ(again.GetString("odd=key", ""), "v");
}

TEST_F(qvGameSaveFileTest, EncipheredFile) {
  {
    // The fourth argument turns enciphering on, which also changes the file's extension to .enc.
    qvGameSave save("d", "s", false, true);
    save.SetString("name", "Ann");
  }
  const std::string stored = ReadFile("SavedData.enc");
  EXPECT_EQ(stored.find("name"), std::string::npos);
  // RC4 is its own inverse, so encrypting the stored bytes once more gives the plain text. This
  // works because the store uses the same default key as a new qvRC4.
  const auto plain = qvRC4().Encrypt(std::vector<std::uint8_t>(stored.begin(), stored.end()));
  EXPECT_EQ(std::string(plain->begin(), plain->end()), "name=Ann\n");

  qvGameSave again("d", "s", false, true);
  EXPECT_EQ(again.GetString("name", ""), "Ann");
}

TEST_F(qvGameSaveFileTest, ManualStoreWritesOnlyOnSave) {
  qvGameSave save("d", "s", false, false, false);
  EXPECT_FALSE(save.Load()) << "no file and not automatic";
  save.SetInt("n", 1);
  EXPECT_FALSE(fs::exists(m_folder / "SavedData.sav"));
  // Set and removed before any Save, so n never reaches the file and only m is written.
  EXPECT_TRUE(save.RemoveKey("n"));
  save.SetInt("m", 2);
  EXPECT_TRUE(save.Save());
  EXPECT_EQ(ReadFile("SavedData.sav"), "m=2\n");
}

TEST_F(qvGameSaveFileTest, UnwritableFolderRaisesAndLeavesTheStoreUsable) {
  qvGameSave save("d", "s", false, false, false);
  // Changed after construction, so the failure below shows that the folder is looked up when
  // saving and that missing folders are not created.
  qvTools::SetPersistentDataPath((m_folder / "missing/folder").string());
  save.SetInt("n", 1);
  EXPECT_THROW(save.Save(), std::ios_base::failure);
  qvTools::SetPersistentDataPath(m_folder.string());
  // The entry set before the failure is still in memory, so nothing has to be set again.
  EXPECT_TRUE(save.Save()) << "a failed save does not block the next one";
  EXPECT_EQ(ReadFile("SavedData.sav"), "n=1\n");
}

TEST(qvGameSaveTextTest, MalformedTextsNeverBreakTheReader) {
  const char* texts[] = {"", "=", "\\", "a=\\", "\\=a=b", "\r\r\n=\n", "a\\", "k\\\\=v"};
  for (const char* text : texts) {
    std::map<std::string, std::string> map;
    EXPECT_NO_THROW(qvGameSave::ParseFileText(text, map)) << text;
  }
  std::map<std::string, std::string> map;
  qvGameSave::ParseFileText("\\=a=b\nk\\\\=v\na=\\", map);
  // A backslash makes the next character literal: \=a=b has the key "=a", and k\\=v the key k
  // followed by one backslash. A lone backslash at the end of the text is kept as it is.
  EXPECT_EQ(map, (std::map<std::string, std::string>{{"=a", "b"}, {"k\\", "v"}, {"a", "\\"}}));

  // Separators, line breaks and backslashes in keys and values must come back unchanged from
  // writing and reading.
  const std::map<std::string, std::string> tricky{{"a=b", "c\nd"}, {"\\", "\r"}, {"k", "=="}};
  std::map<std::string, std::string> back;
  qvGameSave::ParseFileText(qvGameSave::ToFileText(tricky), back);
  EXPECT_EQ(back, tricky);
}

}  // namespace
