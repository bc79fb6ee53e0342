#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace engine::net {

// Reads the game's wire encodings from one message. Every read checks what is left: a read past
// the end, an invalid packed value or an over-long string fails the reader, and from then on
// every read gives zero or empty without moving. The first reason is kept for the log line of
// the layer that drops the message.
class NetworkReader {
 public:
  NetworkReader() = default;
  explicit NetworkReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

  std::uint16_t ReadUInt16();
  std::int16_t ReadInt16() { return static_cast<std::int16_t>(ReadUInt16()); }
  bool ReadBool() { return ReadRawByte() == 1; }
  std::uint32_t ReadPackedUInt32();
  std::int32_t ReadPackedInt32() { return static_cast<std::int32_t>(ReadPackedUInt32()); }
  // A byte travels packed; the reader keeps the low 8 bits (259 reads as 3).
  std::uint8_t ReadPackedByte() { return static_cast<std::uint8_t>(ReadPackedUInt32() & 0xFF); }
  std::uint16_t ReadPackedUInt16() { return static_cast<std::uint16_t>(ReadPackedUInt32() & 0xFFFF); }
  std::uint32_t ReadFixedUInt32();
  std::int32_t ReadFixedInt32() { return static_cast<std::int32_t>(ReadFixedUInt32()); }
  float ReadFloat();
  std::string ReadString();
  std::uint8_t ReadRawByte();
  // The next n bytes; empty (and failed) when fewer are left.
  std::span<const std::uint8_t> ReadBytes(std::size_t n);
  // A reader over the next n bytes, which this reader skips.
  NetworkReader ReadSubReader(std::size_t n);

  // True when n more bytes can be read; otherwise fails the reader with a "short message" reason.
  bool Require(std::size_t n);
  void Fail(std::string reason);
  bool ok() const { return !m_bFailed; }
  const std::string& error() const { return m_sError; }

  std::size_t remaining() const { return m_bytes.size() - m_nPos; }
  std::size_t position() const { return m_nPos; }
  bool AtEnd() const { return remaining() == 0; }

 private:
  std::span<const std::uint8_t> m_bytes;
  std::size_t m_nPos = 0;
  bool m_bFailed = false;
  std::string m_sError;
};

}  // namespace engine::net
