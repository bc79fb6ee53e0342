/*
 * Pins how qvStringReader moves through a text by line, by unit or by range, and what it answers
 * at and beyond the ends. Text goes in and out as UTF-8, while positions count UTF-16 units.
 * Single reads answer -1 outside the text and ReadLine a nullopt, but counts and ranges that do
 * not fit throw. A missing text behaves as an empty one, apart from a logged warning.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/testing/Testing.h"
#include "toolkit/xml/qvStringReader.h"

namespace {

TEST(qvStringReaderTest, ReadLineSkipsEveryLineEndAfterALine) {
  // The run of line ends after "a" is skipped as a whole, so the blank line between a and b is
  // never returned.
  qvStringReader reader("a\r\n\r\nb");
  EXPECT_EQ(reader.ReadLine(), "a");
  EXPECT_EQ(reader.ReadLine(), "b");
  EXPECT_EQ(reader.ReadLine(), std::nullopt);

  qvStringReader leading("\n\nx\r");
  EXPECT_EQ(leading.ReadLine(), "") << "a line end at the start gives one empty line, then the run is skipped";
  EXPECT_EQ(leading.ReadLine(), "x");
  // The final \r was consumed together with "x", so no empty line follows.
  EXPECT_TRUE(leading.IsEOF());
}

TEST(qvStringReaderTest, CountsSixteenBitUnits) {
  // e-acute is one unit, the musical G clef two (a surrogate pair).
  qvStringReader reader(
      "\xC3\xA9"
      "a\xF0\x9D\x84\x9E"
      "b");
  EXPECT_EQ(reader.PeekAt(0), 0xE9);
  // Index 0 is the accented letter, 1 the a, 2 and 3 the two halves of U+1D11E and 4 the b, five
  // units in all.
  EXPECT_EQ(reader.PeekAt(2), 0xD834);
  EXPECT_EQ(reader.PeekAt(3), 0xDD1E);
  EXPECT_EQ(reader.PeekAt(4), 'b');
  EXPECT_EQ(reader.PeekAt(5), -1);
  EXPECT_EQ(reader.Read(2),
            "\xC3\xA9"
            "a");
  EXPECT_EQ(reader.Position(), 2);
  // The second argument is an end position, not a length, and is itself excluded.
  EXPECT_EQ(reader.Extract(2, 4), "\xF0\x9D\x84\x9E");
  EXPECT_EQ(reader.Extract(2, 3), "\xEF\xBF\xBD") << "half a pair comes back as U+FFFD";
  EXPECT_EQ(reader.Position(), 2) << "Extract moves nothing";
}

TEST(qvStringReaderTest, ReadsAndSkipsStopAtTheEnd) {
  qvStringReader reader("abc");
  EXPECT_EQ(reader.Read(), 'a');
  // Skip stops at the end instead of throwing: from 1, ten more units lead to 3.
  reader.Skip(10);
  EXPECT_EQ(reader.Position(), 3);
  EXPECT_TRUE(reader.IsEOF());
  EXPECT_EQ(reader.Read(), -1);
  EXPECT_EQ(reader.Position(), 3);
}

TEST(qvStringReaderTest, PositionsOutsideTheTextReadAsItsEnd) {
  qvStringReader reader("abc");
  reader.SetPosition(-5);
  EXPECT_EQ(reader.Position(), -5) << "the setter stores any value";
  EXPECT_EQ(reader.Peek(), -1);
  EXPECT_EQ(reader.Read(), -1);
  // A negative position counts as the end too, not as a place before the text.
  EXPECT_TRUE(reader.IsEOF()) << "so loops that read until the end stop";
  EXPECT_EQ(reader.ReadLine(), std::nullopt);
  reader.SetPosition(99);
  EXPECT_EQ(reader.Read(), -1);
  EXPECT_TRUE(reader.IsEOF());
}

TEST(qvStringReaderTest, CountsPastTheEndAreRefused) {
  qvStringReader reader("abc");
  reader.Skip(1);
  EXPECT_THROW(reader.Read(5), std::out_of_range);
  EXPECT_THROW(reader.Extract(2, 1), std::out_of_range);
  EXPECT_THROW(reader.Extract(-1, 2), std::out_of_range);
  // The refused reads moved nothing: the reader still stands at 1, so two units give "bc".
  EXPECT_EQ(reader.Read(2), "bc");
  EXPECT_EQ(reader.Read(0), "");
}

TEST(qvStringReaderTest, DisposeDropsTheText) {
  qvStringReader reader("abc");
  reader.Skip(2);
  reader.Dispose();
  // Skip had moved to 2; Dispose also resets the position, not just the text.
  EXPECT_EQ(reader.Position(), 0);
  EXPECT_TRUE(reader.IsEOF());
  EXPECT_EQ(reader.Read(), -1);
}

// Needs a device because the warnings are counted in its log.
class qvStringReaderNullTest : public testing_support::DeviceTest {};

TEST_F(qvStringReaderNullTest, AMissingTextWarnsAndReadsAsEmpty) {
  qvStringReader reader(std::nullopt);
  EXPECT_TRUE(reader.IsEOF());
  EXPECT_EQ(reader.ReadLine(), std::nullopt);
  // A typed null pointer, to cover construction from a C string as well as from an empty optional.
  const char* sNull = nullptr;
  qvStringReader fromNullPointer(sNull);
  EXPECT_TRUE(fromNullPointer.IsEOF());
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "qvStringReader created with null string"), 2u);
  qvStringReader empty("");
  EXPECT_EQ(CountLogged(engine::LogType::Warning), 2u) << "an empty text is not a missing one";
}

}  // namespace
