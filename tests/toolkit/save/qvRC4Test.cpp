/*
 * Checks the RC4 cipher on known vectors and the decoding of byte arrays into UTF-8 text. The
 * cipher tests run on a simulated device, because the default key is kept per device and a refused
 * key is logged there. The decoding tests need no device; they cover byte order marks and the
 * replacement of malformed input.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/Simulation.h"
#include "tests/testing/Testing.h"
#include "toolkit/save/qvRC4.h"

namespace {

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  // Two digits and the terminating zero.
  char buffer[3];
  for (const std::uint8_t b : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X", b);
    out += buffer;
  }
  return out;
}

std::string Text(std::initializer_list<std::uint8_t> bytes) {
  return qvRC4::ByteArrayToString(std::vector<std::uint8_t>(bytes));
}

class qvRC4Test : public testing_support::DeviceTest {};

TEST_F(qvRC4Test, PublishedVectors) {
  const std::pair<const char*, const char*> inputs[] = {
      {"Key", "Plaintext"}, {"Wiki", "pedia"}, {"Secret", "Attack at dawn"}};
  // Matched to the inputs by index, so both lists must stay in the same order.
  const char* expected[] = {"BBF316E8D940AF0AD3", "1021BF0420", "45A01F645FC35B383552544B9BF5"};
  for (std::size_t i = 0; i < std::size(inputs); ++i) {
    qvRC4 cipher;
    cipher.SetKey(inputs[i].first);
    EXPECT_EQ(Hex(*cipher.Encrypt(std::string_view(inputs[i].second))), expected[i]) << inputs[i].first;
  }
}

TEST_F(qvRC4Test, EveryCallStartsTheKeystreamAgain) {
  qvRC4 cipher;
  const auto first = cipher.Encrypt(std::string_view("same text"));
  const auto second = cipher.Encrypt(std::string_view("same text"));
  // If the keystream ran on between calls, the same text would encipher differently the second
  // time, and deciphering would depend on the number of earlier calls.
  EXPECT_EQ(first, second);
  EXPECT_EQ(cipher.EncryptToString(*first), "same text") << "applied twice it deciphers";
  // ByteArrayToString only decodes bytes and removes no encipherment.
  EXPECT_NE(qvRC4::ByteArrayToString(*first), "same text");
}

TEST_F(qvRC4Test, KeyIsADeviceSettingWithTheBuiltInDefault) {
  EXPECT_EQ(qvRC4::RC4_KEY(), qvRC4::RC4_KEY_DEFAULT);
  EXPECT_EQ(qvRC4::RC4_KEY_DEFAULT.size(), 25u);
  EXPECT_EQ(qvRC4().GetKey(), qvRC4::RC4_KEY_DEFAULT);

  engine::Context& other = sim().AddDevice();
  // Applies to the current device, which is still the first one: adding a device does not switch
  // to it.
  qvRC4::SetDefaultKey("another key");
  EXPECT_EQ(qvRC4().GetKey(), "another key");
  {
    // Makes the other device current until the end of the block.
    engine::ContextScope scope(other);
    EXPECT_EQ(qvRC4().GetKey(), qvRC4::RC4_KEY_DEFAULT) << "each device has its own setting";
  }
  qvRC4::SetDefaultKey("");
  EXPECT_EQ(qvRC4::RC4_KEY(), "another key") << "an empty key would lose everything enciphered";
  EXPECT_EQ(CountLogged(engine::LogType::Error, "empty default key"), 1u);
}

TEST_F(qvRC4Test, EmptyKeyEnciphersNothing) {
  qvRC4 cipher;
  // A single cipher accepts the empty key, unlike the default setting, and answers every request
  // with nullopt instead of throwing.
  cipher.SetKey("");
  EXPECT_EQ(cipher.Encrypt(std::string_view("text")), std::nullopt);
  EXPECT_EQ(cipher.EncryptToString(std::string_view("text")), std::nullopt);
}

TEST(qvRC4TextTest, ByteOrderMarksLongerThanFourBytes) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600
  const std::string bad = "\xEF\xBF\xBD";        // U+FFFD
  EXPECT_EQ(Text({0xEF, 0xBB, 0xBF, 'a', 'b'}), mark + "ab");
  // Little-endian units: 3D D8 and 00 DE read as D83D DE00, the surrogate pair of U+1F600. The
  // mark itself stays in the result as EF BB BF.
  EXPECT_EQ(Text({0xFF, 0xFE, 'A', 0, 'B', 0, 0x3D, 0xD8, 0x00, 0xDE}), mark + "AB" + smile);
  EXPECT_EQ(Text({0xFE, 0xFF, 0, 'A', 0xD8, 0x3D, 0xDE, 0x00}), mark + "A" + smile);
  // Big-endian UTF-32, where 00 01 F6 00 is the code point 1F600 directly, without surrogates.
  EXPECT_EQ(Text({0x00, 0x00, 0xFE, 0xFF, 0x00, 0x01, 0xF6, 0x00}), mark + smile);
  EXPECT_EQ(Text({'+', '/', 'v', '8', '-'}), "+/v8-") << "no UTF-7";
  // Marks count only in input longer than four bytes. Here FF and FE are therefore two invalid
  // UTF-8 bytes, and the zero byte is kept as a character.
  EXPECT_EQ(Text({0xFF, 0xFE, 'A', 0}), bad + bad + "A" + std::string(1, '\0')) << "four bytes read as UTF-8";
}

TEST(qvRC4TextTest, MalformedInputBecomesReplacementCharacters) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string bad = "\xEF\xBF\xBD";
  EXPECT_EQ(Text({0xFF, 0xFE, 0x00, 0xD8, 'A', 0}), mark + bad + "A") << "lone surrogate";
  EXPECT_EQ(Text({0xFF, 0xFE, 'A', 0, 'B'}), mark + "A" + bad) << "odd byte left over";
  // 00 11 00 00 is one past the last code point and gives the first replacement; the single byte
  // left over gives the second.
  EXPECT_EQ(Text({0x00, 0x00, 0xFE, 0xFF, 0x00, 0x11, 0x00, 0x00, 0x00}), mark + bad + bad) << "beyond U+10FFFF";
  EXPECT_EQ(Text({'a', 0xC0, 0xAF, 'b'}), "a" + bad + bad + "b") << "overlong";
  EXPECT_EQ(Text({0xED, 0xA0, 0x80}), bad + bad + bad) << "encoded surrogate";
  EXPECT_EQ(Text({'a', 0xE2, 0x82}), "a" + bad + bad) << "cut short";
  EXPECT_EQ(Text({0xC3, 0xA9, 0xE2, 0x82, 0xAC}), "\xC3\xA9\xE2\x82\xAC") << "valid text unchanged";
  EXPECT_EQ(Text({}), "");
}

}  // namespace
