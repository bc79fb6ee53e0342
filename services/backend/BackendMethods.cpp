/*
 * Gives the client methods that the dispatcher still lacks an answer, from a static table whose
 * rows hold either a handler or a fixed refusal. Names already registered are skipped, so
 * RegisterOn has to run after the classes whose handlers should win. A registered closure calls
 * its row's handler, or returns the row's error when the handler is null.
 */
#include "services/backend/BackendMethods.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "account/backend/NetworkBDDMethods.h"
#include "toolkit/qvDicTools.h"

namespace backend {

namespace {

using Method = NetworkBDDMethods::RequestMethod;

constexpr std::size_t kLoggedTextMax = 200;

// A client's text in the service's log: one bounded line.
std::string OneLine(std::string_view sText) {
  std::string line;
  // Control characters, line breaks included, become spaces, so a client's text can't begin a log
  // line of its own. The cast keeps bytes from 0x80 up, which a signed char would make negative
  // and so blank.
  for (char c : sText.substr(0, kLoggedTextMax)) line += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
  return sText.size() > kLoggedTextMax ? line + "..." : line;
}

}  // namespace

struct BackendMethods::Entry {
  Method eMethod;
  // Null: the method is refused with eRefusal, for the reason given.
  Handler fnHandler;
  BackendError eRefusal;
  const char* sWhy;
};

const BackendMethods::Entry BackendMethods::kEntries[] = {
    {Method::BagSetItem, nullptr, BackendError::OperationDenied, "items are the backend's to set"},
    {Method::BattleSetStats, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::ProgressionChangeLevel, nullptr, BackendError::OperationDenied, "the level is the backend's to set"},
    {Method::DebugAddLog, &BackendMethods::AddLog, BackendError::None, nullptr},
};

BackendMethods::BackendMethods(BackendDatabase& database, BackendAccountStore& store, BackendDispatcher& dispatcher)
    : m_database(database), m_store(store), m_dispatcher(dispatcher) {}

void BackendMethods::RegisterOn(BackendDispatcher& dispatcher) {
  for (const Entry& entry : kEntries) {
    std::string sMethod(NetworkBDDMethods::WireName(entry.eMethod));
    if (dispatcher.Knows(sMethod)) continue;
    // The closure holds the row by reference, which works because kEntries is static, and this
    // object by pointer, so it must live as long as the dispatcher may call it.
    dispatcher.Register(std::move(sMethod), true, [this, &entry](BackendCall& call) {
      if (entry.fnHandler != nullptr) return (this->*entry.fnHandler)(call);
      return BackendResult::Error(entry.eRefusal, entry.sWhy);
    });
  }
}

// A bare success: the parameters are ignored and nothing is stored.
BackendResult BackendMethods::Empty(BackendCall&) { return BackendResult::Ok(nullptr); }

BackendResult BackendMethods::AddLog(BackendCall& call) {
  const std::string sMessage = qvDicTools::GetValueString(call.params, "sMessage", "");
  const int eLogType = qvDicTools::GetValueInt32(call.params, "eLogType", 0);
  m_dispatcher.Log(engine::LogType::Warning, "debug.addLog from account " + std::to_string(call.nUserId) + " (type " +
                                                 std::to_string(eLogType) + "): " + OneLine(sMessage));
  return BackendResult::Ok(nullptr);
}

}  // namespace backend
