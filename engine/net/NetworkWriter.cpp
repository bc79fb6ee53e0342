/*
 * Appends values to one growing byte buffer, the fixed-width forms low byte first, and frames them
 * as messages. StartMessage reserves a four-byte header, the other writes add the body, and
 * FinishMessage fills in the length. A failure sticks: later writes still append, but
 * FinishMessage returns false until Reset.
 */
#include "engine/net/NetworkWriter.h"

#include <bit>
#include <cstring>

#include "engine/Log.h"

namespace engine::net {

void NetworkWriter::WriteUInt16(std::uint16_t value) {
  m_vBytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  m_vBytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The first byte tells the size: up to 240 it is the value itself, 241 to 248 announce one more
// byte, 249 two, 250 three and 251 four. For 500, 260 / 256 + 241 gives 242, and the remainder 4
// follows.
void NetworkWriter::WritePackedUInt32(std::uint32_t value) {
  auto put = [this](std::uint32_t b) { m_vBytes.push_back(static_cast<std::uint8_t>(b & 0xFF)); };
  if (value <= 240) {
    put(value);
  } else if (value <= 2287) {
    put((value - 240) / 256 + 241);
    put((value - 240) % 256);
  } else if (value <= 67823) {
    put(249);
    // High byte first, unlike the 250 and 251 forms: 5000 leaves 2712 and goes out as 249, 10,
    // 152.
    put((value - 2288) / 256);
    put((value - 2288) % 256);
  } else if (value <= 16777215) {
    put(250);
    for (int shift = 0; shift < 24; shift += 8) put(value >> shift);
  } else {
    put(251);
    for (int shift = 0; shift < 32; shift += 8) put(value >> shift);
  }
}

void NetworkWriter::WriteFixedUInt32(std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) m_vBytes.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}

void NetworkWriter::WriteFloat(float value) { WriteFixedUInt32(std::bit_cast<std::uint32_t>(value)); }

bool NetworkWriter::WriteString(std::string_view text) {
  // Checked before anything is appended, so a refused string leaves no partial bytes.
  if (text.size() > kMaxStringBytes) {
    Fail("Serialize(string) too long: " + std::to_string(text.size()));
    return false;
  }
  WriteUInt16(static_cast<std::uint16_t>(text.size()));
  m_vBytes.insert(m_vBytes.end(), text.begin(), text.end());
  return true;
}

void NetworkWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
  m_vBytes.insert(m_vBytes.end(), bytes.begin(), bytes.end());
}

void NetworkWriter::StartMessage(std::uint16_t type) {
  m_nMessageStart = m_vBytes.size();
  WriteUInt16(0);  // length, patched when the message is finished
  WriteUInt16(type);
}

bool NetworkWriter::FinishMessage() {
  if (m_nMessageStart == kNoMessage) {
    Fail("FinishMessage without StartMessage");
    return false;
  }
  const std::size_t body = m_vBytes.size() - m_nMessageStart - kMessageHeaderSize;
  const std::size_t start = m_nMessageStart;
  // Cleared before the length check, so a refused frame is closed as well.
  m_nMessageStart = kNoMessage;
  if (body > kMaxMessageBody) {
    Fail("message too long: " + std::to_string(body) + " bytes");
    return false;
  }
  m_vBytes[start] = static_cast<std::uint8_t>(body & 0xFF);
  m_vBytes[start + 1] = static_cast<std::uint8_t>(body >> 8);
  return ok();
}

void NetworkWriter::Fail(std::string reason) {
  // The first reason is the one kept and logged.
  if (m_bFailed) return;
  m_bFailed = true;
  m_sError = std::move(reason);
  LogError(m_sError);
}

void NetworkWriter::Reset() {
  m_vBytes.clear();
  m_nMessageStart = kNoMessage;
  m_bFailed = false;
  m_sError.clear();
}

}  // namespace engine::net
