#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Context;

struct AnalyticsEvent {
  std::string category;
  std::string action;
  std::string label;
  std::int64_t value = 0;
  friend bool operator==(const AnalyticsEvent&, const AnalyticsEvent&) = default;
};

// The analytics SDK as the game calls it.
class IAnalyticsSdk {
 public:
  virtual ~IAnalyticsSdk() = default;
  virtual void StartSession() = 0;
  virtual void LogEvent(const AnalyticsEvent& event) = 0;
  virtual void LogScreen(const std::string& title) = 0;

  // The device's SDK: the stand-in unless another one was installed.
  static IAnalyticsSdk& Of(Context& device);
  static void Install(Context& device, std::unique_ptr<IAnalyticsSdk> sdk);
};

}  // namespace engine
