#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/net/IMatchService.h"
#include "engine/net/ITransport.h"

namespace engine::net {

// How one device reaches the others; the game never sees which. Left as they are, sessions run
// over ENet on 127.0.0.1 and match making asks the loopback match maker there; tests point them
// at a MemoryNetwork instead.
struct NetworkSettings {
  static constexpr std::uint16_t kDefaultMatchMakerPort = 9010;

  std::function<std::unique_ptr<ITransport>()> createTransport;
  std::function<std::unique_ptr<IMatchService>()> createMatchService;
  // Listen on a free port whatever port the game asks for (tests on one machine).
  bool bEphemeralPorts = false;
};

}  // namespace engine::net
