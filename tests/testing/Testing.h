#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/Context.h"
#include "engine/Simulation.h"

namespace testing_support {

// One device on a manual clock, current for the whole test.
class DeviceTest : public ::testing::Test {
 protected:
  DeviceTest() : m_scope(m_sim.device(0)) {}

  // The scene goes before the fixture's own members, which its components may point at.
  void TearDown() override { scene().Clear(); }

  engine::Context& device() { return m_sim.device(0); }
  engine::Scene& scene() { return device().scene(); }
  engine::Simulation& sim() { return m_sim; }
  void Step(int frames = 1) { m_sim.Steps(frames); }

  // Number of logged entries of a type whose message contains `part`.
  std::size_t CountLogged(engine::LogType type, const std::string& part = {}) {
    std::size_t n = 0;
    for (const auto& e : device().log().history())
      if (e.type == type && e.message.find(part) != std::string::npos) ++n;
    return n;
  }

 private:
  engine::Simulation m_sim{1};
  engine::ContextScope m_scope;
};

}  // namespace testing_support
