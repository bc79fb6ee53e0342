/*
 * Makes sprites and answers alpha lookups on them. Load goes through a cache in the current
 * context's registry, so repeated loads of a path share one object, while Create makes a new one
 * on each call. Alpha is supplied separately through SetAlpha, and until then AlphaAt reports
 * every point as opaque.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/Context.h"

namespace engine::ui {

namespace {
struct SpriteCache {
  std::map<std::string, std::shared_ptr<const Sprite>> sprites;
};
}  // namespace

std::shared_ptr<const Sprite> Sprite::Load(const std::string& path) {
  Context& device = Context::Require();
  auto& cache = device.registry().Get<SpriteCache>().sprites;
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  const std::optional<SpriteInfo> info = device.resources().LoadSprite(path);
  // A failed load is not cached, so the next call for the path asks the resources again.
  if (!info) return nullptr;
  std::shared_ptr<const Sprite> sprite = Create(path, info->width, info->height);
  cache.emplace(path, sprite);
  return sprite;
}

std::shared_ptr<Sprite> Sprite::Create(std::string path, int width, int height) {
  auto sprite = std::make_shared<Sprite>();
  sprite->m_sPath = std::move(path);
  sprite->m_nWidth = std::max(width, 0);
  sprite->m_nHeight = std::max(height, 0);
  sprite->m_textureRect = {0, 0, static_cast<float>(sprite->m_nWidth), static_cast<float>(sprite->m_nHeight)};
  return sprite;
}

std::string Sprite::name() const {
  const auto slash = m_sPath.rfind('/');
  return slash == std::string::npos ? m_sPath : m_sPath.substr(slash + 1);
}

void Sprite::SetAlpha(std::vector<std::uint8_t> alpha) {
  // A mask of the wrong size would be read out of bounds: keep none rather than a wrong one.
  const auto expected = static_cast<std::size_t>(m_nWidth) * static_cast<std::size_t>(m_nHeight);
  m_alpha = alpha.size() == expected ? std::move(alpha) : std::vector<std::uint8_t>{};
}

float Sprite::AlphaAt(float u, float v) const {
  if (m_alpha.empty()) return 1;
  // NaN would pass through the clamps below, and converting it to int is undefined.
  if (!std::isfinite(u) || !std::isfinite(v)) return 0;
  u = std::clamp(u, 0.0f, 1.0f);
  v = std::clamp(v, 0.0f, 1.0f);
  // At width 4, u = 1 gives column 4, which is clamped to 3. A non-empty mask implies both sizes
  // are above zero, so the upper bound is never negative.
  const int x = std::clamp(static_cast<int>(u * static_cast<float>(m_nWidth)), 0, m_nWidth - 1);
  const int y = std::clamp(static_cast<int>(v * static_cast<float>(m_nHeight)), 0, m_nHeight - 1);
  return m_alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_nWidth) + static_cast<std::size_t>(x)] /
         255.0f;
}

}  // namespace engine::ui
