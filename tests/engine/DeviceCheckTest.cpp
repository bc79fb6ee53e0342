/*
 * Checks that using an object of one device while another device is current throws
 * WrongDeviceError and changes nothing, and that the same kind of use is allowed when no device is
 * current. The fixture owns a simulation of two devices; tests build objects on device 1, then act
 * on them with device 0 current, and WhatOf turns the refusal into text to compare.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/DeviceCheck.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Simulation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

class Idle : public engine::Component {};

class DeviceCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the checks nothing would throw, so the tests are skipped rather than failed.
    if (!engine::kDeviceChecks) GTEST_SKIP() << "device checks are off in this build";
  }
  // Runs before the sim member is destroyed, so each scene's objects go while their own device is
  // current.
  ~DeviceCheckTest() override {
    for (int n = 0; n < 2; ++n) {
      engine::ContextScope scope(sim.device(n));
      sim.device(n).scene().Clear();
    }
  }

  // A full-screen button on the device's canvas; clicks are counted.
  engine::GameObject& MakeButton(int n, int& clicks) {
    engine::ContextScope scope(sim.device(n));
    auto& scene = sim.device(n).scene();
    auto& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<engine::ui::Canvas>();
    engine::ui::Canvas::ForceUpdateCanvases();
    auto& button = scene.CreateObject("Play", &canvas.transform());
    auto& rect = button.AddComponent<engine::ui::RectTransform>();
    rect.SetSize({1080, 1920});
    button.AddComponent<engine::ui::Image>();
    // Keeps a reference to clicks, so the caller's counter must outlive every press of the button.
    button.AddComponent<engine::ui::Button>().onClick().Add([&clicks] { ++clicks; });
    return button;
  }

  engine::Simulation sim{2};
};

// Gives the message of the refusal, or an empty string when fn was not refused, which then fails
// the caller's text checks. Other exceptions pass through.
std::string WhatOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const engine::WrongDeviceError& e) {
    return e.what();
  }
  return "";
}

TEST_F(DeviceCheckTest, APressOnAnotherDevicesButtonIsRefusedNamingBothDevices) {
  int clicks = 0;
  engine::GameObject& play = MakeButton(1, clicks);
  {
    engine::ContextScope scope(sim.device(0));
    const std::string what = WhatOf([&] { engine::ui::EventSystem::Current().Press(play); });
    EXPECT_NE(what.find("device1"), std::string::npos) << what;
    EXPECT_NE(what.find("device0 is current"), std::string::npos) << what;
  }
  EXPECT_EQ(clicks, 0);
  // The same press goes through once the button's own device is current, so the refusal above came
  // from the device and not from the button's layout or state.
  engine::ContextScope scope(sim.device(1));
  EXPECT_TRUE(engine::ui::EventSystem::Current().Press(play));
  EXPECT_EQ(clicks, 1);
}

TEST_F(DeviceCheckTest, SceneOperationsOnAnotherDeviceAreRefusedAndChangeNothing) {
  engine::GameObject* object = nullptr;
  Idle* idle = nullptr;
  {
    engine::ContextScope scope(sim.device(1));
    object = &sim.device(1).scene().CreateObject("Board");
    idle = &object->AddComponent<Idle>();
  }
  engine::ContextScope scope(sim.device(0));
  const struct {
    const char* operation;
    std::function<void()> use;
  } cases[] = {
      {"SetActive", [&] { object->SetActive(false); }},
      {"AddComponent", [&] { object->AddComponent<Idle>(); }},
      {"CreateObject", [&] { sim.device(1).scene().CreateObject("Stray"); }},
      {"Destroy", [&] { sim.device(1).scene().Destroy(*object); }},
      {"Invoke", [&] { idle->Invoke("later", 1, [] {}); }},
      {"StartRoutine", [&] { idle->StartRoutine([]() -> engine::Routine { co_return; }()); }},
  };
  for (const auto& c : cases) {
    const std::string what = WhatOf(c.use);
    // Tests that the message starts with the operation's name: rfind from position 0 can match
    // only there. An empty message, meaning no refusal, gives npos and fails.
    EXPECT_EQ(what.rfind(c.operation, 0), 0u) << c.operation << ": " << what;
  }
  EXPECT_TRUE(object->activeSelf());
  EXPECT_FALSE(object->IsPendingDestroy());
  // Idle is still the one component here, and Board the one object counted below, so neither the
  // second Idle nor Stray was left behind.
  EXPECT_EQ(object->components().size(), 1u);
  EXPECT_FALSE(idle->IsInvoking("later"));
  EXPECT_EQ(sim.device(1).scene().objectCount(), 1u);
}

TEST_F(DeviceCheckTest, WithNoDeviceCurrentSetUpFromOutsideIsAllowed) {
  // No ContextScope is open, so there is no current device for device 1 to conflict with.
  engine::GameObject& object = sim.device(1).scene().CreateObject("Built outside");
  object.SetActive(false);
  EXPECT_FALSE(object.activeSelf());
}

}  // namespace
