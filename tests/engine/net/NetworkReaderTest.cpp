/*
 * Feeds hand-written bytes to the network reader and checks how it behaves at the end of its input
 * and beyond, with no session or device involved. Single values come first, then NextFrame, which
 * cuts a packet into typed bodies, and last a reader limited to a slice of another. Failure is a
 * lasting state: the first bad read sets a reason, and later reads give zero or an empty string
 * without moving. A failed part leaves the reader it came from intact, but a part that cannot be
 * cut out fails both.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/net/NetworkMessage.h"
#include "engine/net/NetworkReader.h"
#include "tests/engine/net/NetTestSupport.h"

namespace {

using engine::net::NetworkReader;
using net_test::Bytes;

// Every short or malformed input fails the reader with a reason, never reads past the end, and
// leaves every later read at zero.
TEST(NetworkReaderTest, ShortAndMalformedInputFailsWithAReason) {
  struct Case {
    const char* what;
    const char* bytes;
    std::function<void(NetworkReader&)> read;
    const char* reason;
  };
  // The packed rows with F1, F9, FA and FB each stop one byte short of the length their first byte
  // announces. The FC row has five more bytes, so it is refused for its first byte and not for
  // lack of input. The count FF 7F is 32767, just below the 32768 that is refused as too long, so
  // it fails for missing bytes.
  const Case cases[] = {
      {"empty packed", "", [](NetworkReader& r) { r.ReadPackedUInt32(); }, "short message"},
      {"two-byte packed cut", "F1", [](NetworkReader& r) { r.ReadPackedUInt32(); }, "short message"},
      {"three-byte packed cut", "F9 00", [](NetworkReader& r) { r.ReadPackedUInt32(); }, "short message"},
      {"four-byte packed cut", "FA 00 00", [](NetworkReader& r) { r.ReadPackedUInt32(); }, "short message"},
      {"five-byte packed cut", "FB 00 00 00", [](NetworkReader& r) { r.ReadPackedUInt32(); }, "short message"},
      {"first byte FC", "FC 00 00 00 00 00", [](NetworkReader& r) { r.ReadPackedUInt32(); }, "invalid packed value"},
      {"first byte FF", "FF", [](NetworkReader& r) { r.ReadPackedUInt32(); }, "invalid packed value"},
      {"half a 16-bit value", "01", [](NetworkReader& r) { r.ReadUInt16(); }, "short message"},
      {"three bytes of a float", "00 00 80", [](NetworkReader& r) { r.ReadFloat(); }, "short message"},
      {"no bool", "", [](NetworkReader& r) { r.ReadBool(); }, "short message"},
      {"string longer than the message", "05 00 41 42", [](NetworkReader& r) { r.ReadString(); }, "short message"},
      {"string count cut", "05", [](NetworkReader& r) { r.ReadString(); }, "short message"},
      {"hostile string count", "FF 7F", [](NetworkReader& r) { r.ReadString(); }, "short message"},
  };
  for (const Case& c : cases) {
    const auto bytes = Bytes(c.bytes);
    NetworkReader r(bytes);
    c.read(r);
    EXPECT_FALSE(r.ok()) << c.what;
    EXPECT_NE(r.error().find(c.reason), std::string::npos) << c.what << ": " << r.error();
    // Taken after the failure, so the check is that further reads do not move, wherever the failed
    // read itself stopped.
    const std::size_t at = r.position();
    EXPECT_EQ(r.ReadPackedUInt32(), 0u) << c.what;
    EXPECT_EQ(r.ReadString(), "") << c.what;
    EXPECT_EQ(r.position(), at) << c.what << ": a failed reader does not move";
  }
}

TEST(NetworkReaderTest, FramesSplitAndABadLengthDropsTheRest) {
  const auto two = Bytes("01 00 02 00 07  02 00 05 00 08 09");
  NetworkReader packet(two);
  std::uint16_t type = 0;
  NetworkReader body;
  ASSERT_TRUE(engine::net::NextFrame(packet, type, body));
  EXPECT_EQ(type, 2);
  EXPECT_EQ(body.ReadPackedUInt32(), 7u);
  ASSERT_TRUE(engine::net::NextFrame(packet, type, body));
  EXPECT_EQ(type, 5);
  EXPECT_EQ(body.remaining(), 2u);
  // False has two meanings. At a clean end the packet reader is still ok, while after a bad length
  // or a cut header it is not, so a loop over frames has to look at ok() when it ends.
  EXPECT_FALSE(engine::net::NextFrame(packet, type, body));
  EXPECT_TRUE(packet.ok());

  // In turn: 9 body bytes announced with 2 present, a header of one byte, and a header of three
  // bytes where four are needed.
  for (const char* bad : {"09 00 05 00 FB 35", "07", "07 00 05"}) {
    const auto bytes = Bytes(bad);
    NetworkReader cut(bytes);
    EXPECT_FALSE(engine::net::NextFrame(cut, type, body)) << bad;
    EXPECT_FALSE(cut.ok()) << bad;
  }
}

TEST(NetworkReaderTest, ASubReaderEndsWhereItsSliceEnds) {
  const auto bytes = Bytes("02 00 41 42 43");
  NetworkReader r(bytes);
  // The slice is 02 00 41. The 16-bit read takes two bytes and leaves one, too few for a string's
  // two-byte count, and the reader must not borrow the 42 that follows in the message.
  NetworkReader part = r.ReadSubReader(3);
  EXPECT_EQ(part.ReadUInt16(), 2);
  EXPECT_EQ(part.ReadString(), "") << "the count is beyond the slice";
  EXPECT_FALSE(part.ok());
  EXPECT_TRUE(r.ok());
  // The outer reader has moved past the three bytes of the slice whatever happened inside it. Two
  // remain, so the second request for three fails.
  EXPECT_EQ(r.remaining(), 2u);
  NetworkReader tooLong = r.ReadSubReader(3);
  EXPECT_FALSE(tooLong.ok());
  EXPECT_FALSE(r.ok());
}

}  // namespace
