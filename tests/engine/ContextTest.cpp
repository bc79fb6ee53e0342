/*
 * Checks that devices living in one process keep their own state while reading the same outside
 * clock, and pins down the rules of the pieces a device is made of: random ranges, clocks, event
 * dispatch, pausing, opening URLs and type names. The tests with two devices build an
 * engine::Simulation, open a ContextScope to put components on one device, step the whole
 * simulation and then compare the devices. The other tests drive a single engine object directly
 * or use the device their fixture provides.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/Context.h"
#include "engine/Event.h"
#include "engine/Simulation.h"
#include "engine/TypeName.h"
#include "tests/testing/Testing.h"

namespace {

// Has no tie to the engine, which shows that the registry can hold a plain type. Its name is also
// expected as text by the type name test, so renaming it means changing both.
struct Counter {
  int value = 0;
};

// Counts Update calls, so frames run can be told apart from game time passed.
struct Ticker : engine::Component {
  int frames = 0;
  void Update() override { ++frames; }
};

TEST(ContextTest, TwoDevicesKeepSeparateSingletonsClocksStoresAndRandom) {
  engine::Simulation sim(2);
  auto& a = sim.device(0);
  auto& b = sim.device(1);
  a.registry().Get<Counter>().value = 7;
  EXPECT_EQ(b.registry().Get<Counter>().value, 0);
  // Find only looks up and gives null for a type nobody asked for, whereas the Get above made b's
  // Counter on first use.
  EXPECT_EQ(b.registry().Find<std::string>(), nullptr);

  a.preferences().SetInt("k", 1);
  EXPECT_FALSE(b.preferences().HasKey("k"));

  // A time scale of 0 holds a's game time at 0 but does not stop its frames: after four steps the
  // Ticker has counted 4, while b's clock stands at four steps.
  a.time().SetTimeScale(0);
  {
    engine::ContextScope scope(a);
    a.scene().CreateObject("t").AddComponent<Ticker>();
  }
  sim.Steps(4);
  EXPECT_EQ(a.time().time(), 0);
  EXPECT_EQ(b.time().time(), 4 * sim.step());
  EXPECT_EQ(a.time().realtimeSinceStartup(), b.time().realtimeSinceStartup());
  EXPECT_EQ(a.time().UtcNowSeconds(), b.time().UtcNowSeconds()) << "one outside world";
  EXPECT_EQ(a.scene().FindObjectOfType<Ticker>()->frames, 4);
  EXPECT_EQ(b.scene().FindObjectOfType<Ticker>(), nullptr);

  a.random().Seed(1);
  b.random().Seed(1);
  const int fromA = a.random().Range(0, 1000000);
  // This extra draw moves a's sequence alone. The first draw of b therefore still equals fromA,
  // and the last line compares a's third draw with b's second.
  a.random().Range(0, 10);
  EXPECT_EQ(b.random().Range(0, 1000000), fromA);
  EXPECT_NE(a.random().Range(0, 1000000), b.random().Range(0, 1000000));
}

TEST(ContextTest, FrameMakesTheDeviceCurrentAndLogsGoToIt) {
  engine::Simulation sim(2);
  struct Logs : engine::Component {
    // LogWarning is not told a device, so the message reaches the right log only if the frame has
    // made this component's device current.
    void Update() override { engine::LogWarning("from " + context().name()); }
  };
  for (int i = 0; i < 2; ++i) {
    engine::ContextScope scope(sim.device(i));
    sim.device(i).scene().CreateObject("l").AddComponent<Logs>();
  }
  EXPECT_EQ(engine::Context::Current(), nullptr);
  sim.Step();
  EXPECT_EQ(engine::Context::Current(), nullptr);
  ASSERT_EQ(sim.device(1).log().history().size(), 1u);
  EXPECT_EQ(sim.device(1).log().history()[0].message, "from device1");
}

TEST(ContextTest, RandomRangesHaveTheirDocumentedBounds) {
  engine::Random r(3);
  std::set<int> seen;
  // Whole numbers exclude the upper bound, so the five possible values are -2 to 2, and 2000 draws
  // are ample to meet each one. The seed is fixed, which keeps the outcome the same on every run.
  for (int i = 0; i < 2000; ++i) {
    const int v = r.Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
    const float f = r.Range(1.5f, 2.5f);
    ASSERT_GE(f, 1.5f);
    ASSERT_LE(f, 2.5f);
  }
  EXPECT_EQ(seen.size(), 5u);
  // An empty range gives back its bound instead of failing.
  EXPECT_EQ(r.Range(4, 4), 4);
  // Scripted values replace the generator's own in order: 1.0 over 0 to 10 would be 10 and is held
  // at 9, 0.0 gives 0, and the last 1.0 gives the full 2.0f.
  r.Script({1.0, 0.0, 1.0});
  EXPECT_EQ(r.Range(0, 10), 9) << "a uniform 1 stays below the exclusive bound";
  EXPECT_EQ(r.Range(0, 10), 0);
  EXPECT_EQ(r.Range(0.0f, 2.0f), 2.0f) << "float ranges include the upper bound";
}

TEST(ContextTest, ClocksReadInjectedTime) {
  engine::ManualClock clock(1700000000);
  clock.Advance(0.75);
  engine::Time time(clock);
  EXPECT_EQ(time.UtcNowSeconds(), 1700000000u) << "fraction dropped";
  clock.SetLocalOffsetSeconds(3600);
  EXPECT_EQ(time.LocalNowSeconds(), 1700003600);
  clock.SetUtcSeconds(0xF0000000LL);  // past 2^31: still an unsigned 32-bit value
  EXPECT_EQ(time.UtcNowSeconds(), 0xF0000000u);
}

TEST(ContextTest, EventHandlersMayRemoveThemselvesAndOthersDuringDispatch) {
  engine::Event<int> e;
  std::vector<std::string> calls;
  // Declared ahead of the first handler, which captures it by reference and reads it only once
  // invoked, after it has been filled in below.
  engine::EventToken second;
  engine::EventToken first = e.Add([&](int) {
    calls.push_back("first");
    e.Remove(first);
    e.Remove(second);
    e.Add([&](int) { calls.push_back("late"); });
  });
  second = e.Add([&](int) { calls.push_back("second"); });
  e.Add([&](int v) { calls.push_back("third " + std::to_string(v)); });
  e.Invoke(1);
  // The first handler removed the second before its turn, so it is skipped in the very same
  // dispatch, while the handler added meanwhile waits for the next Invoke.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third 1"}));
  calls.clear();
  e.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"third 2", "late"}));
  // Set drops the handlers still registered, here the third and the late one, and leaves its own.
  e.Set([&](int) { calls.push_back("only"); });
  calls.clear();
  e.Invoke(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"only"}));
}

class ApplicationTest : public testing_support::DeviceTest {};

TEST_F(ApplicationTest, PauseReachesComponentsOnceAndUrlsAreFiltered) {
  struct Pausable : engine::Component {
    std::vector<bool> seen;
    void OnApplicationPause(bool p) override { seen.push_back(p); }
  };
  auto& p = scene().CreateObject("p").AddComponent<Pausable>();
  std::vector<bool> events;
  device().application().onPause().Add([&](bool v) { events.push_back(v); });
  device().application().SetPaused(true);
  // Repeating the current state is no change, so neither the component nor the event hears of it.
  device().application().SetPaused(true);
  device().application().SetPaused(false);
  EXPECT_EQ(p.seen, (std::vector<bool>{true, false}));
  EXPECT_EQ(events, (std::vector<bool>{true, false}));

  std::vector<std::string> opened;
  device().application().SetUrlOpener([&](const std::string& u) { opened.push_back(u); });
  EXPECT_TRUE(device().application().OpenURL("https://example.org/store"));
  EXPECT_FALSE(device().application().OpenURL("file:///etc/passwd"));
  EXPECT_FALSE(device().application().OpenURL("javascript:alert(1)"));
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/store"}));
  // Refused addresses never reach the opener, yet all three attempts are recorded.
  EXPECT_EQ(device().application().openedUrls().size(), 3u);
}

namespace named {
struct Inner {};
}  // namespace named

TEST(ContextTest, TypeNamesAreTheSourceNames) {
  EXPECT_EQ(engine::TypeName<Counter>(), "{anonymous}::Counter");
  EXPECT_EQ(engine::TypeName<engine::Scene>(), "engine::Scene");
  EXPECT_EQ(engine::TypeName<named::Inner>(), "{anonymous}::named::Inner");
}

}  // namespace
