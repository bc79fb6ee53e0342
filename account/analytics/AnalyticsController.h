#pragma once

#include <string>

#include "toolkit/qvSingletonComponent.h"

namespace engine {
class IAnalyticsSdk;
}

// Forwards the game's few usage events to the device's analytics SDK; nothing in the game reads
// them back.
class AnalyticsController : public qvSingletonComponent<AnalyticsController> {
 public:
  void LogEvent(const std::string& sCat, const std::string& sAction, const std::string& sLabel, int nValue);
  // Screens are not tracked; the call stays so screens can keep reporting themselves.
  void LogScreen(const std::string& sTitle);
  void Init();

 private:
  // The SDK is the device's, so it is looked up at each call rather than held.
  static engine::IAnalyticsSdk& Analytics();
};
