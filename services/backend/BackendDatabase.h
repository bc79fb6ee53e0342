#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;

namespace backend {

struct BackendAccount {
  std::int32_t nUserId = -1;
  std::string sDeviceId;
  std::string sName;
  std::string sFriendCode;
  std::int64_t nCreatedAt = 0;
};

// The stand-in's accounts and sessions, in one SQLite file (or in memory for tests). Sessions
// live here too, so a restart does not strand clients that never log in again by themselves.
// Every statement binds its values: nothing a client sends is ever spliced into SQL.
class BackendDatabase {
 public:
  static constexpr std::size_t kSessionTokenBytes = 32;

  // Later: the transaction that creates the tables stays open until CommitSchema, so that the
  // stores built on this database add theirs to the same commit (a database closed before that
  // keeps none of them).
  enum class SchemaCommit { Now, Later };

  // ":memory:" keeps everything in memory. Throws BackendDatabaseError when the file cannot be
  // opened or its tables created, when a folder is in its place, and when it is damaged (not a
  // database, or pages that fail SQLite's quick check): then the file is left as it was and the
  // message says how to start over.
  explicit BackendDatabase(const std::string& sPath, SchemaCommit eSchemaCommit = SchemaCommit::Now);
  ~BackendDatabase();
  BackendDatabase(const BackendDatabase&) = delete;
  BackendDatabase& operator=(const BackendDatabase&) = delete;

  std::optional<BackendAccount> FindAccount(std::int32_t nUserId) const;
  // The account this device is bound to, if any.
  std::optional<BackendAccount> FindAccountOfDevice(const std::string& sDeviceId) const;
  // A new account bound to the device, with a fresh friend code.
  BackendAccount CreateAccount(const std::string& sDeviceId, std::int64_t nNow);
  void BindDevice(const std::string& sDeviceId, std::int32_t nUserId);
  void SetName(std::int32_t nUserId, const std::string& sName);

  // A new session token for the account; only its hash is stored.
  std::string CreateSession(std::int32_t nUserId, std::int64_t nNow);
  // The account of a session token that is known and not older than nLifetimeSeconds.
  std::optional<std::int32_t> FindSessionUser(const std::string& sToken, std::int64_t nNow,
                                              std::int64_t nLifetimeSeconds) const;
  void DeleteSessionsOlderThan(std::int64_t nOldest);

  // Throws std::runtime_error when the commit fails.
  void CommitSchema();
  // The file was missing or empty when opened: its accounts start from nothing.
  bool createdNew() const;
  // Write transactions committed since the file was opened and set up, as SQLite counts them; for tests and
  // benchmarks.
  std::uint64_t CommitCount() const;

  // The connection, for the stores that keep their own tables in the same file.
  sqlite3* handle() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace backend
