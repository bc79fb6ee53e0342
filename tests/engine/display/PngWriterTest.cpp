/*
 * Encodes small pictures and takes the resulting PNG bytes apart again without the engine's help.
 * Chunks walks the file and checks each checksum with zlib, and the picture test then inflates the
 * image data and compares it row by row with the source pixels. The second test covers refusals:
 * sizes that do not match the pixels, and a path that cannot be written.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/display/PngWriter.h"

namespace {

using engine::display::PngWriter;

// Reads four bytes, most significant first, as PNG stores its numbers. The caller must see to it
// that at + 3 is still inside the vector. The bytes are widened to unsigned before the shift, so a
// top byte of 128 or more does not run into a sign bit.
std::uint32_t BigEndian(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
  bool checksumHolds = false;
};

// The chunks after the signature, as a reader walks them.
std::vector<Chunk> Chunks(const std::vector<std::uint8_t>& png) {
  std::vector<Chunk> chunks;
  std::size_t at = 8;
  // A chunk has 12 bytes besides its data: 4 of length, 4 of type and 4 of checksum.
  while (at + 12 <= png.size()) {
    const std::uint32_t length = BigEndian(png, at);
    // A length that points past the end stops the walk, which keeps the ranges copied below inside
    // the buffer.
    if (at + 12 + length > png.size()) break;
    Chunk c;
    c.type.assign(png.begin() + static_cast<std::ptrdiff_t>(at + 4), png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    c.data.assign(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                  png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    // The checksum covers the type and the data but not the length field, hence the start at + 4
    // and the 4 extra bytes.
    const uLong crc = crc32(0L, png.data() + at + 4, static_cast<uInt>(length + 4));
    c.checksumHolds = crc == BigEndian(png, at + 8 + length);
    chunks.push_back(std::move(c));
    at += 12 + length;
  }
  return chunks;
}

TEST(PngWriterTest, APictureReadsBackAsItsSizeAndPixels) {
  const int w = 3, h = 2;
  std::vector<std::uint8_t> rgba;
  for (int i = 0; i < w * h; ++i)
    rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i * 40), static_cast<std::uint8_t>(255 - i), 7, 255});
  const std::vector<std::uint8_t> png = PngWriter::Encode(w, h, rgba);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8),
            (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
  const std::vector<Chunk> chunks = Chunks(png);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(chunks[1].type, "IDAT");
  EXPECT_EQ(chunks[2].type, "IEND");
  for (const Chunk& c : chunks) EXPECT_TRUE(c.checksumHolds) << c.type;
  ASSERT_EQ(chunks[0].data.size(), 13u);
  EXPECT_EQ(BigEndian(chunks[0].data, 0), 3u);
  EXPECT_EQ(BigEndian(chunks[0].data, 4), 2u);
  EXPECT_EQ(chunks[0].data[8], 8) << "8 bits a channel";
  EXPECT_EQ(chunks[0].data[9], 6) << "RGBA";

  // Each row is preceded by one filter byte: (3 * 4 + 1) * 2 = 26 bytes for this picture.
  std::vector<std::uint8_t> raw(static_cast<std::size_t>((w * 4 + 1) * h));
  uLongf rawSize = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &rawSize, chunks[1].data.data(), static_cast<uLong>(chunks[1].data.size())), Z_OK);
  ASSERT_EQ(rawSize, raw.size());
  for (int y = 0; y < h; ++y) {
    const auto row = raw.begin() + y * (w * 4 + 1);
    EXPECT_EQ(*row, 0) << "no filter on row " << y;
    EXPECT_TRUE(std::equal(row + 1, row + 1 + w * 4, rgba.begin() + y * w * 4)) << "row " << y;
  }
}

TEST(PngWriterTest, PixelsThatDoNotFitTheSizeOrAnUnwritablePathAreRefusedWithAReason) {
  // 16 bytes are four RGBA pixels, enough for 2x2 and nothing else tried below.
  const std::vector<std::uint8_t> four(16, 255);
  EXPECT_TRUE(PngWriter::Encode(2, 3, four).empty());
  EXPECT_TRUE(PngWriter::Encode(0, 0, {}).empty());
  // The product of -2, -2 and 4 is 16, which matches the buffer, so the sign has to be refused in
  // its own right.
  EXPECT_TRUE(PngWriter::Encode(-2, -2, four).empty());
  std::string why;
  EXPECT_FALSE(PngWriter::Write("/nonexistent-dir/x.png", 2, 2, four, why));
  EXPECT_NE(why.find("/nonexistent-dir/x.png"), std::string::npos) << why;
  why.clear();
  const std::string path = (std::filesystem::temp_directory_path() / "png_writer_test.png").string();
  EXPECT_FALSE(PngWriter::Write(path, 3, 3, four, why));
  EXPECT_FALSE(why.empty());
  ASSERT_TRUE(PngWriter::Write(path, 2, 2, four, why)) << why;
  std::ifstream file(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, PngWriter::Encode(2, 2, four));
  std::filesystem::remove(path);
}

}  // namespace
