/*
 * Feeds JSON envelopes straight to the server's dispatcher and checks the reply envelopes, with no
 * HTTP and no game client between. The fixture holds the clock still and keeps each log line with
 * its level, so tests can check what is answered and also what is logged. LogIn supplies the
 * session that later calls pass beside the envelope. The last test needs no server: it puts
 * request and reply texts through BackendFaults alone.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

#include "account/backend/NetworkBDDMethods.h"
#include "services/backend/BackendFaults.h"
#include "services/backend/BackendMethods.h"
#include "services/backend/BackendServer.h"
#include "toolkit/json/qvJSON.h"

namespace {

using backend::BackendServer;

// The stand-in's methods without HTTP: an envelope in, the reply envelope out.
class BackendMethodsTest : public ::testing::Test {
 protected:
  BackendMethodsTest() {
    backend::BackendConfig config;
    config.fnNow = [] { return std::int64_t{1767225600}; };
    config.fnLog = [this](engine::LogType eType, const std::string& line) {
      m_log.push_back(line);
      m_logTypes.push_back(eType);
    };
    // Start is not called, because requests go to the dispatcher directly and nothing has to
    // listen.
    m_server = std::make_unique<BackendServer>(config);
  }

  qvJsonObjectPtr Call(const std::string& sMethod, const std::string& sParams, const std::string& sSid) {
    const std::string sRequest = R"({"sMethod":")" + sMethod + R"(","oParams":)" + sParams + "}";
    const qvJsonObjectPtr reply = qvJSON::Deserialize(m_server->dispatcher().Dispatch(sRequest, sSid)).AsObject();
    EXPECT_NE(reply, nullptr) << sRequest;
    // A reply that is not a JSON object has already failed the check above; the empty object only
    // spares callers a null pointer.
    return reply ? reply : qvMakeJsonObject();
  }
  // Logs a device in; its session and its account's login parameters.
  std::pair<std::string, qvJsonObjectPtr> LogIn(const std::string& sDevice) {
    // The only call made here without a session, since its reply is what hands one out.
    const auto reply =
        Call("user.login", R"({"sVersion":"17","sUniqueDeviceId":")" + sDevice + R"(","eSource":1,"nUserId":-1})", "");
    const auto params = Params(reply);
    return {*params->Find("PHPSESSID")->AsString(), params};
  }
  // These readers dereference what Find returns, so the key must be present with the expected
  // type.
  static std::int64_t Error(const qvJsonObjectPtr& reply) { return *reply->Find("nError")->AsInteger(); }
  static qvJsonObjectPtr Params(const qvJsonObjectPtr& reply) { return reply->Find("oParams")->AsObject(); }
  static std::string Text(const qvJsonObjectPtr& object, const char* key) { return *object->Find(key)->AsString(); }

  std::vector<std::string> m_log;
  // Filled in step with m_log: the same index gives a line and its level.
  std::vector<engine::LogType> m_logTypes;
  std::unique_ptr<BackendServer> m_server;
};

// Error 3 is the answer both without a session and with an unknown one, and the nUserId in the
// parameters does not make up for it. The loop runs from 1 to kMethodCount inclusive, so entry 0
// of the table is left out.
TEST_F(BackendMethodsTest, EveryMethodOfTheClientNeedsASession) {
  for (std::size_t n = 1; n <= NetworkBDDMethods::kMethodCount; ++n) {
    const std::string sMethod(NetworkBDDMethods::METHODS[n].sWireName);
    EXPECT_TRUE(m_server->dispatcher().Knows(sMethod)) << sMethod;
    if (sMethod == "user.login") continue;
    EXPECT_EQ(Error(Call(sMethod, R"({"nUserId":1})", "")), 3) << sMethod;
    EXPECT_EQ(Error(Call(sMethod, R"({"nUserId":1})", "not-a-session")), 3) << sMethod;
  }
}

// Both sessions search for A's code and both claim B's id. Only A may get error 2, for searching
// itself; a server that believed the claim would take A for B and answer A differently.
TEST_F(BackendMethodsTest, TheSessionNamesTheAccountNotTheUserIdItSends) {
  const auto [sSessionA, accountA] = LogIn("device-a");
  const auto [sSessionB, accountB] = LogIn("device-b");
  const std::string sCodeA = Text(accountA, "friendCode");
  const std::string sClaimB = std::to_string(*accountB->Find("nUserId")->AsInteger());
  const auto own =
      Params(Call("friend.research", R"({"sResearch":")" + sCodeA + R"(","nUserId":)" + sClaimB + "}", sSessionA));
  EXPECT_EQ(*own->Find("error")->AsInteger(), 2) << "A searched its own code, whatever id it claimed";
  const auto other =
      Params(Call("friend.research", R"({"sResearch":")" + sCodeA + R"(","nUserId":)" + sClaimB + "}", sSessionB));
  EXPECT_NE(*other->Find("error")->AsInteger(), 2);
}

// A fresh account cannot pay for any of these three actions. Besides error 6, each reply must
// carry the same inventory text as the login, which also shows that a refused purchase took
// nothing.
TEST_F(BackendMethodsTest, LackingCurrencyCarriesTheInventoryTheLoginGave) {
  const auto [sSession, account] = LogIn("device-a");
  for (const auto& [sMethod, sParams] :
       std::vector<std::pair<std::string, std::string>>{{"user.changeName", R"({"sName":"Bob"})"},
                                                        {"minigame.upgrade", R"({"nMiniGame":2})"},
                                                        {"quests.askNewQuest", "{}"}}) {
    const auto reply = Call(sMethod, sParams, sSession);
    EXPECT_EQ(Error(reply), 6) << sMethod;
    EXPECT_EQ(Text(Params(reply), "sInventory"), Text(account, "sInventory")) << sMethod;
  }
}

TEST_F(BackendMethodsTest, BadValuesAreRefusedNotServed) {
  const auto [sSession, account] = LogIn("device-a");
  // Error 5 marks a value of the right type that is refused, error 1 one that cannot be read as
  // its type: text for a number, or 99999999999, which is beyond a 32-bit integer. Flags 32 and -1
  // lie just outside the bit numbers 0 to 31.
  const struct {
    const char* sMethod;
    const char* sParams;
    int nError;
  } cases[] = {
      {"bag.setItem", R"({"eType":1,"nIndex":0,"valuesPerSource":[9999]})", 5},
      {"progression.changeLevel", R"({"nLevel":40})", 5},
      {"user.saveTutorialMask", R"({"xFlagId":32})", 5},
      {"user.saveTutorialMask", R"({"xFlagId":-1})", 5},
      {"minigame.upgrade", R"({"nMiniGame":8})", 5},
      {"message.sendDuelRequest", R"({"nOpponentId":424242})", 5},
      {"user.useEnergy", R"({"battleType":"normal"})", 1},
      {"user.addEnergy", R"({"nAdd":99999999999,"eSource":10,"bFree":true})", 1},
  };
  for (const auto& c : cases) {
    const auto reply = Call(c.sMethod, c.sParams, sSession);
    EXPECT_EQ(Error(reply), c.nError) << c.sMethod << " " << c.sParams;
    // A refusal still names the method it answers.
    EXPECT_EQ(Text(reply, "sMethod"), c.sMethod);
  }
  // The energy a client asks for is never simply granted.
  const auto energy = Params(Call("user.addEnergy", R"({"nAdd":30,"eSource":5,"bFree":true})", sSession));
  // The request asked for 30 from source 5; the reply says 0 were added and reports source 10.
  EXPECT_EQ(*energy->Find("nAdd")->AsInteger(), 0);
  EXPECT_EQ(*energy->Find("eSource")->AsInteger(), 10);
}

TEST_F(BackendMethodsTest, ALogFromTheClientIsOneBoundedLine) {
  const auto [sSession, account] = LogIn("device-a");
  // Longer than the 300 characters allowed below, so the test passes only if the message is cut.
  const std::string sLong(500, 'x');
  EXPECT_EQ(Error(Call("debug.addLog",
                       R"({"sMessage":"boom\nforged line )" + sLong + R"(","sStackTrace":"","eLogType":0})", sSession)),
            0);
  ASSERT_FALSE(m_log.empty());
  // The \n inside the raw string is a JSON escape and becomes a real line break when parsed; the
  // log must show a space in its place.
  EXPECT_NE(m_log.back().find("boom forged line"), std::string::npos);
  EXPECT_EQ(m_log.back().find('\n'), std::string::npos);
  EXPECT_LT(m_log.back().size(), 300u);
  // Checks the whole log, the login's lines included, for the session id.
  for (const auto& line : m_log) EXPECT_EQ(line.find(sSession), std::string::npos);
}

// Both failures return nError 1, so the sError text and the log level are what tell them apart: a
// warning for the client's mistake, an error for the server's.
TEST_F(BackendMethodsTest, AFailureOfTheServersOwnDatabaseIsAServerErrorNotTheClients) {
  const auto [sSession, account] = LogIn("device-a");
  const auto malformed = Call("quests.cancel", R"({"nQuestId":"one"})", sSession);
  EXPECT_EQ(Error(malformed), 1);
  EXPECT_EQ(Text(Params(malformed), "sError"), "malformed parameters");
  EXPECT_EQ(m_logTypes.back(), engine::LogType::Warning);

  // Removing the table makes a well-formed request fail inside SQLite.
  ASSERT_EQ(sqlite3_exec(m_server->database().handle(), "DROP TABLE quests", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto failed = Call("quests.cancel", R"({"nQuestId":1})", sSession);
  EXPECT_EQ(Error(failed), 1);
  EXPECT_EQ(Text(Params(failed), "sError"), "server error");
  EXPECT_EQ(m_logTypes.back(), engine::LogType::Error);
  EXPECT_NE(m_log.back().find("quests.cancel: server error"), std::string::npos) << m_log.back();
  // SQLite's own message goes to the log, while the reply says only "server error".
  EXPECT_NE(m_log.back().find("no such table"), std::string::npos) << m_log.back();
  // The transaction of the failed call is gone: the next call is served.
  EXPECT_EQ(Error(Call("user.addEnergy", R"({"nAdd":1,"eSource":10,"bFree":true})", sSession)), 0);
}

TEST(BackendFaultsTest, EachFaultPlaysAsSetAndTheOneShotsClear) {
  backend::BackendFaults faults;
  const std::string sRequest = R"({"sMethod":"user.useEnergy","oParams":{}})";
  // Each request uses up one: two get status 500, the third gets no value from Before, which means
  // it passes through.
  faults.nHttpErrors = 2;
  EXPECT_EQ(faults.Before(sRequest)->status, 500);
  EXPECT_EQ(faults.Before(sRequest)->status, 500);
  EXPECT_FALSE(faults.Before(sRequest).has_value());

  faults.forcedErrors["user.useEnergy"] = 7;
  EXPECT_EQ(faults.Before(sRequest)->body, R"({"sMethod":"user.useEnergy","nError":7,"oParams":{}})");
  EXPECT_FALSE(faults.Before(R"({"sMethod":"user.addEnergy","oParams":{}})").has_value());

  const std::string sReply = R"({"sMethod":"user.login","nError":0,"oParams":{"PHPSESSID":"s","nUserId":1}})";
  std::string body = sReply;
  faults.bWrongMethodCase = true;
  faults.bDropSession = true;
  // After edits the body in place: the first letter of the method turns upper case and PHPSESSID
  // goes, while nUserId stays.
  faults.After(body);
  EXPECT_EQ(body, R"({"sMethod":"User.login","nError":0,"oParams":{"nUserId":1}})");
  body = sReply;
  // The same flags are not set again: the session is still dropped, but the case flip has cleared
  // itself.
  faults.After(body);
  EXPECT_EQ(body, R"({"sMethod":"user.login","nError":0,"oParams":{"nUserId":1}})") << "the case flip was one-shot";
  faults.bNonJsonBody = true;
  faults.After(body);
  EXPECT_TRUE(qvJSON::Deserialize(body).IsNull());
}

}  // namespace
