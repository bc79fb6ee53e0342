/*
 * Turns one JSON request into one JSON reply. Dispatch parses the envelope, looks the method up in
 * the table filled by Register, settles the refusals that need no database and builds the reply.
 * Run resolves the session, wraps the method in a transaction whose commit or rollback follows its
 * result, and turns exceptions into error results. A method must not begin or end a transaction
 * itself, because Run already holds one on the shared connection.
 */
#include "services/backend/BackendDispatcher.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>

#include "services/backend/BackendDatabase.h"
#include "services/backend/BackendStatement.h"
#include "toolkit/json/qvJSON.h"

namespace backend {

namespace {

// Client text in the service's log: bounded and without control characters, so a request can
// neither flood the log nor forge lines in it.
std::string Printable(std::string_view sText) {
  constexpr std::size_t kMax = 64;
  std::string out;
  // The cast keeps UTF-8 bytes of 0x80 and up, which a signed char would make negative and so
  // below 0x20. A 70-byte name comes out as 64 bytes and the dots.
  for (char c : sText.substr(0, kMax)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  if (sText.size() > kMax) out += "...";
  return out;
}

}  // namespace

BackendResult BackendResult::Ok(qvJsonObjectPtr params) {
  BackendResult result;
  // A null argument keeps the empty object the result starts with, so oParams is still an object.
  if (params) result.params = std::move(params);
  return result;
}

BackendResult BackendResult::Error(BackendError eError, std::string_view sWhy) {
  BackendResult result;
  result.eError = eError;
  result.params->Set("sError", std::string(sWhy));
  return result;
}

// Both are held by reference and must outlive the dispatcher; a change to bMaintenance applies
// from the next request.
BackendDispatcher::BackendDispatcher(BackendDatabase& database, const BackendConfig& config)
    : m_database(database), m_config(config) {}

void BackendDispatcher::Register(std::string sMethod, bool bNeedsSession, Method method) {
  m_methods[std::move(sMethod)] = Entry{bNeedsSession, std::move(method)};
}

std::int64_t BackendDispatcher::Now() const {
  if (m_config.fnNow) return m_config.fnNow();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void BackendDispatcher::Log(engine::LogType eType, const std::string& sMessage) const {
  if (m_config.fnLog) return m_config.fnLog(eType, sMessage);
  std::fprintf(stderr, "[backend %s] %s\n", engine::LogTypeName(eType), sMessage.c_str());
}

std::string BackendDispatcher::Dispatch(std::string_view sRequest, const std::string& sSessionId) {
  std::optional<engine::ContextScope> scope;
  if (m_designContext != nullptr) scope.emplace(*m_designContext);
  const qvJsonObjectPtr envelope = qvJSON::Deserialize(std::string(sRequest)).AsObject();
  const qvJsonValue* method = envelope ? envelope->Find("sMethod") : nullptr;
  const qvJsonValue* params = envelope ? envelope->Find("oParams") : nullptr;
  std::string sMethod = method != nullptr && method->AsString() != nullptr ? *method->AsString() : "";
  BackendResult result;
  const auto entry = m_methods.find(sMethod);
  // The order decides the answer: during maintenance a nameless request still gets GeneralError,
  // while an unknown method gets Maintenance.
  if (sMethod.empty()) {
    result = BackendResult::Error(BackendError::GeneralError, "no request envelope with a method name");
  } else if (m_config.bMaintenance) {
    result = BackendResult::Error(BackendError::Maintenance, "the service is under maintenance");
  } else if (entry == m_methods.end()) {
    Log(engine::LogType::Warning, "unknown method '" + Printable(sMethod) + "'");
    result = BackendResult::Error(BackendError::OperationDenied, "unknown method");
  } else if (params != nullptr && !params->IsNull() && !params->IsObject()) {
    result = BackendResult::Error(BackendError::GeneralError, "oParams is not an object");
  } else {
    // The clock is read once, so the session check and the method see the same time.
    BackendCall call{sMethod, params != nullptr && params->IsObject() ? params->AsObject() : qvMakeJsonObject(), -1,
                     Now()};
    result = Run(entry->second, call, sSessionId);
  }
  auto reply = qvMakeJsonObject();
  reply->Set("sMethod", sMethod);
  reply->Set("nError", static_cast<int>(result.eError));
  reply->Set("oParams", result.params);
  return qvJSON::Serialize(qvJsonValue(reply), false);
}

BackendResult BackendDispatcher::Run(const Entry& entry, BackendCall& call, const std::string& sSessionId) {
  sqlite3* db = m_database.handle();
  try {
    if (entry.bNeedsSession) {
      // Runs before BEGIN, so the early return leaves no transaction open.
      const auto user = m_database.FindSessionUser(sSessionId, call.nNow, m_config.nSessionLifetimeSeconds);
      if (!user) return BackendResult::Error(BackendError::InvalidSession, "unknown or expired session");
      call.nUserId = *user;
      const qvJsonValue* claimed = call.params->Find("nUserId");
      // A mismatch is only logged; the call goes on with the session's account.
      if (claimed != nullptr && claimed->AsInteger() != nullptr && *claimed->AsInteger() != call.nUserId) {
        Log(engine::LogType::Warning, call.sMethod + ": nUserId " + std::to_string(*claimed->AsInteger()) +
                                          " sent by the session of account " + std::to_string(call.nUserId));
      }
    }
    // One transaction per call: a refusal or a failure half-way leaves the account as it was.
    BackendStatement::Exec(db, "BEGIN IMMEDIATE");
    // The counter is cumulative for the connection: 120 before and 122 after means rows were
    // written, equal values mean none were.
    const sqlite3_int64 nChangesBefore = sqlite3_total_changes64(db);
    BackendResult result = entry.method(call);
    BackendStatement::Exec(db, result.eError == BackendError::None ? "COMMIT" : "ROLLBACK");
    // Only a commit that wrote something shows that the storage has room again.
    if (result.eError == BackendError::None && sqlite3_total_changes64(db) != nChangesBefore) NoteStorage(false);
    return result;
  } catch (const BackendDatabaseError& e) {
    // Autocommit is on when no transaction was begun or SQLite already rolled it back itself, as
    // it may on a full disk. Calling sqlite3_exec directly keeps a failing rollback from throwing
    // out of the handler.
    if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (e.storageFull()) NoteStorage(true);
    // The server's own fault: the request itself may well have been sound.
    Log(engine::LogType::Error, call.sMethod + ": server error: " + e.what());
    return BackendResult::Error(BackendError::GeneralError, "server error");
  } catch (const std::exception& e) {
    if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    // A parameter of the wrong type raises in the dictionary getters: the request is malformed.
    Log(engine::LogType::Warning, call.sMethod + ": " + e.what());
    return BackendResult::Error(BackendError::GeneralError, "malformed parameters");
  }
}

void BackendDispatcher::NoteStorage(bool bFull) {
  // Reports of full, full, writable reach the hook as two calls; an initial writable reaches it
  // not at all, since the flag starts false.
  if (bFull == m_bStorageFull) return;
  m_bStorageFull = bFull;
  if (m_config.fnStorageFull) m_config.fnStorageFull(bFull);
}

}  // namespace backend
