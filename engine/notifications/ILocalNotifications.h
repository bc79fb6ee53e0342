#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Math.h"

namespace engine {

class Context;

// The small icons the notification plugin can show; the game uses its own.
enum class NotificationIcon { Default = 0, Mv = 6 };

struct LocalNotification {
  std::int64_t delayMs = 0;
  std::string title;
  std::string text;
  Color colour{1, 1, 1, 1};
  NotificationIcon icon = NotificationIcon::Default;
};

// The device's local notifications as the game calls them. Scheduled notifications belong to the
// device, not to the run: they stand until cancelled.
class ILocalNotifications {
 public:
  virtual ~ILocalNotifications() = default;
  virtual void Schedule(const LocalNotification& notification) = 0;
  virtual void CancelAll() = 0;

  // The device's service: the stand-in unless another one was installed.
  static ILocalNotifications& Of(Context& device);
  static void Install(Context& device, std::unique_ptr<ILocalNotifications> service);
};

}  // namespace engine
