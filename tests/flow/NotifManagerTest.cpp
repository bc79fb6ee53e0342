#include <gtest/gtest.h>

#include "account/design/TutorialManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "engine/notifications/LocalNotificationsStandIn.h"
#include "flow/GameSingleton.h"
#include "flow/NotifManager.h"
#include "tests/flow/hud/HudTestSupport.h"
#include "toolkit/json/qvJSON.h"

namespace {

constexpr std::int64_t kDay = 86400;

class NotifManagerTest : public testing_support::DeviceTest {
 protected:
  NotifManagerTest() {
    // The titles come from the language texts, and Send drops a notification whose title is empty,
    // so the texts have to be loaded before anything is scheduled.
    hud_testing::LoadTexts();
    // Read once and used as the base of the energy and party times, which lets the tests expect
    // exact delays.
    m_now = device().time().UtcNowSeconds();
  }

  // The player's energy: nEnergy of nMax, the last point lost nAgo seconds ago.
  void SetEnergy(int nEnergy, int nMax, std::int64_t nAgo) {
    const auto player = PlayerData::instance();
    player->DeserializeDatas("nEnergyMax:" + std::to_string(nMax));
    player->inventory().SetItemValue(GameItem::ItemType::Energy, 0, nEnergy, GameItem::ItemSource::Unknown, false);
    // The timer holds the moment of the last loss, not a remaining time, so a larger nAgo brings
    // the refill nearer.
    player->m_energyTimer = static_cast<std::uint32_t>(m_now - nAgo);
  }
  void SetPartyIn(std::int64_t nSeconds) {
    const std::int64_t nBegin = m_now + nSeconds;
    PartyManager::instance()->SetupParty(qvJSON::Deserialize(R"([{"nPartyId":3,"sPartyModelId":"gold","begin":)" +
                                                             std::to_string(nBegin) + R"(,"end":)" +
                                                             std::to_string(nBegin + kDay) + "}]")
                                             .AsList());
  }

  engine::LocalNotificationsStandIn& m_centre = engine::LocalNotificationsStandIn::InstallOn(device());
  std::int64_t m_now = 0;
  NotifManager m_notif;
};

TEST_F(NotifManagerTest, WhatGoingToTheBackgroundSchedules) {
  const std::int64_t nLife = 300;  // seconds per energy point
  // The energy delay runs until the bar is full: with 28 of 30 points and the last one lost 60
  // seconds ago it is 2 * 300 - 60 = 540 seconds, or 540000 ms. The party rows pin the threshold:
  // 10 seconds ahead gives nothing, 11 gives 11000 ms.
  struct Case {
    const char* sWhat;
    int nEnergy;
    std::int64_t nPartyIn;  // 0: no party
    bool bTutorial;
    std::vector<std::int64_t> delays;
  } cases[] = {
      {"full energy, no party", 30, 0, false, {}},
      {"two points missing, the last lost a minute ago", 28, 0, false, {(2 * nLife - 60) * 1000}},
      {"a party 10 s ahead is too close", 30, 10, false, {}},
      {"a party 11 s ahead", 30, 11, false, {11000}},
      {"a party that already began", 30, -60, false, {}},
      {"a party 30 days ahead is brought down to the plugin's limit",
       30,
       30 * kDay,
       false,
       {NotifManager::kMaxDelayMs}},
      // Energy is unlimited during the first-time tutorial, so nothing at all then.
      {"during the first-time tutorial no party", 29, 3600, true, {}},
  };
  TutorialManager::LoadXml(R"(<TUTORIALS><TUTORIAL sId="T1" endTuto="endGame" nextTuto=""/></TUTORIALS>)");
  for (const Case& c : cases) {
    // Clears what the row before scheduled. Tutorial, energy and party are likewise written anew
    // for each row, with an empty list where there is no party, so no row depends on the one
    // before it.
    m_centre.CancelAll();
    const auto player = PlayerData::instance();
    player->DeserializeDatas(c.bTutorial ? "sTutoId:T1" : "sTutoId:");
    SetEnergy(c.nEnergy, 30, 60);
    if (c.nPartyIn != 0)
      SetPartyIn(c.nPartyIn);
    else
      PartyManager::instance()->SetupParty(qvJSON::Deserialize("[]").AsList());
    m_notif.Setup();
    std::vector<std::int64_t> delays;
    for (const auto& pending : m_centre.pending()) delays.push_back(pending.notification.delayMs);
    EXPECT_EQ(delays, c.delays) << c.sWhat;
    for (const auto& pending : m_centre.pending()) {
      EXPECT_FALSE(pending.notification.title.empty()) << c.sWhat;
      EXPECT_EQ(pending.notification.icon, engine::NotificationIcon::Mv);
      EXPECT_EQ(pending.notification.colour, engine::Color::White());
    }
  }
}

TEST_F(NotifManagerTest, EnergyAndPartyTextsAreTheirOwn) {
  SetEnergy(29, 30, 0);
  SetPartyIn(3600);
  m_notif.Setup();
  // One missing energy point and a party an hour ahead give one notification each, with energy
  // first; the index checks below rely on that order.
  ASSERT_EQ(m_centre.pending().size(), 2u);
  const auto languages = qvLanguageManager::instance();
  EXPECT_EQ(m_centre.pending()[0].notification.title, languages->GetString("str_notification_life_title"));
  EXPECT_EQ(m_centre.pending()[0].notification.text, languages->GetString("str_notification_life_desc"));
  EXPECT_EQ(m_centre.pending()[1].notification.title, languages->GetString("str_notification_party_title"));
  EXPECT_EQ(m_centre.pending()[1].notification.text, languages->GetString("str_notification_party_desc"));
}

TEST_F(NotifManagerTest, AnEmptyTitleSendsNothingAndDelaysAreKeptWithinTheLimit) {
  m_notif.Send(0, "", "text", 1000);
  m_notif.Send(0, "late", "", NotifManager::kMaxDelayMs + 5);
  m_notif.Send(0, "past", "", -40);
  ASSERT_EQ(m_centre.pending().size(), 2u);
  // The list keeps the order of sending, not of delay: the capped "late" entry comes before
  // "past", whose negative delay was raised to 0. The untitled one left no entry.
  EXPECT_EQ(m_centre.pending()[0].notification.delayMs, NotifManager::kMaxDelayMs);
  EXPECT_EQ(m_centre.pending()[1].notification.delayMs, 0);
}

TEST_F(NotifManagerTest, TheRootCancelsAllAtStartAndOnResumeAndSchedulesOnPause) {
  // One left over from an earlier run of the device.
  m_notif.Send(0, "old", "", 5000);
  scene().CreateObject("Root").AddComponent<GameSingleton>();
  ASSERT_NE(GameSingleton::instance(), nullptr);
  EXPECT_TRUE(m_centre.pending().empty()) << "cancelled when the root wakes";
  // Waking the root has already cancelled, so the count is taken here; the final check then shows
  // that the pause added no cancel and the resume exactly one.
  const int nCancels = m_centre.cancelAllCalls();
  SetEnergy(29, 30, 0);
  device().application().SetPaused(true);
  EXPECT_EQ(m_centre.pending().size(), 1u);
  device().application().SetPaused(false);
  EXPECT_TRUE(m_centre.pending().empty());
  EXPECT_EQ(m_centre.cancelAllCalls(), nCancels + 1);
}

}  // namespace
