/*
 * Enciphers bytes with RC4 and converts between bytes and text. Encrypt rebuilds the cipher state
 * from the key on each call and then draws one keystream byte per input byte, so calls do not
 * depend on each other and the same operation deciphers. ScheduleKey and NextKeystreamByte share
 * the permutation and its two indices, which makes an object unfit for use by several threads at
 * once. The key is taken when the object is built, from the current context if there is one.
 */
#include "toolkit/save/qvRC4.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "engine/Context.h"
#include "toolkit/qvUtf16.h"

namespace {

struct KeySetting {
  std::string sKey{qvRC4::RC4_KEY_DEFAULT};
};

std::string FromUtf8(std::span<const std::uint8_t> bytes) {
  const std::string_view sText(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string out;
  out.reserve(sText.size());
  for (std::size_t i = 0; i < sText.size();) qvUtf16::AppendUtf8(out, qvUtf16::DecodeUtf8(sText, i));
  return out;
}

std::string FromUtf16(std::span<const std::uint8_t> bytes, bool bBigEndian) {
  std::u16string units;
  // Stops before an odd last byte, which is turned into one U+FFFD below. Little-endian 41 00
  // gives 0x0041.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units += static_cast<char16_t>(bBigEndian ? (bytes[i] << 8 | bytes[i + 1]) : (bytes[i + 1] << 8 | bytes[i]));
  std::string out = qvUtf16::ToUtf8(units);
  if (bytes.size() % 2 != 0) qvUtf16::AppendUtf8(out, qvUtf16::kReplacement);
  return out;
}

std::string FromUtf32BigEndian(std::span<const std::uint8_t> bytes) {
  std::string out;
  std::size_t i = 0;
  for (; i + 3 < bytes.size(); i += 4)
    qvUtf16::AppendUtf8(out, char32_t{bytes[i]} << 24 | char32_t{bytes[i + 1]} << 16 | char32_t{bytes[i + 2]} << 8 |
                                 char32_t{bytes[i + 3]});
  // One to three left-over bytes give a single U+FFFD.
  if (i < bytes.size()) qvUtf16::AppendUtf8(out, qvUtf16::kReplacement);
  return out;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> mark) {
  return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

}  // namespace

std::string qvRC4::RC4_KEY() {
  engine::Context* context = engine::Context::Current();
  return context != nullptr ? context->registry().Get<KeySetting>().sKey : std::string(RC4_KEY_DEFAULT);
}

void qvRC4::SetDefaultKey(std::string sKey) {
  // An empty key cannot be scheduled: everything enciphered with it would be lost.
  if (sKey.empty()) {
    engine::LogError("qvRC4: an empty default key is refused");
    return;
  }
  // Reaches ciphers built from now on; existing objects keep the key they copied.
  engine::Context::Require().registry().Get<KeySetting>().sKey = std::move(sKey);
}

qvRC4::qvRC4() { SetKey(RC4_KEY()); }

void qvRC4::SetKey(std::string_view sKey) {
  m_pKey = StringToByteArray(sKey);
  // Must change together with m_pKey, as ScheduleKey uses it to wrap the key index. An empty key
  // is accepted here and makes Encrypt return nullopt.
  m_nKeyLength = static_cast<std::uint32_t>(m_pKey.size());
}

std::string qvRC4::GetKey() const { return ByteArrayToString(m_pKey); }

// Needs a non-empty key, or the modulo below divides by zero; Encrypt tests this first. A short
// key is repeated over the 256 steps, and key bytes after the 256th have no effect.
void qvRC4::ScheduleKey() {
  std::iota(m_sRC4.begin(), m_sRC4.end(), std::uint8_t{0});
  std::uint32_t j = 0;
  for (std::uint32_t i = 0; i < 256; ++i) {
    j = (j + m_sRC4[i] + m_pKey[i % m_nKeyLength]) % 256;
    std::swap(m_sRC4[i], m_sRC4[j]);
  }
  m_iRC4 = 0;
  m_jRC4 = 0;
}

std::uint8_t qvRC4::NextKeystreamByte() {
  m_iRC4 = (m_iRC4 + 1) % 256;
  m_jRC4 = (m_jRC4 + m_sRC4[m_iRC4]) % 256;
  std::swap(m_sRC4[m_iRC4], m_sRC4[m_jRC4]);
  return m_sRC4[(m_sRC4[m_iRC4] + m_sRC4[m_jRC4]) % 256];
}

std::optional<std::vector<std::uint8_t>> qvRC4::Encrypt(std::span<const std::uint8_t> pSrc) {
  // Tells a missing key from empty input, which gives an empty vector.
  if (m_nKeyLength == 0) return std::nullopt;
  ScheduleKey();
  std::vector<std::uint8_t> out(pSrc.begin(), pSrc.end());
  for (std::uint8_t& byte : out) byte ^= NextKeystreamByte();
  return out;
}

std::optional<std::vector<std::uint8_t>> qvRC4::Encrypt(std::string_view sText) {
  return Encrypt(StringToByteArray(sText));
}

std::optional<std::string> qvRC4::EncryptToString(std::span<const std::uint8_t> pBytes) {
  auto bytes = Encrypt(pBytes);
  if (!bytes) return std::nullopt;
  return ByteArrayToString(*bytes);
}

std::optional<std::string> qvRC4::EncryptToString(std::string_view sText) {
  return EncryptToString(StringToByteArray(sText));
}

std::vector<std::uint8_t> qvRC4::StringToByteArray(std::string_view sData) {
  return std::vector<std::uint8_t>(sData.begin(), sData.end());
}

std::string qvRC4::ByteArrayToString(std::span<const std::uint8_t> pBytes) {
  // A text starting with "+/v" is not taken for UTF-7: that decoder only widens what bad input can do.
  if (pBytes.size() > 4) {
    if (StartsWith(pBytes, {0x00, 0x00, 0xFE, 0xFF})) return FromUtf32BigEndian(pBytes);
    if (StartsWith(pBytes, {0xFF, 0xFE})) return FromUtf16(pBytes, false);
    if (StartsWith(pBytes, {0xFE, 0xFF})) return FromUtf16(pBytes, true);
  }
  return FromUtf8(pBytes);
}
