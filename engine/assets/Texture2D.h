#pragma once

#include <cstdint>
#include <string>

#include "engine/assets/Asset.h"

namespace engine {

enum class TextureFormat { Alpha8, RGB24, RGBA32, RGBAHalf, RGBAFloat };

// A 2D texture as far as the headless engine knows it: size and pixel layout, which fix its memory.
class Texture2D final : public Asset {
 public:
  Texture2D(std::string name, int width, int height, TextureFormat format = TextureFormat::RGBA32,
            bool mipChain = false);

  int width() const { return m_nWidth; }
  int height() const { return m_nHeight; }
  TextureFormat format() const { return m_eFormat; }
  bool mipChain() const { return m_bMipChain; }
  int mipmapCount() const;

  static int BytesPerPixel(TextureFormat format);
  // Every mip level down to 1x1 when the chain is on.
  std::int64_t RuntimeMemorySize() const override;

 private:
  int m_nWidth;
  int m_nHeight;
  TextureFormat m_eFormat;
  bool m_bMipChain;
};

}  // namespace engine
