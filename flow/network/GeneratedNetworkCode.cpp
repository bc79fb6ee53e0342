/*
 * Reads and writes arrays of floats, ints and unsigned 16-bit values as a count followed by the
 * elements. The public functions only choose an element type for ReadArray and WriteArray, so the
 * checks on count and length are the same for all three. A failed read returns an empty array,
 * which a caller can tell from a real empty one only by the reader's ok().
 */
#include "flow/network/GeneratedNetworkCode.h"

#include <string>

using engine::net::NetworkReader;
using engine::net::NetworkWriter;

namespace {

// One reader and one writer serve every element type; each type brings its encoding and the
// fewest bytes one element can take, so that a hostile count is refused before anything is read.
struct FloatElement {
  static constexpr std::size_t kMinBytes = 4;
  static float Read(NetworkReader& r) { return r.ReadFloat(); }
  static void Write(NetworkWriter& w, float v) { w.WriteFloat(v); }
};
struct Int32Element {
  static constexpr std::size_t kMinBytes = 1;
  static std::int32_t Read(NetworkReader& r) { return r.ReadPackedInt32(); }
  static void Write(NetworkWriter& w, std::int32_t v) { w.WritePackedInt32(v); }
};
struct UInt16Element {
  static constexpr std::size_t kMinBytes = 1;
  static std::uint16_t Read(NetworkReader& r) { return r.ReadPackedUInt16(); }
  // The value widens to 32 bits without loss, so ReadPackedUInt16 gets back a number within its
  // range.
  static void Write(NetworkWriter& w, std::uint16_t v) { w.WritePackedUInt32(v); }
};

template <class Element, class T>
std::vector<T> ReadArray(NetworkReader& reader) {
  const std::uint16_t count = reader.ReadUInt16();
  if (!reader.ok() || count == 0) return {};
  // Checked before the vector is allocated, so a false count costs no memory. With 10 bytes left,
  // 10 / 4 = 2 floats fit and a count of 3 fails.
  if (reader.remaining() / Element::kMinBytes < count) {
    reader.Fail("array of " + std::to_string(count) + " elements does not fit in the " +
                std::to_string(reader.remaining()) + " bytes left");
    return {};
  }
  std::vector<T> out(count);
  for (auto& element : out) element = Element::Read(reader);
  // The check above uses the smallest element size, so longer packed values can still run past the
  // end. The partly filled array is then dropped.
  if (!reader.ok()) return {};
  return out;
}

template <class Element, class T>
void WriteArray(NetworkWriter& writer, const std::vector<T>* value) {
  if (value == nullptr) {
    writer.WriteUInt16(0);
    return;
  }
  // Refused before the count is written: a size of 65536 would be cast to 0 and read back as an
  // empty array.
  if (value->size() > GeneratedNetworkCode::kMaxArrayLength) {
    writer.Fail("Serialize(array) too long: " + std::to_string(value->size()));
    return;
  }
  writer.WriteUInt16(static_cast<std::uint16_t>(value->size()));
  for (const T& element : *value) Element::Write(writer, element);
}

}  // namespace

std::vector<float> GeneratedNetworkCode::_ReadArraySingle_None(NetworkReader& reader) {
  return ReadArray<FloatElement, float>(reader);
}

std::vector<std::int32_t> GeneratedNetworkCode::_ReadArrayInt32_None(NetworkReader& reader) {
  return ReadArray<Int32Element, std::int32_t>(reader);
}

std::vector<std::uint16_t> GeneratedNetworkCode::_ReadArrayUInt16_None(NetworkReader& reader) {
  return ReadArray<UInt16Element, std::uint16_t>(reader);
}

void GeneratedNetworkCode::_WriteArraySingle_None(NetworkWriter& writer, const std::vector<float>* value) {
  WriteArray<FloatElement>(writer, value);
}

void GeneratedNetworkCode::_WriteArrayInt32_None(NetworkWriter& writer, const std::vector<std::int32_t>* value) {
  WriteArray<Int32Element>(writer, value);
}

void GeneratedNetworkCode::_WriteArrayUInt16_None(NetworkWriter& writer, const std::vector<std::uint16_t>* value) {
  WriteArray<UInt16Element>(writer, value);
}
