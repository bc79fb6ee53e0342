#include "engine/ads/Advertising.h"

#include "engine/Context.h"
#include "engine/DeviceService.h"
#include "engine/ads/ScriptedAdvertising.h"

namespace engine {

Advertising& Advertising::Of(Context& device) {
  return DeviceService<Advertising>::Of(device, [&device] { return std::make_unique<ScriptedAdvertising>(device); });
}

void Advertising::Install(Context& device, std::unique_ptr<Advertising> service) {
  DeviceService<Advertising>::Install(device, std::move(service));
}

}  // namespace engine
