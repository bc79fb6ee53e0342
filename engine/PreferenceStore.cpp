#include "engine/PreferenceStore.h"

#include <sqlite3.h>

#include <cstdlib>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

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

void MemoryPreferenceStore::SetString(const std::string& key, const std::string& value) { m_values[key] = value; }
void MemoryPreferenceStore::SetInt(const std::string& key, std::int32_t value) { m_values[key] = value; }
void MemoryPreferenceStore::SetFloat(const std::string& key, float value) { m_values[key] = value; }
bool MemoryPreferenceStore::HasKey(const std::string& key) const { return m_values.contains(key); }
void MemoryPreferenceStore::DeleteKey(const std::string& key) { m_values.erase(key); }
void MemoryPreferenceStore::DeleteAll() { m_values.clear(); }

// --- SqlitePreferenceStore ---

struct SqlitePreferenceStore::Impl {
  std::string path;
  // Reads never touch the disk; the file only mirrors this cache.
  MemoryPreferenceStore cache;
  sqlite3* db = nullptr;
  Statement upsert;
  Statement erase;
  Statement eraseAll;

  explicit Impl(const std::filesystem::path& file) {
    if (file.empty()) {
      LogError("preferences: no file given; keeping preferences in memory for this run");
      return;
    }
    std::error_code ec;
    // Absolute, so that a name like ":memory:" is never taken for one of SQLite's special names.
    std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    path = (ec ? file : absolute).string();
    if (!Open()) {
      Close();
      cache.DeleteAll();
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

  void Fail(std::string_view what) const {
    std::string message = "preferences: ";
    message += what;
    message += " '" + path + "'";
    if (db != nullptr) {
      message += ": ";
      message += sqlite3_errmsg(db);
    }
    message += "; keeping preferences in memory for this run";
    LogError(message);
  }

  bool Exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  Statement Prepare(const char* sql) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
      sqlite3_finalize(statement);
      return nullptr;
    }
    return Statement(statement);
  }

  bool Open() {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
      std::filesystem::create_directories(parent, ec);
      if (ec) {
        Fail("cannot create the folder for (" + ec.message() + ")");
        return false;
      }
    }
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      Fail("cannot open");
      return false;
    }
    sqlite3_extended_result_codes(db, 1);
    // Another instance of the game may hold the file briefly; wait for it rather than fail.
    sqlite3_busy_timeout(db, 2000);

    // Read before anything writes, so a file that is not ours (or not a database) is left untouched.
    if (!Exec("SELECT count(*) FROM sqlite_schema")) {
      Fail("cannot read");
      return false;
    }
    if (!Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)")) {
      Fail("cannot create the table in");
      return false;
    }
    Statement load = Prepare("SELECT key, type, value FROM prefs");
    upsert = Prepare("INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)");
    erase = Prepare("DELETE FROM prefs WHERE key = ?1");
    eraseAll = Prepare("DELETE FROM prefs");
    if (!load || !upsert || !erase || !eraseAll) {
      Fail("unexpected table layout in");
      return false;
    }
    // WAL with a full sync on every commit: each write is durable when it returns, and a crash
    // mid-write rolls back to the last commit on the next open.
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=FULL")) {
      Fail("cannot configure");
      return false;
    }
    return Load(load.get());
  }

  bool Load(sqlite3_stmt* load) {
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
    if (rc != SQLITE_DONE) {
      Fail("cannot load");
      return false;
    }
    return true;
  }

  // One autocommit statement: a write is either fully on disk or not at all.
  void Run(sqlite3_stmt* statement, std::string_view what, const std::string& key) const {
    if (sqlite3_step(statement) != SQLITE_DONE) {
      LogError("preferences: cannot " + std::string(what) + " '" + key + "' in '" + path + "': " + sqlite3_errmsg(db) +
               "; the change lasts only for this run");
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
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
};

SqlitePreferenceStore::SqlitePreferenceStore(const std::filesystem::path& file)
    : m_impl(std::make_unique<Impl>(file)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() = default;

bool SqlitePreferenceStore::IsOpen() const { return m_impl->db != nullptr; }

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
  // Commits are durable already; folding the log into the main file just keeps a copied .db complete.
  if (m_impl->db != nullptr) {
    sqlite3_wal_checkpoint_v2(m_impl->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
}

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
