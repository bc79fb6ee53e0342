#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/display/TextLayout.h"

namespace engine::display {

// The fonts of a Debian font package, shipped with the system rather than the game.
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDefaultBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A TrueType font at every size it is asked for, through SDL_ttf: the metrics that lay texts out
// and the faces that draw them. Sizes are rounded to whole pixels and cached.
class TtfFonts final : public IFontMetrics {
 public:
  // Null, with the reason, when SDL_ttf cannot start or the regular font cannot be read. A
  // missing bold font is drawn from the regular one.
  static std::shared_ptr<TtfFonts> Open(const std::string& regularPath, const std::string& boldPath, std::string& why);
  ~TtfFonts() override;
  TtfFonts(const TtfFonts&) = delete;
  TtfFonts& operator=(const TtfFonts&) = delete;

  float Advance(std::string_view utf8, float size, bool bold) const override;
  float LineHeight(float size) const override;

  // The face at a whole pixel size (a TTF_Font), styled italic when asked; owned by this object.
  void* Face(int pixelSize, bool bold, bool italic) const;
  static int PixelSize(float size);

 private:
  TtfFonts();
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace engine::display
