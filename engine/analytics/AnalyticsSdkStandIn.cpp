#include "engine/analytics/AnalyticsSdkStandIn.h"

#include "engine/Context.h"

namespace engine {

namespace {
struct AnalyticsSdkSlot {
  std::unique_ptr<IAnalyticsSdk> sdk;
};
}  // namespace

IAnalyticsSdk& IAnalyticsSdk::Of(Context& device) {
  auto& slot = device.registry().Get<AnalyticsSdkSlot>();
  if (!slot.sdk) slot.sdk = std::make_unique<AnalyticsSdkStandIn>();
  return *slot.sdk;
}

void IAnalyticsSdk::Install(Context& device, std::unique_ptr<IAnalyticsSdk> sdk) {
  device.registry().Get<AnalyticsSdkSlot>().sdk = std::move(sdk);
}

AnalyticsSdkStandIn& AnalyticsSdkStandIn::InstallOn(Context& device) {
  auto sdk = std::make_unique<AnalyticsSdkStandIn>();
  AnalyticsSdkStandIn& standIn = *sdk;
  Install(device, std::move(sdk));
  return standIn;
}

}  // namespace engine
