#pragma once

#include <cstdint>

#include "services/backend/BackendAccountStore.h"
#include "services/backend/BackendDatabase.h"
#include "services/backend/BackendDispatcher.h"

namespace backend {

// The remote methods that no other method class serves, each with a sound reply: the keys the
// client reads and the right "nError". The client-authoritative writes ("bag.setItem",
// "progression.changeLevel") are always denied. The account always comes from the session.
class BackendMethods {
 public:
  BackendMethods(BackendDatabase& database, BackendAccountStore& store, BackendDispatcher& dispatcher);

  // Registers the methods of the client's table that the dispatcher does not know yet.
  void RegisterOn(BackendDispatcher& dispatcher);

 private:
  using Handler = BackendResult (BackendMethods::*)(BackendCall&);
  struct Entry;
  static const Entry kEntries[];

  BackendResult Empty(BackendCall& call);
  BackendResult Denied(BackendCall& call);
  BackendResult AddLog(BackendCall& call);

  BackendDatabase& m_database;
  BackendAccountStore& m_store;
  BackendDispatcher& m_dispatcher;
};

}  // namespace backend
