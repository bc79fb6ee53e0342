/*
 * Exercises handlers that are tied to a component or a game object, which the event stops calling
 * once that owner is destroyed. The tests add handlers that write into one shared list, raise the
 * event, and compare the list and the number of handlers left. A handler added without an owner is
 * bound to nothing that could end it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "tests/testing/Testing.h"

namespace {

class Screen : public engine::Component {};

class EventOwnerTest : public testing_support::DeviceTest {
 protected:
  engine::Event<int> event;
  std::vector<std::string> calls;
  Screen& MakeScreen(const std::string& name) { return scene().CreateObject(name).AddComponent<Screen>(); }
};

TEST_F(EventOwnerTest, AHandlerBoundToADestroyedOwnerIsSkippedThenDropped) {
  Screen& shop = MakeScreen("Shop");
  Screen& hub = MakeScreen("Hub");
  event.Add(shop, [&](int v) { calls.push_back("shop " + std::to_string(v)); });
  event.Add(hub.gameObject(), [&](int v) { calls.push_back("hub " + std::to_string(v)); });
  event.Add([&](int v) { calls.push_back("free " + std::to_string(v)); });
  event.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"shop 1", "hub 1", "free 1"}));

  scene().Destroy(shop);
  scene().Destroy(hub.gameObject());
  // Destruction is deferred to the end of the frame: until then both are still there.
  calls.clear();
  event.Invoke(2);
  EXPECT_EQ(calls.size(), 3u);
  Step();
  // Count leaves out the handlers of destroyed owners before another Invoke: 3 were added, 2
  // owners are gone, 1 is left.
  EXPECT_EQ(event.Count(), 1u);
  calls.clear();
  event.Invoke(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"free 3"}));
  EXPECT_EQ(event.Count(), 1u);
}

TEST_F(EventOwnerTest, AnOwnerDestroyedByAnEarlierHandlerIsNotCalledInTheSameRaise) {
  Screen& popup = MakeScreen("Popup");
  event.Add([&](int) {
    calls.push_back("closer");
    // DestroyImmediate is needed: after a plain Destroy the popup would live until the end of the
    // frame and its handler would still run in this raise.
    scene().DestroyImmediate(popup.gameObject());
  });
  event.Add(popup, [&](int) { calls.push_back("popup"); });
  event.Invoke(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"closer"}));
  EXPECT_EQ(event.Count(), 1u);
}

TEST_F(EventOwnerTest, RemovingByTokenStillWorksForABoundHandler) {
  Screen& screen = MakeScreen("Quests");
  const engine::EventToken token = event.Add(screen, [&](int) { calls.push_back("quests"); });
  EXPECT_TRUE(event.Remove(token));
  event.Invoke(0);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(event.Empty());
}

}  // namespace
