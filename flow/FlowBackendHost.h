#pragma once

#include "account/backend/IBackendClientHost.h"

class GameSingleton;

// What the game flow gives the backend client: the account mirror, the states, the HUD and its
// popups, the battle context and its network session.
class FlowBackendHost : public IBackendClientHost {
 public:
  explicit FlowBackendHost(GameSingleton& root) : m_root(&root) {}

  qvJsonObjectPtr GetLoginParams() override;
  WornCustomisation GetWornCustomisation() override;
  void RecordPurchase(const std::string& sItemId, const std::string& sPaymentData,
                      const std::string& sAdditionalData) override;
  void SetFreeAds() override;
  void LogAnalyticsEvent(const std::string& sCategory, const std::string& sAction, const std::string& sLabel,
                         int nValue) override;
  void ShowWaitingMask() override;
  std::string GetCurrentStateName() override;
  void StopNetworkSession() override;
  void EnterWaitState() override;
  void ResetTransitionCurtain() override;
  void ResetBattle() override;
  void ShowErrorPopup(ErrorPopupType eType) override;
  void LaunchMatchMaking() override;
  bool WillBeAnInstructorGame() override;
  bool IsBotGame() override;
  bool IsFriendDuel() override;
  void SetDuelInfo(bool bFriendlyDuel, int nDuelId, int nOpponentId) override;
  void ClearDuelRequest() override;
  void SetBattleWebIds(int nBattleId, std::optional<int> nMiniGameId) override;
  void SetLeaderBoardValid() override;

  void HideHandCursor() override;
  void ShowInfoPopup(const std::string& sText) override;
  void HideWaitingMask() override;
  void EnterInitState() override;
  void HideQuestsPopup() override;
  void HidePostPopup() override;
  void ShowFacebookConfirmPopup(const qvJsonObjectPtr& userDatas) override;

 private:
  GameSingleton* m_root;  // the host lives on the root and dies with it
};
