#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/backend/NetworkBDDManager.h"
#include "account/social/FacebookManager.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/http/FakeHttpClient.h"
#include "engine/social/SocialSdkStandIn.h"
#include "tests/account/backend/BackendClientFixture.h"
#include "tests/account/backend/RecordingBackendHost.h"
#include "tests/testing/Testing.h"
#include "toolkit/json/qvJSON.h"

namespace social_testing {

// The host as the social flow sees it: the popups and the waiting mask recorded.
class SocialHost : public backend_testing::RecordingBackendHost {
 public:
  // The data of the latest confirmation popup; null until one has been requested.
  qvJsonObjectPtr m_confirmDatas;
  void HideWaitingMask() override { m_calls.push_back("HideWaitingMask"); }
  void HidePostPopup() override { m_calls.push_back("HidePostPopup"); }
  void ShowFacebookConfirmPopup(const qvJsonObjectPtr& userDatas) override {
    m_calls.push_back("ShowFacebookConfirmPopup");
    m_confirmDatas = userDatas;
  }
  void EnterInitState() override { m_calls.push_back("EnterInitState"); }
};

// The backend client with its own reply handlers over the scripted HTTP client, and the social
// network's stand-in.
class SocialTest : public testing_support::DeviceTest {
 protected:
  SocialTest() {
    device().application().SetDeviceUniqueIdentifier("device-A");
    IBackendClientHost::Register(m_host);
    // The login's own mirroring is not what these tests look at.
    m_bdd.SetReplyHandler(NetworkBDDManager::ReplyHandler::onUserLogin, [](const NetworkBDDManager::NetMessage&) {});
  }

  void Answer(const std::string& sMethod, int nError, const std::string& sParams = "{}") {
    // nError 0 stands for success. The reply is only queued here and is handled during later
    // steps.
    m_fake.QueueBody(backend_testing::Envelope(sMethod, nError, sParams));
  }
  void Pump() { Step(4); }
  void LogIn() {
    m_bdd.UserLogin();
    Answer("user.login", 0, R"({"PHPSESSID":"session-1","nUserId":42,"sPlayerName":"","sUserDatas":""})");
    Pump();
    // A failed ASSERT in a helper returns from the helper only, so the calling test still runs on.
    ASSERT_TRUE(m_bdd.bLoggedIn());
  }
  std::size_t PostCount() const { return m_fake.posts().size(); }
  qvJsonObjectPtr Envelope(std::size_t nPost) const { return backend_testing::PostedEnvelope(m_fake, nPost); }
  std::string MethodOf(std::size_t nPost) const { return backend_testing::PostedMethod(m_fake, nPost); }
  // Gives "<absent>" when the key is missing, which keeps it apart from a parameter sent empty.
  std::string ParamOf(std::size_t nPost, const char* sKey) const {
    return qvDicTools::GetValueString(qvDicTools::GetValueDictionary(Envelope(nPost), "oParams"), sKey, "<absent>");
  }
  std::vector<std::string> MethodsPosted(std::size_t nFrom = 0) const {
    std::vector<std::string> methods;
    for (std::size_t n = nFrom; n < PostCount(); ++n) methods.push_back(MethodOf(n));
    return methods;
  }
  FacebookManager& facebook() { return *FacebookManager::instance(); }

  engine::FakeHttpClient& m_fake = engine::FakeHttpClient::InstallOn(device());
  engine::SocialSdkStandIn& m_social = engine::SocialSdkStandIn::InstallOn(device());
  std::shared_ptr<SocialHost> m_host = std::make_shared<SocialHost>();
  NetworkBDDManager& m_bdd = scene().CreateObject("GameSingleton").AddComponent<NetworkBDDManager>();
};

}  // namespace social_testing
