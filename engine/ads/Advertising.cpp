#include "engine/ads/Advertising.h"

#include "engine/Context.h"
#include "engine/ads/ScriptedAdvertising.h"

namespace engine {

namespace {

struct AdvertisingSlot {
  std::unique_ptr<Advertising> service;
};

}  // namespace

Advertising& Advertising::Of(Context& device) {
  auto& slot = device.registry().Get<AdvertisingSlot>();
  if (!slot.service) slot.service = std::make_unique<ScriptedAdvertising>(device);
  return *slot.service;
}

void Advertising::Install(Context& device, std::unique_ptr<Advertising> service) {
  device.registry().Get<AdvertisingSlot>().service = std::move(service);
}

}  // namespace engine
