#include "minigames/framework/MiniGameSprite.h"

#include <array>

namespace {

// Indexed by KindColor; the order is the one the header lists, and the length follows
// KIND_COLOR_COUNT.
constexpr std::array<engine::Color, MiniGameSprite::KIND_COLOR_COUNT> kKindColors = {
    engine::Color::FromBytes(232, 62, 62),  engine::Color::FromBytes(58, 126, 230),
    engine::Color::FromBytes(70, 190, 90),  engine::Color::FromBytes(246, 206, 52),
    engine::Color::FromBytes(156, 84, 214), engine::Color::FromBytes(248, 140, 40),
    engine::Color::FromBytes(40, 200, 210), engine::Color::FromBytes(240, 110, 180),
};

}  // namespace

std::shared_ptr<const engine::ui::Sprite> MiniGameSprite::Load(const std::string& sPath, int nWidth, int nHeight) {
  if (auto loaded = engine::ui::Sprite::Load(sPath)) return loaded;
  return engine::ui::Sprite::Create(sPath, nWidth, nHeight);
}

std::shared_ptr<const engine::ui::Sprite> MiniGameSprite::LoadKind(const std::string& sPath, int nWidth, int nHeight,
                                                                   int nKind) {
  return LoadTinted(sPath, nWidth, nHeight, KindColor(nKind));
}

std::shared_ptr<const engine::ui::Sprite> MiniGameSprite::LoadTinted(const std::string& sPath, int nWidth, int nHeight,
                                                                     engine::Color color) {
  if (auto loaded = engine::ui::Sprite::Load(sPath)) return loaded;
  auto sprite = engine::ui::Sprite::Create(sPath, nWidth, nHeight);
  sprite->SetPlaceholderColor(color);
  return sprite;
}

engine::Color MiniGameSprite::KindColor(int nKind) {
  // The second modulo keeps negative kinds in range: -1 gives -1, then 7, then 7, while 9 gives 1.
  const int n = ((nKind % KIND_COLOR_COUNT) + KIND_COLOR_COUNT) % KIND_COLOR_COUNT;
  return kKindColors[static_cast<std::size_t>(n)];
}
