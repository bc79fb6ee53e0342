#pragma once

#include <initializer_list>
#include <vector>

namespace engine {

// One key of a curve; tangents are slopes (value per second) on each side of the key. An infinite
// tangent holds the key's value until the next key (a step).
struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

// A keyframed curve evaluated with cubic Hermite interpolation between keys and clamped outside
// them (the first key's value before it, the last key's after). Both devices evaluate the same
// keys with the same float operations, so seeded level data built from curves agree.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys);
  explicit AnimationCurve(std::vector<Keyframe> keys);

  static AnimationCurve Constant(float timeStart, float timeEnd, float value);
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

  // 0 for a curve without keys.
  float Evaluate(float time) const;

  // Keeps the keys sorted by time; a key at the time of an existing one replaces it. Returns its index.
  int AddKey(Keyframe key);
  const std::vector<Keyframe>& keys() const { return m_keys; }
  int length() const { return static_cast<int>(m_keys.size()); }
  // Time of the first and of the last key (0 without keys).
  float firstTime() const { return m_keys.empty() ? 0 : m_keys.front().time; }
  float lastTime() const { return m_keys.empty() ? 0 : m_keys.back().time; }

 private:
  void Sort();
  std::vector<Keyframe> m_keys;
};

}  // namespace engine
