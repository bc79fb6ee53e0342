/*
 * Evaluates colour gradients and keeps the play state of a particle system. A gradient blends its
 * colour keys and its alpha keys separately, then joins the two results. Play, Stop and enabling
 * all go through SetPlaying, which stamps the start time that isPlaying later compares with the
 * clock.
 */
#include "engine/anim/ParticleSystem.h"

#include <algorithm>

#include "engine/Context.h"
#include "engine/GameObject.h"

namespace engine {

namespace {

// Needs at least one key, sorted by time. Times outside the keys take the nearest end's value.
// Between alpha 0 at time 0 and alpha 1 at time 2, time 0.5 gives f = 0.25 and so alpha 0.25.
template <class Key, class Get>
auto Blend(const std::vector<Key>& keys, float time, Get get) -> decltype(get(keys.front())) {
  if (time <= keys.front().time) return get(keys.front());
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (time > keys[i].time) continue;
    const float span = keys[i].time - keys[i - 1].time;
    const float f = span > 0 ? (time - keys[i - 1].time) / span : 1.0f;
    return get(keys[i - 1]) * (1 - f) + get(keys[i]) * f;
  }
  return get(keys.back());
}

struct Rgb {
  float r, g, b;
  friend Rgb operator*(Rgb c, float s) { return {c.r * s, c.g * s, c.b * s}; }
  friend Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
};

}  // namespace

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  // Blend relies on this order. Keys of equal time keep theirs, which makes a hard step: the first
  // applies at that time, the last just after it.
  std::stable_sort(colorKeys.begin(), colorKeys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  m_colorKeys = std::move(colorKeys);
  m_alphaKeys = std::move(alphaKeys);
}

Color Gradient::Evaluate(float time) const {
  // Without keys the colour is white and the alpha 1.
  Rgb rgb{1, 1, 1};
  float alpha = 1;
  if (!m_colorKeys.empty())
    rgb = Blend(m_colorKeys, time, [](const GradientColorKey& k) { return Rgb{k.color.r, k.color.g, k.color.b}; });
  if (!m_alphaKeys.empty()) alpha = Blend(m_alphaKeys, time, [](const GradientAlphaKey& k) { return k.alpha; });
  return {rgb.r, rgb.g, rgb.b, alpha};
}

bool operator==(const Gradient& a, const Gradient& b) {
  auto sameColor = [](const GradientColorKey& x, const GradientColorKey& y) {
    return x.color == y.color && x.time == y.time;
  };
  auto sameAlpha = [](const GradientAlphaKey& x, const GradientAlphaKey& y) {
    return x.alpha == y.alpha && x.time == y.time;
  };
  return std::equal(a.m_colorKeys.begin(), a.m_colorKeys.end(), b.m_colorKeys.begin(), b.m_colorKeys.end(),
                    sameColor) &&
         std::equal(a.m_alphaKeys.begin(), a.m_alphaKeys.end(), b.m_alphaKeys.begin(), b.m_alphaKeys.end(), sameAlpha);
}

void ParticleSystem::OnEnable() {
  if (m_bPlayOnAwake) SetPlaying(true, false);
}

void ParticleSystem::Play(bool withChildren) { SetPlaying(true, withChildren); }
void ParticleSystem::Stop(bool withChildren) { SetPlaying(false, withChildren); }

void ParticleSystem::SetPlaying(bool playing, bool withChildren) {
  if (playing) {
    // Playing again while already running restarts the duration and counts as another play.
    m_fPlayedAt = context().time().time();
    ++m_nPlays;
  }
  m_bPlaying = playing;
  if (!withChildren) return;
  // This object was handled above, so it is skipped to avoid counting its play twice. Passing
  // false stops each child from walking its own children again.
  for (ParticleSystem* child : gameObject().GetComponentsInChildren<ParticleSystem>(true))
    if (child != this) child->SetPlaying(playing, false);
}

// The flag stays set when a non-looping run ends; the end is worked out on each call. Played at 10
// with a duration of 2, it is true at 11.9 and false at 12.
bool ParticleSystem::isPlaying() const {
  if (!m_bPlaying) return false;
  return m_bLoop || context().time().time() - m_fPlayedAt < m_fDuration;
}

}  // namespace engine
