/*
 * Pins the byte form of the array helpers: a 16-bit count, low byte first, then the elements, with
 * integers packed into one to five bytes and floats in four. The tests compare written bytes with
 * literals, read a message back in the order it was written, feed cut messages to the readers and
 * take the writer past its limit of 65535 elements. The helpers return no error of their own; a
 * failure shows in ok() of the reader or writer they were given.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "flow/network/GeneratedNetworkCode.h"
#include "tests/testing/Testing.h"

namespace {

using engine::net::NetworkReader;
using engine::net::NetworkWriter;

// Gives two upper-case digits per byte with a space between bytes, so a mismatch prints readably.
// The buffer holds exactly the longest piece: a space, two digits and the terminator.
std::string Hex(const NetworkWriter& w) {
  std::string out;
  char part[4];
  for (std::uint8_t b : w.bytes()) {
    std::snprintf(part, sizeof part, "%s%02X", out.empty() ? "" : " ", b);
    out += part;
  }
  return out;
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

class GeneratedNetworkCodeTest : public testing_support::DeviceTest {};

TEST_F(GeneratedNetworkCodeTest, ArraysAreACountThenTheirElements) {
  const std::vector<std::int32_t> empty;
  // 300 is above 240, the largest one-byte value, so it takes two: 300 - 240 = 60 gives F1 3C.
  const std::vector<std::int32_t> ints = {1, 300};
  // Packed as the unsigned 0xFFFFFFFF: the marker FB, then all four bytes.
  const std::vector<std::int32_t> negative = {-1};
  // 65535 becomes F9 and then 65535 - 2288 = 0xF70F, high byte first. 2287 is the last value of
  // the two-byte form and 240 the last of the one-byte form.
  const std::vector<std::uint16_t> shorts = {65535, 2287, 240};
  const std::vector<float> floats = {1.0f, -2.5f};
  struct Case {
    const char* what;
    std::function<void(NetworkWriter&)> write;
    const char* bytes;
  };
  const Case cases[] = {
      {"null int array", [](NetworkWriter& w) { GeneratedNetworkCode::_WriteArrayInt32_None(w, nullptr); }, "00 00"},
      {"empty int array", [&](NetworkWriter& w) { GeneratedNetworkCode::_WriteArrayInt32_None(w, &empty); }, "00 00"},
      {"{1, 300}", [&](NetworkWriter& w) { GeneratedNetworkCode::_WriteArrayInt32_None(w, &ints); }, "02 00 01 F1 3C"},
      {"{-1}", [&](NetworkWriter& w) { GeneratedNetworkCode::_WriteArrayInt32_None(w, &negative); },
       "01 00 FB FF FF FF FF"},
      {"u16 {65535, 2287, 240}", [&](NetworkWriter& w) { GeneratedNetworkCode::_WriteArrayUInt16_None(w, &shorts); },
       "03 00 F9 F7 0F F8 FF F0"},
      {"null u16 array", [](NetworkWriter& w) { GeneratedNetworkCode::_WriteArrayUInt16_None(w, nullptr); }, "00 00"},
      {"floats", [&](NetworkWriter& w) { GeneratedNetworkCode::_WriteArraySingle_None(w, &floats); },
       "02 00 00 00 80 3F 00 00 20 C0"},
      {"null float array", [](NetworkWriter& w) { GeneratedNetworkCode::_WriteArraySingle_None(w, nullptr); }, "00 00"},
  };
  for (const Case& c : cases) {
    NetworkWriter w;
    c.write(w);
    EXPECT_EQ(Hex(w), c.bytes) << c.what;
  }
}

TEST_F(GeneratedNetworkCodeTest, ArraysReadBackAndACountOfZeroIsAnEmptyArray) {
  NetworkWriter w;
  const std::vector<std::int32_t> levels = {0x01020304, -7, 300};
  const std::vector<std::uint16_t> spawns = {65535, 0, 1234};
  const std::vector<float> positions = {0.5f, -1e9f};
  GeneratedNetworkCode::_WriteArrayInt32_None(w, &levels);
  GeneratedNetworkCode::_WriteArrayUInt16_None(w, &spawns);
  GeneratedNetworkCode::_WriteArraySingle_None(w, &positions);
  GeneratedNetworkCode::_WriteArrayInt32_None(w, nullptr);
  // The message carries no type marks, so the reads must follow the order of the writes.
  NetworkReader r(w.bytes());
  EXPECT_EQ(GeneratedNetworkCode::_ReadArrayInt32_None(r), levels);
  EXPECT_EQ(GeneratedNetworkCode::_ReadArrayUInt16_None(r), spawns);
  EXPECT_EQ(GeneratedNetworkCode::_ReadArraySingle_None(r), positions);
  EXPECT_TRUE(GeneratedNetworkCode::_ReadArrayInt32_None(r).empty());
  // Reaching the end exactly shows that each reader took as many bytes as its writer produced.
  EXPECT_TRUE(r.ok() && r.AtEnd());

  // An unsigned 16-bit element keeps the low 16 bits of what was packed.
  const auto wide = Bytes({0x01, 0x00, 0xFA, 0x05, 0x00, 0x01});
  // FA announces three bytes, low byte first: 05 00 01 is 0x010005 = 65541, whose low 16 bits are
  // 5.
  NetworkReader low(wide);
  EXPECT_EQ(GeneratedNetworkCode::_ReadArrayUInt16_None(low), (std::vector<std::uint16_t>{5}));
}

// A failed read yields an empty array, not the elements read so far: "count 2, one element" holds
// a whole first element and still gives size 0.
TEST_F(GeneratedNetworkCodeTest, AHostileCountNeverReadsPastTheMessage) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    int kind;  // 0 int, 1 u16, 2 float
  };
  const Case cases[] = {
      {"count 65535, two bytes left", Bytes({0xFF, 0xFF, 0x01, 0x02}), 0},
      {"count 2, one element", Bytes({0x02, 0x00, 0x01}), 1},
      {"float count beyond the bytes", Bytes({0x02, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00}), 2},
      {"count cut", Bytes({0x02}), 0},
      {"element cut", Bytes({0x01, 0x00, 0xF9, 0x00}), 0},
  };
  for (const Case& c : cases) {
    NetworkReader r(c.bytes);
    const std::size_t n = c.kind == 0   ? GeneratedNetworkCode::_ReadArrayInt32_None(r).size()
                          : c.kind == 1 ? GeneratedNetworkCode::_ReadArrayUInt16_None(r).size()
                                        : GeneratedNetworkCode::_ReadArraySingle_None(r).size();
    EXPECT_EQ(n, 0u) << c.what;
    EXPECT_FALSE(r.ok()) << c.what;
  }
}

TEST_F(GeneratedNetworkCodeTest, AnArrayOver65535ElementsIsNotWritten) {
  // The value 1 packs into a single byte, so the expected size is the two count bytes plus one
  // byte per element.
  const std::vector<std::int32_t> most(65535, 1);
  NetworkWriter fits;
  GeneratedNetworkCode::_WriteArrayInt32_None(fits, &most);
  EXPECT_TRUE(fits.ok());
  EXPECT_EQ(fits.size(), 2u + 65535u);

  // One element more no longer fits the count, as 65536 would wrap to 0 in 16 bits. The writer is
  // marked as failed and the length is logged.
  const std::vector<std::int32_t> tooMany(65536, 1);
  NetworkWriter w;
  GeneratedNetworkCode::_WriteArrayInt32_None(w, &tooMany);
  EXPECT_FALSE(w.ok());
  EXPECT_EQ(CountLogged(engine::LogType::Error, "Serialize(array) too long: 65536"), 1u);
}

}  // namespace
