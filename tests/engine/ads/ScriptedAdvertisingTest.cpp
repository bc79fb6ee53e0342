/*
 * Exercises the scripted advert service that stands in for a real one on a device. A test
 * initialises it, scripts readiness, results or screen time, shows an advert through the general
 * Advertising interface and steps frames until the callback delivers. Results are taken from a
 * queue in order, with Finished once it is empty. An advert that starts reports in a later frame,
 * while one that cannot start reports Failed inside the call.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ads/Advertising.h"
#include "engine/ads/ScriptedAdvertising.h"
#include "tests/testing/Testing.h"

namespace {

using engine::AdShowResult;

class ScriptedAdvertisingTest : public testing_support::DeviceTest {
 protected:
  // The base fixture is built before this member, so device() can already be used here.
  engine::ScriptedAdvertising& m_ads = engine::ScriptedAdvertising::InstallOn(device());
  std::vector<AdShowResult> m_results;

  // Goes through Advertising::Of rather than m_ads, so it reaches whichever service was installed
  // last.
  void ShowRewarded() {
    engine::Advertising::Of(device()).Show("rewardedVideo",
                                           [this](AdShowResult eResult) { m_results.push_back(eResult); });
  }
};

TEST_F(ScriptedAdvertisingTest, TheInstalledStandInIsTheDevicesService) {
  EXPECT_EQ(&engine::Advertising::Of(device()), &m_ads);
}

TEST_F(ScriptedAdvertisingTest, NothingIsReadyBeforeInitialisation) {
  EXPECT_FALSE(m_ads.IsInitialized());
  EXPECT_FALSE(m_ads.IsReady("rewardedVideo"));
  m_ads.Initialize("game-1", true);
  EXPECT_TRUE(m_ads.IsInitialized());
  EXPECT_EQ(m_ads.gameId(), "game-1");
  EXPECT_TRUE(m_ads.testMode());
  EXPECT_TRUE(m_ads.IsReady("rewardedVideo"));
  m_ads.SetReady("video", false);
  EXPECT_FALSE(m_ads.IsReady("video"));
  EXPECT_TRUE(m_ads.IsReady("rewardedVideo"));
}

// A shown advert ends in a later frame, with the scripted results in order, then Finished.
TEST_F(ScriptedAdvertisingTest, ShownAdvertsEndAsScriptedOnALaterFrame) {
  m_ads.Initialize("game-1", false);
  m_ads.QueueResult(AdShowResult::Skipped);
  m_ads.QueueResult(AdShowResult::Failed);
  // Two results were queued, so the third round shows what an empty queue gives.
  for (const AdShowResult eExpected : {AdShowResult::Skipped, AdShowResult::Failed, AdShowResult::Finished}) {
    m_results.clear();
    ShowRewarded();
    EXPECT_TRUE(m_ads.IsShowing());
    EXPECT_TRUE(m_results.empty()) << "the result came inside the call";
    Step();
    ASSERT_EQ(m_results.size(), 1u);
    EXPECT_EQ(m_results[0], eExpected);
    EXPECT_FALSE(m_ads.IsShowing());
    Step(3);
    EXPECT_EQ(m_results.size(), 1u) << "one result per advert";
  }
}

TEST_F(ScriptedAdvertisingTest, AnAdvertStaysOnScreenForTheScriptedFrames) {
  m_ads.Initialize("game-1", false);
  m_ads.SetShowFrames(3);
  ShowRewarded();
  Step(2);
  EXPECT_TRUE(m_results.empty());
  // The placement was ready before the show, so it is the running advert that makes it unready.
  EXPECT_FALSE(m_ads.IsReady("rewardedVideo")) << "nothing else shows over an advert";
  Step();
  EXPECT_EQ(m_results, std::vector<AdShowResult>{AdShowResult::Finished});
}

// The SDK answers a placement it cannot show at once, and the scripted results stay for later.
TEST_F(ScriptedAdvertisingTest, APlacementThatCannotShowFailsAtOnce) {
  struct Case {
    const char* sName;
    bool bInitialise;
    bool bReady;
  };
  for (const Case& c : {Case{"not initialised", false, true}, Case{"not ready", true, false}}) {
    SCOPED_TRACE(c.sName);
    // A fresh service for each case, uninitialised and with an empty queue. ShowRewarded now
    // reaches this one and no longer m_ads.
    engine::ScriptedAdvertising& ads = engine::ScriptedAdvertising::InstallOn(device());
    if (c.bInitialise) ads.Initialize("game-1", false);
    ads.SetReady("rewardedVideo", c.bReady);
    ads.QueueResult(AdShowResult::Skipped);
    m_results.clear();
    ShowRewarded();
    // No frame has been stepped, so Failed can only have come from inside Show.
    EXPECT_EQ(m_results, std::vector<AdShowResult>{AdShowResult::Failed});
    EXPECT_FALSE(ads.IsShowing());
    ads.Initialize("game-1", false);
    ads.SetReady("rewardedVideo", true);
    ShowRewarded();
    Step();
    // Skipped was queued before the failed attempt; getting it now proves that the failure took
    // nothing from the queue.
    EXPECT_EQ(m_results.back(), AdShowResult::Skipped);
  }
}

TEST_F(ScriptedAdvertisingTest, EveryCallIsRecordedInOrder) {
  m_ads.Initialize("game-1", false);
  EXPECT_TRUE(m_ads.IsReady("rewardedVideo"));
  ShowRewarded();
  Step();
  // Queries are recorded as well as actions. Nothing was queued, so the advert ended as Finished,
  // which the last entry gives as a number.
  EXPECT_EQ(m_ads.calls(), (std::vector<std::string>{"Initialize:game-1", "IsReady:rewardedVideo", "Show:rewardedVideo",
                                                     "Result:rewardedVideo:2"}));
}

TEST_F(ScriptedAdvertisingTest, AResultCallbackThatThrowsIsLoggedAndTheFrameGoesOn) {
  m_ads.Initialize("game-1", false);
  engine::Advertising::Of(device()).Show("rewardedVideo", [](AdShowResult) { throw std::runtime_error("boom"); });
  Step();
  EXPECT_EQ(CountLogged(engine::LogType::Exception, "boom"), 1u);
  // A second advert proves that the throw did not leave the service stuck in its showing state.
  ShowRewarded();
  Step();
  EXPECT_EQ(m_results.size(), 1u);
}

// Without an installed service the device gets the stand-in, so a desktop build plays adverts.
TEST(AdvertisingDefault, ADeviceWithoutAServiceGetsTheStandIn) {
  engine::Context device;
  engine::ContextScope scope(device);
  engine::Advertising& ads = engine::Advertising::Of(device);
  EXPECT_NE(dynamic_cast<engine::ScriptedAdvertising*>(&ads), nullptr);
  EXPECT_EQ(&engine::Advertising::Of(device), &ads);
}

}  // namespace
