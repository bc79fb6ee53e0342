/*
 * Checks that events placed on an animation's timeline reach SoundAnimationHelper and become calls
 * to the sound system. The animator fires an event by method name with its string and number, the
 * helper on the same object plays or stops the sound, and the tests look at the sound system's
 * instances. Sound events have to be declared first.
 */
#include <gtest/gtest.h>

#include <memory>

#include "account/game/GameParams.h"
#include "engine/anim/Animator.h"
#include "engine/sound/SoundSystem.h"
#include "flow/SoundAnimationHelper.h"
#include "tests/testing/Testing.h"

namespace {

using SoundAnimationHelperTest = testing_support::DeviceTest;

// The sound content of these tests: what each event takes.
void DeclareEvents() {
  auto& sound = engine::CurrentSoundSystem();
  sound.DeclareEvent("event:/Menu/SwitchTab");
  sound.DeclareEvent("event:/Menu/Loop");
  sound.DeclareEvent("event:/Balloon/Wind", {{"force", 0.0f}});
}

TEST_F(SoundAnimationHelperTest, AnimationEventsPlayStartAndStopSounds) {
  DeclareEvents();
  auto controller = std::make_shared<engine::AnimatorController>();
  // The events carry one string, so the path and the parameter name travel together, joined by
  // "|". The loop is started twice on purpose, to show that the second start adds no instance.
  controller->AddState("Show", 1.0f)
      .AddEvent(0.1f, "PlaySound", "event:/Menu/SwitchTab")
      .AddEvent(0.2f, "PlayPersistentSound", "event:/Menu/Loop")
      .AddEvent(0.3f, "PlayPersistentSound", "event:/Menu/Loop")
      .AddEvent(0.4f, "PlaySoundWithFloatParameter", "event:/Balloon/Wind|force", 0.5f)
      .AddEvent(0.8f, "StopPersistentSound", "event:/Menu/Loop");
  engine::GameObject& object = scene().CreateObject("Animated");
  // Kept inactive until the controller and the helper are both in place, so the animation cannot
  // start without them.
  object.SetActive(false);
  object.AddComponent<engine::Animator>().SetController(controller);
  object.AddComponent<SoundAnimationHelper>();
  object.SetActive(true);
  auto& sound = engine::CurrentSoundSystem();
  // Half a second passes the events from 0.1 to 0.4 but not the stop at 0.8; the later 0.4 seconds
  // bring the time to 0.9 and past it.
  sim().RunFor(0.5);
  ASSERT_EQ(sound.oneShots().size(), 1u);
  EXPECT_EQ(sound.oneShots()[0].path, "event:/Menu/SwitchTab");
  EXPECT_EQ(sound.PlayingCount("event:/Menu/Loop"), 1) << "a looping sound starts once";
  std::shared_ptr<engine::SoundInstance> wind;
  for (const auto& instance : sound.instances())
    if (instance->path() == "event:/Balloon/Wind") wind = instance;
  ASSERT_NE(wind, nullptr);
  EXPECT_EQ(wind->parameters().at("force"), 0.5f);
  EXPECT_TRUE(wind->playing());
  EXPECT_TRUE(wind->released()) << "it plays to its end and frees itself";
  sim().RunFor(0.4);
  EXPECT_FALSE(GameParams::IsPersistentSoundPlaying("event:/Menu/Loop"));
}

TEST_F(SoundAnimationHelperTest, AParameterThatIsNotThereIsReportedAndNothingPlays) {
  DeclareEvents();
  auto& helper = scene().CreateObject("Animated").AddComponent<SoundAnimationHelper>();
  for (const char* sParam : {"", "speed"}) helper.PlaySoundWithFloatParameter("event:/Balloon/Wind", sParam, 1);
  for (const auto& instance : engine::CurrentSoundSystem().instances()) EXPECT_FALSE(instance->playing());
  // One error for each of the two names, the empty one and the undeclared "speed".
  EXPECT_EQ(CountLogged(engine::LogType::Error, " parameter not found on event:/Balloon/Wind event "), 2u);
}

}  // namespace
