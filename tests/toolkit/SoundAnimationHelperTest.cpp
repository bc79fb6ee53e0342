/*
 * Calls both play methods of the helper and counts the errors logged: each call reports once that
 * the feature moved, and the message names the requested event, so the wind path appears once.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "tests/testing/Testing.h"
#include "toolkit/SoundAnimationHelper.h"

namespace {

using SoundAnimationHelperTest = testing_support::DeviceTest;

TEST_F(SoundAnimationHelperTest, ToolkitCopyOnlyReportsThatItMoved) {
  auto& helper = scene().CreateObject("anim").AddComponent<SoundAnimationHelper>();
  helper.PlaySound("event:/Menu/SwitchTab");
  helper.PlaySoundWithFloatParameter("event:/Balloon/Wind", "force", 0.5f);
  EXPECT_EQ(CountLogged(engine::LogType::Error, "no longer part of the shared toolkit"), 2u);
  EXPECT_EQ(CountLogged(engine::LogType::Error, "event:/Balloon/Wind"), 1u);
}

}  // namespace
