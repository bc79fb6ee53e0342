#include <gtest/gtest.h>

#include "account/backend/NetworkBDDManager.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/analytics/AnalyticsSdkStandIn.h"
#include "engine/http/FakeHttpClient.h"
#include "flow/GameSingleton.h"
#include "tests/testing/Testing.h"

namespace {

// The game as it starts: the root's own backend host forwards the usage events.
class AnalyticsCallersTest : public testing_support::DeviceTest {
 protected:
  engine::FakeHttpClient& m_fake = engine::FakeHttpClient::InstallOn(device());
  engine::AnalyticsSdkStandIn& m_analytics = engine::AnalyticsSdkStandIn::InstallOn(device());
};

TEST_F(AnalyticsCallersTest, AReportedTutorialStepIsAnEvent) {
  scene().CreateObject("Root").AddComponent<GameSingleton>();
  GameSingleton::instance();
  NetworkBDDManager* bdd = scene().FindObjectOfType<NetworkBDDManager>();
  ASSERT_NE(bdd, nullptr);
  // Starting the game may record events of its own, so only those added after this point are
  // compared.
  const std::size_t nBefore = m_analytics.events().size();
  bdd->SaveTutorialProgression("TUTO2_004");
  bdd->SaveTutorialProgression("TUTO2_005");
  // Each saved step gives one event, with the step's name in both middle fields and a count of 1.
  const std::vector<engine::AnalyticsEvent> expected = {{"Tuto", "TUTO2_004", "TUTO2_004", 1},
                                                        {"Tuto", "TUTO2_005", "TUTO2_005", 1}};
  EXPECT_EQ(std::vector<engine::AnalyticsEvent>(m_analytics.events().begin() + static_cast<std::ptrdiff_t>(nBefore),
                                                m_analytics.events().end()),
            expected);
}

}  // namespace
