/*
 * Pins down the byte format of the network messages by comparing written bytes with literal hex
 * and reading values back. A writer collects values; between StartMessage and FinishMessage it
 * builds a frame made of a 16-bit length, a 16-bit type and a body, with both header numbers
 * little-endian. NextFrame takes one such frame off a packet reader and hands out a second reader
 * for its body. A writer remembers a failure, so a run of writes can be judged once at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/net/NetworkMessage.h"
#include "engine/net/NetworkReader.h"
#include "engine/net/NetworkWriter.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/testing/Testing.h"

namespace {

using engine::net::NetworkReader;
using engine::net::NetworkWriter;
using net_test::Bytes;
using net_test::Hex;

class NetworkWriterTest : public testing_support::DeviceTest {};

TEST_F(NetworkWriterTest, PackedValuesTakeTheGameBytesAndReadBack) {
  struct Case {
    std::uint32_t value;
    const char* bytes;
  };
  // The rows sit on both sides of each change of form. Up to 240 the value is its own byte. From
  // 241 to 2287 the first byte carries the high part: 1234 - 240 = 994 = 3 * 256 + 226, so 241 + 3
  // gives F4 and 226 gives E2. After F9 two bytes hold the value less 2288, so the largest is 2288
  // + 65535 = 67823. FA and FB precede the plain value in three or four little-endian bytes.
  const Case cases[] = {
      {0, "00"},
      {240, "F0"},
      {241, "F1 01"},
      {1234, "F4 E2"},
      {2287, "F8 FF"},
      {2288, "F9 00 00"},
      {67823, "F9 FF FF"},
      {67824, "FA F0 08 01"},
      {16777215, "FA FF FF FF"},
      {16777216, "FB 00 00 00 01"},
      {0xFFFFFFFFu, "FB FF FF FF FF"},
  };
  for (const Case& c : cases) {
    NetworkWriter w;
    w.WritePackedUInt32(c.value);
    EXPECT_EQ(Hex(w.bytes()), c.bytes) << c.value;
    NetworkReader r(w.bytes());
    EXPECT_EQ(r.ReadPackedUInt32(), c.value);
    EXPECT_TRUE(r.ok() && r.AtEnd()) << c.value;
  }
}

TEST_F(NetworkWriterTest, ScalarsAndStringsInTheirWireForms) {
  struct Case {
    const char* what;
    std::function<void(NetworkWriter&)> write;
    const char* bytes;
  };
  // A string is a 16-bit little-endian byte count followed by its bytes, without a terminator. The
  // count is of bytes, not characters: the single two-byte character in the last row gives 02 00.
  const Case cases[] = {
      {"int -1 as its unsigned pattern", [](NetworkWriter& w) { w.WritePackedInt32(-1); }, "FB FF FF FF FF"},
      {"16-bit little-endian", [](NetworkWriter& w) { w.WriteUInt16(0x1234); }, "34 12"},
      {"signed 16-bit", [](NetworkWriter& w) { w.WriteInt16(-2); }, "FE FF"},
      {"bools", [](NetworkWriter& w) { w.WriteBool(true), w.WriteBool(false); }, "01 00"},
      {"float IEEE little-endian", [](NetworkWriter& w) { w.WriteFloat(1.0f); }, "00 00 80 3F"},
      {"fixed 32-bit enum form", [](NetworkWriter& w) { w.WriteFixedInt32(-2); }, "FE FF FF FF"},
      {"string", [](NetworkWriter& w) { w.WriteString("Ann"); }, "03 00 41 6E 6E"},
      {"empty string as a missing one", [](NetworkWriter& w) { w.WriteString(""); }, "00 00"},
      {"UTF-8 bytes counted", [](NetworkWriter& w) { w.WriteString("\xC3\xA9"); }, "02 00 C3 A9"},
  };
  for (const Case& c : cases) {
    NetworkWriter w;
    c.write(w);
    EXPECT_EQ(Hex(w.bytes()), c.bytes) << c.what;
    EXPECT_TRUE(w.ok()) << c.what;
  }
}

TEST_F(NetworkWriterTest, ReadersKeepTheLowBitsAndRoundTripEveryForm) {
  NetworkWriter w;
  w.WritePackedUInt32(259);
  w.WritePackedUInt32(65536 + 5);
  w.WritePackedInt32(-123456);
  w.WriteFloat(-0.375f);
  w.WriteFloat(std::numeric_limits<float>::infinity());
  w.WriteFixedInt32(std::numeric_limits<std::int32_t>::min());
  w.WriteString("Merryvale");
  w.WriteString("");
  w.WriteBool(true);
  w.WriteInt16(-300);
  NetworkReader r(w.bytes());
  // Reads must follow the order of the writes, as nothing in the bytes tells one value from the
  // next. The narrow reads still consume the whole packed value: 259 is 0x103 and leaves 3, 65541
  // is 0x10005 and leaves 5, and the next read starts in the right place.
  EXPECT_EQ(r.ReadPackedByte(), 3) << "a byte keeps the low 8 bits";
  EXPECT_EQ(r.ReadPackedUInt16(), 5) << "a 16-bit value keeps the low 16 bits";
  EXPECT_EQ(r.ReadPackedInt32(), -123456);
  EXPECT_EQ(r.ReadFloat(), -0.375f);
  EXPECT_TRUE(std::isinf(r.ReadFloat()));
  EXPECT_EQ(r.ReadFixedInt32(), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(r.ReadString(), "Merryvale");
  EXPECT_EQ(r.ReadString(), "");
  EXPECT_TRUE(r.ReadBool());
  EXPECT_EQ(r.ReadInt16(), -300);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.AtEnd());
}

TEST_F(NetworkWriterTest, StringsOf32768BytesAreRefusedBothWays) {
  // 32767 is the longest string accepted, and the two extra bytes in the size are the length
  // prefix.
  NetworkWriter fits;
  EXPECT_TRUE(fits.WriteString(std::string(32767, 'a')));
  EXPECT_EQ(fits.size(), 2u + 32767u);

  NetworkWriter w;
  EXPECT_FALSE(w.WriteString(std::string(32768, 'a')));
  EXPECT_FALSE(w.ok());
  EXPECT_EQ(w.error(), "Serialize(string) too long: 32768");
  EXPECT_EQ(CountLogged(engine::LogType::Error, "Serialize(string) too long: 32768"), 1u);
  // Starting a message does not reset the earlier error, so the refusal has to come out of
  // FinishMessage.
  w.StartMessage(5);
  EXPECT_FALSE(w.FinishMessage()) << "a failed writer never makes a message";

  // The prefix 00 80 is 0x8000 = 32768, and all of those bytes really follow it. The read
  // therefore fails on the limit and not because the data runs out.
  std::vector<std::uint8_t> bytes = Bytes("00 80");
  bytes.resize(2 + 32768, 'a');
  NetworkReader r(bytes);
  EXPECT_EQ(r.ReadString(), "");
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "ReadString() too long: 32768");
}

TEST_F(NetworkWriterTest, MessagesGetTheirLengthPatchedAndTheGameFramesMatch) {
  struct Case {
    const char* what;
    std::uint16_t type;
    std::function<void(NetworkWriter&)> body;
    const char* bytes;
  };
  // The leading length counts the body alone, not the four header bytes. For the third row that is
  // 5 bytes for the FB value, 1 for the net id, 2 for 1234 and 1 for 3, which makes 09 00.
  const Case cases[] = {
      {"CmdSetReady(3) on net id 2", 5,
       [](NetworkWriter& w) { w.WritePackedUInt32(0xDEA38635), w.WritePackedUInt32(2), w.WritePackedUInt32(3); },
       "07 00 05 00 FB 35 86 A3 DE 02 03"},
      {"RpcSelectMiniGame(4) on net id 1", 2,
       [](NetworkWriter& w) { w.WritePackedUInt32(0x3FFE302F), w.WritePackedUInt32(1), w.WritePackedUInt32(4); },
       "07 00 02 00 FB 2F 30 FE 3F 01 04"},
      {"RpcSetBattleInfo(1234, 3) on net id 1", 2,
       [](NetworkWriter& w) {
         w.WritePackedUInt32(0xCB2EB41E), w.WritePackedUInt32(1), w.WritePackedInt32(1234), w.WritePackedInt32(3);
       },
       "09 00 02 00 FB 1E B4 2E CB 01 F4 E2 03"},
      {"no arguments", 2, [](NetworkWriter& w) { w.WritePackedUInt32(0x3410E77A), w.WritePackedUInt32(1); },
       "06 00 02 00 FB 7A E7 10 34 01"},
  };
  for (const Case& c : cases) {
    NetworkWriter w;
    w.StartMessage(c.type);
    c.body(w);
    ASSERT_TRUE(w.FinishMessage()) << c.what;
    EXPECT_EQ(Hex(w.bytes()), c.bytes) << c.what;

    NetworkReader packet(w.bytes());
    std::uint16_t type = 0;
    NetworkReader body;
    ASSERT_TRUE(engine::net::NextFrame(packet, type, body)) << c.what;
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(body.remaining(), w.size() - 4);
    // Reaching the end of the packet returns false but is no error, so a loop over frames tells a
    // clean end from a broken packet by ok().
    EXPECT_FALSE(engine::net::NextFrame(packet, type, body));
    EXPECT_TRUE(packet.ok());
  }
}

TEST_F(NetworkWriterTest, AMessageBodyOver65535BytesIsRefusedAtWriteTime) {
  NetworkWriter w;
  w.StartMessage(2);
  w.WriteBytes(std::vector<std::uint8_t>(65535, 1));
  EXPECT_TRUE(w.FinishMessage());
  // 65535 is the largest length that 16 bits can hold; one byte more would not fit the field, so
  // the writer below must refuse it.
  EXPECT_EQ(Hex(std::span(w.bytes()).first(4)), "FF FF 02 00");

  NetworkWriter over;
  over.StartMessage(2);
  over.WriteBytes(std::vector<std::uint8_t>(65536, 1));
  EXPECT_FALSE(over.FinishMessage());
  EXPECT_EQ(CountLogged(engine::LogType::Error, "message too long: 65536"), 1u);
}

}  // namespace
