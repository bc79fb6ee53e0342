/*
 * Turns unit doubles into floats and ranges. Scripted values are used up first, in order,
 * whichever method asks, and only then is the generator drawn.
 */
#include "engine/Random.h"

#include <algorithm>

namespace engine {

void Random::Script(std::initializer_list<double> values) {
  for (double v : values) m_script.push_back(std::clamp(v, 0.0, 1.0));
}

double Random::NextUnit(bool closed) {
  if (!m_script.empty()) {
    const double v = m_script.front();
    m_script.pop_front();
    return v;
  }
  constexpr double kScale = 1.0 / 9007199254740992.0;  // 2^-53
  // Keeps the top 53 bits, as many as a double holds exactly, so the open form ends just below 1.
  const auto bits = m_engine() >> 11;
  if (closed) return static_cast<double>(bits) / 9007199254740991.0;  // 2^53 - 1: 1 is reachable
  return static_cast<double>(bits) * kScale;
}

float Random::Value() { return static_cast<float>(NextUnit(true)); }

int Random::Range(int min, int max) {
  // An empty range returns before drawing, so it uses up no scripted value.
  if (max <= min) return min;
  const double u = NextUnit(false);
  // The bounds are widened first because max - min can overflow an int.
  const auto span = static_cast<double>(max) - static_cast<double>(min);
  // A scripted 1.0 must still give a value below max.
  const auto offset = std::min(static_cast<long long>(u * span), static_cast<long long>(span) - 1);
  return static_cast<int>(min + offset);
}

float Random::Range(float min, float max) {
  if (max <= min) return min;
  const double u = NextUnit(true);
  return static_cast<float>(min + (static_cast<double>(max) - min) * u);
}

}  // namespace engine
