/*
 * Turns raw RGBA pixels into the bytes of a PNG and saves them. Encode lays the rows out in one
 * buffer, deflates it with zlib and wraps the result in chunks after the signature; Write calls
 * Encode and puts the bytes on disk. An empty vector is how Encode reports failure, and Write
 * turns that into a reason.
 */
#include "engine/display/PngWriter.h"

#include <zlib.h>

#include <fstream>

namespace engine::display {

namespace {

// PNG stores its numbers highest byte first: 1080 becomes 00 00 04 38.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                         static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

// A chunk: length, type, data, and the checksum of type and data.
void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::vector<std::uint8_t>& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  // The checksum leaves out the length, so it starts here, after the length's four bytes.
  const std::size_t start = out.size();
  // Four characters only: the literal's closing zero is not part of the chunk.
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::uint8_t> PngWriter::Encode(int width, int height, const std::vector<std::uint8_t>& rgba) {
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return {};
  // Every row with filter type 0 (none) before its pixels.
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  // Each row takes its pixels plus one filter byte, so a 2x2 picture makes 2 * (8 + 1) = 18 bytes.
  std::vector<std::uint8_t> raw;
  raw.reserve((stride + 1) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const auto row = rgba.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<std::size_t>(y));
    raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(stride));
  }
  // This is the worst case for the buffer; compress2 overwrites it with the size really used,
  // which the resize below cuts to.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return {};
  packed.resize(packedSize);

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", {});
  return png;
}

bool PngWriter::Write(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
                      std::string& why) {
  const std::vector<std::uint8_t> png = Encode(width, height, rgba);
  if (png.empty()) {
    why = "the pixels do not make a " + std::to_string(width) + "x" + std::to_string(height) + " picture";
    return false;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!file) {
    why = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace engine::display
