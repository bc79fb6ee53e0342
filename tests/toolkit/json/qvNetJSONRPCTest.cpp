#include <gtest/gtest.h>

#include <regex>

#include "engine/Scene.h"
#include "engine/http/FakeHttpClient.h"
#include "tests/testing/Testing.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/json/qvNetJSONRPC.h"

namespace {

using Error = qvNetJSONRPC::RequestError;
using NetMessage = qvNetJSONRPC::NetMessage;
using engine::HttpError;
using engine::HttpResponse;

constexpr const char* kUrl = "http://127.0.0.1:18080/Merryvale/request.php";

class Host : public engine::Component {};

std::string Envelope(const std::string& sMethod, int nError, const std::string& sParams = "{}") {
  return R"({"sMethod":")" + sMethod + R"(","nError":)" + std::to_string(nError) + R"(,"oParams":)" + sParams + "}";
}

HttpResponse Reset() { return HttpResponse::Failure(HttpError::Network, "connection reset"); }

// The transport over the scripted HTTP client of the device; every send runs on a host component.
class qvNetJSONRPCTest : public testing_support::DeviceTest {
 protected:
  void Send(NetMessage message, bool bGetSession = false, std::optional<qvNetJSONRPC::Bytes> bin = {}) {
    m_host.StartRoutine(m_rpc.SendWebRequestAsync(std::move(message), std::move(bin), bGetSession,
                                                  [this](const NetMessage& reply) { m_replies.push_back(reply); }));
  }
  void Login(const std::string& sSession) {
    m_fake.QueueBody(Envelope("user.login", 0, R"({"PHPSESSID":")" + sSession + R"("})"));
    Send(NetMessage("user.login", true), true);
    ASSERT_TRUE(RunUntilReplies(m_replies.size() + 1));
  }
  bool RunUntilReplies(std::size_t n, int maxFrames = 400) {
    return sim().RunUntil([&] { return m_replies.size() >= n; }, maxFrames);
  }
  const engine::HttpFormField* Field(std::size_t post, const std::string& name) const {
    for (const auto& field : m_fake.posts().at(post).fields)
      if (field.name == name) return &field;
    return nullptr;
  }
  std::vector<std::string> FieldNames(std::size_t post) const {
    std::vector<std::string> names;
    for (const auto& field : m_fake.posts().at(post).fields) names.push_back(field.name);
    return names;
  }

  engine::FakeHttpClient& m_fake = engine::FakeHttpClient::InstallOn(device());
  qvNetJSONRPC m_rpc{kUrl, true};
  Host& m_host = scene().CreateObject("host").AddComponent<Host>();
  std::vector<NetMessage> m_replies;
};

TEST_F(qvNetJSONRPCTest, EnvelopeAndFormFieldsGoOutInOrder) {
  NetMessage request("user.updateName", true);
  request.SetParam("sName", "Zo\xC3\xA9 \"Z\"");
  request.SetParam("nUserId", -1);
  m_fake.QueueBody(Envelope("user.updateName", 0));
  Send(request, false, qvNetJSONRPC::Bytes{0, 1, 255});
  m_fake.QueueBody(Envelope("quests.askNewQuest", 0));
  Send(NetMessage("quests.askNewQuest", true));
  ASSERT_TRUE(RunUntilReplies(2));

  EXPECT_EQ(m_fake.posts()[0].url, kUrl);
  EXPECT_EQ(FieldNames(0), (std::vector<std::string>{"sRequest", "pBinData"}));
  EXPECT_EQ(Field(0, "sRequest")->value,
            R"({"sMethod":"user.updateName","oParams":{"sName":"Zo\u00e9 \"Z\"","nUserId":-1}})");
  EXPECT_TRUE(Field(0, "pBinData")->isFile);
  EXPECT_EQ(Field(0, "pBinData")->value, std::string("\0\x01\xFF", 3));
  // No parameters still means an empty object.
  EXPECT_EQ(FieldNames(1), (std::vector<std::string>{"sRequest"}));
  EXPECT_EQ(Field(1, "sRequest")->value, R"({"sMethod":"quests.askNewQuest","oParams":{}})");
  EXPECT_EQ(m_replies[0].eError, Error::None);
  EXPECT_EQ(m_replies[0].sMethod, "user.updateName");
}

TEST_F(qvNetJSONRPCTest, SessionComesFromTheLoginReplyAndTravelsAsSid) {
  Send(NetMessage("user.login", true), true);
  m_fake.QueueBody(Envelope("user.login", 3, R"({"PHPSESSID":"s-1"})"));
  ASSERT_TRUE(RunUntilReplies(1));
  EXPECT_EQ(Field(0, "SID"), nullptr) << "the first login carries no session";
  EXPECT_EQ(m_replies[0].eError, Error::InvalidSession) << "taken whatever the error";
  EXPECT_TRUE(m_rpc.HasSession());

  const std::pair<std::string, bool> steps[] = {
      {Envelope("user.login", 0, R"({"nUserId":3})"), true},           // no PHPSESSID: the session stays
      {Envelope("user.addEnergy", 0, R"({"PHPSESSID":"x"})"), false},  // not a session request
      {Envelope("user.login", 0, R"({"PHPSESSID":""})"), true},        // empty: ignored
  };
  for (const auto& [body, bGetSession] : steps) {
    const std::size_t post = m_fake.posts().size();
    m_fake.QueueBody(body);
    Send(NetMessage(bGetSession ? "user.login" : "user.addEnergy", true), bGetSession);
    ASSERT_TRUE(RunUntilReplies(m_replies.size() + 1));
    EXPECT_EQ(FieldNames(post), (std::vector<std::string>{"sRequest", "SID"}));
    EXPECT_EQ(Field(post, "SID")->value, "s-1");
  }
  m_rpc.ResetSession();
  m_fake.QueueBody(Envelope("user.addEnergy", 0));
  Send(NetMessage("user.addEnergy", true));
  ASSERT_TRUE(RunUntilReplies(m_replies.size() + 1));
  EXPECT_EQ(Field(m_fake.posts().size() - 1, "SID"), nullptr);
}

TEST_F(qvNetJSONRPCTest, CookieModeCarriesTheSessionAsAHeaderInsteadOfSid) {
  qvNetJSONRPC rpc(kUrl, false);
  HttpResponse login = HttpResponse::FromStatus(200, Envelope("user.login", 0, R"({"PHPSESSID":"s-1"})"),
                                                {{"Set-Cookie", "PHPSESSID=c-1; path=/; HttpOnly"}});
  m_fake.QueueReply(login);
  m_fake.QueueBody(Envelope("user.addEnergy", 0));
  int nReplies = 0;
  m_host.StartRoutine(
      rpc.SendWebRequestAsync(NetMessage("user.login", true), {}, true, [&](const NetMessage&) { ++nReplies; }));
  ASSERT_TRUE(sim().RunUntil([&] { return nReplies == 1; }, 100));
  m_host.StartRoutine(
      rpc.SendWebRequestAsync(NetMessage("user.addEnergy", true), {}, false, [&](const NetMessage&) { ++nReplies; }));
  ASSERT_TRUE(sim().RunUntil([&] { return nReplies == 2; }, 100));
  EXPECT_TRUE(m_fake.posts()[0].headers.empty());
  EXPECT_EQ(FieldNames(1), (std::vector<std::string>{"sRequest"}));
  ASSERT_EQ(m_fake.posts()[1].headers.size(), 1u);
  EXPECT_EQ(m_fake.posts()[1].headers[0].name, "Cookie");
  EXPECT_EQ(m_fake.posts()[1].headers[0].value, "PHPSESSID=c-1");
}

TEST_F(qvNetJSONRPCTest, FailedTransfersArePostedAgainUpToThreeTimes) {
  for (int nFails = 0; nFails <= 3; ++nFails) {
    SCOPED_TRACE(nFails);
    qvNetJSONRPC rpc(kUrl, true);
    const int nBase = static_cast<int>(m_fake.posts().size());
    for (int i = 1; i <= nFails; ++i) m_fake.FailPost(nBase + i, i % 2 ? Reset() : HttpResponse::FromStatus(500, ""));
    if (nFails < 3) m_fake.QueueBody(Envelope("user.useEnergy", 0, R"({"nUsedLifeCount":10})"));
    std::vector<NetMessage> replies;
    m_host.StartRoutine(rpc.SendWebRequestAsync(NetMessage("user.useEnergy", true), {}, false,
                                                [&](const NetMessage& reply) { replies.push_back(reply); }));
    ASSERT_TRUE(sim().RunUntil([&] { return !replies.empty(); }, 400));
    Step(3);
    ASSERT_EQ(replies.size(), 1u) << "only the last attempt delivers";
    EXPECT_EQ(static_cast<int>(m_fake.posts().size()) - nBase, std::min(nFails + 1, 3));
    EXPECT_EQ(rpc.nMaxConsecutiveFails(), nFails);
    EXPECT_EQ(rpc.bHasFailed(), nFails == 3);
    if (nFails < 3) {
      EXPECT_EQ(replies[0].eError, Error::None);
      EXPECT_EQ(replies[0].GetParamInt32("nUsedLifeCount"), 10);
    } else {
      EXPECT_EQ(replies[0].eError, Error::GeneralError);
      EXPECT_EQ(replies[0].dicParams, nullptr);
    }
  }
}

TEST_F(qvNetJSONRPCTest, AfterThreeFailuresTheNextRequestCountsFromZero) {
  for (int post = 1; post <= 5; ++post) m_fake.FailPost(post, Reset());
  m_fake.QueueBody(Envelope("a", 0));
  Send(NetMessage("a", true));
  ASSERT_TRUE(RunUntilReplies(1));
  EXPECT_EQ(m_replies[0].eError, Error::GeneralError);
  Send(NetMessage("a", true));
  ASSERT_TRUE(RunUntilReplies(2));
  EXPECT_EQ(m_replies[1].eError, Error::None) << "two failures of its own, then the reply";
  EXPECT_EQ(m_fake.posts().size(), 6u);
  EXPECT_FALSE(m_rpc.bHasFailed());
}

TEST_F(qvNetJSONRPCTest, FailedModeHoldsFromTheFirstFailedAttemptUntilASuccess) {
  m_fake.FailPost(1, Reset());
  Send(NetMessage("a", true));
  Step();
  EXPECT_TRUE(m_rpc.bHasFailed()) << "set while the second attempt is under way";
  EXPECT_TRUE(m_replies.empty());
  m_fake.QueueBody(Envelope("a", 0));
  ASSERT_TRUE(RunUntilReplies(1));
  EXPECT_FALSE(m_rpc.bHasFailed());
}

TEST_F(qvNetJSONRPCTest, FailedLoginAttemptForgetsTheSession) {
  Login("s-1");
  m_fake.FailPost(2, Reset());
  m_fake.QueueBody(Envelope("user.login", 0, R"({"nUserId":1})"));
  Send(NetMessage("user.login", true), true);
  ASSERT_TRUE(RunUntilReplies(2));
  EXPECT_EQ(Field(1, "SID")->value, "s-1");
  EXPECT_EQ(Field(2, "SID"), nullptr) << "the retry goes without the forgotten session";
  m_fake.QueueBody(Envelope("user.addEnergy", 0));
  Send(NetMessage("user.addEnergy", true));
  ASSERT_TRUE(RunUntilReplies(3));
  EXPECT_EQ(Field(3, "SID"), nullptr);
}

TEST_F(qvNetJSONRPCTest, ReplyBodiesMapToErrors) {
  const std::string deep(100000, '[');
  const struct {
    std::string body;
    Error eError;
    bool bParams;
  } cases[] = {
      {"[]", Error::GeneralError, false},
      {"null", Error::GeneralError, false},
      {"", Error::GeneralError, false},
      {"<html>502</html>", Error::GeneralError, false},
      {deep, Error::GeneralError, false},
      {Envelope("User.login", 0), Error::InvalidMessage, false},
      {R"({"nError":0,"oParams":{}})", Error::InvalidMessage, false},
      {R"({"sMethod":5,"nError":0})", Error::InvalidMessage, false},
      // An error number that no 32-bit integer can hold, or no number at all.
      {R"({"sMethod":"user.login","nError":"abc","oParams":{}})", Error::InvalidMessage, false},
      {R"({"sMethod":"user.login","nError":99999999999,"oParams":{}})", Error::InvalidMessage, false},
      {Envelope("user.login", 6, R"({"sInventory":"1:0_5"})"), static_cast<Error>(6), true},
      {R"({"sMethod":"user.login","oParams":{"a":1}})", Error::None, true},
      {Envelope("user.login", 0, "[1]"), Error::None, false},
  };
  for (const auto& c : cases) {
    m_fake.QueueBody(c.body);
    Send(NetMessage("user.login", true));
    ASSERT_TRUE(RunUntilReplies(m_replies.size() + 1)) << c.body.substr(0, 60);
    const NetMessage& reply = m_replies.back();
    EXPECT_EQ(reply.eError, c.eError) << c.body.substr(0, 60);
    EXPECT_EQ(reply.dicParams != nullptr, c.bParams) << c.body.substr(0, 60);
    EXPECT_EQ(reply.sMethod, "user.login");
  }
}

TEST_F(qvNetJSONRPCTest, ConcurrentSendsCountTheirOwnAttempts) {
  // Posts 1 and 2 are the first attempts of both sends, 3 and 4 their second ones.
  m_fake.FailPost(1, Reset());
  m_fake.FailPost(2, Reset());
  m_fake.FailPost(3, Reset());
  std::vector<NetMessage> login;
  m_host.StartRoutine(m_rpc.SendWebRequestAsync(NetMessage("user.login", true), {}, true,
                                                [&](const NetMessage& reply) { login.push_back(reply); }));
  Send(NetMessage("user.addEnergy", true));
  m_fake.QueueBody(Envelope("user.addEnergy", 0));
  m_fake.QueueBody(Envelope("user.login", 0));
  ASSERT_TRUE(sim().RunUntil([&] { return login.size() == 1 && m_replies.size() == 1; }, 400));
  EXPECT_EQ(m_fake.posts().size(), 5u);
  EXPECT_EQ(login[0].eError, Error::None) << "two failures of its own, then a success";
  EXPECT_EQ(m_replies[0].eError, Error::None);
  EXPECT_EQ(m_rpc.nMaxConsecutiveFails(), 2);
}

TEST_F(qvNetJSONRPCTest, UnansweredAttemptsEndInTheTimeOutNotInAStuckSend) {
  Send(NetMessage("user.addEnergy", true));
  const int nFrames = static_cast<int>(3 * engine::HttpClient::kTotalTimeoutSeconds / sim().step()) + 64;
  ASSERT_TRUE(RunUntilReplies(1, nFrames));
  EXPECT_EQ(m_replies[0].eError, Error::GeneralError);
  EXPECT_EQ(m_fake.posts().size(), 3u);
  EXPECT_EQ(m_fake.ActiveCount(), 0u);
}

TEST_F(qvNetJSONRPCTest, StoppedSendLeavesNoTransferBehind) {
  Send(NetMessage("user.addEnergy", true));
  EXPECT_EQ(m_fake.ActiveCount(), 1u);
  scene().DestroyImmediate(m_host.gameObject());
  Step();
  EXPECT_EQ(m_fake.ActiveCount(), 0u);
  m_fake.QueueBody(Envelope("user.addEnergy", 0));
  Step(3);
  EXPECT_TRUE(m_replies.empty());
}

TEST_F(qvNetJSONRPCTest, FailureLogNamesMethodStatusAndErrorButNoSecret) {
  Login("sess-secret-1");
  device().log().ClearHistory();
  NetMessage request("user.login", true);
  request.SetParam("sVersion", "17");
  request.SetParam("sUniqueDeviceId", "device-secret");
  request.SetParam("sFacebookId", "fb-secret");
  request.SetParam("accessToken", "tok-secret");
  auto nested = qvMakeJsonObject();
  nested->Set("sPaymentData", "receipt-secret");
  request.SetParam("purchase", nested);
  const std::string sLongTail(2000, 'x');
  m_fake.FailPost(2, HttpResponse::FromStatus(500, R"({"oParams":{"PHPSESSID":"new-secret"}})"));
  m_fake.FailPost(3, HttpResponse::FromStatus(502, "proxy error sess-secret-1 " + sLongTail));
  m_fake.FailPost(4, Reset());
  Send(request, true);
  ASSERT_TRUE(RunUntilReplies(2));
  EXPECT_EQ(nested->Find("sPaymentData")->AsString() != nullptr, true) << "the caller's data is left intact";

  const auto& history = device().log().history();
  ASSERT_EQ(history.size(), 15u);
  const std::regex first(R"(\[NET\] method=user\.login \d\d:\d\d:\d\d)");
  EXPECT_TRUE(std::regex_match(history[0].message, first)) << history[0].message;
  EXPECT_EQ(history[0].type, engine::LogType::Error);
  EXPECT_EQ(history[1].message, "[NET] Error=HTTP 500 status=500");
  EXPECT_EQ(history[2].message, R"([NET] Error text={"oParams":{"PHPSESSID":"***"}})");
  EXPECT_EQ(history[3].message.rfind("[NET] Error params =", 0), 0u);
  EXPECT_NE(history[3].message.find(R"("sVersion":"17")"), std::string::npos);
  EXPECT_NE(history[3].message.find(R"("sPaymentData":"***")"), std::string::npos);
  EXPECT_EQ(history[4].message, std::string("[NET] m_sServerUrl =") + kUrl);
  EXPECT_LT(history[7].message.size(), qvNetJSONRPC::kLoggedBodyBytes + 64) << "the body is cut";
  EXPECT_EQ(history[11].message, "[NET] Error=connection reset status=0");
  for (const auto& entry : history) {
    EXPECT_EQ(entry.type, entry.message.rfind("[NET] method=", 0) == 0 ? engine::LogType::Error : engine::LogType::Log);
    for (const char* secret :
         {"sess-secret-1", "new-secret", "device-secret", "fb-secret", "tok-secret", "receipt-secret"})
      EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
  }
}

// The application's log hook uploads an error only while the transport has not failed, so the
// first failure after a success must be logged before the flag is set, and the retries after it.
TEST_F(qvNetJSONRPCTest, EachFailureIsLoggedBeforeTheFailedFlagIsSet) {
  std::vector<bool> flagAtErrorLine;
  device().log().onEntry().Add([&](const engine::LogEntry& entry) {
    if (entry.message.rfind("[NET] method=", 0) == 0) flagAtErrorLine.push_back(m_rpc.bHasFailed());
  });
  m_fake.QueueBody(Envelope("a", 0));
  Send(NetMessage("a", true));
  ASSERT_TRUE(RunUntilReplies(1));
  const int nBase = static_cast<int>(m_fake.posts().size());
  for (int n = 1; n <= 3; ++n) m_fake.FailPost(nBase + n, Reset());
  Send(NetMessage("a", true));
  ASSERT_TRUE(RunUntilReplies(2));
  EXPECT_EQ(flagAtErrorLine, (std::vector<bool>{false, true, true}));
  EXPECT_TRUE(m_rpc.bHasFailed());
}

TEST_F(qvNetJSONRPCTest, TheServerAddressIsLoggedWithoutItsCredentials) {
  qvNetJSONRPC rpc("https://ann:s3cret@play.example/Merryvale/request.php", true);
  for (int n = 1; n <= 3; ++n) m_fake.FailPost(n, Reset());
  bool bDone = false;
  m_host.StartRoutine(
      rpc.SendWebRequestAsync(NetMessage("a", true), {}, false, [&](const NetMessage&) { bDone = true; }));
  ASSERT_TRUE(sim().RunUntil([&] { return bDone; }, 400));
  std::size_t nAddressLines = 0;
  for (const auto& entry : device().log().history()) {
    EXPECT_EQ(entry.message.find("s3cret"), std::string::npos) << entry.message;
    if (entry.message == "[NET] m_sServerUrl =https://***@play.example/Merryvale/request.php") ++nAddressLines;
  }
  EXPECT_EQ(nAddressLines, 3u);
}

TEST_F(qvNetJSONRPCTest, CallbacksRunOnceInOrderAndTheDebugTextCountsFailures) {
  std::vector<std::string> calls;
  std::vector<std::string> debug;
  m_rpc.SetDebugTextHook([&](const std::string& text) { debug.push_back(text); });
  const auto first = m_rpc.AddCallback([&](const NetMessage&) { calls.push_back("wide 1"); });
  m_rpc.AddCallback([&](const NetMessage&) { calls.push_back("wide 2"); });
  m_fake.FailPost(1, Reset());
  m_fake.QueueBody(Envelope("a", 0));
  m_host.StartRoutine(m_rpc.SendWebRequestAsync(NetMessage("a", true), {}, false, [&](const NetMessage&) {
    calls.push_back("request");
    throw std::runtime_error("a handler that fails");
  }));
  ASSERT_TRUE(sim().RunUntil([&] { return calls.size() == 3; }, 400));
  EXPECT_EQ(calls, (std::vector<std::string>{"request", "wide 1", "wide 2"}));
  EXPECT_EQ(debug, (std::vector<std::string>{"consecutive fails : 1"}));
  m_rpc.RemoveCallback(first);
  m_fake.QueueBody(Envelope("a", 0));
  Send(NetMessage("a", true));
  ASSERT_TRUE(RunUntilReplies(1));
  EXPECT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls.back(), "wide 2");
}

TEST(qvNetJSONRPCMessageTest, EnvelopeSharesItsParameters) {
  NetMessage message("user.updateName", true);
  EXPECT_EQ(message.eError, Error::GeneralError);
  EXPECT_EQ(message.Serialize(), R"({"sMethod":"user.updateName","oParams":{}})");
  auto params = qvMakeJsonObject();
  message.SetParams(params);
  params->Set("sName", "Ann");
  EXPECT_EQ(message.Serialize(), R"({"sMethod":"user.updateName","oParams":{"sName":"Ann"}})");
  EXPECT_EQ(message.GetParams(), params);

  NetMessage empty("x", false);
  EXPECT_EQ(empty.dicData, nullptr);
  EXPECT_EQ(empty.dicParams, nullptr);
  empty.Deserialize("[1,2]");
  EXPECT_EQ(empty.dicData, nullptr);
  empty.Deserialize(R"({"sMethod":"x"})");
  EXPECT_NE(empty.dicData, nullptr);
}

TEST(qvNetJSONRPCMessageTest, ParameterGettersGiveDefaultsAndRaiseOnBadValues) {
  NetMessage reply("m", false);
  reply.Deserialize(R"({"sMethod":"m","nError":0,"oParams":{"n":2.5,"s":"abc","l":[1,"2",null],"d":{}}})");
  reply.ParseData("m");
  EXPECT_EQ(reply.GetParamInt32("n"), 2);
  EXPECT_EQ(reply.GetParamInt32("missing"), 0);
  EXPECT_EQ(reply.GetParamUInt32("missing"), 0u);
  EXPECT_FALSE(reply.GetParamBool("missing"));
  EXPECT_EQ(reply.GetParamString("missing"), std::nullopt);
  EXPECT_EQ(reply.GetParamString("n"), "2.5");
  EXPECT_EQ(reply.GetParamListAsIntArray("l"), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(reply.GetParamListAsIntArray("d"), std::nullopt);
  EXPECT_NE(reply.GetParamDictionary("d"), nullptr);
  EXPECT_EQ(reply.GetParamList("d"), nullptr);
  EXPECT_THROW(reply.GetParamInt32("s"), std::exception);
}

}  // namespace
