#pragma once

#include <cstddef>

#include "account/backend/NetworkBDDManager.h"

namespace backend_testing {

// These tests look at what the stand-in answers: the client's reply handlers would act on the
// answers and send follow-up requests of their own, so they are taken out.
inline void DetachReplyHandlers(NetworkBDDManager& bdd) {
  for (std::size_t n = 1; n < NetworkBDDMethods::kReplyHandlerCount; ++n)
    bdd.SetReplyHandler(static_cast<NetworkBDDMethods::ReplyHandler>(n), {});
}

}  // namespace backend_testing
