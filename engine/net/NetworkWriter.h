#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::net {

// Writes values in the game's wire encodings. A value that cannot be encoded (an over-long string
// or array) logs an error and fails the writer for good: a failed writer is never sent.
class NetworkWriter {
 public:
  // UTF-8 byte counts from here on are refused (the count field is 16 bits, the top one reserved).
  static constexpr std::size_t kMaxStringBytes = 32767;
  // Bytes after the 4-byte frame header; the length field is 16 bits.
  static constexpr std::size_t kMaxMessageBody = 65535;
  static constexpr std::size_t kMessageHeaderSize = 4;

  void WriteUInt16(std::uint16_t value);
  void WriteInt16(std::int16_t value) { WriteUInt16(static_cast<std::uint16_t>(value)); }
  void WriteBool(bool value) { WriteRawByte(value ? 1 : 0); }
  // Bytes, ints, unsigned ints and the enums of the game's own messages.
  void WritePackedUInt32(std::uint32_t value);
  // An int travels as its unsigned 32-bit pattern: -1 takes five bytes.
  void WritePackedInt32(std::int32_t value) { WritePackedUInt32(static_cast<std::uint32_t>(value)); }
  // Plain 4-byte little-endian forms, for messages that fix an argument's width.
  void WriteFixedUInt32(std::uint32_t value);
  void WriteFixedInt32(std::int32_t value) { WriteFixedUInt32(static_cast<std::uint32_t>(value)); }
  void WriteFloat(float value);
  // A 16-bit byte count, then the UTF-8 bytes; the empty text stands for a missing one as well.
  bool WriteString(std::string_view text);
  void WriteRawByte(std::uint8_t value) { m_vBytes.push_back(value); }
  void WriteBytes(std::span<const std::uint8_t> bytes);

  // A frame: u16 length (patched by FinishMessage), u16 type, then the body written in between.
  void StartMessage(std::uint16_t type);
  // False (and logged) when the body is too long for the length field or the writer failed.
  bool FinishMessage();

  void Fail(std::string reason);
  bool ok() const { return !m_bFailed; }
  const std::string& error() const { return m_sError; }

  std::span<const std::uint8_t> bytes() const { return m_vBytes; }
  const std::vector<std::uint8_t>& data() const { return m_vBytes; }
  std::vector<std::uint8_t> TakeBytes() { return std::move(m_vBytes); }
  std::size_t size() const { return m_vBytes.size(); }
  void Reset();

 private:
  static constexpr std::size_t kNoMessage = static_cast<std::size_t>(-1);

  std::vector<std::uint8_t> m_vBytes;
  std::size_t m_nMessageStart = kNoMessage;
  bool m_bFailed = false;
  std::string m_sError;
};

}  // namespace engine::net
