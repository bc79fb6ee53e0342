#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::display {

// Writes 8-bit RGBA pixels, row by row from the top, as a PNG file (what the display drew, for a
// person to look at).
class PngWriter {
 public:
  // The file's bytes; empty when the size does not match the pixels.
  static std::vector<std::uint8_t> Encode(int width, int height, const std::vector<std::uint8_t>& rgba);
  // False, with the reason, when the pixels do not fit the size or the file cannot be written.
  static bool Write(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
                    std::string& why);
};

}  // namespace engine::display
