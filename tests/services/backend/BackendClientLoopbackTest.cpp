/*
 * Drives the NetworkBDDManager client through real HTTP requests to a BackendServer in the same
 * process and checks what comes back. A call on m_bdd queues a request, RunUntilResults steps
 * frames and polls the server inside its condition, and the result callback appends to m_results,
 * which the tests read by position. Nothing answers unless that polling runs, so a test has to
 * wait for a count of results before reading them. The tests cover the session field, the limit on
 * retries after server errors, the state after a failed request, and one request for each wire
 * method in a table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "account/backend/NetworkBDDManager.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/http/HttpForm.h"
#include "engine/http/HttpServer.h"
#include "engine/social/SocialSdkStandIn.h"
#include "services/backend/BackendServer.h"
#include "tests/account/backend/RecordingBackendHost.h"
#include "tests/services/backend/RawReplies.h"
#include "tests/testing/Testing.h"
#include "toolkit/json/qvJSON.h"

namespace {

using Manager = NetworkBDDManager;
using Error = Manager::RequestError;

// One delivered result, stored in order of arrival. Index 0 is the first login in these tests, and
// later code relies on that to find the session and the user id.
struct Seen {
  std::string sMethod;
  Error eError;
  qvJsonObjectPtr params;
};

// The game's backend client, over real loopback HTTP, against the in-process stand-in that this
// thread pumps between frames.
class BackendClientLoopbackTest : public testing_support::DeviceTest {
 protected:
  // The log sink is put into m_config before the server is built from it, and the client gets its
  // address only after Start, when BaseUrl can name the listening port.
  BackendClientLoopbackTest() {
    m_config.fnLog = [this](engine::LogType, const std::string& line) { m_serviceLog.push_back(line); };
    m_server = std::make_unique<backend::BackendServer>(m_config);
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns from the function and
    // cannot be used in a constructor.
    EXPECT_EQ(m_server->Start(), "");
    device().application().SetDeviceUniqueIdentifier("device-A");
    IBackendClientHost::Register(m_host);
    backend_testing::DetachReplyHandlers(m_bdd);
    m_bdd.SetServerUrl(m_server->BaseUrl() + "/Merryvale/request.php");
    m_bdd.AddResultCallback([this](const Manager::NetMessage& result) {
      m_results.push_back({std::string(NetworkBDDMethods::WireName(result.eMethod)), result.eError, result.sParamDic});
    });
  }

  // Waits until m_results holds at least n entries in total, not n new ones: after LogIn has
  // delivered one, a single further request is awaited with 2. The condition also does the
  // serving, so a request can be accepted and answered between frames of the same thread. The
  // frame limit keeps a reply that never comes from hanging the test.
  bool RunUntilResults(std::size_t n, int nMaxFrames = 400) {
    return sim().RunUntil(
        [&] {
          m_server->Poll(0);
          if (m_proxy) m_proxy->Poll(0);
          return m_results.size() >= n;
        },
        nMaxFrames);
  }
  // Asks for one result more than are already there, so it also works in the middle of a test. Its
  // ASSERTs leave only this helper: the calling test goes on after a failure.
  void LogIn() {
    m_bdd.UserLogin();
    ASSERT_TRUE(RunUntilResults(m_results.size() + 1));
    ASSERT_EQ(m_results.back().eError, Error::None);
    ASSERT_TRUE(m_bdd.bLoggedIn());
  }

  // The order of these members matters, since they are destroyed in reverse: m_proxy goes before
  // the m_server its handler dispatches to, and m_server goes before the m_serviceLog its log sink
  // writes to.
  backend::BackendConfig m_config;
  std::vector<std::string> m_serviceLog;
  std::unique_ptr<backend::BackendServer> m_server;
  std::unique_ptr<engine::HttpServer> m_proxy;
  std::shared_ptr<backend_testing::RecordingBackendHost> m_host =
      std::make_shared<backend_testing::RecordingBackendHost>();
  Manager& m_bdd = scene().CreateObject("GameSingleton").AddComponent<Manager>();
  std::vector<Seen> m_results;
};

TEST_F(BackendClientLoopbackTest, TheFirstLoginGoesWithoutASessionAndLaterRequestsWithIt) {
  // A recording hop in front of the stand-in's dispatch, to see the form fields on the wire.
  std::vector<std::vector<std::string>> fieldsSeen;
  std::vector<std::string> sessionsSeen;
  // The handler calls the dispatcher of m_server directly, so requests in this test do not pass
  // through that server's own HTTP side. It captures the two local vectors by reference and runs
  // only while m_proxy is polled, which happens inside RunUntilResults while they are alive.
  m_proxy = std::make_unique<engine::HttpServer>([&](const engine::HttpServerRequest& request) {
    const std::string* contentType = request.FindHeader("Content-Type");
    const auto fields = engine::ParseHttpForm(contentType != nullptr ? *contentType : "", request.body);
    std::vector<std::string> names;
    // A body that does not parse as a form gives no fields, and value_or turns that into an empty
    // list of names, so the comparison below fails with a readable difference.
    for (const auto& field : fields.value_or(std::vector<engine::HttpFormField>{})) names.push_back(field.name);
    fieldsSeen.push_back(names);
    const engine::HttpFormField* sRequest = fields ? engine::FindFormField(*fields, "sRequest") : nullptr;
    const engine::HttpFormField* sSid = fields ? engine::FindFormField(*fields, "SID") : nullptr;
    // A missing SID is recorded as an empty string, and the same value is handed to the dispatcher
    // as the session.
    sessionsSeen.push_back(sSid != nullptr ? sSid->value : "");
    engine::HttpServerReply reply;
    reply.body = m_server->dispatcher().Dispatch(sRequest != nullptr ? sRequest->value : "", sessionsSeen.back());
    return reply;
  });
  // Port 0 lets the system choose a free port, which is then read back with port() for the
  // client's address.
  ASSERT_EQ(m_proxy->Listen("127.0.0.1", 0), "");
  m_bdd.SetServerUrl("http://127.0.0.1:" + std::to_string(m_proxy->port()) + "/Merryvale/request.php");

  LogIn();
  m_bdd.UseEnergy(0);
  ASSERT_TRUE(RunUntilResults(2));
  EXPECT_EQ(m_results.back().eError, Error::None) << "the stand-in knew the session";
  ASSERT_EQ(fieldsSeen.size(), 2u);
  // The whole list is compared, so this fixes both the absence of SID on the first login and the
  // order of the fields on later requests.
  EXPECT_EQ(fieldsSeen[0], (std::vector<std::string>{"sRequest"}));
  EXPECT_EQ(fieldsSeen[1], (std::vector<std::string>{"sRequest", "SID"}));
  EXPECT_EQ(sessionsSeen[1].size(), 64u);

  // A later login forgets the session first, and gets a new one.
  m_bdd.UserLogin();
  // Queued right behind the login without waiting, so the client has to hold it until the new
  // session is known. These are requests 2 and 3 on the wire and results three and four.
  m_bdd.UseEnergy(0);
  ASSERT_TRUE(RunUntilResults(4));
  EXPECT_EQ(fieldsSeen[2], (std::vector<std::string>{"sRequest"}));
  // An empty SID would also differ from the old one. The successful result checked next is what
  // shows that a usable session was sent.
  EXPECT_NE(sessionsSeen[3], sessionsSeen[1]);
  EXPECT_EQ(m_results.back().eError, Error::None);
}

// Together with the next test this marks the retry limit: after two HTTP errors the same request
// still succeeds and the caller hears nothing of them, while a third error makes it fail.
TEST_F(BackendClientLoopbackTest, TwoServerErrorsThenASuccessDeliverOneReply) {
  LogIn();
  // Set after LogIn, so the login does not use up any of the faults and both fall on
  // user.useEnergy, the first request in the queue.
  m_server->faults().nHttpErrors = 2;
  m_bdd.UseEnergy(0);
  m_bdd.CreateBattle(0);
  ASSERT_TRUE(RunUntilResults(3));
  EXPECT_EQ(m_results[1].sMethod, "user.useEnergy");
  EXPECT_EQ(m_results[1].eError, Error::None);
  EXPECT_EQ(m_results[2].sMethod, "battle.createBattle");
  EXPECT_EQ(m_results[2].eError, Error::None);
  // Twenty more frames give a duplicate delivery the chance to appear before the count is checked
  // again.
  Step(20);
  EXPECT_EQ(m_results.size(), 3u) << "one reply per request";
  EXPECT_TRUE(m_host->CallsStartingWith("ShowErrorPopup").empty());
  EXPECT_TRUE(m_bdd.bLoggedIn());
}

// Follows the client through failure and recovery. The failing request is reported with
// GeneralError, the one queued behind it gets no result, a new request is refused until a login,
// and after the login requests succeed again.
TEST_F(BackendClientLoopbackTest, ThreeServerErrorsGiveTheConnectionPopupAndFailedModeRefusals) {
  LogIn();
  m_server->faults().nHttpErrors = 3;
  m_bdd.UseEnergy(0);
  m_bdd.CreateBattle(0);
  // Two results are the login and the failed user.useEnergy. The queued battle.createBattle adds
  // none.
  ASSERT_TRUE(RunUntilResults(2));
  EXPECT_EQ(m_results[1].sMethod, "user.useEnergy");
  EXPECT_EQ(m_results[1].eError, Error::GeneralError);
  EXPECT_EQ(m_host->CallsStartingWith("ShowErrorPopup"), (std::vector<std::string>{"ShowErrorPopup:0"}));
  EXPECT_EQ(m_host->m_sStateName, "GameWaitState");

  m_bdd.SearchFriend("K7Q2M9");
  // No frame has run since the call, so the refusal must have been delivered from inside
  // SearchFriend itself.
  ASSERT_EQ(m_results.size(), 3u) << "refused at once";
  EXPECT_EQ(m_results[2].eError, Error::GeneralError);
  Step(20);
  EXPECT_EQ(m_results.size(), 3u) << "the request queued before the error waits for the login";

  // The popup's button: a login, then the game goes on without the dropped request.
  LogIn();
  // Login, failure, refusal and second login make four results, so waiting for five waits for one
  // more.
  m_bdd.UseEnergy(0);
  ASSERT_TRUE(RunUntilResults(5));
  EXPECT_EQ(m_results.back().eError, Error::None);
}

// One request and what its reply must hold. The send function may capture locals of the test by
// reference, which lets a row use values that exist only once earlier rows have run.
struct EndToEndRow {
  const char* sMethod;
  std::function<void(Manager&, int nOtherUserId)> send;
  int nError;
  std::vector<const char*> keys;  // what the client reads from the reply
};

// Sends the rows in order on one account, and the order is part of the test: the battle has to be
// created before it is scored, and ended after the rows that need it running. A new row must be
// placed where the account's state gives the error number it expects.
TEST_F(BackendClientLoopbackTest, EveryMethodGetsASoundReplyFromTheStandIn) {
  // A social session the stand-in's social network issued, so the link is proven.
  auto verifier = std::make_shared<engine::SocialTokenVerifier>();
  m_server->config().pSocialVerifier = verifier;
  auto& social = engine::SocialSdkStandIn::InstallOn(device());
  social.AttachVerifier(verifier);
  social.ScriptKeptSession({"fb-9", "tok-9"});
  social.Init("app", nullptr, nullptr);
  m_host->m_worn = {"bls_001", "tit_001", {"emo_001", "emo_002", "emo_003"}};
  // A second account to play against.
  const auto other = qvJSON::Deserialize(m_server->dispatcher().Dispatch(
      R"({"sMethod":"user.login","oParams":{"sVersion":"17","sUniqueDeviceId":"device-B","eSource":1,"nUserId":-1}})",
      ""));
  // This login goes straight to the dispatcher, not through the client, so it adds nothing to
  // m_results and the front entry will be the client's own login.
  const int nOther = static_cast<int>(*other.AsObject()->Find("oParams")->AsObject()->Find("nUserId")->AsInteger());
  auto quest = qvMakeJsonObject();
  quest->Set("questType", "playGame");
  quest->Set("miniGameId", 0);
  quest->Set("miniGame", "BalloonDrill");
  quest->Set("nAddValue", 1);
  auto quests = qvMakeJsonList();
  quests->push_back(quest);
  auto answer = qvMakeJsonObject();
  answer->Set("msgType", 0);
  answer->Set("msgKey", "m1");
  answer->Set("nFriendUserId", nOther);
  answer->Set("bValid", true);

  // A battle takes the energy its launch charged, sent as the hub's play button sends it.
  const auto chargeEnergy = [this] {
    // Uses the session of the first login and bypasses the client, because a result of its own
    // would be taken for the reply of the row that calls it.
    const std::string sSession = *m_results.front().params->Find("PHPSESSID")->AsString();
    m_server->dispatcher().Dispatch(R"({"sMethod":"user.useEnergy","oParams":{"battleType":3}})", sSession);
  };
  // The battle above pays its coins: the upgrade is asked by a player who has spent them since.
  const auto spendCoins = [this] {
    const int nUserId = static_cast<int>(*m_results.front().params->Find("nUserId")->AsInteger());
    // Reads the total and spends exactly that much, leaving no coins whatever the battle paid.
    const int nCoins = m_server->accounts().ItemTotal(nUserId, GameItem::ItemType::Currency, 1);
    m_server->accounts().Spend(nUserId, GameItem::ItemType::Currency, 1, nCoins);
  };

  // The battle's id, as its creation answers it.
  int nBattle = -1;
  // Expected numbers are 0 for success, 5 for a refused request and 6 for too little currency,
  // where the reply also brings the inventory. The rows that capture by reference read nBattle
  // when they are sent, not when the table is built, so they see the real id instead of -1.
  const std::vector<EndToEndRow> rows = {
      {"user.login", [](Manager& m, int) { m.UserLogin(); }, 0, {"PHPSESSID", "nUserId", "sInventory", "lastUpdate"}},
      {"user.reset", [](Manager& m, int) { m.UserReset(); }, 0, {}},
      {"user.setFacebook", [](Manager& m, int) { m.UserSetFacebook(true); }, 0, {"bOk"}},
      {"user.continueFacebook", [](Manager& m, int) { m.UserContinueFacebook(); }, 5, {}},
      {"user.getFacebookuserProfile", [](Manager& m, int) { m.GetFacebookUserProfiles({"fb-1"}); }, 0, {"users"}},
      {"user.updateName", [](Manager& m, int) { m.UserUpdateName("Ann"); }, 0, {"sPlayerName"}},
      {"user.changeName", [](Manager& m, int) { m.UserChangeName("Bob"); }, 6, {"sInventory"}},
      {"user.updateDatas", [](Manager& m, int) { m.UserUpdateDatas(); }, 0, {"bBlasonChange", "bTitleChange"}},
      {"user.updateTutorial", [](Manager& m, int) { m.SaveTutorialProgression("TUTO2_001"); }, 0, {}},
      {"user.saveTutorialMask", [](Manager& m, int) { m.SaveTutorialMaskDone(1); }, 0, {"xTutoFlag"}},
      {"user.addEnergy",
       [](Manager& m, int) { m.AddEnergy(1, GameItem::ItemSource::Time, true); },
       0,
       {"nAdd", "eSource"}},
      {"user.useEnergy", [](Manager& m, int) { m.UseEnergy(3); }, 0, {"nUsedLifeCount"}},
      {"user.cancelBattle", [](Manager& m, int) { m.CancelBattle(0); }, 0, {"nAdd", "eSource"}},
      {"user.useJoker",
       [](Manager& m, int) {
         m.UseJoker({1, 0, 0}, 1, 0);
       },
       0,
       {}},
      {"bag.setItem", [](Manager& m, int) { m.BagSetItem(1, 0, {5}); }, 5, {}},
      {"user.updateSituationAndCheckChange",
       [](Manager& m, int) { m.UpdateSituationAndCheckChange(); },
       0,
       {"lastUpdate", "userShopSpecialOffer", "questsRemainTime"}},
      {"friend.research", [](Manager& m, int) { m.SearchFriend("ZZZZZZ"); }, 0, {"error"}},
      {"friend.askRelationship", [](Manager& m, int n) { m.AskFriendRelationship(n); }, 0, {}},
      {"message.answer", [&](Manager& m, int) { m.AnswerMessage(answer); }, 0, {"msgKey"}},
      {"message.sendDuelRequest", [](Manager& m, int n) { m.RequestDuel(n); }, 0, {"nDuelId", "nOpponentId"}},
      {"message.cancelDuel", [](Manager& m, int) { m.CancelDuel(1); }, 0, {}},
      {"message.sendDuelAnswer", [](Manager& m, int) { m.AnswerDuel(1, true); }, 0, {}},
      {"shop.buyItem",
       [](Manager& m, int) { m.ShopBuyItem("Gems100", "com.thornwick.gems100", "receipt-1", ""); },
       5,
       {}},
      {"battle.createBattle",
       [&](Manager& m, int) {
         // The charge made by the user.useEnergy row has been given back by user.cancelBattle, so
         // the battle needs a fresh one.
         chargeEnergy();
         m.CreateBattle(3);
       },
       0,
       {"id", "battleType", "partyGamePlayed"}},
      {"battle.joinBattle", [&](Manager& m, int) { m.JoinBattle(nBattle); }, 0, {}},
      {"battle.createMiniGame", [&](Manager& m, int) { m.CreateMiniGame(nBattle, 0, 3, 0); }, 0, {"id"}},
      {"battle.setScore", [&](Manager& m, int) { m.SetMiniGameScore(nBattle, 1, 500, true); }, 0, {"xAvailableGame"}},
      {"battle.setStats",
       [&](Manager& m, int) {
         m.SetMiniGameStats(nBattle, 1, {{0, 4}});
       },
       0,
       {}},
      {"battle.setScoreAndStats",
       [&](Manager& m, int) {
         m.SetMiniGameScoreAndStats(nBattle, 1, 700, {{0, 4}});
       },
       0,
       {"xAvailableGame"}},
      // While the battle runs: afterwards both are refused.
      {"battle.kickClient", [](Manager& m, int) { m.BattleKickClient(1, 300); }, 0, {}},
      {"battle.changeServer",
       [&](Manager& m, int) { m.BattleChangeServer(nBattle, 300); },
       0,
       {"id", "currentMiniGameId"}},
      {"battle.endBattle", [&](Manager& m, int) { m.SetBattleEnded(nBattle); }, 0, {}},
      {"battle.tellBattleEnded",
       [&](Manager& m, int) { m.TellBattleEnded(nBattle, true, false, false); },
       0,
       {"progressionUpdate", "currency", "eventCurrency", "bonusCurrency"}},
      {"minigame.upgrade",
       [&](Manager& m, int) {
         // Emptying the purse first makes the answer 6 certain. With the battle's coins still
         // there, the upgrade could succeed.
         spendCoins();
         m.UpgradeMiniGame(0);
       },
       6,
       {"sInventory"}},
      {"minigame.unlock", [](Manager& m, int) { m.UnlockMiniGame(1); }, 0, {}},
      {"quests.checkComplete",
       [](Manager& m, int) { m.CheckQuestsComplete("playGame", 0, 1, true); },
       0,
       {"questUpdate"}},
      {"quests.checkArrayComplete",
       [&](Manager& m, int) { m.CheckQuestsArrayComplete(quests, true); },
       0,
       {"questUpdate"}},
      {"quests.claimReward", [](Manager& m, int) { m.ClaimQuestsReward(1); }, 5, {}},
      {"quests.cancel", [](Manager& m, int) { m.CancelQuests(1); }, 5, {}},
      {"quests.askNewQuest", [](Manager& m, int) { m.QuestAskNew(); }, 6, {"sInventory"}},
      {"party.updateScore", [](Manager& m, int) { m.UpdatePartyScore(1, 10); }, 5, {}},
      {"party.getRanking", [](Manager& m, int) { m.GetPartyRanking(1, 0); }, 5, {}},
      {"party.updatePartyList", [](Manager& m, int) { m.UpdatePartyList(); }, 0, {"party", "events"}},
      {"party.checkRankPreviousParty", [](Manager& m, int) { m.CheckRankPreviousParty(); }, 0, {}},
      {"progression.claimLevelWin", [](Manager& m, int) { m.ClaimLevelWin(0); }, 5, {}},
      {"progression.changeLevel", [](Manager& m, int) { m.ChangeLevel(3); }, 5, {}},
      {"debug.addLog", [](Manager& m, int) { m.DebugAddLog("boom", "", 0); }, 0, {}},
  };

  // Must come before the loop: chargeEnergy, spendCoins and the log check below take the session
  // or user id from the front of m_results.
  LogIn();
  std::set<std::string> served;
  for (const EndToEndRow& row : rows) {
    SCOPED_TRACE(row.sMethod);
    const std::size_t nBefore = m_results.size();
    row.send(m_bdd, nOther);
    // A missing reply ends the whole test, since later rows depend on the state that earlier ones
    // leave.
    ASSERT_TRUE(RunUntilResults(nBefore + 1));
    const Seen& seen = m_results.back();
    EXPECT_EQ(seen.sMethod, row.sMethod);
    EXPECT_EQ(static_cast<int>(seen.eError), row.nError);
    for (const char* key : row.keys) {
      // Only the presence of a key is checked, not its value. Rows without keys accept a reply
      // with no parameters at all.
      EXPECT_TRUE(seen.params != nullptr && seen.params->Contains(key)) << key;
    }
    served.insert(seen.sMethod);
    // Hands the new battle's id to the rows that follow. If the reply has no id, nBattle stays -1.
    if (seen.sMethod == "battle.createBattle" && seen.params != nullptr)
      nBattle = qvDicTools::GetValueInt32(seen.params, "id", -1);
  }
  // The set counts a method once however often it was sent, so this equality fails when a method
  // is added to the client without a row here.
  EXPECT_EQ(served.size(), NetworkBDDMethods::kMethodCount);
  EXPECT_TRUE(m_host->CallsStartingWith("ShowErrorPopup").empty()) << "no error that stops the game";
  const std::string sSession = *m_results.front().params->Find("PHPSESSID")->AsString();
  bool bLogged = false;
  for (const auto& line : m_serviceLog) {
    // The session must not appear in any line of the service log. The debug.addLog line looked for
    // next shows that the log was being captured, so an empty log cannot pass.
    EXPECT_EQ(line.find(sSession), std::string::npos) << line;
    bLogged = bLogged || line.find("debug.addLog from account") != std::string::npos;
  }
  EXPECT_TRUE(bLogged);
}

}  // namespace
