/*
 * Works out a texture's mip count and memory from its size, format and mip flag alone; no pixels
 * are held.
 */
#include "engine/assets/Texture2D.h"

#include <algorithm>

namespace engine {

Texture2D::Texture2D(std::string name, int width, int height, TextureFormat format, bool mipChain)
    : Asset(std::move(name)),
      m_nWidth(std::max(width, 0)),
      m_nHeight(std::max(height, 0)),
      m_eFormat(format),
      m_bMipChain(mipChain) {}

int Texture2D::BytesPerPixel(TextureFormat format) {
  switch (format) {
    case TextureFormat::Alpha8:
      return 1;
    case TextureFormat::RGB24:
      return 3;
    case TextureFormat::RGBA32:
      return 4;
    case TextureFormat::RGBAHalf:
      return 8;
    case TextureFormat::RGBAFloat:
      return 16;
  }
  return 4;
}

int Texture2D::mipmapCount() const {
  if (!m_bMipChain) return 1;
  int levels = 1;
  // Halving the longer side down to 1 gives the count: 256x64 passes through 256, 128 and so on to
  // 1, which makes 9 levels.
  for (int size = std::max(m_nWidth, m_nHeight); size > 1; size /= 2) ++levels;
  return levels;
}

std::int64_t Texture2D::RuntimeMemorySize() const {
  std::int64_t bytes = 0;
  std::int64_t w = m_nWidth, h = m_nHeight;
  for (int level = 0; level < mipmapCount(); ++level) {
    bytes += w * h * BytesPerPixel(m_eFormat);
    // A side that reaches 1 stays there while the other goes on halving: a 4x1 RGBA32 chain takes
    // 16 + 8 + 4 = 28 bytes.
    w = std::max<std::int64_t>(w / 2, 1);
    h = std::max<std::int64_t>(h / 2, 1);
  }
  return bytes;
}

}  // namespace engine
