/*
 * Checks the stores that keep preferences as typed values under string keys. One typed suite runs
 * the same checks against the memory store and the SQLite store, each time on the live object and
 * again after a reopen. The tests after it are for SQLite alone: refused writes, a process killed
 * while writing, damaged files that are moved aside, a full disk and paths that cannot be opened.
 * They build real files in temporary folders and read the results back through a second store or
 * as raw bytes. The last tests check how the data folder follows the environment.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/DeviceStorage.h"
#include "engine/DurableFile.h"
#include "engine/PreferenceStore.h"
#include "tests/testing/FullDiskVfs.h"
#include "tests/testing/KilledWriter.h"
#include "tests/testing/Testing.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A fresh folder that is removed with its contents at the end of the scope. Declare it before a
// store that uses it, so that the store closes its file first.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    for (;;) {
      std::ostringstream name;
      name << "merryvale-prefs-" << std::hex << random() << random();
      m_path = fs::temp_directory_path() / name.str();
      // False means that the name is already taken, and the loop tries another. A real error
      // throws from this overload, so the loop cannot spin on one.
      if (fs::create_directory(m_path)) {
        break;
      }
    }
  }
  ~TempDir() {
    // The overload with an error code reports a failure instead of throwing, which a destructor
    // must not do; a leftover folder is tolerated.
    std::error_code ec;
    fs::remove_all(m_path, ec);
  }
  // Two copies would both remove the same folder.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& Path() const { return m_path; }

 private:
  fs::path m_path;
};

// Sets (or unsets, for nullopt) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
    // The text is copied before Apply runs, because a later setenv or unsetenv may invalidate the
    // pointer from getenv.
    if (const char* old = std::getenv(name)) {
      m_old = old;
    }
    Apply(value);
  }
  // m_old stays empty if the variable was not set, so it is unset again here and not left as an
  // empty string.
  ~ScopedEnv() { Apply(m_old); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Apply(const std::optional<std::string>& value) {
    if (value) {
      // The 1 tells setenv to replace an existing value; with 0 it would leave the old one in
      // place.
      setenv(m_name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(m_name.c_str());
    }
  }
  std::string m_name;
  std::optional<std::string> m_old;
};

// A file that is missing or cannot be opened reads as an empty string, with no error.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Opening truncates, so the whole content is replaced, and the stream's destructor has closed the
// file when the function returns.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

// Values chosen to break lossy storage: NUL bytes, invalid UTF-8, and a value spanning many pages.
const std::vector<std::string>& TrickyStrings() {
  // The s suffix keeps the length of each literal: "a\0b\0"s has 4 bytes, where a plain C string
  // would end after the first.
  static const std::vector<std::string> values = {
      ""s, "plain"s, "a\0b\0"s, "\xE2\x82\xAC caf\xC3\xA9 \xF0\x9F\x8E\xB2"s, "\xFF\xFE\x80"s, std::string(100000, 'x'),
  };
  return values;
}

const std::vector<std::int32_t>& TrickyInts() {
  static const std::vector<std::int32_t> values = {
      0, -1, 1, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), 0x12345678,
  };
  return values;
}

const std::vector<float>& TrickyFloats() {
  // 0.1f would change if it were stored as shortened decimal text. 16777217 is 2^24 + 1, which a
  // float cannot hold, so that entry is already 16777216 before a store sees it.
  static const std::vector<float> values = {
      0.1f,
      -0.0f,
      1.0f,
      16777217.0f,
      std::numeric_limits<float>::denorm_min(),
      std::numeric_limits<float>::min(),
      std::numeric_limits<float>::max(),
      std::numeric_limits<float>::lowest(),
      std::numeric_limits<float>::infinity(),
      -std::numeric_limits<float>::infinity(),
  };
  return values;
}

// Each store type plugs into the shared suite through a Reopen that, for a file store, drops the
// object and reads the file again, so every check also covers what was written to disk.
struct MemoryStoreKind {
  std::unique_ptr<IPreferenceStore> Make() { return std::make_unique<MemoryPreferenceStore>(); }
  std::unique_ptr<IPreferenceStore> Reopen(std::unique_ptr<IPreferenceStore> store) { return store; }
};

struct SqliteStoreKind {
  // The folder belongs to the kind and not to the store, so the file outlives the store and can be
  // opened again.
  TempDir dir;
  fs::path File() const { return dir.Path() / "prefs.db"; }
  std::unique_ptr<IPreferenceStore> Make() {
    auto store = std::make_unique<SqlitePreferenceStore>(File());
    // A store that cannot open its file works on in memory, so without this check the live half of
    // a test could pass with no file behind it.
    EXPECT_TRUE(store->IsOpen());
    return store;
  }
  std::unique_ptr<IPreferenceStore> Reopen(std::unique_ptr<IPreferenceStore> store) {
    // The old store is closed before the new one opens, so the new one has only the file to read
    // from.
    store.reset();
    return Make();
  }
};

template <typename Kind>
class PreferenceStoreTest : public ::testing::Test {
 protected:
  // Runs the check on the live store, then again on the store read back.
  void CheckNowAndAfterReopen(const std::function<void(const IPreferenceStore&)>& check) {
    {
      SCOPED_TRACE("live store");
      check(*m_store);
    }
    // For SQLite this destroys the store object. A reference to *m_store taken earlier in a test
    // dangles from here on; go through m_store again for further writes.
    m_store = m_kind.Reopen(std::move(m_store));
    SCOPED_TRACE("reopened store");
    check(*m_store);
  }

  // The order of these two members matters: m_store is initialised by calling m_kind, and it is
  // destroyed first, so the database is closed before its folder is removed.
  Kind m_kind;
  std::unique_ptr<IPreferenceStore> m_store = m_kind.Make();
};

using StoreKinds = ::testing::Types<MemoryStoreKind, SqliteStoreKind>;
class StoreKindNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    // Whatever is not the memory kind is called "Sqlite", so a third kind needs its own branch
    // here.
    return std::is_same_v<T, MemoryStoreKind> ? "Memory" : "Sqlite";
  }
};
TYPED_TEST_SUITE(PreferenceStoreTest, StoreKinds, StoreKindNames);

TYPED_TEST(PreferenceStoreTest, MissingKeysGiveTheCallersDefault) {
  // The fixture is a template, so its members have to be reached through this->. The unrelated key
  // makes sure that the lookups below run against a store that is not empty.
  this->m_store->SetInt("other", 3);
  this->CheckNowAndAfterReopen([](const IPreferenceStore& store) {
    EXPECT_FALSE(store.HasKey("missing"));
    EXPECT_EQ(store.GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(store.GetInt("missing", -42), -42);
    EXPECT_EQ(store.GetFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("missing"), "");
    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetFloat("missing"), 0.0f);
  });
}

TYPED_TEST(PreferenceStoreTest, ValuesRoundTripExactly) {
  IPreferenceStore& store = *this->m_store;
  // The keys are a letter for the type plus the index, such as s0, i0 and f0, so the three lists
  // do not overwrite one another.
  for (std::size_t i = 0; i < TrickyStrings().size(); ++i) {
    store.SetString("s" + std::to_string(i), TrickyStrings()[i]);
  }
  for (std::size_t i = 0; i < TrickyInts().size(); ++i) {
    store.SetInt("i" + std::to_string(i), TrickyInts()[i]);
  }
  for (std::size_t i = 0; i < TrickyFloats().size(); ++i) {
    store.SetFloat("f" + std::to_string(i), TrickyFloats()[i]);
  }
  // NaN is kept out of the list because its exact bits are not compared, only that a NaN comes
  // back.
  store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());

  this->CheckNowAndAfterReopen([](const IPreferenceStore& store) {
    for (std::size_t i = 0; i < TrickyStrings().size(); ++i) {
      // The defaults given to these reads, "default", 7 and 7.0f, are not among the tricky values,
      // so a key that was lost cannot pass as a match.
      EXPECT_EQ(store.GetString("s" + std::to_string(i), "default"), TrickyStrings()[i]) << "string #" << i;
    }
    for (std::size_t i = 0; i < TrickyInts().size(); ++i) {
      EXPECT_EQ(store.GetInt("i" + std::to_string(i), 7), TrickyInts()[i]) << "int #" << i;
    }
    for (std::size_t i = 0; i < TrickyFloats().size(); ++i) {
      // Bit patterns, so -0.0 and 0.0 are told apart.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(store.GetFloat("f" + std::to_string(i), 7.0f)),
                std::bit_cast<std::uint32_t>(TrickyFloats()[i]))
          << "float #" << i << " = " << TrickyFloats()[i];
    }
    EXPECT_TRUE(std::isnan(store.GetFloat("nan", 7.0f)));
  });
}

TYPED_TEST(PreferenceStoreTest, KeysAreComparedByEveryByte) {
  // These keys differ by case, by a trailing space or only after a NUL. The quoted one and the
  // wildcards would cause trouble if a key were pasted into SQL text or matched as a pattern.
  const std::vector<std::string> keys = {
      "a"s, "A"s, "a "s, "a\0b"s, ""s, "\xC3\xA9"s, "'); DROP TABLE prefs; --"s, "%_*"s,
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Each key gets its own number. If "a" (100) and "A" (101) fell together, "a" would read back
    // as 101.
    this->m_store->SetInt(keys[i], static_cast<std::int32_t>(i) + 100);
  }
  this->CheckNowAndAfterReopen([&keys](const IPreferenceStore& store) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_TRUE(store.HasKey(keys[i])) << "key #" << i;
      EXPECT_EQ(store.GetInt(keys[i], -1), static_cast<std::int32_t>(i) + 100) << "key #" << i;
    }
    // Equal to a stored key up to and including the NUL, so it would be found if the comparison
    // stopped there.
    EXPECT_FALSE(store.HasKey("a\0c"s));
  });
}

TYPED_TEST(PreferenceStoreTest, ReadingAsAnotherTypeGivesTheDefault) {
  IPreferenceStore& store = *this->m_store;
  store.SetString("string", "text");
  store.SetInt("int", 5);
  store.SetFloat("float", 1.5f);
  // Values whose other-type readings could be mistaken for conversions ("5" -> 5, 1 -> 1.0f).
  store.SetString("numeric string", "5");
  store.SetInt("one", 1);

  this->CheckNowAndAfterReopen([](const IPreferenceStore& store) {
    for (const char* key : {"string", "int", "float", "numeric string", "one"}) {
      EXPECT_TRUE(store.HasKey(key)) << key;
    }
    // The defaults are negative, while the stored numbers are positive, so a converted value could
    // not be mistaken for the default.
    EXPECT_EQ(store.GetInt("string", -7), -7);
    EXPECT_EQ(store.GetFloat("string", -7.5f), -7.5f);
    EXPECT_EQ(store.GetString("int", "d"), "d");
    EXPECT_EQ(store.GetFloat("int", -7.5f), -7.5f);
    EXPECT_EQ(store.GetString("float", "d"), "d");
    EXPECT_EQ(store.GetInt("float", -7), -7);
    EXPECT_EQ(store.GetInt("numeric string", -7), -7);
    EXPECT_EQ(store.GetFloat("one", -7.5f), -7.5f);
  });
}

TYPED_TEST(PreferenceStoreTest, OverwritingReplacesValueAndType) {
  IPreferenceStore& store = *this->m_store;
  store.SetInt("k", 1);
  store.SetInt("k", 2);
  // A key holds one value of one type: after the type changes, reading it as the old type gives
  // the default and not the old value.
  store.SetString("changes type", "first");
  store.SetFloat("changes type", 0.25f);
  store.SetFloat("changes back", 0.5f);
  store.SetInt("changes back", 9);

  this->CheckNowAndAfterReopen([](const IPreferenceStore& store) {
    EXPECT_EQ(store.GetInt("k"), 2);
    EXPECT_EQ(store.GetFloat("changes type", -1.0f), 0.25f);
    EXPECT_EQ(store.GetString("changes type", "old gone"), "old gone");
    EXPECT_EQ(store.GetInt("changes back", -1), 9);
    EXPECT_EQ(store.GetFloat("changes back", -1.0f), -1.0f);
  });
}

TYPED_TEST(PreferenceStoreTest, DeleteKeyRemovesOnlyThatKey) {
  IPreferenceStore& store = *this->m_store;
  store.SetString("gone", "x");
  store.SetInt("kept", 4);
  store.DeleteKey("gone");
  // Deleting a key that was never set does nothing, and in particular does not create it.
  store.DeleteKey("never set");

  this->CheckNowAndAfterReopen([](const IPreferenceStore& store) {
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_EQ(store.GetString("gone", "default"), "default");
    EXPECT_FALSE(store.HasKey("never set"));
    EXPECT_EQ(store.GetInt("kept"), 4);
  });

  // A deleted key can be set again.
  this->m_store->SetFloat("gone", 3.0f);
  this->CheckNowAndAfterReopen([](const IPreferenceStore& store) { EXPECT_EQ(store.GetFloat("gone"), 3.0f); });
}

TYPED_TEST(PreferenceStoreTest, DeleteAllEmptiesTheStoreWhichStaysUsable) {
  IPreferenceStore& store = *this->m_store;
  store.SetString("a", "x");
  store.SetInt("b", 1);
  store.SetFloat("c", 1.0f);
  store.DeleteAll();
  store.SetInt("after", 8);

  this->CheckNowAndAfterReopen([](const IPreferenceStore& store) {
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_FALSE(store.HasKey("c"));
    EXPECT_EQ(store.GetInt("after"), 8);
  });
}

// --- Batches ---

TYPED_TEST(PreferenceStoreTest, ABatchIsOneCommitWhoseWritesAreReadAtOnce) {
  IPreferenceStore& store = *this->m_store;
  store.SetInt("gone", 1);
  // Taken after the set-up write, so that whatever this one counted is left out of the
  // comparisons.
  const std::uint64_t commits = store.CommitCount();
  {
    PreferenceBatch empty(store);
    EXPECT_TRUE(empty.Commit());
  }
  EXPECT_EQ(store.CommitCount(), commits) << "a batch that writes nothing commits nothing";

  PreferenceBatch batch(store);
  store.SetString("s", "text");
  store.SetInt("i", 5);
  store.SetInt("i", 6);
  store.SetFloat("f", 0.5f);
  store.DeleteKey("gone");
  // Reads inside the batch see its own writes and deletions, while the commit count stands still
  // until Commit.
  EXPECT_EQ(store.GetInt("i"), 6);
  EXPECT_FALSE(store.HasKey("gone"));
  EXPECT_EQ(store.CommitCount(), commits);
  EXPECT_TRUE(batch.Commit());
  EXPECT_FALSE(batch.Commit()) << "a batch commits once";
  EXPECT_EQ(store.CommitCount(), commits + 1);

  this->CheckNowAndAfterReopen([](const IPreferenceStore& store) {
    EXPECT_EQ(store.GetString("s"), "text");
    EXPECT_EQ(store.GetInt("i"), 6);
    EXPECT_EQ(store.GetFloat("f"), 0.5f);
    EXPECT_FALSE(store.HasKey("gone"));
  });
}

TYPED_TEST(PreferenceStoreTest, NestedAndRepeatedBatchesCommitOnceEachAtTheOutermost) {
  IPreferenceStore& store = *this->m_store;
  const std::uint64_t commits = store.CommitCount();
  for (int round = 1; round <= 2; ++round) {
    PreferenceBatch outer(store);
    store.SetInt("outer", round);
    {
      PreferenceBatch inner(store);
      store.SetInt("inner", round * 10);
      // True here says only that the inner part went well. Its writes are kept or lost with the
      // outer batch.
      EXPECT_TRUE(inner.Commit());
    }
    // In round 1 the count is still the starting one; in round 2 it is one higher, from the outer
    // commit of round 1.
    EXPECT_EQ(store.CommitCount(), commits + static_cast<std::uint64_t>(round - 1)) << "the inner end commits nothing";
    store.SetInt("after inner", round * 100);
    EXPECT_TRUE(outer.Commit());
    EXPECT_EQ(store.CommitCount(), commits + static_cast<std::uint64_t>(round));
  }
  this->CheckNowAndAfterReopen([](const IPreferenceStore& store) {
    EXPECT_EQ(store.GetInt("outer"), 2);
    EXPECT_EQ(store.GetInt("inner"), 20);
    EXPECT_EQ(store.GetInt("after inner"), 200);
  });
}

// An exception leaves the scope of the batch, directly or through an inner batch that a caller
// then survives: either way nothing of the batch is kept.
TYPED_TEST(PreferenceStoreTest, ABatchLeftWithoutCommitUndoesEveryWriteOfIt) {
  IPreferenceStore& store = *this->m_store;
  store.SetInt("kept", 1);
  store.SetString("text", "before");
  const std::uint64_t commits = store.CommitCount();

  try {
    PreferenceBatch batch(store);
    store.SetInt("kept", 2);
    store.DeleteAll();
    store.SetString("new", "x");
    // The batch is destroyed while the stack unwinds, before the catch block, and takes back all
    // three writes. That includes DeleteAll, so both seed values are there again.
    throw std::runtime_error("a failure half-way through a save");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(store.GetInt("kept"), 1);
  EXPECT_EQ(store.GetString("text"), "before");
  EXPECT_FALSE(store.HasKey("new"));

  {
    PreferenceBatch outer(store);
    store.SetInt("kept", 3);
    try {
      PreferenceBatch inner(store);
      store.SetString("text", "inner");
      // Leaving the inner batch without a commit spoils the outer one too: "kept", written before
      // it, and "new", written after it, are both lost, and the outer Commit gives false.
      throw std::runtime_error("a failure in a part of the save");
    } catch (const std::runtime_error&) {
    }
    store.SetString("new", "y");
    EXPECT_FALSE(outer.Commit()) << "part of the batch was rolled back";
  }
  // Neither abandoned batch adds to the count.
  EXPECT_EQ(store.CommitCount(), commits);

  this->CheckNowAndAfterReopen([](const IPreferenceStore& store) {
    EXPECT_EQ(store.GetInt("kept"), 1);
    EXPECT_EQ(store.GetString("text"), "before");
    EXPECT_FALSE(store.HasKey("new"));
  });
}

// --- SQLite file store only ---

TEST(SqlitePreferenceStoreTest, CreatesMissingParentFolders) {
  TempDir dir;
  const fs::path file = dir.Path() / "a" / "b" / "c" / "prefs.db";
  {
    SqlitePreferenceStore store(file);
    ASSERT_TRUE(store.IsOpen());
    store.SetString("k", "v");
  }
  EXPECT_TRUE(fs::is_regular_file(file));
  SqlitePreferenceStore reopened(file);
  EXPECT_EQ(reopened.GetString("k"), "v");
}

// SQLite refuses one key, as a full disk or an I/O error would refuse a write.
void RefuseKey(const fs::path& file, const std::string& key) {
  // Opens a second connection to a file the store already has open. The trigger becomes part of
  // the database schema, so it also applies to the writes of the store's own connection.
  sqlite3* db = nullptr;
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // The key goes into the SQL text as it is, so it must not contain a quote. RAISE(ABORT) undoes
  // just the failing statement and leaves the transaction open, so undoing the rest of the batch
  // is up to the store.
  const std::string sql = "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = '" + key +
                          "' BEGIN SELECT RAISE(ABORT, 'refused by the test'); END";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

class SqlitePreferenceStoreBatchTest : public testing_support::DeviceTest {};

TEST_F(SqlitePreferenceStoreBatchTest, AFailingWriteUndoesTheWholeBatchAndSaysSo) {
  TempDir dir;
  const fs::path file = dir.Path() / "prefs.db";
  SqlitePreferenceStore store(file);
  ASSERT_TRUE(store.IsOpen());
  store.SetInt("count", 1);
  store.SetString("name", "Ann");
  // Installed after the seed writes, which therefore go through as usual.
  RefuseKey(file, "refused");
  const std::uint64_t commits = store.CommitCount();

  PreferenceBatch batch(store);
  store.SetInt("count", 2);
  store.SetString("refused", "x");
  // This write and the next follow the refused one and would succeed by themselves; they must be
  // lost as well, or the batch would be kept in part.
  store.SetString("name", "Bob");
  store.SetFloat("new", 1.5f);
  EXPECT_FALSE(batch.Commit());

  EXPECT_EQ(store.CommitCount(), commits);
  EXPECT_EQ(CountLogged(LogType::Error, "refused by the test"), 1u);
  EXPECT_EQ(CountLogged(LogType::Error, "was undone"), 1u);
  const auto expectEarlierValues = [](const IPreferenceStore& values) {
    EXPECT_EQ(values.GetInt("count"), 1);
    EXPECT_EQ(values.GetString("name"), "Ann");
    EXPECT_FALSE(values.HasKey("refused"));
    EXPECT_FALSE(values.HasKey("new"));
  };
  expectEarlierValues(store);
  // The same checks through a second store on the same file show that the earlier values are what
  // the file holds, not just what the first store answers.
  expectEarlierValues(SqlitePreferenceStore(file));

  // The store goes on: the next batch is kept.
  PreferenceBatch next(store);
  store.SetInt("count", 3);
  EXPECT_TRUE(next.Commit());
  EXPECT_EQ(store.CommitCount(), commits + 1);
  EXPECT_EQ(SqlitePreferenceStore(file).GetInt("count"), 3);
}

// The value written at step i; long enough to span several database pages so a torn write would show.
std::string CrashPayload(int i) {
  // The value depends on i alone, so the test can work it out again after the crash. The length
  // runs from 1000 to 3999: step 0 gives 1000, step 1 gives 1037, step 81 gives 3997, and step 82
  // wraps to 1034. The first letter moves on with each step too, so neighbouring steps never share
  // a value.
  std::string value(1000 + static_cast<std::size_t>(i * 37 % 3000), '\0');
  for (std::size_t j = 0; j < value.size(); ++j) {
    value[j] = static_cast<char>('a' + (static_cast<std::size_t>(i) + j) % 26);
  }
  return value;
}

TEST(SqlitePreferenceStoreTest, ProcessKilledMidWriteLeavesEveryCommittedValue) {
  TempDir dir;
  const fs::path file = dir.Path() / "prefs.db";
  {
    // Closed at the end of this block, before the writer starts, so these values must survive a
    // crash that comes long after them.
    SqlitePreferenceStore seed(file);
    ASSERT_TRUE(seed.IsOpen());
    seed.SetString("seed string", "kept");
    seed.SetInt("seed int", 77);
    seed.SetFloat("seed float", 0.75f);
  }

  constexpr std::int32_t kStepsBeforeKill = 50;
  // The child writes forever, reporting each step only after both of its writes returned.
  const testing_support::KilledWriter run = testing_support::KillWriterAfter(kStepsBeforeKill, [&file] {
    // The store is opened inside the function handed over, so the child has its own connection; an
    // SQLite connection must not be carried across a fork. The shared pointer keeps the store
    // alive as long as the step function returned below, and keeps that lambda copyable.
    auto store = std::make_shared<SqlitePreferenceStore>(file);
    if (!store->IsOpen()) throw std::runtime_error("not open");
    return [store](std::int32_t i) {
      // The string goes in before "last", so once "last" holds i, the strings of steps 0 to i must
      // all be there. The checks after the crash rest on this order.
      store->SetString("s" + std::to_string(i), CrashPayload(i));
      store->SetInt("last", i);
    };
  });
  ASSERT_EQ(run.sFault, "");
  const std::int32_t lastAcked = run.lastAcked;
  // Steps count from 0, so after 50 acknowledged steps the last one is at least 49.
  ASSERT_GE(lastAcked, kStepsBeforeKill - 1);

  SqlitePreferenceStore store(file);
  ASSERT_TRUE(store.IsOpen());
  EXPECT_EQ(store.GetString("seed string"), "kept");
  EXPECT_EQ(store.GetInt("seed int"), 77);
  EXPECT_EQ(store.GetFloat("seed float"), 0.75f);

  // The write in flight at the kill may or may not have landed, but never in part.
  const std::int32_t last = store.GetInt("last", -1);
  // The kill can fall after both writes of a step but before its report, so the file may be one
  // step ahead of what was acknowledged.
  EXPECT_TRUE(last == lastAcked || last == lastAcked + 1) << "last " << last << ", acknowledged " << lastAcked;
  // One step beyond "last" is looked at as well, since its string may have landed without its
  // number. With last = 60, s0 to s60 must be there, s61 may be absent but must be whole if
  // present, and s62 must not exist.
  for (std::int32_t i = 0; i <= last + 1; ++i) {
    const std::string key = "s" + std::to_string(i);
    if (i == last + 1 && !store.HasKey(key)) {
      continue;
    }
    ASSERT_EQ(store.GetString(key, "<missing>"), CrashPayload(i)) << key;
  }
  EXPECT_FALSE(store.HasKey("s" + std::to_string(last + 2)));

  // The recovered file takes new writes.
  store.SetInt("after crash", 1);
  SqlitePreferenceStore reopened(file);
  EXPECT_EQ(reopened.GetInt("after crash"), 1);
}

std::string PseudoRandomBytes(std::size_t count) {
  // The fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 generator(12345);
  std::string bytes(count, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(generator());
  }
  return bytes;
}

// Every file in the folder with its bytes, so a check can tell what moved and what changed.
std::map<std::string, std::string> FolderContents(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // Subfolders are only marked, not entered, so a change inside one does not show in the map.
    files[entry.path().filename().string()] = entry.is_regular_file() ? ReadBytes(entry.path()) : "<folder>";
  }
  return files;
}

// A store left by an earlier run, with enough entries to fill several pages.
void WriteHealthyStore(const fs::path& file) {
  SqlitePreferenceStore store(file);
  ASSERT_TRUE(store.IsOpen());
  // 200 values of 100 characters are 20,000 bytes, well over the 8192 that the damaged-page case
  // needs.
  for (int i = 0; i < 200; ++i) {
    store.SetString("key" + std::to_string(i), std::string(100, static_cast<char>('a' + i % 26)));
  }
}

// Files at the store's path whose content is not a store of ours. Each case leaves the files
// that must be moved aside together, by name; "prefs.db" is always one of them.
struct UnreadableFileCase {
  const char* name;
  std::function<void(const fs::path& dir)> setUp;
};
// GoogleTest finds this overload by argument-dependent lookup and shows the case's name; without
// it a failure would print the raw bytes of the struct.
void PrintTo(const UnreadableFileCase& c, std::ostream* os) { *os << c.name; }

const UnreadableFileCase kUnreadableFiles[] = {
    {"RandomBytes", [](const fs::path& dir) { WriteBytes(dir / "prefs.db", PseudoRandomBytes(8192)); }},
    {"TruncatedSqliteHeader",
     [](const fs::path& dir) {
       // Begins with SQLite's own magic string, so the first bytes alone pass for a database; it
       // takes a look further in to find out that it is not one.
       WriteBytes(dir / "prefs.db", "SQLite format 3\0\x10\x00\x01\x01"s + std::string(200, '\xAB'));
     }},
    {"ForeignTableLayout",
     [](const fs::path& dir) {
       sqlite3* db = nullptr;
       EXPECT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &db), SQLITE_OK);
       // A perfectly readable database whose table has the right name but the wrong column.
       // Opening it succeeds, so the store has to notice the layout.
       EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE prefs(x); INSERT INTO prefs VALUES(1)", nullptr, nullptr, nullptr),
                 SQLITE_OK);
       sqlite3_close(db);
     }},
    {"DamagedTablePage",
     [](const fs::path& dir) {
       // The schema on page 1 reads; the table's own page does not.
       WriteHealthyStore(dir / "prefs.db");
       std::string bytes = ReadBytes(dir / "prefs.db");
       // Makes sure that the fill below stays inside the string and that more of the file follows
       // the damaged range.
       ASSERT_GT(bytes.size(), 8192u);
       std::fill(bytes.begin() + 4096, bytes.begin() + 8192, '\xAB');
       WriteBytes(dir / "prefs.db", bytes);
     }},
    {"GarbageWithItsWriteAheadLog",
     [](const fs::path& dir) {
       WriteBytes(dir / "prefs.db", PseudoRandomBytes(4096));
       // The log has to move together with its database; left behind, it would lie beside the new
       // store under the name of that store's own log.
       WriteBytes(dir / "prefs.db-wal", "the log that belongs to it");
     }},
};

// A device is current so that the logged error can be read back.
class SqlitePreferenceStoreUnreadableFileTest : public testing_support::DeviceTest,
                                                public ::testing::WithParamInterface<UnreadableFileCase> {};

TEST_P(SqlitePreferenceStoreUnreadableFileTest, IsMovedAsideIntactAndANewStoreIsKept) {
  TempDir dir;
  const fs::path file = dir.Path() / "prefs.db";
  GetParam().setUp(dir.Path());
  const std::map<std::string, std::string> before = FolderContents(dir.Path());

  {
    SqlitePreferenceStore store(file);
    ASSERT_TRUE(store.IsOpen());
    // In the damaged-page case this key was in the file before the damage, so finding it would
    // mean that the old content is still in use.
    EXPECT_FALSE(store.HasKey("key0")) << "nothing is read from the unreadable file";
    store.SetString("k", "v");
  }

  // Every file of the old set is beside the new store under one dated name, byte for byte.
  const std::map<std::string, std::string> after = FolderContents(dir.Path());
  std::string asideName;
  // The log files share the prefix of the moved database, so they are passed over to get at the
  // main name, from which the others are built.
  for (const auto& [name, bytes] : after)
    if (name.rfind("prefs.db.damaged-", 0) == 0 && !name.ends_with("-wal") && !name.ends_with("-shm")) asideName = name;
  ASSERT_FALSE(asideName.empty());
  // The time in the name is that of the run, so only its length is compared, with a sample of the
  // same form. An added number such as "-2" would make the name too long and fail here.
  EXPECT_EQ(asideName.size(), std::string("prefs.db.damaged-20261228T074601Z").size()) << asideName;
  for (const auto& [name, bytes] : before) {
    // The part after "prefs.db" is carried over: "prefs.db-wal" must turn up as the new name plus
    // "-wal", and "prefs.db" as the new name itself.
    const std::string aside = asideName + name.substr(std::string("prefs.db").size());
    ASSERT_TRUE(after.contains(aside)) << aside;
    EXPECT_TRUE(after.at(aside) == bytes) << aside << " was changed";
  }
  const std::string aside = (dir.Path() / asideName).string();
  EXPECT_EQ(CountLogged(LogType::Error, "the file is damaged"), 1u);
  EXPECT_EQ(CountLogged(LogType::Error,
                        "moved it to '" + aside + "', where it is kept, and started a new store at '" + file.string()),
            1u);

  SqlitePreferenceStore reopened(file);
  EXPECT_TRUE(reopened.IsOpen());
  EXPECT_EQ(reopened.GetString("k"), "v") << "the new store is kept across runs";
  // With a single error in total, the two texts checked above must stand in one and the same
  // entry, and the reopening has added none.
  EXPECT_EQ(CountLogged(LogType::Error), 1u) << "the new store opens without complaint";
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(, SqlitePreferenceStoreUnreadableFileTest, ::testing::ValuesIn(kUnreadableFiles),
                         [](const auto& info) { return std::string(info.param.name); });

class SqlitePreferenceStoreRecoveryTest : public testing_support::DeviceTest {};

TEST_F(SqlitePreferenceStoreRecoveryTest, AnUnreadableFileNeverTakesANameThatIsInUse) {
  TempDir dir;
  const fs::path file = dir.Path() / "prefs.db";
  // What earlier recoveries of the same second left: a moved file and the log of another.
  const std::time_t when = 1798443961;
  // Name 1 carries the time alone; from 2 on a number is added, as in "-2" and "-3".
  WriteBytes(DurableFile::DamagedName(file, when, 1), "first");
  // Only the log of name 2 exists, and the name itself is free. It still counts as in use, because
  // a database moved there would lie beside a log that is not its own.
  WriteBytes(fs::path(DurableFile::DamagedName(file, when, 2).string() + "-wal"), "second's log");
  WriteBytes(file, "third");

  std::error_code ec;
  const std::optional<fs::path> aside = DurableFile::MoveAside(file, ec, when);
  ASSERT_TRUE(aside) << ec.message();
  EXPECT_EQ(*aside, DurableFile::DamagedName(file, when, 3));
  // Spelled out in full, so that the format itself is tested and not just agreement with
  // DamagedName.
  EXPECT_EQ(aside->filename().string(), "prefs.db.damaged-20261228T074601Z-3");
  const std::map<std::string, std::string> files = FolderContents(dir.Path());
  EXPECT_EQ(files.at("prefs.db.damaged-20261228T074601Z"), "first");
  EXPECT_EQ(files.at("prefs.db.damaged-20261228T074601Z-2-wal"), "second's log");
  EXPECT_FALSE(files.contains("prefs.db.damaged-20261228T074601Z-2"));
  EXPECT_EQ(files.at("prefs.db.damaged-20261228T074601Z-3"), "third");
  EXPECT_FALSE(files.contains("prefs.db"));

  // The store does the same with the time of its opening.
  WriteBytes(file, "fourth");
  SqlitePreferenceStore store(file);
  EXPECT_TRUE(store.IsOpen());
  std::size_t nDated = 0;
  // Found by content and not by name, since the store takes the time of its own opening, which the
  // test does not know.
  for (const auto& [name, bytes] : FolderContents(dir.Path())) nDated += bytes == "fourth" ? 1 : 0;
  EXPECT_EQ(nDated, 1u) << "the fourth file was moved aside too, never over another";
}

// A full disk refuses the store's writes: the device hears that its storage is full, and that it
// has room again once a write goes through. What was written before stays.
TEST_F(SqlitePreferenceStoreRecoveryTest, AWriteRefusedForWantOfSpaceTellsTheDevice) {
  TempDir dir;
  // The disk and the storage are declared outside the block of the store, so they outlive it; the
  // store is handed a plain pointer to the storage.
  testing_support::FullDiskVfs disk;
  DeviceStorage storage;
  {
    SqlitePreferenceStore store(dir.Path() / "prefs.db");
    store.ReportWritesTo(&storage);
    store.SetInt("kept", 1);
    EXPECT_FALSE(storage.full());
    disk.SetFull(true);
    store.SetInt("refused", 2);
    EXPECT_TRUE(storage.full());
    EXPECT_EQ(storage.fullAt(), (dir.Path() / "prefs.db").string());
    EXPECT_EQ(CountLogged(LogType::Error, "database or disk is full"), 1u);
    {
      PreferenceBatch batch(store);
      store.SetInt("batch", 3);
      EXPECT_FALSE(batch.Commit());
    }
    // The refused batch must not clear the state: it ended without a single successful write.
    EXPECT_TRUE(storage.full());
    disk.SetFull(false);
    // Making room does not tell the storage anything by itself; the next write that goes through
    // does.
    store.SetInt("later", 4);
    EXPECT_FALSE(storage.full());
  }
  SqlitePreferenceStore reopened(dir.Path() / "prefs.db");
  EXPECT_EQ(reopened.GetInt("kept"), 1);
  EXPECT_EQ(reopened.GetInt("later"), 4);
  // A refused write is not kept back and tried again later: it is missing from the file even
  // though later writes went through.
  EXPECT_FALSE(reopened.HasKey("refused"));
}

// Paths where no store file can be made; there is nothing of the user's to move aside.
struct UnopenablePathCase {
  const char* name;
  // Prepares the folder and returns the path that the store is to open.
  std::function<fs::path(const fs::path& dir)> setUp;
};
void PrintTo(const UnopenablePathCase& c, std::ostream* os) { *os << c.name; }

const UnopenablePathCase kUnopenablePaths[] = {
    {"FolderAtThePath",
     [](const fs::path& dir) {
       fs::create_directories(dir / "prefs.db");
       WriteBytes(dir / "prefs.db" / "inside", "kept");
       return dir / "prefs.db";
     }},
    {"FileWhereTheParentFolderShouldBe",
     [](const fs::path& dir) {
       // The parent is a plain file, so creating the missing folders fails before a database could
       // be made.
       WriteBytes(dir / "sub", "not a folder");
       return dir / "sub" / "prefs.db";
     }},
};

class SqlitePreferenceStoreUnopenablePathTest : public testing_support::DeviceTest,
                                                public ::testing::WithParamInterface<UnopenablePathCase> {};

TEST_P(SqlitePreferenceStoreUnopenablePathTest, LogsAnErrorTouchesNothingAndKeepsWorkingInMemory) {
  TempDir dir;
  const fs::path path = GetParam().setUp(dir.Path());
  const std::map<std::string, std::string> before = FolderContents(dir.Path());

  {
    SqlitePreferenceStore store(path);
    EXPECT_FALSE(store.IsOpen());
    EXPECT_FALSE(store.HasKey("k"));
    // From here on the values live in memory: setting, reading, deleting and batches behave as
    // usual, only nothing reaches the disk.
    store.SetString("k", "v");
    store.SetInt("n", 3);
    EXPECT_EQ(store.GetString("k"), "v");
    EXPECT_EQ(store.GetInt("n"), 3);
    store.DeleteKey("k");
    EXPECT_FALSE(store.HasKey("k"));
    PreferenceBatch batch(store);
    store.DeleteAll();
    EXPECT_TRUE(batch.Commit());
    EXPECT_FALSE(store.HasKey("n"));
    // Saving with no file behind the store must neither throw nor create one.
    store.Save();
  }
  // One entry for the whole run, from the opening; the writes that follow do not each complain.
  EXPECT_EQ(CountLogged(LogType::Error, "keeping preferences in memory for this run"), 1u);
  // When the path leads through a plain file, is_directory just gives false, so the other case
  // skips these checks.
  if (fs::is_directory(path)) {
    EXPECT_EQ(CountLogged(LogType::Error, "'" + path.string() + "' is a folder, not the preferences file"), 1u);
  }
  EXPECT_EQ(FolderContents(dir.Path()), before);
  if (fs::is_directory(path)) {
    // The folder map does not enter subfolders, so the file inside has to be compared separately.
    EXPECT_EQ(ReadBytes(path / "inside"), "kept");
  }
}

INSTANTIATE_TEST_SUITE_P(, SqlitePreferenceStoreUnopenablePathTest, ::testing::ValuesIn(kUnopenablePaths),
                         [](const auto& info) { return std::string(info.param.name); });

// --- UserDataDirectory ---

struct DataDirectoryCase {
  const char* name;
  std::optional<std::string> xdgDataHome;
  std::optional<std::string> home;
  // Empty: the temp-folder fallback.
  std::string expected;
};
void PrintTo(const DataDirectoryCase& c, std::ostream* os) { *os << c.name; }

// An absent value leaves the variable unset, while "" sets it to nothing, and the two must act
// alike: EmptyXdgIgnored and HomeOnly expect the same path, as do Neither and EmptyHome. An XDG
// value counts only if it is absolute.
const DataDirectoryCase kDataDirectoryCases[] = {
    {"XdgWins", "/xdg/data", "/home/u", "/xdg/data/merryvale"},
    {"RelativeXdgIgnored", "relative/data", "/home/u", "/home/u/.local/share/merryvale"},
    {"EmptyXdgIgnored", "", "/home/u", "/home/u/.local/share/merryvale"},
    {"HomeOnly", std::nullopt, "/home/u", "/home/u/.local/share/merryvale"},
    {"Neither", std::nullopt, std::nullopt, ""},
    {"EmptyHome", std::nullopt, "", ""},
};

class PreferenceStoreDataDirectoryTest : public ::testing::TestWithParam<DataDirectoryCase> {};

TEST_P(PreferenceStoreDataDirectoryTest, FollowsTheEnvironment) {
  // Both guards need names: an unnamed one would be destroyed at the end of its own line and put
  // the old value back before the check. The environment is shared by the whole process, so later
  // tests depend on its being restored.
  ScopedEnv xdg("XDG_DATA_HOME", GetParam().xdgDataHome);
  ScopedEnv home("HOME", GetParam().home);
  const fs::path expected =
      GetParam().expected.empty() ? fs::temp_directory_path() / "merryvale" : fs::path(GetParam().expected);
  EXPECT_EQ(UserDataDirectory(), expected);
}

INSTANTIATE_TEST_SUITE_P(, PreferenceStoreDataDirectoryTest, ::testing::ValuesIn(kDataDirectoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
