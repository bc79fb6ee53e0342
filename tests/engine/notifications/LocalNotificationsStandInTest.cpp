#include <gtest/gtest.h>

#include "engine/notifications/LocalNotificationsStandIn.h"
#include "tests/testing/Testing.h"

namespace {

using engine::LocalNotification;
using engine::LocalNotificationsStandIn;
using engine::NotificationIcon;

class LocalNotificationsStandInTest : public testing_support::DeviceTest {
 protected:
  LocalNotificationsStandIn& m_service = LocalNotificationsStandIn::InstallOn(device());
};

TEST_F(LocalNotificationsStandInTest, ScheduledNotificationsKeepEverythingAskedAndTheirShowTime) {
  // Moves the clock on first, so that a show time counted from the start of the run would not
  // match one counted from now.
  sim().RunFor(2.0);
  const std::int64_t now = device().time().UtcNowMicros();
  engine::ILocalNotifications& service = engine::ILocalNotifications::Of(device());
  ASSERT_EQ(&service, &m_service);
  service.Schedule({90000, "Energy", "Your energy is full", engine::Color(1, 1, 1, 1), NotificationIcon::Mv});
  service.Schedule({1500, "Party", "A party starts", engine::Color(1, 1, 1, 1), NotificationIcon::Mv});
  ASSERT_EQ(m_service.pending().size(), 2u);
  // The list keeps scheduling order, not due order: the 90 second entry stays ahead of the 1.5
  // second one. Delays are milliseconds and show times microseconds, so 90000 becomes 90000000.
  const auto& first = m_service.pending()[0];
  EXPECT_EQ(first.notification.title, "Energy");
  EXPECT_EQ(first.notification.text, "Your energy is full");
  EXPECT_EQ(first.notification.colour, engine::Color(1, 1, 1, 1));
  EXPECT_EQ(static_cast<int>(first.notification.icon), 6);
  EXPECT_EQ(first.showsAtUtcMicros, now + INT64_C(90000000));
  EXPECT_EQ(m_service.pending()[1].showsAtUtcMicros, now + INT64_C(1500000));
}

TEST_F(LocalNotificationsStandInTest, NonPositiveDelayShowsAtOnce) {
  const std::int64_t now = device().time().UtcNowMicros();
  m_service.Schedule({-4000, "Late", "", {}, NotificationIcon::Mv});
  // A delay of -4000 is treated as zero; the show time is never put before the present.
  EXPECT_EQ(m_service.pending().at(0).showsAtUtcMicros, now);
}

TEST_F(LocalNotificationsStandInTest, CancelAllEmptiesThePendingOnesButKeepsTheRecord) {
  m_service.Schedule({1000, "A", "a", {}, NotificationIcon::Mv});
  m_service.Schedule({2000, "B", "b", {}, NotificationIcon::Mv});
  m_service.CancelAll();
  EXPECT_TRUE(m_service.pending().empty());
  EXPECT_EQ(m_service.cancelAllCalls(), 1);
  EXPECT_EQ(m_service.scheduled().size(), 2u);
}

TEST_F(LocalNotificationsStandInTest, PendingNotificationsOutliveTheRun) {
  m_service.Schedule({60000, "Energy", "full", {}, NotificationIcon::Mv});
  engine::Simulation restarted(1);
  // Handing over the first service's centre makes both services look at one pending list, so the
  // cancel made through the new one empties the old one's view too.
  auto& next = LocalNotificationsStandIn::InstallOn(restarted.device(0), m_service.centre());
  ASSERT_EQ(next.pending().size(), 1u);
  EXPECT_EQ(next.pending()[0].notification.title, "Energy");
  next.CancelAll();
  EXPECT_TRUE(m_service.pending().empty());
}

}  // namespace
