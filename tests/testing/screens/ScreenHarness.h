#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "account/backend/IBackendClientHost.h"
#include "account/backend/NetworkBDDManager.h"
#include "engine/GameObject.h"
#include "engine/ads/ScriptedAdvertising.h"
#include "engine/http/FakeHttpClient.h"
#include "engine/social/SocialSdkStandIn.h"
#include "engine/sound/SoundSystem.h"
#include "engine/store/StoreSdkStandIn.h"
#include "engine/ui/EventSystem.h"
#include "flow/hud/HudManager.h"
#include "tests/testing/Testing.h"
#include "toolkit/json/qvJSON.h"

namespace screen_testing {

// The game around the backend client as the screens see it: the waiting mask and the error and
// info popups go to the HUD manager, like the game's own host; every call is recorded in order.
class ScreenBackendHost : public IBackendClientHost {
 public:
  std::vector<std::string> m_calls;
  std::string m_sStateName = "GameMainPlaceState";

  qvJsonObjectPtr GetLoginParams() override;
  // What the player wears, as the game's own host reads it.
  WornCustomisation GetWornCustomisation() override;
  void RecordPurchase(const std::string& sItemId, const std::string&, const std::string&) override {
    m_calls.push_back("RecordPurchase:" + sItemId);
  }
  void SetFreeAds() override { m_calls.push_back("SetFreeAds"); }
  void LogAnalyticsEvent(const std::string& sCategory, const std::string& sAction, const std::string&, int) override {
    m_calls.push_back("Analytics:" + sCategory + "/" + sAction);
  }
  void ShowWaitingMask() override;
  void HideWaitingMask() override;
  std::string GetCurrentStateName() override { return m_sStateName; }
  void StopNetworkSession() override { m_calls.push_back("StopNetworkSession"); }
  void EnterWaitState() override { m_calls.push_back("EnterWaitState"); }
  void ResetTransitionCurtain() override { m_calls.push_back("ResetTransitionCurtain"); }
  void ResetBattle() override { m_calls.push_back("ResetBattle"); }
  void ShowErrorPopup(ErrorPopupType eType) override;
  void ShowInfoPopup(const std::string& sText) override;
  void EnterInitState() override { m_calls.push_back("EnterInitState"); }
  void HideQuestsPopup() override { m_calls.push_back("HideQuestsPopup"); }
  void HidePostPopup() override { m_calls.push_back("HidePostPopup"); }
  // Opens the real confirmation popup set up with that account, as the game's host does.
  void ShowFacebookConfirmPopup(const qvJsonObjectPtr& userDatas) override;
};

// One device with the flow's and the screens' templates, the shipped texts, a HUD canvas on a
// manual clock, and recording stand-ins for everything outside the game: the URL opener (the
// application's record), sound (the sound system's record), adverts, the store, the social
// network and the HTTP transport under the real backend client. A screen test opens what it
// tests through the HUD manager, taps by path, steps frames and answers the backend by hand.
class ScreenTest : public testing_support::DeviceTest {
 protected:
  ScreenTest();
  ~ScreenTest() override;

  HudManager& Hud() { return *m_hud; }

  // The real backend client, made on first use on its own object with the recording host.
  NetworkBDDManager& Backend();
  ScreenBackendHost& BackendHost() { return *m_host; }
  engine::FakeHttpClient& Http() { return m_http; }
  engine::ScriptedAdvertising& Adverts() { return m_adverts; }
  engine::StoreSdkStandIn& Store() { return m_store; }
  engine::SocialSdkStandIn& Social() { return m_social; }
  engine::SoundSystem& Sound() { return engine::CurrentSoundSystem(); }
  const std::vector<std::string>& OpenedUrls() { return device().application().openedUrls(); }
  // How many one-shots of that path were asked for.
  std::size_t SoundsPlayed(const std::string& sPath);

  // The "sRequest" envelope of the n-th post (from 0), and its method; null and "" when absent.
  qvJsonObjectPtr PostedRequest(std::size_t nPost) const;
  std::string PostedMethod(std::size_t nPost) const;
  std::vector<std::string> PostedMethods(std::size_t nFrom = 0) const;
  // Answers the oldest unanswered post with that method's envelope, and steps until it is handled.
  void Reply(const std::string& sMethod, int nError, const std::string& sParamsJson = "{}");

  // The object at "Root/Child/Grandchild" (the first segment a scene root, else searched under
  // the HUD canvas), active or not; null when absent.
  engine::GameObject* Find(const std::string& sPath) const;
  // Taps the object at the path; a failed test when it is absent, inactive, covered or not hit.
  engine::ui::TapResult Tap(const std::string& sPath);
  void Step(int nFrames = 1) { DeviceTest::Step(nFrames); }
  // Steps until no animator of the scene is in a clip that has still to end (looping clips do not
  // count); false when that took more than nMaxFrames.
  bool FinishAnimations(int nMaxFrames = 600);

  template <class T>
  T* OpenPopup(NoMainPlacePopup ePopup, bool bUsePopupRootAnimator = false) {
    engine::GameObject* popup = m_hud->ShowNoMainPlacePopup(ePopup, bUsePopupRootAnimator);
    return popup != nullptr ? popup->GetComponent<T>() : nullptr;
  }

 private:
  engine::FakeHttpClient& m_http;
  engine::ScriptedAdvertising& m_adverts;
  engine::StoreSdkStandIn& m_store;
  engine::SocialSdkStandIn& m_social;
  std::shared_ptr<ScreenBackendHost> m_host = std::make_shared<ScreenBackendHost>();
  HudManager* m_hud = nullptr;
  NetworkBDDManager* m_backend = nullptr;
};

// Loads the shipped language files on the current device and selects the default language.
void LoadShippedTexts();

}  // namespace screen_testing
