#include "flow/FlowBackendHost.h"

#include "account/analytics/AnalyticsController.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "flow/GameSingleton.h"
#include "flow/battle/BattleContext.h"

namespace {
void Skipped(const std::string& sWhat) { engine::LogInfo("Backend host: " + sWhat + " (not in this build)"); }
}  // namespace

qvJsonObjectPtr FlowBackendHost::GetLoginParams() {
  return PlayerData::instance()->ToDictionary(NetworkBDDManager::RequestMethod::UserLogin);
}

IBackendClientHost::WornCustomisation FlowBackendHost::GetWornCustomisation() {
  const auto player = PlayerData::instance();
  WornCustomisation worn{player->blasonId(), player->titleId(), {}};
  for (const auto& sId : player->emoticonesId()) worn.sEmoticones.push_back(sId);
  return worn;
}

void FlowBackendHost::RecordPurchase(const std::string& sItemId, const std::string& sPaymentData,
                                     const std::string& sAdditionalData) {
  PlayerData::instance()->AddPurchase(sItemId, sPaymentData, sAdditionalData);
}

void FlowBackendHost::SetFreeAds() { PlayerData::instance()->freeAds(true); }

void FlowBackendHost::LogAnalyticsEvent(const std::string& sCategory, const std::string& sAction,
                                        const std::string& sLabel, int nValue) {
  AnalyticsController::instance()->LogEvent(sCategory, sAction, sLabel, nValue);
}
void FlowBackendHost::ShowWaitingMask() { Skipped("waiting mask"); }

std::string FlowBackendHost::GetCurrentStateName() {
  return std::string(m_root->gameStateMachine().GetTypeOfCurrentState());
}

void FlowBackendHost::StopNetworkSession() { Skipped("network session stop"); }
void FlowBackendHost::EnterWaitState() { Skipped("wait state"); }
void FlowBackendHost::ResetTransitionCurtain() { Skipped("transition curtain"); }
void FlowBackendHost::ResetBattle() { Skipped("battle reset"); }
void FlowBackendHost::LaunchMatchMaking() { Skipped("match making"); }
void FlowBackendHost::ShowErrorPopup(ErrorPopupType eType) {
  engine::LogWarning("Backend host: error popup " + std::to_string(static_cast<int>(eType)) +
                     " (no popup in this build)");
}

bool FlowBackendHost::IsBotGame() { return BattleContext::instance()->IsBotGame(); }
bool FlowBackendHost::IsFriendDuel() { return BattleContext::instance()->isFriendDuel(); }
