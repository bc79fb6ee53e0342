/*
 * Measures text with SDL_ttf and hands out its faces, caching both the opened faces and the
 * measured widths. Faces are opened at whole pixel sizes, so a size is rounded for the lookup and
 * the result scaled back to the size asked for. Open starts the library and probes the regular
 * font before returning an object; the destructor closes the faces and then the library.
 */
#include "engine/display/TtfFonts.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <unordered_map>

namespace engine::display {

namespace {
// Bounds on what the caches hold, so that a stream of distinct texts cannot grow them for ever.
constexpr std::size_t kMaxFaces = 64;
constexpr std::size_t kMaxAdvances = 8192;
constexpr int kMaxPixelSize = 512;
}  // namespace

struct TtfFonts::Impl {
  std::string regular, bold;
  bool hasBold = false;
  mutable std::map<std::pair<int, bool>, TTF_Font*> faces;
  mutable std::unordered_map<std::string, float> advances;

  ~Impl() { CloseFaces(); }
  void CloseFaces() const {
    for (auto& [key, face] : faces) TTF_CloseFont(face);
    faces.clear();
  }
  TTF_Font* Get(int px, bool wantBold) const {
    const bool fromBoldFile = wantBold && hasBold;
    const auto key = std::make_pair(px, wantBold);
    if (auto it = faces.find(key); it != faces.end()) return it->second;
    // A full cache is emptied by closing all its faces, so a pointer handed out earlier must not
    // be kept across later requests.
    if (faces.size() >= kMaxFaces) CloseFaces();
    TTF_Font* face = TTF_OpenFont((fromBoldFile ? bold : regular).c_str(), px);
    if (face != nullptr && wantBold && !fromBoldFile) TTF_SetFontStyle(face, TTF_STYLE_BOLD);
    if (face != nullptr) faces.emplace(key, face);
    return face;
  }
};

TtfFonts::TtfFonts() : m(std::make_unique<Impl>()) {}

TtfFonts::~TtfFonts() {
  // Faces must be closed while SDL_ttf is still running, hence before TTF_Quit.
  m.reset();
  TTF_Quit();
}

std::shared_ptr<TtfFonts> TtfFonts::Open(const std::string& regularPath, const std::string& boldPath,
                                         std::string& why) {
  if (TTF_Init() != 0) {
    why = std::string("SDL_ttf did not start: ") + TTF_GetError();
    return nullptr;
  }
  std::shared_ptr<TtfFonts> fonts(new TtfFonts());
  fonts->m->regular = regularPath;
  fonts->m->bold = boldPath;
  std::error_code ec;
  fonts->m->hasBold = !boldPath.empty() && std::filesystem::is_regular_file(boldPath, ec);
  // On failure the return destroys fonts, whose destructor balances the TTF_Init above.
  if (fonts->m->Get(24, false) == nullptr) {
    why = "cannot read the font '" + regularPath + "': " + TTF_GetError();
    return nullptr;
  }
  return fonts;
}

int TtfFonts::PixelSize(float size) {
  if (!std::isfinite(size)) return 1;
  return std::clamp(static_cast<int>(std::lround(size)), 1, kMaxPixelSize);
}

void* TtfFonts::Face(int pixelSize, bool bold, bool italic) const {
  TTF_Font* face = m->Get(std::clamp(pixelSize, 1, kMaxPixelSize), bold);
  if (face == nullptr) return nullptr;
  // Upright and italic share one cached face, so the style is checked on each request; comparing
  // first avoids needless flushes of SDL_ttf's glyph cache.
  const int style = (bold && !m->hasBold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
  if (TTF_GetFontStyle(face) != style) TTF_SetFontStyle(face, style);
  return face;
}

float TtfFonts::Advance(std::string_view utf8, float size, bool bold) const {
  if (utf8.empty() || !(size > 0)) return 0;
  const int px = PixelSize(size);
  std::string key(utf8);
  // The zero byte keeps text and size apart: "a1" at 20 px and "a" at 70 px would otherwise both
  // give "a140".
  key += '\0';
  key += std::to_string(px * 2 + (bold ? 1 : 0));
  // A width of 100 cached at 20 px comes back as 102 for size 20.4.
  if (auto it = m->advances.find(key); it != m->advances.end()) return it->second * size / static_cast<float>(px);
  auto* face = static_cast<TTF_Font*>(Face(px, bold, false));
  int w = 0, h = 0;
  if (face == nullptr || TTF_SizeUTF8(face, std::string(utf8).c_str(), &w, &h) != 0) w = 0;
  if (m->advances.size() >= kMaxAdvances) m->advances.clear();
  m->advances.emplace(std::move(key), static_cast<float>(w));
  return static_cast<float>(w) * size / static_cast<float>(px);
}

float TtfFonts::LineHeight(float size) const {
  if (!(size > 0)) return 0;
  const int px = PixelSize(size);
  auto* face = static_cast<TTF_Font*>(Face(px, false, false));
  const int skip = face != nullptr ? TTF_FontLineSkip(face) : px;
  return static_cast<float>(skip) * size / static_cast<float>(px);
}

}  // namespace engine::display
