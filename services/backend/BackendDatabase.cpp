#include "services/backend/BackendDatabase.h"

#include <sqlite3.h>

#include <stdexcept>

#include "services/backend/BackendSecrets.h"

namespace backend {

namespace {

constexpr const char* kSchema = R"sql(
PRAGMA foreign_keys = ON;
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

// Friend codes are read aloud and typed by players: no 0/O or 1/I to confuse.
constexpr char kFriendCodeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr int kFriendCodeLength = 6;

struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text != nullptr ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : "";
}

}  // namespace

struct BackendDatabase::Impl {
  sqlite3* db = nullptr;

  ~Impl() { sqlite3_close_v2(db); }

  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("backend database: " + what + ": " + sqlite3_errmsg(db));
  }

  // One prepared statement with its values bound in order.
  class Query {
   public:
    Query(const Impl& impl, const char* sql) : m_impl(impl) {
      sqlite3_stmt* raw = nullptr;
      if (sqlite3_prepare_v2(impl.db, sql, -1, &raw, nullptr) != SQLITE_OK) impl.Fail("prepare");
      m_statement.reset(raw);
    }
    Query& Bind(const std::string& text) {
      sqlite3_bind_text64(m_statement.get(), ++m_nIndex, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      return *this;
    }
    Query& Bind(std::int64_t value) {
      sqlite3_bind_int64(m_statement.get(), ++m_nIndex, value);
      return *this;
    }
    // True while rows come.
    bool Next() {
      const int rc = sqlite3_step(m_statement.get());
      if (rc == SQLITE_ROW) return true;
      if (rc != SQLITE_DONE) m_impl.Fail("step");
      return false;
    }
    void Run() {
      while (Next()) {
      }
    }
    sqlite3_stmt* get() const { return m_statement.get(); }

   private:
    const Impl& m_impl;
    std::unique_ptr<sqlite3_stmt, StatementDeleter> m_statement;
    int m_nIndex = 0;
  };

  std::optional<BackendAccount> ReadAccount(Query& query) const {
    if (!query.Next()) return std::nullopt;
    BackendAccount account;
    account.nUserId = sqlite3_column_int(query.get(), 0);
    account.sDeviceId = ColumnText(query.get(), 1);
    account.sName = ColumnText(query.get(), 2);
    account.sFriendCode = ColumnText(query.get(), 3);
    account.nCreatedAt = sqlite3_column_int64(query.get(), 4);
    return account;
  }

  bool FriendCodeTaken(const std::string& code) const {
    Query query(*this, "SELECT 1 FROM accounts WHERE friend_code = ?");
    return query.Bind(code).Next();
  }
};

BackendDatabase::BackendDatabase(const std::string& sPath) : m_impl(std::make_unique<Impl>()) {
  if (sqlite3_open_v2(sPath.c_str(), &m_impl->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    m_impl->Fail("open '" + sPath + "'");
  sqlite3_busy_timeout(m_impl->db, 2000);
  if (sqlite3_exec(m_impl->db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) m_impl->Fail("schema");
}

BackendDatabase::~BackendDatabase() = default;

std::optional<BackendAccount> BackendDatabase::FindAccount(std::int32_t nUserId) const {
  Impl::Query query(*m_impl,
                    "SELECT user_id, device_id, name, friend_code, created_at FROM accounts WHERE user_id = ?");
  query.Bind(nUserId);
  return m_impl->ReadAccount(query);
}

std::optional<BackendAccount> BackendDatabase::FindAccountOfDevice(const std::string& sDeviceId) const {
  Impl::Query query(*m_impl,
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
  Impl::Query(*m_impl, "INSERT INTO accounts(device_id, friend_code, created_at) VALUES(?, ?, ?)")
      .Bind(sDeviceId)
      .Bind(sCode)
      .Bind(nNow)
      .Run();
  const auto nUserId = static_cast<std::int32_t>(sqlite3_last_insert_rowid(m_impl->db));
  BindDevice(sDeviceId, nUserId);
  return BackendAccount{nUserId, sDeviceId, "", sCode, nNow};
}

void BackendDatabase::BindDevice(const std::string& sDeviceId, std::int32_t nUserId) {
  Impl::Query(*m_impl, "INSERT OR REPLACE INTO device_bindings(device_id, user_id) VALUES(?, ?)")
      .Bind(sDeviceId)
      .Bind(nUserId)
      .Run();
}

std::string BackendDatabase::CreateSession(std::int32_t nUserId, std::int64_t nNow) {
  const std::string sToken = RandomHex(kSessionTokenBytes);
  Impl::Query(*m_impl, "INSERT INTO sessions(token_hash, user_id, created_at) VALUES(?, ?, ?)")
      .Bind(Sha256Hex(sToken))
      .Bind(nUserId)
      .Bind(nNow)
      .Run();
  return sToken;
}

std::optional<std::int32_t> BackendDatabase::FindSessionUser(const std::string& sToken, std::int64_t nNow,
                                                             std::int64_t nLifetimeSeconds) const {
  if (sToken.empty()) return std::nullopt;
  Impl::Query query(*m_impl, "SELECT user_id FROM sessions WHERE token_hash = ? AND created_at > ?");
  query.Bind(Sha256Hex(sToken)).Bind(nNow - nLifetimeSeconds);
  if (!query.Next()) return std::nullopt;
  return sqlite3_column_int(query.get(), 0);
}

void BackendDatabase::DeleteSessionsOlderThan(std::int64_t nOldest) {
  Impl::Query(*m_impl, "DELETE FROM sessions WHERE created_at <= ?").Bind(nOldest).Run();
}

}  // namespace backend
