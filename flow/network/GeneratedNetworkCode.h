#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/net/NetworkReader.h"
#include "engine/net/NetworkWriter.h"

// The array arguments of the battle messages and of the mini-games' network configurations: a
// 16-bit little-endian count (0 for a missing array), then the elements in index order - a float
// as its 4 bytes, an int or an unsigned 16-bit value packed. A count of 0 reads back as an empty
// array, never a missing one.
class GeneratedNetworkCode {
 public:
  // The count field is 16 bits wide; a longer array is refused and nothing is sent.
  static constexpr std::size_t kMaxArrayLength = 65535;

  static std::vector<float> _ReadArraySingle_None(engine::net::NetworkReader& reader);
  static std::vector<std::int32_t> _ReadArrayInt32_None(engine::net::NetworkReader& reader);
  static std::vector<std::uint16_t> _ReadArrayUInt16_None(engine::net::NetworkReader& reader);

  // A null array is written as the count 0 alone.
  static void _WriteArraySingle_None(engine::net::NetworkWriter& writer, const std::vector<float>* value);
  static void _WriteArrayInt32_None(engine::net::NetworkWriter& writer, const std::vector<std::int32_t>* value);
  static void _WriteArrayUInt16_None(engine::net::NetworkWriter& writer, const std::vector<std::uint16_t>* value);
};
