#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "services/backend/BackendConfig.h"
#include "services/backend/BackendDatabase.h"
#include "services/backend/BackendDispatcher.h"

namespace backend {

// The social network's methods on the server: linking an account to a social account, moving a
// device to the account a social account belongs to, and the game data of social friends. A
// social id counts only with a token the social network issued for it (the config's verifier):
// knowing somebody's id is not enough to take their account.
class BackendSocialMethods {
 public:
  BackendSocialMethods(BackendDatabase& database, const BackendConfig& config);

  // Registers the methods; the dispatcher keeps them (and this object) alive.
  static void Install(BackendDispatcher& dispatcher, BackendDatabase& database, const BackendConfig& config);

  BackendResult SetFacebook(BackendCall& call);
  BackendResult ContinueFacebook(BackendCall& call);
  BackendResult GetFacebookProfiles(BackendCall& call);

  // The account linked to a social id, if any.
  std::optional<std::int32_t> FindLinkedAccount(const std::string& sFacebookId) const;

 private:
  bool IsProven(const BackendCall& call, const std::string& sFacebookId) const;
  qvJsonObjectPtr UserDatas(std::int32_t nUserId) const;

  BackendDatabase& m_database;
  const BackendConfig& m_config;
};

}  // namespace backend
