/*
 * Runs the game's backend client and its social manager against a loopback server, with the social
 * network replaced by a scripted one. The server and that network share one token verifier, so a
 * token the network hands out is one the server can check. Replies are collected by a result
 * callback, and WaitFor steps frames and polls the server until the wanted method appears. The
 * tests cover refused tokens, switching to a linked account, bringing in friends, and unlinking.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/backend/NetworkBDDManager.h"
#include "account/social/FacebookManager.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/social/SocialSdkStandIn.h"
#include "services/backend/BackendServer.h"
#include "tests/account/social/SocialTesting.h"
#include "tests/testing/Testing.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace {

using Manager = NetworkBDDManager;
using Login = engine::SocialLoginScript;

struct Reply {
  std::string sMethod;
  // Starts at -1 so that a reply that did not arrive cannot pass for success, which is 0.
  int nError = -1;
  qvJsonObjectPtr params;
};

// The game's backend client with its own social reply handlers, over loopback HTTP, against the
// stand-in that shares the social network's token record.
class BackendSocialFlowTest : public testing_support::DeviceTest {
 protected:
  BackendSocialFlowTest() {
    m_config.fnLog = [this](engine::LogType, const std::string& line) { m_serviceLog.push_back(line); };
    // The verifier has to be in the configuration before the server is built from it.
    m_config.pSocialVerifier = m_verifier;
    m_server = std::make_unique<backend::BackendServer>(m_config);
    EXPECT_EQ(m_server->Start(), "");
    device().application().SetDeviceUniqueIdentifier("device-A");
    IBackendClientHost::Register(m_host);
    m_social.AttachVerifier(m_verifier);
    // The login's mirroring of the account is not what these tests look at.
    m_bdd.SetReplyHandler(Manager::ReplyHandler::onUserLogin, [](const Manager::NetMessage&) {});
    m_bdd.SetServerUrl(m_server->BaseUrl() + "/Merryvale/request.php");
    // Keeps replies in order of arrival and under their wire names, so that WaitFor can search
    // them by text.
    m_bdd.AddResultCallback([this](const Manager::NetMessage& result) {
      m_replies.push_back({std::string(NetworkBDDMethods::WireName(result.eMethod)), static_cast<int>(result.eError),
                           result.sParamDic});
    });
  }

  bool RunUntilReplies(std::size_t n) {
    return sim().RunUntil(
        [&] {
          m_server->Poll(0);
          return m_replies.size() >= n;
        },
        400);
  }
  // Frames until that method has been answered.
  Reply WaitFor(const std::string& sMethod) {
    // The list is searched before a frame is run, so a reply that is already there is returned at
    // once. The first match wins: clear m_replies before sending a method a second time, or the
    // older reply is returned.
    for (int nFrame = 0; nFrame < 400; ++nFrame) {
      for (const Reply& reply : m_replies)
        if (reply.sMethod == sMethod) return reply;
      m_server->Poll(0);
      Step();
    }
    ADD_FAILURE() << "no reply to " << sMethod;
    return {};
  }
  int LogIn() {
    // Drops older replies, so a repeated login waits for its own answer.
    m_replies.clear();
    m_bdd.UserLogin();
    const Reply reply = WaitFor("user.login");
    EXPECT_EQ(reply.nError, 0);
    return m_bdd.nUserId();
  }
  // An account on another device, linked to a social account, straight through the server.
  int OtherAccountLinkedTo(const std::string& sFacebookId, const std::string& sToken) {
    // Goes to the dispatcher directly and not through m_bdd, so the client under test keeps its
    // own device, session and list of replies.
    const qvJsonObjectPtr login = Dispatch(
        R"({"sMethod":"user.login","oParams":{"sVersion":"17","sUniqueDeviceId":"device-B","eSource":1,"nUserId":-1}})",
        "");
    const std::string sSession = qvDicTools::GetValueString(login, "PHPSESSID", "");
    // The verifier must know the pair of id and token before the link request, which is refused
    // otherwise.
    m_verifier->Accept(sFacebookId, sToken);
    const qvJsonObjectPtr link = Dispatch(R"({"sMethod":"user.setFacebook","oParams":{"sUniqueDeviceId":"device-B",)"
                                          R"("sFacebookId":")" +
                                              sFacebookId + R"(","sFacebookToken":")" + sToken + R"("}})",
                                          sSession);
    EXPECT_TRUE(qvDicTools::GetValueBool(link, "bOk", false));
    return qvDicTools::GetValueInt32(login, "nUserId", -1);
  }
  qvJsonObjectPtr Dispatch(const std::string& sRequest, const std::string& sSession) {
    const qvJsonObjectPtr envelope =
        qvJSON::Deserialize(m_server->dispatcher().Dispatch(sRequest, sSession)).AsObject();
    return qvDicTools::GetValueDictionary(envelope, "oParams");
  }
  // A social request as a client may build it: a forged one leaves the token out or takes another.
  Reply SendRaw(Manager::RequestMethod eMethod, const std::string& sFacebookId, const std::string& sToken) {
    m_replies.clear();
    auto params = qvMakeJsonObject();
    params->Set("sUniqueDeviceId", "device-A");
    params->Set("sFacebookId", sFacebookId);
    // An empty token leaves the field out altogether, which is a different request from one with
    // an empty field.
    if (!sToken.empty()) params->Set("sFacebookToken", sToken);
    m_bdd.AddRequest(eMethod, params, true, nullptr);
    return WaitFor(std::string(NetworkBDDMethods::WireName(eMethod)));
  }
  FacebookManager& facebook() { return *FacebookManager::instance(); }

  std::shared_ptr<engine::SocialTokenVerifier> m_verifier = std::make_shared<engine::SocialTokenVerifier>();
  backend::BackendConfig m_config;
  std::vector<std::string> m_serviceLog;
  // Declared after the log and the configuration, and so destroyed before them: the server's log
  // callback writes into m_serviceLog.
  std::unique_ptr<backend::BackendServer> m_server;
  std::shared_ptr<social_testing::SocialHost> m_host = std::make_shared<social_testing::SocialHost>();
  engine::SocialSdkStandIn& m_social = engine::SocialSdkStandIn::InstallOn(device());
  Manager& m_bdd = scene().CreateObject("GameSingleton").AddComponent<Manager>();
  std::vector<Reply> m_replies;
};

TEST_F(BackendSocialFlowTest, ASocialIdWithoutItsTokenIsRefused) {
  const int nVictim = OtherAccountLinkedTo("fb-victim", "tok-victim");
  const int nOwn = LogIn();
  // A genuine token, but for another social id. Presenting it with fb-victim below shows that the
  // pair is checked and not just the token.
  m_verifier->Accept("fb-mine", "tok-mine");
  struct Case {
    Manager::RequestMethod eMethod;
    const char* sToken;
  };
  // Both requests are tried without a token and with one that belongs to another id; linking is
  // also tried with a token the verifier was not told about.
  const Case cases[] = {
      {Manager::RequestMethod::UserSetFacebook, ""},
      {Manager::RequestMethod::UserSetFacebook, "tok-mine"},
      {Manager::RequestMethod::UserSetFacebook, "made-up"},
      {Manager::RequestMethod::UserContinueFacebook, ""},
      {Manager::RequestMethod::UserContinueFacebook, "tok-mine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NetworkBDDMethods::WireName(c.eMethod)) + " token '" + c.sToken + "'");
    const Reply reply = SendRaw(c.eMethod, "fb-victim", c.sToken);
    EXPECT_EQ(reply.nError, 5);
    EXPECT_FALSE(qvDicTools::GetValueDictionary(reply.params, "userDatas")) << "nothing of the victim is shown";
  }
  // The refused requests must not have moved the device's binding to another account.
  EXPECT_EQ(LogIn(), nOwn) << "the device still logs in to its own account";
  EXPECT_NE(nOwn, nVictim);
}

TEST_F(BackendSocialFlowTest, SwitchingToTheAccountOfTheSocialAccountLoadsItAtTheNextLogin) {
  const int nOther = OtherAccountLinkedTo("fb-2", "tok-2");
  const int nOwn = LogIn();
  ASSERT_NE(nOwn, nOther);

  // Sets the outcome of the login that LoginFB starts on the next line.
  m_social.ScriptLogin(Login::Success("fb-2", "tok-2"));
  facebook().LoginFB(FacebookManager::fbConnectionFrom::none);
  // The answer is 0 although fb-2 belongs to another account: the client is told whose it is and
  // asks the player, and nothing is switched yet.
  EXPECT_EQ(WaitFor("user.setFacebook").nError, 0);
  ASSERT_EQ(m_host->CallsStartingWith("ShowFacebookConfirmPopup").size(), 1u);
  EXPECT_EQ(qvDicTools::GetValueInt32(m_host->m_confirmDatas, "nUserId", -1), nOther);

  // The player continues with that account.
  facebook().GetInfos();
  m_bdd.UserContinueFacebook();
  EXPECT_EQ(WaitFor("user.continueFacebook").nError, 0);
  EXPECT_EQ(m_host->CallsStartingWith("EnterInitState").size(), 1u);
  // The same device now logs in to the other account, so continuing has moved its binding on the
  // server.
  EXPECT_EQ(LogIn(), nOther);
}

TEST_F(BackendSocialFlowTest, AKeptSessionLinksAndBringsInTheFriendsWhoPlay) {
  const int nFriend = OtherAccountLinkedTo("fb-2", "tok-2");
  const int nOwn = LogIn();
  // With a session kept from before, InitFB links the account without the player logging in again.
  m_social.ScriptKeptSession({"fb-1", "tok-1"});
  // fb-2 was linked to an account above and fb-3 was not, so the two friends cover both outcomes
  // of the profile request.
  m_social.ScriptFriends({{"Robin", "fb-2"}, {"Not Playing", "fb-3"}});
  facebook().InitFB();
  EXPECT_EQ(WaitFor("user.setFacebook").nError, 0);
  EXPECT_EQ(WaitFor("user.getFacebookuserProfile").nError, 0);

  ASSERT_TRUE(facebook().fbFriends().has_value());
  const auto& friends = *facebook().fbFriends();
  // Both friends stay in the list. The one who plays gets a user id from the server, the other has
  // no data.
  ASSERT_EQ(friends.size(), 2u);
  EXPECT_EQ(qvDicTools::GetValueInt32(friends.at("fb-2").m_mvData, "nFriendUserId", -1), nFriend);
  EXPECT_FALSE(friends.at("fb-3").m_mvData);

  // The link holds: proving fb-1 again is this account's own.
  const Reply reply = SendRaw(Manager::RequestMethod::UserSetFacebook, "fb-1", "tok-1");
  EXPECT_EQ(reply.nError, 0);
  EXPECT_TRUE(qvDicTools::GetValueBool(reply.params, "bOk", false)) << "already this account's";
  EXPECT_EQ(LogIn(), nOwn);
}

TEST_F(BackendSocialFlowTest, UnlinkingNeedsNoTokenAndFreesTheSocialAccount) {
  LogIn();
  m_social.ScriptKeptSession({"fb-1", "tok-1"});
  facebook().InitFB();
  EXPECT_EQ(WaitFor("user.setFacebook").nError, 0);
  // The reply to the linking has the same method name, and WaitFor would return it as the answer
  // to the unlinking.
  m_replies.clear();
  // False asks for the link to be removed; no token is needed for that.
  m_bdd.UserSetFacebook(false);
  const Reply unlink = WaitFor("user.setFacebook");
  EXPECT_EQ(unlink.nError, 0);
  EXPECT_TRUE(qvDicTools::GetValueBool(unlink.params, "bOk", false));
  // The verifier still accepts this token, so the refusal comes from the missing link and not from
  // the proof.
  const Reply cont = SendRaw(Manager::RequestMethod::UserContinueFacebook, "fb-1", "tok-1");
  EXPECT_EQ(cont.nError, 5) << "no account is linked any more";
}

}  // namespace
