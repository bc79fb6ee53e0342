#include "toolkit/save/qvRC4.h"

#include <numeric>
#include <utility>

#include "engine/Context.h"

namespace {

struct KeySetting {
  std::string sKey{qvRC4::RC4_KEY_DEFAULT};
};

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// One UTF-8 sequence at the start of `bytes`: its code point and length, or U+FFFD and 1 for
// anything malformed (overlong, surrogate, beyond U+10FFFF, cut short).
std::pair<char32_t, std::size_t> DecodeUtf8(std::span<const std::uint8_t> bytes) {
  const std::uint8_t lead = bytes[0];
  if (lead < 0x80) return {lead, 1};
  std::size_t n = 0;
  char32_t c = 0;
  char32_t min = 0;
  if ((lead & 0xE0) == 0xC0) {
    n = 2, c = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    n = 3, c = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4, c = lead & 0x07, min = 0x10000;
  } else {
    return {kReplacement, 1};
  }
  if (bytes.size() < n) return {kReplacement, 1};
  for (std::size_t i = 1; i < n; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return {kReplacement, 1};
    c = (c << 6) | (bytes[i] & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {kReplacement, 1};
  return {c, n};
}

std::string FromUtf8(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const auto [c, n] = DecodeUtf8(bytes);
    AppendUtf8(out, c);
    bytes = bytes.subspan(n);
  }
  return out;
}

std::string FromUtf16(std::span<const std::uint8_t> bytes, bool bBigEndian) {
  std::string out;
  const auto unit = [&](std::size_t i) -> char32_t {
    return bBigEndian ? (bytes[i] << 8 | bytes[i + 1]) : (bytes[i + 1] << 8 | bytes[i]);
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, c);  // a lone surrogate turns into U+FFFD there
  }
  if (i < bytes.size()) AppendUtf8(out, kReplacement);
  return out;
}

std::string FromUtf32BigEndian(std::span<const std::uint8_t> bytes) {
  std::string out;
  std::size_t i = 0;
  for (; i + 3 < bytes.size(); i += 4)
    AppendUtf8(out, char32_t{bytes[i]} << 24 | char32_t{bytes[i + 1]} << 16 | char32_t{bytes[i + 2]} << 8 |
                        char32_t{bytes[i + 3]});
  if (i < bytes.size()) AppendUtf8(out, kReplacement);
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

void qvRC4::SetDefaultKey(std::string sKey) { engine::Context::Require().registry().Get<KeySetting>().sKey = std::move(sKey); }

qvRC4::qvRC4() { SetKey(RC4_KEY()); }

void qvRC4::SetKey(std::string_view sKey) {
  m_pKey = StringToByteArray(sKey);
  m_nKeyLength = static_cast<std::uint32_t>(m_pKey.size());
}

std::string qvRC4::GetKey() const { return ByteArrayToString(m_pKey); }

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
