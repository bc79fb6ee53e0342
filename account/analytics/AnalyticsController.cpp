/*
 * Passes session starts and usage events straight on to the current device's analytics SDK,
 * keeping no state of its own between calls.
 */
#include "account/analytics/AnalyticsController.h"

#include <cstdint>

#include "engine/Context.h"
#include "engine/analytics/IAnalyticsSdk.h"

engine::IAnalyticsSdk& AnalyticsController::Analytics() {
  return engine::IAnalyticsSdk::Of(engine::Context::Require());
}

void AnalyticsController::LogEvent(const std::string& sCat, const std::string& sAction, const std::string& sLabel,
                                   int nValue) {
  // The braces follow the event's field order, and the count is widened to 64 bits.
  Analytics().LogEvent({sCat, sAction, sLabel, static_cast<std::int64_t>(nValue)});
}

void AnalyticsController::LogScreen(const std::string& sTitle) { (void)sTitle; }

void AnalyticsController::Init() { Analytics().StartSession(); }
