#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace backend {

// A failure of the server's own database, never of what a client sent.
class BackendDatabaseError : public std::runtime_error {
 public:
  explicit BackendDatabaseError(const std::string& sWhat, bool bStorageFull = false)
      : std::runtime_error(sWhat), m_bStorageFull(bStorageFull) {}
  // SQLite refused a write for want of space.
  bool storageFull() const { return m_bStorageFull; }

 private:
  bool m_bStorageFull;
};

// One prepared SQLite statement with its values bound in order: nothing a client sends is ever
// spliced into SQL. Errors raise BackendDatabaseError with SQLite's message.
class BackendStatement {
 public:
  BackendStatement(sqlite3* db, const char* sql);
  ~BackendStatement();
  BackendStatement(const BackendStatement&) = delete;
  BackendStatement& operator=(const BackendStatement&) = delete;

  BackendStatement& Bind(const std::string& text);
  BackendStatement& Bind(std::int64_t value);
  // True while rows come.
  bool Next();
  void Run();

  std::int64_t Int(int column) const;
  std::string Text(int column) const;
  bool IsNull(int column) const;

  // Runs a script of statements without values (the schema).
  static void Exec(sqlite3* db, const char* sql);
  [[noreturn]] static void Fail(sqlite3* db, const std::string& what);

 private:
  sqlite3* m_db;
  sqlite3_stmt* m_statement = nullptr;
  int m_nIndex = 0;
};

}  // namespace backend
