#pragma once

#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/ui/Sprite.h"

// The mini-games' pictures: the sprite of a path under the resources or, where the build ships
// no art for it, an art-less one of the size the scene gives it. Where a game tells kinds apart
// by colour (balloon colours, meals and their orders, candies and enemies, good and bad targets),
// the art-less sprite of each kind carries a colour of its own that reads apart from the others
// at a glance.
class MiniGameSprite {
 public:
  static constexpr int KIND_COLOR_COUNT = 8;

  static std::shared_ptr<const engine::ui::Sprite> Load(const std::string& sPath, int nWidth, int nHeight);
  // The same, drawn in the colour of kind nKind (0 to KIND_COLOR_COUNT - 1) when art-less.
  static std::shared_ptr<const engine::ui::Sprite> LoadKind(const std::string& sPath, int nWidth, int nHeight,
                                                            int nKind);
  // The same, drawn in that colour when art-less.
  static std::shared_ptr<const engine::ui::Sprite> LoadTinted(const std::string& sPath, int nWidth, int nHeight,
                                                              engine::Color color);
  // Red, blue, green, yellow, purple, orange, cyan, pink: any two at least 60 apart in 8-bit RGB;
  // kinds past the last wrap around.
  static engine::Color KindColor(int nKind);
};
