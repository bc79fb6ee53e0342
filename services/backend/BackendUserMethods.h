#pragma once

#include <cstdint>
#include <string>

#include "services/backend/BackendDatabase.h"
#include "services/backend/BackendDispatcher.h"

namespace backend {

// The account methods of the stand-in; this first cut answers "user.login".
class BackendUserMethods {
 public:
  BackendUserMethods(BackendDatabase& database, BackendDispatcher& dispatcher, const BackendConfig& config);

  void RegisterOn(BackendDispatcher& dispatcher);

 private:
  BackendResult Login(BackendCall& call);
  // The account bound to the device; else the one the client names, when it belongs to that
  // device; else a new one.
  BackendAccount ResolveAccount(const std::string& sDeviceId, std::int32_t nClaimedUserId, std::int64_t nNow,
                                bool& bCreated);

  BackendDatabase& m_database;
  BackendDispatcher& m_dispatcher;
  const BackendConfig& m_config;
};

}  // namespace backend
