/*
 * Decodes one message by walking an offset over borrowed bytes. Each primitive read passes Require
 * before it touches the span, and the composite reads build on the primitive ones, so a caller can
 * read several fields in a row and test ok() once. Spans and sub-readers view the same memory,
 * which must outlive them.
 */
#include "engine/net/NetworkReader.h"

#include <bit>

#include "engine/net/NetworkWriter.h"

namespace engine::net {

bool NetworkReader::Require(std::size_t n) {
  if (m_bFailed) return false;
  // The offset never passes the end, so remaining() cannot wrap, and comparing against it avoids
  // the overflow that offset plus n could have with a huge n.
  if (remaining() >= n) return true;
  Fail("short message: " + std::to_string(n) + " bytes wanted at offset " + std::to_string(m_nPos) + ", " +
       std::to_string(remaining()) + " left");
  return false;
}

void NetworkReader::Fail(std::string reason) {
  if (m_bFailed) return;
  m_bFailed = true;
  m_sError = std::move(reason);
}

std::uint8_t NetworkReader::ReadRawByte() {
  if (!Require(1)) return 0;
  return m_bytes[m_nPos++];
}

std::uint16_t NetworkReader::ReadUInt16() {
  if (!Require(2)) return 0;
  const auto value = static_cast<std::uint16_t>(m_bytes[m_nPos] | (m_bytes[m_nPos + 1] << 8));
  m_nPos += 2;
  return value;
}

std::uint32_t NetworkReader::ReadFixedUInt32() {
  if (!Require(4)) return 0;
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(m_bytes[m_nPos + i]) << (8 * i);
  m_nPos += 4;
  return value;
}

// The first byte picks the length. Up to 240 it is the value itself; 241 to 248 add one byte (241,
// 5 gives 0 * 256 + 5 + 240 = 245); 249 adds two, high byte first, from 2288 up; 250 and 251 add
// three and four, low byte first.
std::uint32_t NetworkReader::ReadPackedUInt32() {
  if (!Require(1)) return 0;
  const std::uint32_t first = m_bytes[m_nPos];
  auto at = [this](std::size_t i) { return static_cast<std::uint32_t>(m_bytes[m_nPos + i]); };
  auto take = [this](std::size_t n, std::uint32_t value) {
    m_nPos += n;
    return value;
  };
  if (first <= 240) return take(1, first);
  if (first <= 248) {
    if (!Require(2)) return 0;
    return take(2, (first - 241) * 256 + at(1) + 240);
  }
  if (first == 249) {
    if (!Require(3)) return 0;
    return take(3, 2288 + at(1) * 256 + at(2));
  }
  if (first == 250) {
    if (!Require(4)) return 0;
    return take(4, at(1) | (at(2) << 8) | (at(3) << 16));
  }
  if (first == 251) {
    if (!Require(5)) return 0;
    return take(5, at(1) | (at(2) << 8) | (at(3) << 16) | (at(4) << 24));
  }
  Fail("invalid packed value: first byte " + std::to_string(first) + " at offset " + std::to_string(m_nPos));
  return 0;
}

float NetworkReader::ReadFloat() { return std::bit_cast<float>(ReadFixedUInt32()); }

std::string NetworkReader::ReadString() {
  const std::uint16_t count = ReadUInt16();
  if (!ok() || count == 0) return {};
  if (count > NetworkWriter::kMaxStringBytes) {
    Fail("ReadString() too long: " + std::to_string(count));
    return {};
  }
  const auto bytes = ReadBytes(count);
  return std::string(bytes.begin(), bytes.end());
}

std::span<const std::uint8_t> NetworkReader::ReadBytes(std::size_t n) {
  if (!Require(n)) return {};
  auto out = m_bytes.subspan(m_nPos, n);
  m_nPos += n;
  return out;
}

NetworkReader NetworkReader::ReadSubReader(std::size_t n) {
  auto bytes = ReadBytes(n);
  NetworkReader sub(bytes);
  // A failed parent passes its reason on, so a caller that checks only the sub-reader still sees
  // it.
  if (!ok()) sub.Fail(m_sError);
  return sub;
}

}  // namespace engine::net
