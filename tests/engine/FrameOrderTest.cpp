/*
 * Pins down the order in which a frame calls its parts: steps of one phase by rank and then by
 * registration, phases one after another, and simulation hooks ahead of the devices. Callbacks
 * append a word to a journal as they run, and a test steps a simulation and compares the whole
 * journal, so a missing, extra or misplaced call shows up. The last test runs the real frame loop
 * instead and looks at the delta of its first frame.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/FrameLoop.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SdkAnswerQueue.h"
#include "engine/Simulation.h"
#include "engine/http/FakeHttpClient.h"
#include "tests/testing/Testing.h"

namespace {

using Journal = std::vector<std::string>;

// Touches the services in the given order, then has each of them answer in the same frame.
Journal ReceiveOrderAfterTouching(const std::vector<std::string>& order) {
  engine::Simulation sim(1);
  engine::Context& device = sim.device(0);
  engine::ContextScope scope(device);
  Journal journal;
  std::unique_ptr<engine::SdkAnswerQueue> store, social;
  engine::FakeHttpClient* http = nullptr;
  for (const auto& service : order) {
    if (service == "store")
      store = std::make_unique<engine::SdkAnswerQueue>(device, "store", engine::StepRank::StoreSdk);
    if (service == "social")
      social = std::make_unique<engine::SdkAnswerQueue>(device, "social", engine::StepRank::SocialSdk);
    if (service == "http") http = &engine::FakeHttpClient::InstallOn(device);
    if (service == "network")
      device.AddFrameStep(
          engine::FramePhase::Receive, [&] { journal.push_back("network"); }, engine::StepRank::Network);
  }
  // The order passed in must name http, store and social, since each of these pointers is set only
  // when its name comes up in the loop.
  http->QueueBody("{}");
  auto transfer = engine::HttpClient::Of(device).PostForm(
      {"http://127.0.0.1/x", {}, {}}, [&](const engine::HttpResponse&) { journal.push_back("http"); });
  // The answers are prepared in the same sequence for each touch order, so only the touching
  // differs between runs.
  store->Post([&] { journal.push_back("store"); });
  social->Post([&] { journal.push_back("social"); });
  sim.Step();
  return journal;
}

TEST(FrameOrderTest, ServicesAnswerInTheirDocumentedOrderWhateverWasTouchedFirst) {
  const Journal expected{"network", "http", "store", "social"};
  for (const auto& order : std::vector<std::vector<std::string>>{{"network", "http", "store", "social"},
                                                                 {"social", "store", "http", "network"},
                                                                 {"store", "network", "social", "http"}}) {
    EXPECT_EQ(ReceiveOrderAfterTouching(order), expected) << "touched first: " << order.front();
  }
}

TEST(FrameOrderTest, StepsOfOneRankKeepTheirOrderAndMayComeAndGoWhileThePhaseRuns) {
  engine::Simulation sim(1);
  engine::Context& device = sim.device(0);
  Journal journal;
  // The first step captures this by reference and reads it when the phase runs, by which time the
  // registration further down has filled it in.
  engine::EventToken second;
  // Registered before the others but with a later rank, so it shows that rank decides ahead of
  // registration order.
  device.AddFrameStep(
      engine::FramePhase::Send, [&] { journal.push_back("late rank"); }, engine::StepRank::Http);
  device.AddFrameStep(
      engine::FramePhase::Send,
      [&] {
        journal.push_back("first");
        // Removes a step of the same rank that is still to come in the running phase; "second"
        // must therefore not appear even in this frame.
        device.RemoveFrameStep(engine::FramePhase::Send, second);
        device.AddFrameStep(
            engine::FramePhase::Send, [&] { journal.push_back("added"); }, engine::StepRank::Network);
      },
      engine::StepRank::Network);
  second = device.AddFrameStep(
      engine::FramePhase::Send, [&] { journal.push_back("second"); }, engine::StepRank::Network);
  // The exception is logged and the phase goes on: "late rank" comes after this step and still
  // runs.
  device.AddFrameStep(
      engine::FramePhase::Send, [&] { throw std::runtime_error("broken step"); }, engine::StepRank::Network);
  sim.Step();
  EXPECT_EQ(journal, (Journal{"first", "late rank"}));
  EXPECT_EQ(device.log().CountOf(engine::LogType::Exception), 1u);
  journal.clear();
  sim.Step();
  // The step added during the first frame runs from the next one, after its own rank's elders.
  EXPECT_EQ(journal, (Journal{"first", "added", "late rank"}));
}

// Notes, in one journal, where each phase of the frame ran.
class Stage : public engine::Component {
 public:
  explicit Stage(Journal& journal) : m_journal(journal) {}

 protected:
  void Start() override {
    // The journal is a parameter and not a capture: captures live in the lambda object, a
    // temporary that is gone when the routine resumes, while parameters are kept in the
    // coroutine's own frame.
    StartRoutine([](Journal& j) -> engine::Routine {
      for (;;) {
        co_await engine::NextFrame();
        j.push_back("routine");
      }
    }(m_journal));
    // The interval equals one simulation step of 1/32 second, so the call falls due once a frame.
    InvokeRepeating("tick", 0, 1.0f / 32, [this] { m_journal.push_back("invoke"); });
  }
  void Update() override { m_journal.push_back("Update"); }
  void LateUpdate() override { m_journal.push_back("LateUpdate"); }
  void OnGUI() override { m_journal.push_back("OnGUI"); }

 private:
  Journal& m_journal;
};

TEST(FrameOrderTest, LateUpdateRunsAfterUpdatesRoutinesDelayedCallsAndAnimatorsBeforePhysics) {
  engine::Simulation sim(1);
  engine::Context& device = sim.device(0);
  engine::ContextScope scope(device);
  Journal journal;
  device.AddFrameStep(engine::FramePhase::Animate, [&] { journal.push_back("Animate"); });
  device.AddFrameStep(engine::FramePhase::Physics, [&] { journal.push_back("Physics"); });
  auto& object = device.scene().CreateObject("Stage");
  object.AddComponent<Stage>(journal);
  sim.Step();  // Start, and the routine's first wait
  journal.clear();
  sim.Step();
  EXPECT_EQ(journal, (Journal{"Update", "routine", "invoke", "Animate", "LateUpdate", "Physics", "OnGUI"}));
  journal.clear();
  object.SetActive(false);
  sim.Step();
  // An inactive object has no Update, LateUpdate or routine; its delayed calls run until cancelled.
  EXPECT_EQ(journal, (Journal{"invoke", "Animate", "Physics"}));
  // The journal is declared after the simulation and so is destroyed before it; the scene is
  // cleared while the reference held by Stage is still valid.
  device.scene().Clear();
}

TEST(FrameOrderTest, StepHooksServeOutsideServicesAtEveryStepAfterTheClockMoves) {
  engine::Simulation sim(2);
  std::vector<double> seenAt;
  Journal journal;
  const engine::EventToken hook = sim.AddStepHook([&] {
    seenAt.push_back(static_cast<double>(sim.clock().MonotonicNanos()) / 1e9);
    journal.push_back("hook");
  });
  for (int n = 0; n < 2; ++n)
    sim.device(n).AddFrameStep(engine::FramePhase::Receive,
                               [&, n] { journal.push_back("device" + std::to_string(n)); });
  sim.Steps(2);
  // Running for 1/32 second is one more step, which makes the third round in the journal.
  sim.RunFor(1.0 / 32);
  // The hook runs once per step for the whole simulation, not once per device.
  EXPECT_EQ(journal,
            (Journal{"hook", "device0", "device1", "hook", "device0", "device1", "hook", "device0", "device1"}));
  // Exact comparison works because 1/32 is a power of two: one step is 31,250,000 ns, and divided
  // by 1e9 that is exactly 0.03125.
  EXPECT_EQ(seenAt, (std::vector<double>{1.0 / 32, 2.0 / 32, 3.0 / 32}));
  sim.RemoveStepHook(hook);
  sim.Step();
  EXPECT_EQ(seenAt.size(), 3u);
}

TEST(FrameOrderTest, TheFrameLoopsFirstFrameRunsWithTheNominalStep) {
  engine::Simulation sim(1);
  engine::Context& device = sim.device(0);
  device.application().SetTargetFrameRate(30);
  std::vector<double> deltas;
  device.AddFrameStep(engine::FramePhase::Receive, [&] { deltas.push_back(device.time().unscaledDeltaTime()); });
  engine::FrameLoopOptions options;
  options.maxFrames = 1;
  // The clock is left at its default here. The first frame has no earlier one to measure from, so
  // its delta is the target period of 1/30.
  EXPECT_EQ(engine::RunFrameLoop(device, options), 1);
  ASSERT_EQ(deltas.size(), 1u);
  EXPECT_DOUBLE_EQ(deltas[0], 1.0 / 30);
}

}  // namespace
