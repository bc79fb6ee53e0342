#include "engine/PreferenceStore.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/DeviceStorage.h"
#include "engine/DurableFile.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Stored in the `type` column; never renumber, files on devices depend on these values.
enum class StoredType : int { String = 0, Int = 1, Float = 2 };

template <typename T>
T ValueOr(const std::map<std::string, PreferenceValue>& values, const std::string& key, const T& defaultValue) {
  const auto it = values.find(key);
  if (it == values.end()) {
    return defaultValue;
  }
  const T* value = std::get_if<T>(&it->second);
  return value != nullptr ? *value : defaultValue;
}

struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

std::string ColumnBytes(sqlite3_stmt* statement, int column) {
  const void* data = sqlite3_column_blob(statement, column);
  const int size = sqlite3_column_bytes(statement, column);
  // A zero-length blob comes back as a null pointer.
  return data != nullptr ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
}

namespace fs = std::filesystem;

// The files SQLite may keep beside a database, which belong to it.
constexpr const char* kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
  fs::path named = file;
  named += suffix;
  return named;
}

}  // namespace

// --- MemoryPreferenceStore ---

std::string MemoryPreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
  return ValueOr(m_values, key, defaultValue);
}

std::int32_t MemoryPreferenceStore::GetInt(const std::string& key, std::int32_t defaultValue) const {
  return ValueOr(m_values, key, defaultValue);
}

float MemoryPreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
  return ValueOr(m_values, key, defaultValue);
}

void MemoryPreferenceStore::SetString(const std::string& key, const std::string& value) {
  m_values[key] = value;
  Changed();
}

void MemoryPreferenceStore::SetInt(const std::string& key, std::int32_t value) {
  m_values[key] = value;
  Changed();
}

void MemoryPreferenceStore::SetFloat(const std::string& key, float value) {
  m_values[key] = value;
  Changed();
}

bool MemoryPreferenceStore::HasKey(const std::string& key) const { return m_values.contains(key); }

void MemoryPreferenceStore::DeleteKey(const std::string& key) {
  m_values.erase(key);
  Changed();
}

void MemoryPreferenceStore::DeleteAll() {
  m_values.clear();
  Changed();
}

void MemoryPreferenceStore::Changed() {
  if (m_batchDepth == 0) {
    ++m_commits;
  } else {
    m_batchChanged = true;
  }
}

void MemoryPreferenceStore::BeginBatch() {
  if (m_batchDepth++ == 0) {
    // A few dozen small values: a copy is cheaper to get right than an undo log.
    m_batchStart = m_values;
    m_batchDoomed = false;
    m_batchChanged = false;
  }
}

bool MemoryPreferenceStore::CommitBatch() {
  if (m_batchDepth == 0) {
    LogAssert("preferences: CommitBatch without a BeginBatch");
    return false;
  }
  if (--m_batchDepth > 0) {
    return !m_batchDoomed;
  }
  if (m_batchDoomed) {
    m_values = std::move(m_batchStart);
  } else if (m_batchChanged) {
    ++m_commits;
  }
  m_batchStart.clear();
  return !m_batchDoomed;
}

void MemoryPreferenceStore::RollBackBatch() {
  if (m_batchDepth == 0) {
    LogAssert("preferences: RollBackBatch without a BeginBatch");
    return;
  }
  m_batchDoomed = true;
  CommitBatch();
}

// --- PreferenceBatch ---

PreferenceBatch::PreferenceBatch(IPreferenceStore& store) : m_store(&store) { m_store->BeginBatch(); }

PreferenceBatch::~PreferenceBatch() {
  if (m_store != nullptr) {
    m_store->RollBackBatch();
  }
}

bool PreferenceBatch::Commit() {
  if (m_store == nullptr) {
    return false;
  }
  return std::exchange(m_store, nullptr)->CommitBatch();
}

// --- SqlitePreferenceStore ---

struct SqlitePreferenceStore::Impl {
  // Why an opening failed: a file whose content is not a store of ours is moved aside and
  // replaced; anything else (folders, locks, access rights, I/O) leaves the file alone.
  enum class Opened { Yes, Unreadable, Failed };

  std::string path;
  // Reads never touch the disk; the file only mirrors this cache.
  MemoryPreferenceStore cache;
  sqlite3* db = nullptr;
  Statement upsert;
  Statement erase;
  Statement eraseAll;
  // What the last failed opening ran into, with the path and SQLite's message.
  std::string failure;
  std::uint64_t commits = 0;
  int batchDepth = 0;
  // The first failure inside the current batch. Once the batch is doomed no later write of it
  // reaches the file, so a transaction that SQLite rolled back by itself can never let the rest
  // autocommit one by one.
  std::string batchFailure;
  bool batchRolledBack = false;
  // Told of writes refused for want of space and of writes that went through.
  DeviceStorage* storage = nullptr;
  // The opening failed for want of space, before any device could be told.
  bool openedWithoutSpace = false;

  explicit Impl(const std::filesystem::path& file) {
    if (file.empty()) {
      LogError("preferences: no file given; keeping preferences in memory for this run");
      return;
    }
    std::error_code ec;
    // Absolute, so that a name like ":memory:" is never taken for one of SQLite's special names.
    std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    path = (ec ? file : absolute).string();
    Opened opened = Open();
    if (opened == Opened::Unreadable) {
      opened = ReplaceUnreadable();
    }
    if (opened != Opened::Yes) {
      Close();
      cache.DeleteAll();
      LogError("preferences: " + failure + "; keeping preferences in memory for this run");
    }
  }

  ~Impl() { Close(); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void Close() {
    upsert.reset();
    erase.reset();
    eraseAll.reset();
    if (db != nullptr) {
      sqlite3_close_v2(db);
      db = nullptr;
    }
  }

  Opened Fail(std::string_view what, int rc) {
    failure = std::string(what) + " '" + path + "'";
    if (db != nullptr) {
      failure += ": ";
      failure += sqlite3_errmsg(db);
      // SQLite reports a full disk met while opening (its shared-memory file) as an I/O error.
      if (sqlite3_system_errno(db) == ENOSPC || (rc & 0xff) == SQLITE_FULL) {
        failure += " (the device's storage is full)";
        openedWithoutSpace = true;
      }
    }
    // Only a verdict on the bytes themselves justifies moving the file; a lock, a missing right
    // or an I/O error says nothing about them.
    switch (rc & 0xff) {
      case SQLITE_NOTADB:
      case SQLITE_CORRUPT:
      case SQLITE_FORMAT:
      case SQLITE_ERROR:
        return Opened::Unreadable;
      default:
        return Opened::Failed;
    }
  }

  int Exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

  Statement Prepare(const char* sql, int& rc) const {
    sqlite3_stmt* statement = nullptr;
    const int prepared = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (prepared != SQLITE_OK) {
      sqlite3_finalize(statement);
      rc = prepared;
      return nullptr;
    }
    return Statement(statement);
  }

  Opened Open() {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
      std::filesystem::create_directories(parent, ec);
      if (ec) {
        failure = "cannot create the folder for '" + path + "' (" + ec.message() + ")";
        return Opened::Failed;
      }
    }
    if (std::filesystem::is_directory(path, ec)) {
      failure = "'" + path + "' is a folder, not the preferences file; move it out of the way";
      return Opened::Failed;
    }
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      Fail("cannot open", SQLITE_CANTOPEN);
      return Opened::Failed;
    }
    sqlite3_extended_result_codes(db, 1);
    // Another instance of the game may hold the file briefly; wait for it rather than fail.
    sqlite3_busy_timeout(db, 2000);
    sqlite3_commit_hook(
        db,
        [](void* counter) {
          ++*static_cast<std::uint64_t*>(counter);
          return 0;
        },
        &commits);

    // Read before anything writes, so a file that is not ours (or not a database) is left untouched.
    if (const int rc = Exec("SELECT count(*) FROM sqlite_master"); rc != SQLITE_OK) {
      return Fail("cannot read", rc);
    }
    // Damaged pages that the load would not read (an index's) are found here, before a write
    // could make them worse.
    std::string damage;
    if (const int rc = QuickCheck(damage); rc != SQLITE_OK) {
      return Fail("cannot check", rc);
    }
    if (!damage.empty()) {
      failure = "'" + path + "' fails its check: " + damage;
      return Opened::Unreadable;
    }
    if (const int rc =
            Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
        rc != SQLITE_OK) {
      return Fail("cannot create the table in", rc);
    }
    int rc = SQLITE_OK;
    Statement load = Prepare("SELECT key, type, value FROM prefs", rc);
    upsert = Prepare("INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", rc);
    erase = Prepare("DELETE FROM prefs WHERE key = ?1", rc);
    eraseAll = Prepare("DELETE FROM prefs", rc);
    if (!load || !upsert || !erase || !eraseAll) {
      return Fail("unexpected table layout in", rc);
    }
    // WAL with a full sync on every commit: each write is durable when it returns, and a crash
    // mid-write rolls back to the last commit on the next open.
    if (Exec("PRAGMA journal_mode=WAL") != SQLITE_OK || Exec("PRAGMA synchronous=FULL") != SQLITE_OK) {
      Fail("cannot configure", SQLITE_IOERR);
      return Opened::Failed;
    }
    return Load(load.get());
  }

  // Runs SQLite's quick check: `damage` gets the first fault it finds (empty when none). Returns
  // SQLite's code when the check itself could not run.
  int QuickCheck(std::string& damage) const {
    int rc = SQLITE_OK;
    const Statement check = Prepare("PRAGMA quick_check(1)", rc);
    if (!check) return rc;
    rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return rc;
    const std::string verdict = ColumnBytes(check.get(), 0);
    damage = verdict == "ok" ? std::string() : verdict;
    return SQLITE_OK;
  }

  Opened Load(sqlite3_stmt* load) {
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(load)) == SQLITE_ROW) {
      const std::string key = ColumnBytes(load, 0);
      const int valueType = sqlite3_column_type(load, 2);
      switch (static_cast<StoredType>(sqlite3_column_int(load, 1))) {
        case StoredType::String:
          if (valueType == SQLITE_BLOB || valueType == SQLITE_TEXT) {
            cache.SetString(key, ColumnBytes(load, 2));
            continue;
          }
          break;
        case StoredType::Int:
          if (valueType == SQLITE_INTEGER) {
            const sqlite3_int64 value = sqlite3_column_int64(load, 2);
            if (value >= std::numeric_limits<std::int32_t>::min() &&
                value <= std::numeric_limits<std::int32_t>::max()) {
              cache.SetInt(key, static_cast<std::int32_t>(value));
              continue;
            }
          }
          break;
        case StoredType::Float:
          if (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER) {
            cache.SetFloat(key, static_cast<float>(sqlite3_column_double(load, 2)));
            continue;
          }
          // SQLite stores NaN as NULL.
          if (valueType == SQLITE_NULL) {
            cache.SetFloat(key, std::numeric_limits<float>::quiet_NaN());
            continue;
          }
          break;
      }
      LogWarning("preferences: skipping unreadable entry '" + key + "' in '" + path + "'");
    }
    return rc == SQLITE_DONE ? Opened::Yes : Fail("cannot load", rc);
  }

  // The unreadable file goes to the first free "<name>.damaged-<UTC time>", with the journal
  // files that SQLite keeps beside it and that belong to it, so the user's bytes stay
  // recoverable by hand; a new store then lives at the game's path.
  Opened ReplaceUnreadable() {
    // Closing must not fold a write-ahead log into the file that is about to be kept as it is.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    Close();
    cache.DeleteAll();
    const std::string why = failure;
    const std::filesystem::path original(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(original, ec)) {
      return Opened::Failed;
    }
    const std::optional<std::filesystem::path> aside = DurableFile::MoveAside(original, ec);
    if (!aside) {
      failure = why + ", and it cannot be moved aside (" + ec.message() + ")";
      return Opened::Failed;
    }
    for (const char* suffix : kJournalSuffixes) {
      const std::filesystem::path journal = WithSuffix(original, suffix);
      if (std::filesystem::exists(journal, ec) &&
          !DurableFile::RenameNoReplace(journal, WithSuffix(*aside, suffix), ec)) {
        // SQLite would discard a journal left beside a new file: no new store then.
        failure = why + "; moved it to '" + aside->string() + "' but not its journal '" + journal.string() + "' (" +
                  ec.message() + ")";
        return Opened::Failed;
      }
    }
    LogError("preferences: the file is damaged (" + why + "); moved it to '" + aside->string() +
             "', where it is kept, and started a new store at '" + path + "'");
    return Open();
  }

  std::uint64_t Commits() const { return commits; }

  bool BatchDoomed() const { return !batchFailure.empty() || batchRolledBack; }

  void Run(sqlite3_stmt* statement, std::string_view what, const std::string& key) {
    if (batchDepth == 0 || !BatchDoomed()) {
      const int rc = sqlite3_step(statement);
      if (batchDepth == 0) ReportWrite(rc == SQLITE_DONE ? SQLITE_OK : rc);
      if (rc != SQLITE_DONE) {
        const std::string message =
            "cannot " + std::string(what) + " '" + key + "' in '" + path + "': " + sqlite3_errmsg(db);
        if (batchDepth == 0) {
          // One autocommit statement: the write is either fully on disk or not at all.
          LogError("preferences: " + message + "; the change lasts only for this run");
        } else {
          batchFailure = message;
        }
      }
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }

  // rc: the outcome of one write transaction.
  void ReportWrite(int rc) const {
    if (storage == nullptr) return;
    if (rc == SQLITE_OK) {
      storage->ReportWritten();
    } else if ((rc & 0xff) == SQLITE_FULL) {
      storage->ReportFull(path);
    }
  }

  template <typename Bind>
  void Write(const std::string& key, StoredType type, Bind bindValue) {
    if (db == nullptr) {
      return;
    }
    sqlite3_stmt* statement = upsert.get();
    sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(statement, 2, static_cast<int>(type));
    bindValue(statement, 3);
    Run(statement, "write", key);
  }

  void BeginBatch() {
    cache.BeginBatch();
    if (batchDepth++ > 0 || db == nullptr) {
      return;
    }
    batchFailure.clear();
    batchRolledBack = false;
    // Deferred: a batch that writes nothing takes no lock and commits nothing.
    if (Exec("BEGIN") != SQLITE_OK) {
      batchFailure = std::string("cannot begin a transaction: ") + sqlite3_errmsg(db);
    }
  }

  bool EndBatch(bool keep) {
    if (batchDepth == 0) {
      LogAssert("preferences: a batch ended that was never begun");
      return false;
    }
    batchRolledBack = batchRolledBack || !keep;
    if (--batchDepth > 0) {
      // The cache's inner level ends the same way, so that its outermost end agrees with ours.
      if (keep) {
        cache.CommitBatch();
      } else {
        cache.RollBackBatch();
      }
      return !BatchDoomed();
    }
    if (db != nullptr && !BatchDoomed()) {
      const int rc = Exec("COMMIT");
      ReportWrite(rc);
      if (rc != SQLITE_OK) batchFailure = std::string("cannot commit: ") + sqlite3_errmsg(db);
    }
    if (!BatchDoomed()) {
      cache.CommitBatch();
      return true;
    }
    if (db != nullptr && sqlite3_get_autocommit(db) == 0) {
      Exec("ROLLBACK");
    }
    cache.RollBackBatch();
    // A caller that rolls back its own batch knows why; any other undoing is news.
    if (keep || !batchFailure.empty()) {
      const std::string why = batchFailure.empty() ? "part of it was rolled back" : batchFailure;
      LogError("preferences: a batch of changes to '" + path + "' was undone and the store keeps its earlier values (" +
               why + ")");
    }
    return false;
  }
};

SqlitePreferenceStore::SqlitePreferenceStore(const std::filesystem::path& file)
    : m_impl(std::make_unique<Impl>(file)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() = default;

bool SqlitePreferenceStore::IsOpen() const { return m_impl->db != nullptr; }

std::uint64_t SqlitePreferenceStore::CommitCount() const { return m_impl->Commits(); }

std::string SqlitePreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
  return m_impl->cache.GetString(key, defaultValue);
}

std::int32_t SqlitePreferenceStore::GetInt(const std::string& key, std::int32_t defaultValue) const {
  return m_impl->cache.GetInt(key, defaultValue);
}

float SqlitePreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
  return m_impl->cache.GetFloat(key, defaultValue);
}

bool SqlitePreferenceStore::HasKey(const std::string& key) const { return m_impl->cache.HasKey(key); }

void SqlitePreferenceStore::SetString(const std::string& key, const std::string& value) {
  // A blob keeps every byte, NUL and invalid UTF-8 included.
  m_impl->Write(key, StoredType::String, [&value](sqlite3_stmt* statement, int index) {
    sqlite3_bind_blob64(statement, index, value.data(), value.size(), SQLITE_STATIC);
  });
  m_impl->cache.SetString(key, value);
}

void SqlitePreferenceStore::SetInt(const std::string& key, std::int32_t value) {
  m_impl->Write(key, StoredType::Int,
                [value](sqlite3_stmt* statement, int index) { sqlite3_bind_int(statement, index, value); });
  m_impl->cache.SetInt(key, value);
}

void SqlitePreferenceStore::SetFloat(const std::string& key, float value) {
  // float -> double -> float is exact.
  m_impl->Write(key, StoredType::Float, [value](sqlite3_stmt* statement, int index) {
    sqlite3_bind_double(statement, index, static_cast<double>(value));
  });
  m_impl->cache.SetFloat(key, value);
}

void SqlitePreferenceStore::DeleteKey(const std::string& key) {
  if (m_impl->db != nullptr) {
    sqlite3_stmt* statement = m_impl->erase.get();
    sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    m_impl->Run(statement, "delete", key);
  }
  m_impl->cache.DeleteKey(key);
}

void SqlitePreferenceStore::DeleteAll() {
  if (m_impl->db != nullptr) {
    m_impl->Run(m_impl->eraseAll.get(), "delete", "*");
  }
  m_impl->cache.DeleteAll();
}

void SqlitePreferenceStore::Save() {
  // Commits are durable already; folding the log into the main file just keeps a copied .db
  // complete. Not inside a batch, whose writes are not committed yet.
  if (m_impl->db != nullptr && m_impl->batchDepth == 0) {
    sqlite3_wal_checkpoint_v2(m_impl->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
}

void SqlitePreferenceStore::ReportWritesTo(DeviceStorage* storage) {
  m_impl->storage = storage;
  if (storage != nullptr && m_impl->openedWithoutSpace) storage->ReportFull(m_impl->path);
}

void SqlitePreferenceStore::BeginBatch() { m_impl->BeginBatch(); }
bool SqlitePreferenceStore::CommitBatch() { return m_impl->EndBatch(true); }
void SqlitePreferenceStore::RollBackBatch() { m_impl->EndBatch(false); }

// --- UserDataDirectory ---

std::filesystem::path UserDataDirectory() {
  constexpr const char* kFolder = "merryvale";
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr) {
    // The XDG base directory rules say a relative value must be ignored.
    const std::filesystem::path dataHome(xdg);
    if (dataHome.is_absolute()) {
      return dataHome / kFolder;
    }
  }
  if (const char* home = std::getenv("HOME"); home != nullptr) {
    const std::filesystem::path homePath(home);
    if (homePath.is_absolute()) {
      return homePath / ".local" / "share" / kFolder;
    }
  }
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  return (ec ? std::filesystem::path("/tmp") : temp) / kFolder;
}

}  // namespace engine
