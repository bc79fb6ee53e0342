/*
 * Draws random values and hashes through engine::SigningKey.
 */
#include "services/backend/BackendSecrets.h"

#include <cstring>

#include "engine/SigningKey.h"

namespace backend {

std::string RandomHex(std::size_t bytes) { return engine::SigningKey::RandomHex(bytes); }

std::uint32_t RandomBelow(std::uint32_t bound) {
  if (bound <= 1) return 0;
  // Draws at or above the largest usable multiple of bound are repeated. For bound 10 the limit is
  // 4294967290, so each remainder is equally likely.
  const std::uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
  for (;;) {
    std::uint32_t value = 0;
    const std::string raw = engine::SigningKey::RandomBytes(sizeof value);
    std::memcpy(&value, raw.data(), sizeof value);
    if (value < limit) return value % bound;
  }
}

std::string Sha256Hex(std::string_view data) { return engine::SigningKey::Sha256Hex(data); }

}  // namespace backend
