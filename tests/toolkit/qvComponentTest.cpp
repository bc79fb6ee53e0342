/*
 * Checks that a component's start hook runs once before its frame hooks, and that frame hooks stop
 * while it is disabled. Both hook levels write to one journal, whose order is the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "tests/testing/Testing.h"
#include "toolkit/qvComponent.h"

namespace {

class Base : public qvComponent {
 public:
  std::vector<std::string> journal;

 protected:
  void OnStart() override { journal.push_back("base.start"); }
  void OnFrame() override { journal.push_back("base.frame"); }
};

class Derived : public Base {
 protected:
  // Calls the base first, so the journal shows the base entry ahead of the derived one; without
  // the call the base hook would be replaced.
  void OnStart() override {
    Base::OnStart();
    journal.push_back("derived.start");
  }
  void OnFrame() override {
    Base::OnFrame();
    journal.push_back("derived.frame");
  }
};

using qvComponentTest = testing_support::DeviceTest;

TEST_F(qvComponentTest, StartHookOnceThenFrameHookEveryFrameWhileEnabled) {
  auto& probe = scene().CreateObject("probe").AddComponent<Derived>();
  EXPECT_TRUE(probe.journal.empty()) << "nothing runs before the first frame";
  Step(2);
  const std::vector<std::string> twoFrames = {"base.start",    "derived.start", "base.frame",
                                              "derived.frame", "base.frame",    "derived.frame"};
  EXPECT_EQ(probe.journal, twoFrames);

  probe.SetEnabled(false);
  Step();
  EXPECT_EQ(probe.journal, twoFrames) << "no frame hook while disabled";
}

}  // namespace
