#include "engine/notifications/LocalNotificationsStandIn.h"

#include "engine/Context.h"
#include "engine/DeviceService.h"
#include "engine/Log.h"

namespace engine {

ILocalNotifications& ILocalNotifications::Of(Context& device) {
  return DeviceService<ILocalNotifications>::Of(
      device, [&device] { return std::make_unique<LocalNotificationsStandIn>(device); });
}

void ILocalNotifications::Install(Context& device, std::unique_ptr<ILocalNotifications> service) {
  DeviceService<ILocalNotifications>::Install(device, std::move(service));
}

// A null centre is replaced by a fresh one, so the methods can use m_centre unchecked.
LocalNotificationsStandIn::LocalNotificationsStandIn(Context& device, std::shared_ptr<NotificationCentre> centre)
    : m_device(device), m_centre(centre ? std::move(centre) : std::make_shared<NotificationCentre>()) {}

LocalNotificationsStandIn& LocalNotificationsStandIn::InstallOn(Context& device,
                                                                std::shared_ptr<NotificationCentre> centre) {
  auto service = std::make_unique<LocalNotificationsStandIn>(device, std::move(centre));
  // Taken before the move: ownership passes to the device, but the object stays at its address.
  LocalNotificationsStandIn& standIn = *service;
  Install(device, std::move(service));
  return standIn;
}

void LocalNotificationsStandIn::Schedule(const LocalNotification& notification) {
  m_scheduled.push_back(notification);
  // A negative delay shows at once, as the platforms do.
  const std::int64_t delayMicros = notification.delayMs > 0 ? notification.delayMs * 1000 : 0;
  // A delay of 1500 ms adds 1500000 microseconds to the device's UTC time. The entry stays pending
  // after that time has passed, until CancelAll.
  m_centre->pending.push_back({notification, m_device.time().UtcNowMicros() + delayMicros});
  LogInfo("Notification stand-in: \"" + notification.title + "\" scheduled in " + std::to_string(notification.delayMs) +
          " ms");
}

void LocalNotificationsStandIn::CancelAll() {
  // Counted even when nothing is pending.
  ++m_centre->cancelAllCalls;
  m_centre->pending.clear();
}

}  // namespace engine
