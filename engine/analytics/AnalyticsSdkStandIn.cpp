#include "engine/analytics/AnalyticsSdkStandIn.h"

#include "engine/Context.h"
#include "engine/DeviceService.h"

namespace engine {

IAnalyticsSdk& IAnalyticsSdk::Of(Context& device) {
  return DeviceService<IAnalyticsSdk>::Of(device, [] { return std::make_unique<AnalyticsSdkStandIn>(); });
}

void IAnalyticsSdk::Install(Context& device, std::unique_ptr<IAnalyticsSdk> sdk) {
  DeviceService<IAnalyticsSdk>::Install(device, std::move(sdk));
}

AnalyticsSdkStandIn& AnalyticsSdkStandIn::InstallOn(Context& device) {
  auto sdk = std::make_unique<AnalyticsSdkStandIn>();
  AnalyticsSdkStandIn& standIn = *sdk;
  Install(device, std::move(sdk));
  return standIn;
}

}  // namespace engine
