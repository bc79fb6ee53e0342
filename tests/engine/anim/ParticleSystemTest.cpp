/*
 * Checks that gradients blend between keys given out of order and hold their end values outside
 * the key range, and that play and stop calls pass from a parent effect to its child.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/ParticleSystem.h"
#include "tests/testing/Testing.h"

namespace {

using engine::Color;
using engine::Gradient;
using engine::ParticleSystem;

TEST(GradientTest, BlendsColourAndAlphaKeysApartAndClamps) {
  Gradient g;
  EXPECT_EQ(g.Evaluate(0.3f), Color::White());
  g.SetKeys({{{1, 0, 0, 1}, 1}, {{0, 0, 1, 1}, 0}}, {{1, 0}, {0, 0.5f}});
  EXPECT_EQ(g.Evaluate(-1), (Color{0, 0, 1, 1}));
  // At 0.25 the colour is a quarter of the way from blue at 0 to red at 1, while alpha is halfway
  // from 1 at 0 to 0 at 0.5.
  const Color mid = g.Evaluate(0.25f);
  EXPECT_FLOAT_EQ(mid.r, 0.25f);
  EXPECT_FLOAT_EQ(mid.b, 0.75f);
  EXPECT_FLOAT_EQ(mid.a, 0.5f);
  EXPECT_EQ(g.Evaluate(2), (Color{1, 0, 0, 0}));
}

class ParticleSystemTest : public testing_support::DeviceTest {};

TEST_F(ParticleSystemTest, PlayAndStopReachChildEffectsAndAOneShotEndsAfterItsDuration) {
  auto& burst = scene().CreateObject("Explosion");
  auto& root = burst.AddComponent<ParticleSystem>();
  auto& child = scene().CreateObject("Sparks", &burst.transform()).AddComponent<ParticleSystem>();
  EXPECT_TRUE(root.isPlaying()) << "plays when it wakes, unless told otherwise";
  root.Stop();
  EXPECT_FALSE(child.isPlaying());
  root.SetLoop(false);
  root.SetDuration(0.5f);
  root.Play(false);
  EXPECT_FALSE(child.isPlaying());
  // 15 frames make 15/32 s, just short of the 0.5 s duration; the next one reaches it exactly.
  Step(15);
  EXPECT_TRUE(root.isPlaying());
  Step(1);
  EXPECT_FALSE(root.isPlaying()) << "16 frames of 1/32 s";
}

}  // namespace
