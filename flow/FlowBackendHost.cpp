#include "flow/FlowBackendHost.h"

#include "engine/Context.h"
#include "flow/GameParams.h"
#include "flow/GameSingleton.h"

namespace {
void Skipped(const std::string& sWhat) { engine::LogInfo("Backend host: " + sWhat + " (not in this build)"); }
}  // namespace

qvJsonObjectPtr FlowBackendHost::GetLoginParams() {
  // The account mirror keeps the user id of the last run; without it the login asks for a new one.
  auto params = std::make_shared<qvJsonObject>();
  params->Set("sVersion", qvJsonValue(GameParams::VERSION_NUMBER));
  params->Set("sUniqueDeviceId", qvJsonValue(engine::Context::Require().application().deviceUniqueIdentifier()));
  params->Set("eSource", qvJsonValue(std::int64_t{1}));
  params->Set("nUserId", qvJsonValue(std::int64_t{-1}));
  return params;
}

void FlowBackendHost::FetchSocialProfile() { Skipped("social profile"); }
void FlowBackendHost::RecordPurchase(const std::string&, const std::string&, const std::string&) {
  Skipped("purchase record");
}
void FlowBackendHost::SetFreeAds() { Skipped("free adverts"); }
void FlowBackendHost::LogAnalyticsEvent(const std::string&, const std::string&, const std::string&, int) {}
void FlowBackendHost::ShowWaitingMask() { Skipped("waiting mask"); }

std::string FlowBackendHost::GetCurrentStateName() {
  return std::string(m_root->gameStateMachine().GetTypeOfCurrentState());
}

void FlowBackendHost::StopNetworkSession() { Skipped("network session stop"); }
void FlowBackendHost::EnterWaitState() { Skipped("wait state"); }
void FlowBackendHost::ResetTransitionCurtain() { Skipped("transition curtain"); }
void FlowBackendHost::ResetBattle() { Skipped("battle reset"); }
void FlowBackendHost::ShowErrorPopup(ErrorPopupType eType) {
  engine::LogWarning("Backend host: error popup " + std::to_string(static_cast<int>(eType)) + " (no popup in this build)");
}
