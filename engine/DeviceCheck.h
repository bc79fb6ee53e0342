#pragma once

#include <stdexcept>
#include <string_view>

namespace engine {

class Context;

// An object of one device used while another device is current: its callbacks would reach the
// other device's singletons and services, and a press would hit nothing on the wrong canvas.
class WrongDeviceError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

#if MERRYVALE_DEVICE_CHECKS
// Throws WrongDeviceError, naming both devices, when a device is current and it is not `owner`.
// With no current device there is nothing to mix up: set-up code may build a device from outside.
void CheckCurrentDevice(const Context& owner, std::string_view operation, std::string_view objectName);
inline constexpr bool kDeviceChecks = true;
#else
inline void CheckCurrentDevice(const Context&, std::string_view, std::string_view) {}
inline constexpr bool kDeviceChecks = false;
#endif

}  // namespace engine
