#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "services/backend/BackendAccountStore.h"
#include "services/backend/BackendAccountView.h"
#include "services/backend/BackendDatabase.h"
#include "services/backend/BackendDispatcher.h"
#include "services/backend/BackendFriendMethods.h"
#include "services/backend/BackendPartyMethods.h"
#include "services/backend/BackendProgressMethods.h"

namespace backend {

// The login of the stand-in (the account bound to the device, with everything stored of it),
// the reset to a fresh account, and what the player chooses to show and has seen: the worn
// pieces, the tutorial flags and the mini-games opened.
class BackendUserMethods {
 public:
  // Longer than any device's id (the game's own are 32 hex digits), short enough to store twice.
  static constexpr std::size_t kDeviceIdMaxLength = 128;

  BackendUserMethods(BackendDatabase& database, BackendAccountStore& store, const BackendPartyMethods& parties,
                     BackendProgressMethods& progress, BackendFriendMethods& friends, BackendDispatcher& dispatcher,
                     const BackendConfig& config);

  void RegisterOn(BackendDispatcher& dispatcher);

 private:
  BackendResult Login(BackendCall& call);
  BackendResult Reset(BackendCall& call);
  BackendResult UpdateDatas(BackendCall& call);
  BackendResult SaveTutorialMask(BackendCall& call);
  BackendResult UnlockMiniGame(BackendCall& call);
  // The account bound to the device; else the one the client names, when it belongs to that
  // device; else a new one.
  BackendAccount ResolveAccount(const std::string& sDeviceId, std::int32_t nClaimedUserId, std::int64_t nNow,
                                bool& bCreated);

  // The whole stored account, as the login reply carries it.
  qvJsonObjectPtr AccountParams(const BackendAccount& account, bool bNew, std::int64_t nNow);

  BackendDatabase& m_database;
  BackendAccountStore& m_store;
  BackendAccountView m_view;
  const BackendPartyMethods& m_parties;
  BackendProgressMethods& m_progress;
  BackendFriendMethods& m_friends;
  BackendDispatcher& m_dispatcher;
  const BackendConfig& m_config;
};

}  // namespace backend
