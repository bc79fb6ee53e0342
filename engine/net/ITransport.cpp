/*
 * Splits an address at its last colon, writing the outputs only on success.
 */
#include "engine/net/ITransport.h"

#include <charconv>

namespace engine::net {

bool SplitAddress(const std::string& address, std::string& host, std::uint16_t& port) {
  const auto colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == address.size()) return false;
  unsigned value = 0;
  const char* begin = address.data() + colon + 1;
  const char* end = address.data() + address.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // The number must fill the whole rest of the text: "h:80" passes, while "h:80x" and "h:65536"
  // are refused.
  if (ec != std::errc() || ptr != end || value > 65535) return false;
  host = address.substr(0, colon);
  port = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace engine::net
