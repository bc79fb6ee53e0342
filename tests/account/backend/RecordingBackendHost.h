/*
 * Stands in for the game behind IBackendClientHost, turning each action the client asks for into
 * one string in a shared log that a test reads afterwards. Arguments follow the method name after
 * a colon, separated by commas, so a whole call can be matched as text. Queries for the worn
 * customisation and the state name return the test's values and add nothing to the log.
 */
#pragma once

#include <string>
#include <vector>

#include "account/backend/IBackendClientHost.h"

namespace backend_testing {

// The game around the backend client, as a test sees it: every call is recorded in order, and
// the values it hands out are set by the test.
class RecordingBackendHost : public IBackendClientHost {
 public:
  std::vector<std::string> m_calls;
  std::string m_sStateName = "GameMainPlaceState";
  int m_nStoredUserId = -1;
  std::string m_sDeviceId = "device-A";
  WornCustomisation m_worn;

  qvJsonObjectPtr GetLoginParams() override {
    m_calls.push_back("GetLoginParams");
    auto params = qvMakeJsonObject();
    params->Set("sVersion", "17");
    params->Set("sUniqueDeviceId", m_sDeviceId);
    params->Set("eSource", 1);
    params->Set("nUserId", m_nStoredUserId);
    return params;
  }
  WornCustomisation GetWornCustomisation() override { return m_worn; }
  void RecordPurchase(const std::string& sItemId, const std::string& sPaymentData,
                      const std::string& sAdditionalData) override {
    m_calls.push_back("RecordPurchase:" + sItemId + "," + sPaymentData + "," + sAdditionalData);
  }
  void SetFreeAds() override { m_calls.push_back("SetFreeAds"); }
  void LogAnalyticsEvent(const std::string& sCategory, const std::string& sAction, const std::string& sLabel,
                         int nValue) override {
    m_calls.push_back("Analytics:" + sCategory + "," + sAction + "," + sLabel + "," + std::to_string(nValue));
  }
  void ShowWaitingMask() override { m_calls.push_back("ShowWaitingMask"); }
  std::string GetCurrentStateName() override { return m_sStateName; }
  void StopNetworkSession() override { m_calls.push_back("StopNetworkSession"); }
  void EnterWaitState() override {
    m_calls.push_back("EnterWaitState");
    // From here on GetCurrentStateName answers with the wait state, so a test that reuses the
    // object has to set the name back.
    m_sStateName = "GameWaitState";
  }
  void ResetTransitionCurtain() override { m_calls.push_back("ResetTransitionCurtain"); }
  void ResetBattle() override { m_calls.push_back("ResetBattle"); }
  void ShowErrorPopup(ErrorPopupType eType) override {
    m_calls.push_back("ShowErrorPopup:" + std::to_string(static_cast<int>(eType)));
  }

  // The calls that start with `prefix`, in order.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    // Searching backwards from position 0 can only match at the very start, so "Battle" does not
    // find "ResetBattle". An empty prefix returns the whole log.
    for (const auto& call : m_calls)
      if (call.rfind(prefix, 0) == 0) found.push_back(call);
    return found;
  }
};

}  // namespace backend_testing
