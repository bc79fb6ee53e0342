#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "account/backend/NetworkBDDManager.h"
#include "engine/Context.h"
#include "services/backend/BackendConfig.h"
#include "toolkit/json/qvJsonValue.h"

namespace backend {

class BackendDatabase;

// The error numbers of the game's envelope ("nError"): the client's own table, so that the two
// sides can never number them apart.
using BackendError = NetworkBDDManager::RequestError;

// One remote call as a method sees it. The account comes from the session, never from the
// "nUserId" a client puts in its parameters.
struct BackendCall {
  std::string sMethod;
  qvJsonObjectPtr params;     // never null
  std::int32_t nUserId = -1;  // the session's account; -1 for methods that need none
  std::int64_t nNow = 0;
};

struct BackendResult {
  BackendError eError = BackendError::None;
  qvJsonObjectPtr params = qvMakeJsonObject();

  static BackendResult Ok(qvJsonObjectPtr params);
  // An error with a short reason for people reading the traffic, in "sError".
  static BackendResult Error(BackendError eError, std::string_view sWhy);
};

// The table of remote methods and the envelope around them: every request gets an envelope
// back ({"sMethod", "nError", "oParams"}, with "sMethod" echoed byte for byte), errors only in
// "nError", whatever the request held.
class BackendDispatcher {
 public:
  using Method = std::function<BackendResult(BackendCall&)>;

  BackendDispatcher(BackendDatabase& database, const BackendConfig& config);

  void Register(std::string sMethod, bool bNeedsSession, Method method);
  bool Knows(std::string_view sMethod) const { return m_methods.find(sMethod) != m_methods.end(); }

  // The reply body for one form's "sRequest" and "SID" (empty when the form had none).
  std::string Dispatch(std::string_view sRequest, const std::string& sSessionId);

  // The Context every method runs in (the server's design tables); none when null.
  void SetDesignContext(engine::Context* context) { m_designContext = context; }

  std::int64_t Now() const;
  void Log(engine::LogType eType, const std::string& sMessage) const;

 private:
  struct Entry {
    bool bNeedsSession = true;
    Method method;
  };
  BackendResult Run(const Entry& entry, BackendCall& call, const std::string& sSessionId);
  // Tells the configuration's storage hook when the storage becomes full or writable again.
  void NoteStorage(bool bFull);

  BackendDatabase& m_database;
  const BackendConfig& m_config;
  std::map<std::string, Entry, std::less<>> m_methods;
  engine::Context* m_designContext = nullptr;
  bool m_bStorageFull = false;
};

}  // namespace backend
