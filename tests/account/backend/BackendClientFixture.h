/*
 * Gives backend tests a client wired to a scripted HTTP client, so that they can queue replies,
 * step frames and inspect both the posted requests and the results given to handlers. A test calls
 * a sender, queues the reply with Answer or AnswerStatus, then calls Pump, and the recorders
 * append what they were handed to m_results. Requests are read back from the sRequest form field,
 * as raw text or as parsed JSON.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/backend/NetworkBDDManager.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/http/FakeHttpClient.h"
#include "tests/account/backend/RecordingBackendHost.h"
#include "tests/testing/Testing.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace backend_testing {

using Method = NetworkBDDManager::RequestMethod;
using Error = NetworkBDDManager::RequestError;
using Handler = NetworkBDDManager::ReplyHandler;

// Builds the reply by plain concatenation: Envelope("shop.buyItem", 0) gives
// {"sMethod":"shop.buyItem","nError":0,"oParams":{}}. Nothing is escaped, so sMethod must need no
// escaping and sParams must itself be valid JSON.
inline std::string Envelope(const std::string& sMethod, int nError, const std::string& sParams = "{}") {
  return R"({"sMethod":")" + sMethod + R"(","nError":)" + std::to_string(nError) + R"(,"oParams":)" + sParams + "}";
}

// The envelope the client posted as its n-th request ("sRequest"), or null.
inline qvJsonObjectPtr PostedEnvelope(const engine::FakeHttpClient& fake, std::size_t nPost) {
  for (const auto& field : fake.posts().at(nPost).fields)
    if (field.name == "sRequest") return qvJSON::Deserialize(field.value).AsObject();
  return nullptr;
}
inline std::string PostedMethod(const engine::FakeHttpClient& fake, std::size_t nPost) {
  return qvDicTools::GetValueString(PostedEnvelope(fake, nPost), "sMethod", "");
}
// Starts at index nFrom; when that is at or past the number of posts, the result is empty.
inline std::vector<std::string> PostedMethods(const engine::FakeHttpClient& fake, std::size_t nFrom) {
  std::vector<std::string> methods;
  for (std::size_t n = nFrom; n < fake.posts().size(); ++n) methods.push_back(PostedMethod(fake, n));
  return methods;
}

// One result as a handler saw it.
struct SeenResult {
  std::string sMethod;
  Error eError;
  qvJsonObjectPtr params;
};

// The backend client on one device, over the scripted HTTP client, with a recording host and a
// recorder in every handler slot.
class BackendClientTest : public testing_support::DeviceTest {
 protected:
  BackendClientTest() {
    device().application().SetDeviceUniqueIdentifier("device-A");
    IBackendClientHost::Register(m_host);
    // Slot 0 gets no recorder. The others share one list, so m_results keeps the order of the
    // calls across all slots.
    for (std::size_t n = 1; n < NetworkBDDMethods::kReplyHandlerCount; ++n) {
      m_bdd.SetReplyHandler(static_cast<Handler>(n), [this](const NetworkBDDManager::NetMessage& result) {
        m_results.push_back(
            {std::string(NetworkBDDMethods::WireName(result.eMethod)), result.eError, result.sParamDic});
      });
    }
  }

  void Answer(const std::string& sMethod, int nError, const std::string& sParams = "{}") {
    m_fake.QueueBody(Envelope(sMethod, nError, sParams));
  }
  void AnswerStatus(long nStatus) { m_fake.QueueReply(engine::HttpResponse::FromStatus(nStatus, "busy")); }
  // Enough frames for a queued reply to reach its handler.
  void Pump() { Step(4); }

  // Logs in as `nUserId` with the session "session-1".
  void LogIn(int nUserId = 42, std::uint32_t nLastUpdate = 0) {
    // The request goes out first and its reply is queued after it; Pump then runs the frames that
    // bring the reply to the client.
    m_bdd.UserLogin();
    Answer("user.login", 0,
           R"({"PHPSESSID":"session-1","nUserId":)" + std::to_string(nUserId) + R"(,"lastUpdate":)" +
               std::to_string(nLastUpdate) + R"(,"sPlayerName":"","sUserDatas":""})");
    Pump();
    // A failure here returns from LogIn only; the calling test goes on unless it checks for fatal
    // failures itself.
    ASSERT_EQ(m_bdd.nUserId(), nUserId);
  }

  std::size_t PostCount() const { return m_fake.posts().size(); }
  const engine::HttpFormField* Field(std::size_t nPost, const std::string& sName) const {
    for (const auto& field : m_fake.posts().at(nPost).fields)
      if (field.name == sName) return &field;
    return nullptr;
  }
  // The post must carry an sRequest field, as the pointer from Field is used without a null check.
  std::string RequestText(std::size_t nPost) const { return Field(nPost, "sRequest")->value; }
  std::string MethodOf(std::size_t nPost) const { return PostedMethod(m_fake, nPost); }
  std::vector<std::string> MethodsPosted(std::size_t nFrom = 0) const { return PostedMethods(m_fake, nFrom); }
  // Counts by wire name whatever the error code, so failed results are included.
  std::size_t CountResults(const std::string& sMethod) const {
    std::size_t n = 0;
    for (const auto& result : m_results) n += result.sMethod == sMethod ? 1 : 0;
    return n;
  }

  // Members are built in this order, so the fake client is installed before the manager component
  // is added, and all of them exist when the constructor body registers the host.
  engine::FakeHttpClient& m_fake = engine::FakeHttpClient::InstallOn(device());
  std::shared_ptr<RecordingBackendHost> m_host = std::make_shared<RecordingBackendHost>();
  NetworkBDDManager& m_bdd = scene().CreateObject("GameSingleton").AddComponent<NetworkBDDManager>();
  std::vector<SeenResult> m_results;
};

}  // namespace backend_testing
