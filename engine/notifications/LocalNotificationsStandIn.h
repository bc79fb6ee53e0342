#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/notifications/ILocalNotifications.h"

namespace engine {

// One notification as the device holds it: what was asked and when it will show on the device's
// wall clock, which, unlike the run's own time, still means something after a restart.
struct ScheduledNotification {
  LocalNotification notification;
  std::int64_t showsAtUtcMicros = 0;
};

// What the device's notification centre holds; it outlives the game's run, so a test restarting
// the device hands the same one to the new stand-in.
struct NotificationCentre {
  std::vector<ScheduledNotification> pending;
  int cancelAllCalls = 0;
};

// Local notifications on a machine that shows none: scheduled ones are kept and recorded.
class LocalNotificationsStandIn final : public ILocalNotifications {
 public:
  LocalNotificationsStandIn(Context& device, std::shared_ptr<NotificationCentre> centre = nullptr);

  // Installs a new stand-in as the device's service and returns it.
  static LocalNotificationsStandIn& InstallOn(Context& device, std::shared_ptr<NotificationCentre> centre = nullptr);

  void Schedule(const LocalNotification& notification) override;
  void CancelAll() override;

  const std::vector<ScheduledNotification>& pending() const { return m_centre->pending; }
  int cancelAllCalls() const { return m_centre->cancelAllCalls; }
  // Every notification ever scheduled through this stand-in, cancelled ones included.
  const std::vector<LocalNotification>& scheduled() const { return m_scheduled; }
  const std::shared_ptr<NotificationCentre>& centre() const { return m_centre; }

 private:
  Context& m_device;
  std::shared_ptr<NotificationCentre> m_centre;
  std::vector<LocalNotification> m_scheduled;
};

}  // namespace engine
