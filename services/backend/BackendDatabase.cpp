#include "services/backend/BackendDatabase.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "services/backend/BackendSecrets.h"
#include "services/backend/BackendStatement.h"

namespace backend {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts(
  user_id INTEGER PRIMARY KEY AUTOINCREMENT,
  device_id TEXT NOT NULL,
  name TEXT NOT NULL DEFAULT '',
  friend_code TEXT NOT NULL UNIQUE,
  created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS device_bindings(
  device_id TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES accounts(user_id));
CREATE TABLE IF NOT EXISTS sessions(
  token_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES accounts(user_id),
  created_at INTEGER NOT NULL);
)sql";

// A file that SQLite cannot read as a database, or whose pages fail its quick check, stops the
// stand-in with one message; the file itself is never written, so that it can be mended or kept.
void CheckIntact(sqlite3* db, const std::string& sPath) {
  std::string sFault;
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(check);
  if (rc == SQLITE_ROW) {
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    if (verdict == nullptr || std::string(verdict) != "ok") sFault = verdict != nullptr ? verdict : "no verdict";
  } else {
    sFault = sqlite3_errmsg(db);
  }
  sqlite3_finalize(check);
  const int nPrimary = rc & 0xff;
  if (rc != SQLITE_ROW && nPrimary != SQLITE_CORRUPT && nPrimary != SQLITE_NOTADB) {
    // A lock or an I/O error says nothing about the bytes.
    throw BackendDatabaseError("backend database: cannot check '" + sPath + "': " + sFault);
  }
  if (sFault.empty()) return;
  throw BackendDatabaseError("backend database: '" + sPath + "' is damaged (" + sFault +
                             "); it was left untouched. To start over with a new database, move it aside (for "
                             "instance to '" +
                             sPath + ".damaged') and start again.");
}

// Friend codes are read aloud and typed by players: no 0/O or 1/I to confuse.
constexpr char kFriendCodeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr int kFriendCodeLength = 6;

}  // namespace

struct BackendDatabase::Impl {
  sqlite3* db = nullptr;
  std::uint64_t nCommits = 0;
  bool bSchemaOpen = false;
  bool bCreated = false;

  ~Impl() { sqlite3_close_v2(db); }

  std::optional<BackendAccount> ReadAccount(BackendStatement& query) const {
    if (!query.Next()) return std::nullopt;
    return BackendAccount{static_cast<std::int32_t>(query.Int(0)), query.Text(1), query.Text(2), query.Text(3),
                          query.Int(4)};
  }

  bool FriendCodeTaken(const std::string& code) const {
    return BackendStatement(db, "SELECT 1 FROM accounts WHERE friend_code = ?").Bind(code).Next();
  }
};

BackendDatabase::BackendDatabase(const std::string& sPath, SchemaCommit eSchemaCommit)
    : m_impl(std::make_unique<Impl>()) {
  if (sPath != ":memory:") {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(sPath, ec);
    if (std::filesystem::is_directory(status))
      throw BackendDatabaseError("backend database: '" + sPath +
                                 "' is a folder, not a database file; move it out of the way and start again.");
    // An empty file is a database with nothing in it yet: as new as a missing one.
    m_impl->bCreated = !std::filesystem::exists(status) || std::filesystem::file_size(sPath, ec) == 0;
  }
  if (sqlite3_open_v2(sPath.c_str(), &m_impl->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    BackendStatement::Fail(m_impl->db, "open '" + sPath + "'");
  sqlite3_busy_timeout(m_impl->db, 2000);
  // Before anything could write to it.
  if (!m_impl->bCreated) CheckIntact(m_impl->db, sPath);
  sqlite3_commit_hook(
      m_impl->db,
      [](void* nCommits) {
        ++*static_cast<std::uint64_t*>(nCommits);
        return 0;
      },
      &m_impl->nCommits);
  // Outside the transaction: SQLite ignores these pragmas inside one. A write-ahead log costs a
  // commit one sync instead of the rollback journal's several; full syncs keep an acknowledged
  // write through a crash or a power cut.
  BackendStatement::Exec(m_impl->db, "PRAGMA foreign_keys = ON");
  BackendStatement::Exec(m_impl->db, "PRAGMA journal_mode = WAL");
  BackendStatement::Exec(m_impl->db, "PRAGMA synchronous = FULL");
  // A new file's switch to the log is a write of its own, once in the file's life: the count is
  // of the stand-in's transactions.
  m_impl->nCommits = 0;
  // One commit for the whole schema of a fresh file, rather than one per table; deferred, so an
  // existing file's schema costs no commit at all.
  BackendStatement::Exec(m_impl->db, "BEGIN");
  m_impl->bSchemaOpen = true;
  BackendStatement::Exec(m_impl->db, kSchema);
  if (eSchemaCommit == SchemaCommit::Now) CommitSchema();
}

BackendDatabase::~BackendDatabase() = default;

void BackendDatabase::CommitSchema() {
  if (!std::exchange(m_impl->bSchemaOpen, false)) return;
  BackendStatement::Exec(m_impl->db, "COMMIT");
}

bool BackendDatabase::createdNew() const { return m_impl->bCreated; }

std::uint64_t BackendDatabase::CommitCount() const { return m_impl->nCommits; }

sqlite3* BackendDatabase::handle() const { return m_impl->db; }

std::optional<BackendAccount> BackendDatabase::FindAccount(std::int32_t nUserId) const {
  BackendStatement query(m_impl->db,
                         "SELECT user_id, device_id, name, friend_code, created_at FROM accounts WHERE user_id = ?");
  query.Bind(nUserId);
  return m_impl->ReadAccount(query);
}

std::optional<BackendAccount> BackendDatabase::FindAccountOfDevice(const std::string& sDeviceId) const {
  BackendStatement query(m_impl->db,
                         "SELECT a.user_id, a.device_id, a.name, a.friend_code, a.created_at FROM device_bindings b "
                         "JOIN accounts a ON a.user_id = b.user_id WHERE b.device_id = ?");
  query.Bind(sDeviceId);
  return m_impl->ReadAccount(query);
}

BackendAccount BackendDatabase::CreateAccount(const std::string& sDeviceId, std::int64_t nNow) {
  std::string sCode;
  do {
    sCode.clear();
    for (int i = 0; i < kFriendCodeLength; ++i)
      sCode += kFriendCodeAlphabet[RandomBelow(sizeof kFriendCodeAlphabet - 1)];
  } while (m_impl->FriendCodeTaken(sCode));
  BackendStatement(m_impl->db, "INSERT INTO accounts(device_id, friend_code, created_at) VALUES(?, ?, ?)")
      .Bind(sDeviceId)
      .Bind(sCode)
      .Bind(nNow)
      .Run();
  const auto nUserId = static_cast<std::int32_t>(sqlite3_last_insert_rowid(m_impl->db));
  BindDevice(sDeviceId, nUserId);
  return BackendAccount{nUserId, sDeviceId, "", sCode, nNow};
}

void BackendDatabase::BindDevice(const std::string& sDeviceId, std::int32_t nUserId) {
  BackendStatement(m_impl->db, "INSERT OR REPLACE INTO device_bindings(device_id, user_id) VALUES(?, ?)")
      .Bind(sDeviceId)
      .Bind(nUserId)
      .Run();
}

void BackendDatabase::SetName(std::int32_t nUserId, const std::string& sName) {
  BackendStatement(m_impl->db, "UPDATE accounts SET name = ? WHERE user_id = ?").Bind(sName).Bind(nUserId).Run();
}

std::string BackendDatabase::CreateSession(std::int32_t nUserId, std::int64_t nNow) {
  const std::string sToken = RandomHex(kSessionTokenBytes);
  BackendStatement(m_impl->db, "INSERT INTO sessions(token_hash, user_id, created_at) VALUES(?, ?, ?)")
      .Bind(Sha256Hex(sToken))
      .Bind(nUserId)
      .Bind(nNow)
      .Run();
  return sToken;
}

std::optional<std::int32_t> BackendDatabase::FindSessionUser(const std::string& sToken, std::int64_t nNow,
                                                             std::int64_t nLifetimeSeconds) const {
  if (sToken.empty()) return std::nullopt;
  BackendStatement query(m_impl->db, "SELECT user_id FROM sessions WHERE token_hash = ? AND created_at > ?");
  query.Bind(Sha256Hex(sToken)).Bind(nNow - nLifetimeSeconds);
  if (!query.Next()) return std::nullopt;
  return static_cast<std::int32_t>(query.Int(0));
}

void BackendDatabase::DeleteSessionsOlderThan(std::int64_t nOldest) {
  BackendStatement(m_impl->db, "DELETE FROM sessions WHERE created_at <= ?").Bind(nOldest).Run();
}

}  // namespace backend
