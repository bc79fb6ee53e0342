#include "toolkit/TwRndHandler.h"

#include <algorithm>

#include "engine/Context.h"

namespace {

constexpr std::uint64_t kMultiplier = 16807;
constexpr std::uint64_t kModulus = 2147483647;
// The offset that keeps every result above 0 (IEEE bits 3DF002FAB692CA0A).
constexpr double kOffset = 2.33e-10;

TwRndHandler::State& CurrentState() { return engine::Context::Require().registry().Get<TwRndHandler::State>(); }

// Truncation toward zero to 32 bits, through 64 bits: every caller's value lies well inside int64,
// and the narrowing wraps instead of being undefined.
std::int32_t TruncateTo32(double value) { return static_cast<std::int32_t>(static_cast<std::int64_t>(value)); }

}  // namespace

void TwRndHandler::RndSeed(std::uint32_t nSeed) { CurrentState().m_nSeed = nSeed; }

std::uint32_t TwRndHandler::GetSeed() { return CurrentState().m_nSeed; }

void TwRndHandler::Init() {
  const float u = engine::Context::Require().random().Value();
  const float scaled = u * 2147483648.0f;
  // Single-precision rounding reaches 2^31 for u just below 1, not only for u = 1.
  std::int64_t nSeed = std::min<std::int64_t>(static_cast<std::int64_t>(scaled), 2147483647);
  if (nSeed == 0 || nSeed == 2147483647) nSeed = 1;
  RndSeed(static_cast<std::uint32_t>(nSeed));
}

std::uint32_t TwRndHandler::DrawSeed() {
  return static_cast<std::uint32_t>(engine::Context::Require().random().Range(1, 2147483647));
}

double TwRndHandler::Rnd() {
  State& state = CurrentState();
  state.m_nSeed = static_cast<std::uint32_t>(state.m_nSeed * kMultiplier % kModulus);
  return static_cast<double>(state.m_nSeed) / static_cast<double>(kModulus) + kOffset;
}

std::uint32_t TwRndHandler::RndRange(std::uint32_t nMin, std::uint32_t nMax) {
  const double d = static_cast<double>(nMax - nMin);
  const double r = Rnd();
  return static_cast<std::uint32_t>(TruncateTo32(r * d + static_cast<double>(nMin)));
}

int TwRndHandler::RndRange(int nMin, int nMax) {
  const auto span = static_cast<std::int32_t>(static_cast<std::uint32_t>(nMax) - static_cast<std::uint32_t>(nMin));
  const double d = static_cast<double>(span);
  const double r = Rnd();
  return TruncateTo32(r * d + static_cast<double>(nMin));
}

float TwRndHandler::RndRange(float fMin, float fMax) {
  const float d = fMax - fMin;
  const double r = Rnd();
  return static_cast<float>(r * static_cast<double>(d) + static_cast<double>(fMin));
}
