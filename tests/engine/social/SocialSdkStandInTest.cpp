#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/social/SocialSdkStandIn.h"
#include "tests/testing/Testing.h"

namespace {

using engine::SocialAccessToken;
using engine::SocialLoginResult;
using engine::SocialLoginScript;
using engine::SocialSdkStandIn;

const std::vector<std::string> kPermissions = {"public_profile", "email", "user_friends"};

class SocialSdkStandInTest : public testing_support::DeviceTest {
 protected:
  // The base fixture is built first, so device() can be used in the initialiser. The verifier is
  // attached in the body, when both members exist, and before any test starts a session that
  // should be entered in it.
  SocialSdkStandInTest() : m_sdk(SocialSdkStandIn::InstallOn(device())) { m_sdk.AttachVerifier(m_verifier); }

  // Runs one login through a frame and keeps what the SDK answered.
  void LogIn(SocialLoginScript answer) {
    // Scripted before the request, since a login without a scripted answer comes back as cancelled
    // with a warning.
    m_sdk.ScriptLogin(std::move(answer));
    m_sdk.LogInWithReadPermissions(kPermissions, [this](const SocialLoginResult* result) {
      ++m_nAnswers;
      m_bNullAnswer = result == nullptr;
      // A null answer leaves m_lastResult as it was, so a test that reads it after a null must
      // clear it beforehand.
      if (result) m_lastResult = *result;
    });
    Step();
  }

  // Every log line of the run, joined.
  std::string AllLogText() {
    std::string text;
    // Stack traces are included so that a secret showing up only in a trace is found as well.
    for (const auto& entry : device().log().history()) text += entry.message + "\n" + entry.stackTrace + "\n";
    return text;
  }

  std::shared_ptr<engine::SocialTokenVerifier> m_verifier = std::make_shared<engine::SocialTokenVerifier>();
  SocialSdkStandIn& m_sdk;
  SocialLoginResult m_lastResult;
  int m_nAnswers = 0;
  bool m_bNullAnswer = false;
};

TEST_F(SocialSdkStandInTest, InitCompletesInALaterFrameAndReportsNoSessionByDefault) {
  int completions = 0;
  m_sdk.Init("1234567890", [&] { ++completions; }, {});
  EXPECT_FALSE(m_sdk.IsInitialized());
  EXPECT_EQ(completions, 0);
  Step();
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(m_sdk.IsInitialized());
  EXPECT_FALSE(m_sdk.IsLoggedIn());
  EXPECT_FALSE(m_sdk.CurrentAccessToken().has_value());
  EXPECT_EQ(m_sdk.appId(), "1234567890");
  // Completion is reported once: a callback that ran in every frame would have brought the count
  // to 4 by now.
  Step(3);
  EXPECT_EQ(completions, 1);
}

TEST_F(SocialSdkStandInTest, KeptSessionIsLoggedInWhenInitCompletes) {
  m_sdk.ScriptKeptSession({"10001", "tok-kept"});
  bool loggedInAtCompletion = false;
  // Both flags are read inside the callback, so the session must be in place before completion is
  // reported, not merely by the end of the frame.
  m_sdk.Init("app", [&] { loggedInAtCompletion = m_sdk.IsLoggedIn() && m_sdk.IsInitialized(); }, {});
  Step();
  EXPECT_TRUE(loggedInAtCompletion);
  ASSERT_TRUE(m_sdk.CurrentAccessToken().has_value());
  EXPECT_EQ(m_sdk.CurrentAccessToken()->userId, "10001");
  // The kept session reaches the verifier although no login ran.
  EXPECT_TRUE(m_verifier->Verify("10001", "tok-kept"));
}

TEST_F(SocialSdkStandInTest, LoginAnswersEachScriptedKind) {
  struct Case {
    const char* name;
    SocialLoginScript answer;
    // The expected outcome of the row; loggedIn also says whether the result carries an access
    // token.
    bool null, cancelled, error, emptyRaw, loggedIn;
  };
  const Case cases[] = {
      {"null", SocialLoginScript::Null(), true, false, false, true, false},
      {"error", SocialLoginScript::Error("Network unreachable"), false, false, true, false, false},
      {"cancelled", SocialLoginScript::Cancelled(), false, true, false, false, false},
      {"empty", SocialLoginScript::Empty(), false, false, false, true, false},
      {"success", SocialLoginScript::Success("10002", "tok-2"), false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Logging out keeps the rows independent of their order, so that a session opened by one row
    // cannot count for the next.
    m_sdk.LogOut();
    // The null row depends on this reset: its callback stores nothing, so the cleared result is
    // what gives the expected empty rawResult and no error.
    m_lastResult = {};
    const int before = m_nAnswers;
    LogIn(c.answer);
    EXPECT_EQ(m_nAnswers, before + 1);
    EXPECT_EQ(m_bNullAnswer, c.null);
    EXPECT_EQ(m_lastResult.cancelled, c.cancelled);
    EXPECT_EQ(!m_lastResult.error.empty(), c.error);
    EXPECT_EQ(m_lastResult.rawResult.empty(), c.emptyRaw);
    EXPECT_EQ(m_sdk.IsLoggedIn(), c.loggedIn);
    EXPECT_EQ(m_lastResult.accessToken.has_value(), c.loggedIn);
  }
  // The success row ran last, so its session is still open after the loop.
  ASSERT_TRUE(m_sdk.CurrentAccessToken().has_value());
  EXPECT_EQ(m_sdk.CurrentAccessToken()->userId, "10002");
  EXPECT_EQ(m_sdk.CurrentAccessToken()->tokenString, "tok-2");
  EXPECT_EQ(m_lastResult.error, "");
}

TEST_F(SocialSdkStandInTest, LoginAnswersInALaterFrameAndRecordsThePermissionsInOrder) {
  m_sdk.ScriptLogin(SocialLoginScript::Success("10003", "tok-3"));
  int answers = 0;
  m_sdk.LogInWithReadPermissions(kPermissions, [&](const SocialLoginResult*) { ++answers; });
  // Neither the callback nor the session may appear inside the call itself; both wait for the
  // step.
  EXPECT_EQ(answers, 0);
  EXPECT_FALSE(m_sdk.IsLoggedIn());
  Step();
  EXPECT_EQ(answers, 1);
  ASSERT_EQ(m_sdk.loginRequests().size(), 1u);
  EXPECT_EQ(m_sdk.loginRequests()[0], kPermissions);
}

TEST_F(SocialSdkStandInTest, UnscriptedLoginIsCancelledWithAWarning) {
  SocialLoginResult result;
  m_sdk.LogInWithReadPermissions(kPermissions, [&](const SocialLoginResult* r) {
    // A failed ASSERT returns from the lambda only: it prevents the null from being dereferenced,
    // while the test body goes on to its own checks.
    ASSERT_NE(r, nullptr);
    result = *r;
  });
  Step();
  EXPECT_TRUE(result.cancelled);
  EXPECT_FALSE(m_sdk.IsLoggedIn());
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "no scripted login answer"), 1u);
}

TEST_F(SocialSdkStandInTest, LogoutDropsTheTokenAndTheKeptSession) {
  m_sdk.ScriptKeptSession({"10004", "tok-4"});
  m_sdk.Init("app", {}, {});
  Step();
  ASSERT_TRUE(m_sdk.IsLoggedIn());
  m_sdk.LogOut();
  EXPECT_FALSE(m_sdk.IsLoggedIn());
  EXPECT_FALSE(m_sdk.CurrentAccessToken().has_value());
  EXPECT_EQ(m_sdk.logoutCalls(), 1);
  // A second Init would bring the kept session back, as the first one did, if logging out had
  // dropped only the current token.
  m_sdk.Init("app", {}, {});
  Step();
  EXPECT_FALSE(m_sdk.IsLoggedIn());
}

TEST_F(SocialSdkStandInTest, GraphAnswersProfileAndFriendsOfTheLoggedInUser) {
  LogIn(SocialLoginScript::Success("10005", "tok-5"));
  // The quote here and the backslash in the friends list test escaping: the dictionary gives plain
  // text, while the raw JSON must show the backslash doubled.
  m_sdk.ScriptProfile({{"name", "Ada \"Quill\""}, {"email", "ada@example.com"}});
  m_sdk.ScriptFriends({{"Bo", "20001"}, {"Cy \\ Dee", "20002"}});
  engine::SocialGraphResult profile, friends;
  m_sdk.GraphGet(SocialSdkStandIn::kProfileQuery, [&](const engine::SocialGraphResult& r) { profile = r; });
  m_sdk.GraphGet(SocialSdkStandIn::kFriendsQuery, [&](const engine::SocialGraphResult& r) { friends = r; });
  Step();
  EXPECT_EQ(profile.error, "");
  EXPECT_EQ(profile.resultDictionary.at("name"), "Ada \"Quill\"");
  // The id was not scripted with the profile; it comes from the logged-in user.
  EXPECT_EQ(profile.resultDictionary.at("id"), "10005");
  EXPECT_EQ(friends.error, "");
  // The friends keep their scripted order, and total_count is their number, 2.
  EXPECT_EQ(friends.rawResult,
            "{\"data\":[{\"name\":\"Bo\",\"id\":\"20001\"},{\"name\":\"Cy \\\\ Dee\",\"id\":\"20002\"}],"
            "\"summary\":{\"total_count\":2}}");
  EXPECT_EQ(m_sdk.graphQueries(), (std::vector<std::string>{"/me/?fields=name,email", "/me/friends"}));
}

TEST_F(SocialSdkStandInTest, GraphFailsWithoutLoginOrForAnUnknownPath) {
  engine::SocialGraphResult result;
  m_sdk.GraphGet(SocialSdkStandIn::kFriendsQuery, [&](const engine::SocialGraphResult& r) { result = r; });
  Step();
  // No login has happened yet, so even a known path is answered with an error and no data. Further
  // down the user is logged in, which leaves the unknown path as the cause.
  EXPECT_NE(result.error, "");
  EXPECT_TRUE(result.resultDictionary.empty());
  LogIn(SocialLoginScript::Success("10006", "tok-6"));
  m_sdk.GraphGet("/me/nonsense", [&](const engine::SocialGraphResult& r) { result = r; });
  Step();
  EXPECT_NE(result.error, "");
}

TEST_F(SocialSdkStandInTest, ScriptedGraphReplyReplacesTheBuiltOne) {
  LogIn(SocialLoginScript::Success("10007", "tok-7"));
  // The reply stops in the middle of an object and comes back unaltered, in place of the list
  // otherwise built from the scripted friends.
  m_sdk.ScriptGraph(SocialSdkStandIn::kFriendsQuery, {"", "{\"data\":[{\"name\":", {}});
  engine::SocialGraphResult result;
  m_sdk.GraphGet(SocialSdkStandIn::kFriendsQuery, [&](const engine::SocialGraphResult& r) { result = r; });
  Step();
  EXPECT_EQ(result.rawResult, "{\"data\":[{\"name\":");
}

TEST_F(SocialSdkStandInTest, SharesAreRecorded) {
  // No step follows, because a share is recorded during the call.
  m_sdk.ShareLink("https://merryvale.example/", "Play with me", "I won 3-1");
  ASSERT_EQ(m_sdk.shares().size(), 1u);
  EXPECT_EQ(m_sdk.shares()[0].url, "https://merryvale.example/");
  EXPECT_EQ(m_sdk.shares()[0].title, "Play with me");
  EXPECT_EQ(m_sdk.shares()[0].description, "I won 3-1");
}

TEST_F(SocialSdkStandInTest, AThrowingCallbackDoesNotStopLaterAnswers) {
  m_sdk.ScriptLogin(SocialLoginScript::Empty());
  // Both answers fall due in the same step. The exception must be caught and logged around this
  // one callback, or the graph answer behind it would be lost.
  m_sdk.LogInWithReadPermissions(kPermissions, [](const SocialLoginResult*) { throw std::runtime_error("boom"); });
  bool graphAnswered = false;
  m_sdk.GraphGet(SocialSdkStandIn::kProfileQuery, [&](const engine::SocialGraphResult&) { graphAnswered = true; });
  Step();
  EXPECT_TRUE(graphAnswered);
  EXPECT_EQ(CountLogged(engine::LogType::Exception, "boom"), 1u);
}

TEST_F(SocialSdkStandInTest, NeitherTokenNorUserIdReachTheLogOrTheResultText) {
  m_sdk.ScriptKeptSession({"31415926", "kept-secret"});
  m_sdk.Init("app", {}, {});
  Step();
  m_sdk.LogOut();
  LogIn(SocialLoginScript::Success("27182818", "login-secret"));
  m_sdk.ShareLink("https://merryvale.example/", "t", "d");
  // After the successful login m_lastResult holds the token itself, so ToString() and the raw text
  // have to leave it out.
  const std::string text = AllLogText() + m_lastResult.ToString() + m_lastResult.rawResult;
  for (const char* secret : {"31415926", "kept-secret", "27182818", "login-secret"})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST(SocialTokenVerifierTest, AcceptsOnlyTheIssuedPair) {
  engine::SocialTokenVerifier verifier;
  verifier.Accept("10008", "tok-8");
  verifier.Accept("10009", "tok-9");
  struct Case {
    const char* id;
    const char* token;
    bool ok;
  };
  // The pair has to match exactly: another user's token, a trailing space or different capitals
  // are all refused.
  const Case cases[] = {
      {"10008", "tok-8", true}, {"10009", "tok-9", true},  {"10008", "", false},       {"10008", "tok-9", false},
      {"", "tok-8", false},     {"10010", "tok-8", false}, {"10008", "tok-8 ", false}, {"10008", "TOK-8", false},
  };
  for (const Case& c : cases) EXPECT_EQ(verifier.Verify(c.id, c.token), c.ok) << c.id << " / " << c.token;
  // Revoking goes by user id alone and leaves the other user's token valid.
  verifier.Revoke("10008");
  EXPECT_FALSE(verifier.Verify("10008", "tok-8"));
  EXPECT_TRUE(verifier.Verify("10009", "tok-9"));
}

TEST(SocialTokenVerifierTest, IgnoresEmptyPartsWhenAccepting) {
  engine::SocialTokenVerifier verifier;
  verifier.Accept("10011", "");
  verifier.Accept("", "tok");
  // Neither half-empty pair is stored, so asking with the same empty token cannot succeed either.
  EXPECT_EQ(verifier.TokenCount(), 0u);
  EXPECT_FALSE(verifier.Verify("10011", ""));
}

TEST_F(SocialSdkStandInTest, SuccessfulLoginsAreEnteredInTheAttachedVerifier) {
  LogIn(SocialLoginScript::Success("10012", "tok-12"));
  EXPECT_TRUE(m_verifier->Verify("10012", "tok-12"));
  // A failed login hands out nothing.
  LogIn(SocialLoginScript::Error("denied"));
  // The one token left is that of the first login.
  EXPECT_EQ(m_verifier->TokenCount(), 1u);
}

TEST_F(SocialSdkStandInTest, TheDeviceServiceIsTheInstalledStandIn) {
  EXPECT_EQ(&engine::ISocialSdk::Of(device()), &m_sdk);
}

}  // namespace
