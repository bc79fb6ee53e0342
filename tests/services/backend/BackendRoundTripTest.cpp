/*
 * Sends JSON-RPC requests from the game's client to a backend server in the same process, over a
 * loopback socket. Send starts the request as a routine on a host component, then frames and
 * server polls take turns until the reply callback has run. The first test logs in and reuses the
 * same client, so the session it gained travels with the next request. The second points another
 * client at a listener that does not answer and checks how the retries end.
 */
#include <gtest/gtest.h>

#include "engine/Scene.h"
#include "engine/http/HttpClient.h"
#include "services/backend/BackendServer.h"
#include "tests/engine/http/LoopbackPeers.h"
#include "tests/testing/Testing.h"
#include "toolkit/json/qvNetJSONRPC.h"

namespace {

using Error = qvNetJSONRPC::RequestError;
using NetMessage = qvNetJSONRPC::NetMessage;

class Host : public engine::Component {};

// The game's transport over real loopback HTTP (libcurl) to the in-process stand-in, which this
// thread pumps between frames.
class BackendRoundTripTest : public testing_support::DeviceTest {
 protected:
  BackendRoundTripTest() {
    EXPECT_EQ(m_server.Start(), "");
    m_rpc.SetServerUrl(m_server.BaseUrl() + "/Merryvale/request.php");
    m_server.dispatcher().Register("test.whoami", true, [](backend::BackendCall& call) {
      auto params = qvMakeJsonObject();
      params->Set("nUserId", call.nUserId);
      return backend::BackendResult::Ok(params);
    });
  }
  // If maxFrames pass without a reply, the expectation fails and a message with an empty method
  // comes back, so the caller's own checks can still run.
  NetMessage Send(qvNetJSONRPC& rpc, NetMessage request, bool bGetSession, int maxFrames = 200) {
    std::optional<NetMessage> reply;
    m_host.StartRoutine(
        rpc.SendWebRequestAsync(std::move(request), {}, bGetSession, [&](const NetMessage& r) { reply = r; }));
    EXPECT_TRUE(sim().RunUntil(
        [&] {
          m_server.Poll(0);
          return reply.has_value();
        },
        maxFrames));
    return reply.value_or(NetMessage("", false));
  }

  backend::BackendServer m_server{backend::BackendConfig{}};
  qvNetJSONRPC m_rpc{"", true};
  Host& m_host = scene().CreateObject("host").AddComponent<Host>();
};

TEST_F(BackendRoundTripTest, LoginOverLoopbackGivesTheAccountAndASessionForLaterRequests) {
  NetMessage login("user.login", true);
  login.SetParam("sVersion", "17");
  login.SetParam("sUniqueDeviceId", "device-42");
  login.SetParam("eSource", 1);
  login.SetParam("nUserId", -1);
  const NetMessage reply = Send(m_rpc, login, true);
  ASSERT_EQ(reply.eError, Error::None);
  EXPECT_EQ(reply.sMethod, "user.login");
  const int nUserId = reply.GetParamInt32("nUserId");
  EXPECT_GT(nUserId, 0);
  EXPECT_TRUE(reply.GetParamBool("bNewUser"));
  EXPECT_EQ(reply.GetParamUInt32("questsRemainTime"), 3600u);
  EXPECT_TRUE(m_rpc.HasSession());
  EXPECT_FALSE(m_rpc.bHasFailed());

  // No user id is sent here, so the id that comes back can only stem from the session.
  const NetMessage who = Send(m_rpc, NetMessage("test.whoami", true), false);
  EXPECT_EQ(who.eError, Error::None);
  EXPECT_EQ(who.GetParamInt32("nUserId"), nUserId) << "the session travelled as SID";

  const NetMessage unknown = Send(m_rpc, NetMessage("user.notYetServed", true), false);
  EXPECT_EQ(static_cast<int>(unknown.eError), 5);
  EXPECT_EQ(unknown.sMethod, "user.notYetServed");
}

TEST_F(BackendRoundTripTest, HungServerEndsInTheTimeOutAfterThreeAttempts) {
  http_testing::SilentListener hung;
  qvNetJSONRPC rpc(hung.Url("/Merryvale/request.php"), true);
  // Room for three full timeouts, turned from seconds into frames, plus 64 spare ones. A timeout
  // of 30 s and a step of 0.02 s, for example, would give 4500 + 64 = 4564 frames.
  const int nFrames = static_cast<int>(3 * engine::HttpClient::kTotalTimeoutSeconds / sim().step()) + 64;
  const NetMessage reply = Send(rpc, NetMessage("user.login", true), true, nFrames);
  EXPECT_EQ(reply.eError, Error::GeneralError);
  EXPECT_TRUE(rpc.bHasFailed());
  EXPECT_EQ(rpc.nMaxConsecutiveFails(), 3);
  EXPECT_EQ(engine::HttpClient::Of(device()).ActiveCount(), 0u);
  // One error line per attempt, so the count shows the number of attempts made.
  EXPECT_EQ(CountLogged(engine::LogType::Error, "[NET] method=user.login"), 3u);
}

}  // namespace
