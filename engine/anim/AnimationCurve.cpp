/*
 * Builds keyframe curves and samples them with cubic Hermite pieces. The constructors sort the
 * keys and AddKey inserts in place, because the binary searches need time order. Evaluate settles
 * times outside the keys first and interpolates only between two neighbours.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : m_keys(keys) { Sort(); }

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : m_keys(std::move(keys)) { Sort(); }

void AnimationCurve::Sort() {
  // Stable, so keys with equal times stay in the order given.
  std::stable_sort(m_keys.begin(), m_keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  return AnimationCurve{{timeStart, value, 0, 0}, {timeEnd, value, 0, 0}};
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  // Equal times would divide by zero below; a single key with the start value remains.
  if (timeStart == timeEnd) return AnimationCurve{{timeStart, valueStart, 0, 0}};
  // Using this slope at both inner ends makes the cubic a straight line: from (0, 0) to (2, 4) it
  // is 2.
  const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
  return AnimationCurve{{timeStart, valueStart, 0, slope}, {timeEnd, valueEnd, slope, 0}};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  if (timeStart == timeEnd) return AnimationCurve{{timeStart, valueStart, 0, 0}};
  return AnimationCurve{{timeStart, valueStart, 0, 0}, {timeEnd, valueEnd, 0, 0}};
}

int AnimationCurve::AddKey(Keyframe key) {
  auto it =
      std::lower_bound(m_keys.begin(), m_keys.end(), key.time, [](const Keyframe& k, float t) { return k.time < t; });
  if (it != m_keys.end() && it->time == key.time) {
    *it = key;
  } else {
    it = m_keys.insert(it, key);
  }
  return static_cast<int>(it - m_keys.begin());
}

float AnimationCurve::Evaluate(float time) const {
  if (m_keys.empty()) return 0;
  // NaN compares false everywhere: treat it as before the first key rather than search with it.
  if (std::isnan(time) || time <= m_keys.front().time) return m_keys.front().value;
  if (time >= m_keys.back().time) return m_keys.back().value;
  const auto next =
      std::upper_bound(m_keys.begin(), m_keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  // The checks above leave a time strictly inside the curve, so both neighbours exist and dt is
  // above zero.
  const Keyframe& k1 = *next;
  const Keyframe& k0 = *std::prev(next);
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
  const float dt = k1.time - k0.time;
  const float s = (time - k0.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Weights of the two values and two tangents. Tangents are per second, hence the factor dt.
  // Halfway between values 0 and 10 with flat tangents, h00 and h01 are both 0.5 and the result is
  // 5.
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace engine
