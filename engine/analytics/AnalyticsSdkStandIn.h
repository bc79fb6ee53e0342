#pragma once

#include <vector>

#include "engine/analytics/IAnalyticsSdk.h"

namespace engine {

// Analytics on a machine that sends nothing anywhere: the calls are only recorded.
class AnalyticsSdkStandIn final : public IAnalyticsSdk {
 public:
  // Installs a new stand-in as the device's SDK and returns it.
  static AnalyticsSdkStandIn& InstallOn(Context& device);

  void StartSession() override { ++m_sessions; }
  void LogEvent(const AnalyticsEvent& event) override { m_events.push_back(event); }
  void LogScreen(const std::string& title) override { m_screens.push_back(title); }

  int sessions() const { return m_sessions; }
  const std::vector<AnalyticsEvent>& events() const { return m_events; }
  const std::vector<std::string>& screens() const { return m_screens; }

 private:
  std::vector<AnalyticsEvent> m_events;
  std::vector<std::string> m_screens;
  int m_sessions = 0;
};

}  // namespace engine
