/*
 * Checks the backend server at two levels. Most tests hand request text and a session id straight
 * to the dispatcher and read the reply envelope, with a clock and a log that the fixture controls.
 * The remaining ones post forms over loopback HTTP and poll the server between frames, to check
 * paths, status codes and the exchange observer. A login comes first wherever a test needs a
 * session, because its PHPSESSID is what later calls pass along.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/Simulation.h"
#include "engine/http/HttpClient.h"
#include "services/backend/BackendSecrets.h"
#include "services/backend/BackendServer.h"
#include "tests/testing/Testing.h"
#include "toolkit/json/qvJSON.h"

namespace {

using backend::BackendCall;
using backend::BackendResult;
using backend::BackendServer;
using Kind = qvJsonValue::Kind;

// Fixed start of the fixture's clock, in seconds, so that time fields such as lastUpdate can be
// compared exactly.
constexpr std::int64_t kStart = 1767225600;

// The stand-in's dispatch without HTTP: a request text in, the reply envelope out.
class BackendDispatchTest : public ::testing::Test {
 protected:
  BackendDispatchTest() { Open(":memory:"); }

  // Puts a new server in place of the current one. The new server is built before the assignment
  // destroys the old one, so both exist for a moment, even on the same database path. The test
  // method has to be registered again each time because it belongs to the server's dispatcher.
  void Open(const std::string& sPath) {
    backend::BackendConfig config;
    config.sDatabasePath = sPath;
    // The clock is read through the fixture at each call, so a test moves the server's time by
    // changing m_nNow, without waiting.
    config.fnNow = [this] { return m_nNow; };
    config.fnLog = [this](engine::LogType, const std::string& line) { m_log.push_back(line); };
    m_server = std::make_unique<BackendServer>(config);
    // A method behind a session, to see which account a request resolves to.
    m_server->dispatcher().Register("test.whoami", true, [](BackendCall& call) {
      auto params = qvMakeJsonObject();
      params->Set("nUserId", call.nUserId);
      return BackendResult::Ok(params);
    });
  }

  qvJsonObjectPtr CallText(const std::string& sRequest, const std::string& sSid = "") {
    const qvJsonObjectPtr reply = qvJSON::Deserialize(m_server->dispatcher().Dispatch(sRequest, sSid)).AsObject();
    // EXPECT and not ASSERT, since a fatal assertion can only stand in a function that returns
    // void. An answer that is no JSON object therefore fails here and is replaced by an empty
    // object.
    EXPECT_NE(reply, nullptr);
    return reply ? reply : qvMakeJsonObject();
  }
  qvJsonObjectPtr Call(const std::string& sMethod, qvJsonObjectPtr params, const std::string& sSid = "") {
    auto envelope = qvMakeJsonObject();
    envelope->Set("sMethod", sMethod);
    envelope->Set("oParams", params);
    return CallText(qvJSON::Serialize(qvJsonValue(envelope)), sSid);
  }
  static qvJsonObjectPtr LoginParams(const std::string& sDevice, int nUserId = -1, const std::string& sVersion = "17") {
    auto params = qvMakeJsonObject();
    params->Set("sVersion", sVersion);
    params->Set("sUniqueDeviceId", sDevice);
    params->Set("eSource", 1);
    params->Set("nUserId", nUserId);
    return params;
  }
  qvJsonObjectPtr Login(const std::string& sDevice, int nUserId = -1) {
    return Call("user.login", LoginParams(sDevice, nUserId));
  }

  // These four readers dereference what they find, so the key must be present and hold the kind
  // asked for. Where that is itself in question, test it with Find first.
  static std::int64_t Error(const qvJsonObjectPtr& reply) { return *reply->Find("nError")->AsInteger(); }
  static qvJsonObjectPtr Params(const qvJsonObjectPtr& reply) { return reply->Find("oParams")->AsObject(); }
  static std::string Text(const qvJsonObjectPtr& object, const char* key) { return *object->Find(key)->AsString(); }
  static std::int64_t Int(const qvJsonObjectPtr& object, const char* key) { return *object->Find(key)->AsInteger(); }

  std::int64_t m_nNow = kStart;
  std::vector<std::string> m_log;
  std::unique_ptr<BackendServer> m_server;
};

TEST_F(BackendDispatchTest, FreshLoginCreatesAWellFormedAccountWithASession) {
  const auto reply = Login("device-a");
  EXPECT_EQ(Text(reply, "sMethod"), "user.login");
  ASSERT_EQ(Error(reply), 0);
  const auto params = Params(reply);
  // The kind counts as well as the presence: an id sent as a string, for instance, would fail.
  const std::pair<const char*, Kind> shape[] = {
      {"PHPSESSID", Kind::String},     {"nUserId", Kind::Integer},
      {"sPlayerName", Kind::String},   {"bNewUser", Kind::Boolean},
      {"sInventory", Kind::String},    {"sMinigame", Kind::String},
      {"sCustom", Kind::String},       {"collectionStep", Kind::String},
      {"sUserDatas", Kind::String},    {"message", Kind::Object},
      {"friends", Kind::Object},       {"minigameStats", Kind::List},
      {"quests", Kind::List},          {"questsRemainTime", Kind::Integer},
      {"party", Kind::List},           {"events", Kind::List},
      {"nPlayerLevel", Kind::Integer}, {"progression", Kind::Object},
      {"userShop", Kind::Object},      {"userShopSpecialOffer", Kind::Object},
      {"friendCode", Kind::String},    {"freeAds", Kind::Boolean},
      {"lastUpdate", Kind::Integer},
  };
  for (const auto& [key, kind] : shape) {
    // Fatal, because the next line dereferences the same lookup.
    ASSERT_NE(params->Find(key), nullptr) << key;
    EXPECT_EQ(params->Find(key)->GetKind(), kind) << key;
  }
  const std::string sSession = Text(params, "PHPSESSID");
  EXPECT_EQ(sSession.size(), 64u);
  EXPECT_GT(Int(params, "nUserId"), 0);
  EXPECT_TRUE(*params->Find("bNewUser")->AsBoolean());
  EXPECT_EQ(Text(params, "sPlayerName"), "");
  EXPECT_EQ(Int(params, "lastUpdate"), kStart);
  EXPECT_EQ(params->Find("minigameStats")->AsList()->size(), 8u);
  EXPECT_NE(Text(params, "sUserDatas").find("sTutoId:TUTO2_000"), std::string::npos);
  EXPECT_EQ(Text(params, "friendCode").size(), 6u);
  // The session id stands in for the account in later calls, so it must not show up in the log.
  for (const auto& line : m_log) EXPECT_EQ(line.find(sSession), std::string::npos) << line;

  const auto who = Call("test.whoami", qvMakeJsonObject(), sSession);
  EXPECT_EQ(Error(who), 0);
  EXPECT_EQ(Int(Params(who), "nUserId"), Int(params, "nUserId"));
}

TEST_F(BackendDispatchTest, DeviceBindingDecidesTheAccount) {
  const auto first = Params(Login("device-a"));
  // The device already has an account, so the made-up id 424242 changes nothing.
  const auto again = Params(Login("device-a", 424242));
  EXPECT_EQ(Int(again, "nUserId"), Int(first, "nUserId")) << "the device's binding wins over the id it sends";
  EXPECT_FALSE(*again->Find("bNewUser")->AsBoolean());
  // A second login opens a second session and leaves the first one valid, as the end of this test
  // confirms.
  EXPECT_NE(Text(again, "PHPSESSID"), Text(first, "PHPSESSID"));
  EXPECT_EQ(Text(again, "friendCode"), Text(first, "friendCode"));

  // Device-b sends the real id of the first account. Having no binding of its own yet, it gets a
  // new account instead of that one.
  const auto other = Params(Login("device-b", static_cast<int>(Int(first, "nUserId"))));
  EXPECT_NE(Int(other, "nUserId"), Int(first, "nUserId")) << "another device cannot take an account by its id";
  EXPECT_TRUE(*other->Find("bNewUser")->AsBoolean());
  // Both sessions of the first account still work.
  EXPECT_EQ(Error(Call("test.whoami", qvMakeJsonObject(), Text(first, "PHPSESSID"))), 0);
  EXPECT_EQ(Error(Call("test.whoami", qvMakeJsonObject(), Text(again, "PHPSESSID"))), 0);
}

TEST_F(BackendDispatchTest, MethodsBehindASessionNeedAKnownRecentOne) {
  const auto login = Params(Login("device-a"));
  const std::string sSession = Text(login, "PHPSESSID");
  EXPECT_EQ(Error(Call("test.whoami", qvMakeJsonObject())), 3);
  // One extra character makes the session unknown, which gives the same error 3 as sending none.
  EXPECT_EQ(Error(Call("test.whoami", qvMakeJsonObject(), sSession + "0")), 3);
  // The parameters claim account 999 while the session belongs to another. The session wins, and
  // the last log line records the claimed id.
  auto claimed = qvMakeJsonObject();
  claimed->Set("nUserId", 999);
  const auto who = Call("test.whoami", claimed, sSession);
  EXPECT_EQ(Int(Params(who), "nUserId"), Int(login, "nUserId")) << "the session names the account";
  EXPECT_NE(m_log.back().find("nUserId 999"), std::string::npos);
  // Moves the clock by exactly the lifetime, which tests the boundary: a session whose age equals
  // the lifetime is already refused.
  m_nNow += m_server->config().nSessionLifetimeSeconds;
  EXPECT_EQ(Error(Call("test.whoami", qvMakeJsonObject(), sSession)), 3);
}

TEST_F(BackendDispatchTest, EveryRequestGetsAnEnvelopeWithItsMethodEchoed) {
  // Text without a usable method name is answered with an empty name and error 1. Names are case
  // sensitive, so "User.Login" is unknown and gives 5. The version is checked before the device
  // id: a login without oParams gives 4, while version 17 without a device gives 5. The escaped
  // letter comes back as the two UTF-8 bytes C3 B6.
  const struct {
    std::string sRequest;
    const char* sMethod;
    int nError;
  } cases[] = {
      {"", "", 1},
      {"not json", "", 1},
      {R"({"oParams":{}})", "", 1},
      {R"({"sMethod":7,"oParams":{}})", "", 1},
      {R"({"sMethod":"User.Login","oParams":{}})", "User.Login", 5},
      {"{\"sMethod\":\"user.l\\u00f6gin\\n\",\"oParams\":{}}", "user.l\xC3\xB6gin\n", 5},
      {R"({"sMethod":"user.login","oParams":[1]})", "user.login", 1},
      {R"({"sMethod":"user.login","oParams":{"sVersion":"17","sUniqueDeviceId":"d","nUserId":"abc"}})", "user.login",
       1},
      {R"({"sMethod":"user.login","oParams":{"sVersion":"16","sUniqueDeviceId":"d","nUserId":-1}})", "user.login", 4},
      {R"({"sMethod":"user.login","oParams":{"sVersion":"17","nUserId":-1}})", "user.login", 5},
      {R"({"sMethod":"user.login"})", "user.login", 4},
  };
  for (const auto& c : cases) {
    const auto reply = CallText(c.sRequest);
    EXPECT_EQ(Text(reply, "sMethod"), c.sMethod) << c.sRequest;
    EXPECT_EQ(Error(reply), c.nError) << c.sRequest;
    ASSERT_NE(Params(reply), nullptr) << c.sRequest;
    if (c.nError != 0) {
      EXPECT_NE(Params(reply)->Find("sError"), nullptr) << c.sRequest;
    }
  }
  // The case with an escaped line break in its method name is what puts this to the test: the name
  // is echoed with the break, but the log must not contain it.
  for (const auto& line : m_log) EXPECT_EQ(line.find('\n'), std::string::npos) << "client text cannot break log lines";
}

TEST_F(BackendDispatchTest, MaintenanceAnswersEveryMethod) {
  // The flag is changed on the running server and takes effect at once. It is looked at before the
  // method and the session, as these calls would otherwise give 0, 3 and 5.
  m_server->config().bMaintenance = true;
  EXPECT_EQ(Error(Login("device-a")), 7);
  EXPECT_EQ(Error(Call("test.whoami", qvMakeJsonObject())), 7);
  EXPECT_EQ(Error(Call("no.such", qvMakeJsonObject())), 7);
}

TEST_F(BackendDispatchTest, SessionsSurviveARestart) {
  // The random part of the name keeps runs at the same time from sharing one database file.
  const auto path = std::filesystem::temp_directory_path() / ("merryvale-backend-" + backend::RandomHex(8) + ".sqlite");
  Open(path.string());
  const auto login = Params(Login("device-a"));
  // The second server shares nothing with the first but the file, so the session can only be found
  // there.
  Open(path.string());
  const auto who = Call("test.whoami", qvMakeJsonObject(), Text(login, "PHPSESSID"));
  EXPECT_EQ(Error(who), 0);
  EXPECT_EQ(Int(Params(who), "nUserId"), Int(login, "nUserId"));
  // The server goes first so that it no longer holds the file, which some platforms refuse to
  // delete while it is open.
  m_server.reset();
  std::filesystem::remove(path);
}

// The HTTP side: only POSTs to ".../request.php" reach the dispatch, and those always get 200.
class BackendHttpTest : public testing_support::DeviceTest {
 protected:
  BackendHttpTest() { EXPECT_EQ(m_server.Start(), ""); }
  engine::HttpResponse Post(const std::string& path, std::vector<engine::HttpFormField> fields) {
    auto transfer = engine::HttpClient::Of(device()).PostForm({m_server.BaseUrl() + path, std::move(fields), {}});
    EXPECT_TRUE(sim().RunUntil(
        [&] {
          m_server.Poll(0);
          return transfer.Done();
        },
        200));
    return transfer.Response();
  }
  BackendServer m_server{backend::BackendConfig{}};
};

TEST_F(BackendHttpTest, OnlyTheRequestPathSpeaksTheEnvelope) {
  EXPECT_EQ(Post("/Merryvale/other.php", {}).status, 404);
  const auto noRequest = Post("/Merryvale/request.php", {engine::HttpFormField::Text("x", "1")});
  EXPECT_EQ(noRequest.status, 200);
  // The text must start at position 0, so this also fixes the order of the fields: sMethod, then
  // nError.
  EXPECT_EQ(noRequest.body.find(R"({"sMethod":"","nError":1,)"), 0u) << noRequest.body;
  const auto plain =
      Post("/request.php", {engine::HttpFormField::Text("sRequest", R"({"sMethod":"a.b","oParams":{}})")});
  EXPECT_EQ(plain.status, 200);
  EXPECT_EQ(plain.body.find(R"({"sMethod":"a.b","nError":5,)"), 0u) << plain.body;
}

TEST(BackendExchangeTest, TheObserverSeesEveryRequestWithItsReplyOverTheSocket) {
  std::vector<std::pair<std::string, int>> seen;
  backend::BackendConfig config;
  // The callback writes to seen by reference. The vector is declared before the server and so
  // outlives it.
  config.fnOnExchange = [&](const engine::HttpServerRequest& request, const engine::HttpServerReply& reply) {
    seen.emplace_back(request.path, reply.status);
  };
  BackendServer server(config);
  ASSERT_EQ(server.Start(), "");
  engine::Simulation sim;
  engine::ContextScope scope(sim.device(0));
  for (const char* path : {"/Merryvale/d0/request.php", "/Merryvale/other.php"}) {
    auto transfer = engine::HttpClient::Of(sim.device(0))
                        .PostForm({server.BaseUrl() + path, {engine::HttpFormField::Text("x", "1")}, {}});
    ASSERT_TRUE(sim.RunUntil(
        [&] {
          server.Poll(0);
          return transfer.Done();
        },
        200));
  }
  // The refused path is reported too, with its 404, and in the order of the requests.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"/Merryvale/d0/request.php", 200},
                                                            {"/Merryvale/other.php", 404}}));
}

}  // namespace
