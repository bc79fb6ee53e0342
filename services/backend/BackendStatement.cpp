/*
 * Wraps one SQLite statement from prepare to finalize: values go in through chained Bind calls,
 * Next or Run steps it, and the column readers look at the row Next last reached.
 */
#include "services/backend/BackendStatement.h"

#include <sqlite3.h>

namespace backend {

BackendStatement::BackendStatement(sqlite3* db, const char* sql) : m_db(db) {
  if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK) Fail(db, "prepare");
}

BackendStatement::~BackendStatement() { sqlite3_finalize(m_statement); }

BackendStatement& BackendStatement::Bind(const std::string& text) {
  // SQLite numbers parameters from 1, hence the increment before use. SQLITE_TRANSIENT makes
  // SQLite copy the text, so a temporary may be bound.
  sqlite3_bind_text64(m_statement, ++m_nIndex, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  return *this;
}

BackendStatement& BackendStatement::Bind(std::int64_t value) {
  sqlite3_bind_int64(m_statement, ++m_nIndex, value);
  return *this;
}

bool BackendStatement::Next() {
  const int rc = sqlite3_step(m_statement);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) Fail(m_db, "step");
  return false;
}

void BackendStatement::Run() {
  while (Next()) {
  }
}

std::int64_t BackendStatement::Int(int column) const { return sqlite3_column_int64(m_statement, column); }

bool BackendStatement::IsNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

std::string BackendStatement::Text(int column) const {
  // The text is fetched before its byte count because fetching may convert the value.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
  return text != nullptr ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column))) : "";
}

void BackendStatement::Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, "schema");
}

void BackendStatement::Fail(sqlite3* db, const std::string& what) {
  // The low byte is the primary result code, so an extended code is still recognised as
  // SQLITE_FULL.
  throw BackendDatabaseError("backend database: " + what + ": " + sqlite3_errmsg(db),
                             (sqlite3_errcode(db) & 0xff) == SQLITE_FULL);
}

}  // namespace backend
