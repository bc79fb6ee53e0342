#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The RC4 stream cipher over the toolkit's key. It only obfuscates: the key ships with the game,
// and every Encrypt restarts the same keystream, so anyone can read or forge what it wrote. Never
// keep a secret in anything it enciphers.
class qvRC4 {
 public:
  // The built-in default of the key setting; a device may replace it with SetDefaultKey.
  static constexpr std::string_view RC4_KEY_DEFAULT = "Merryvale-Obfuscation-Key";
  // The key that new ciphers of the current device start with (RC4_KEY_DEFAULT unless set).
  static std::string RC4_KEY();
  static void SetDefaultKey(std::string sKey);  // an empty key is refused

  qvRC4();

  void SetKey(std::string_view sKey);
  std::string GetKey() const;

  // The bytes combined with the keystream from its start, so applying it twice gives them back.
  // Missing when the key is empty (it cannot be scheduled).
  std::optional<std::vector<std::uint8_t>> Encrypt(std::span<const std::uint8_t> pSrc);
  std::optional<std::vector<std::uint8_t>> Encrypt(std::string_view sText);
  std::optional<std::string> EncryptToString(std::span<const std::uint8_t> pBytes);
  std::optional<std::string> EncryptToString(std::string_view sText);

  static std::vector<std::uint8_t> StringToByteArray(std::string_view sData);
  // Decodes by byte-order mark (UTF-8, UTF-16 LE/BE, UTF-32 BE; the mark stays as U+FEFF) when
  // longer than 4 bytes, else as UTF-8; invalid sequences become U+FFFD.
  static std::string ByteArrayToString(std::span<const std::uint8_t> pBytes);

 private:
  void ScheduleKey();
  std::uint8_t NextKeystreamByte();

  std::array<std::uint8_t, 256> m_sRC4{};
  std::vector<std::uint8_t> m_pKey;
  std::uint32_t m_nKeyLength = 0;
  std::uint32_t m_iRC4 = 0;
  std::uint32_t m_jRC4 = 0;
};
