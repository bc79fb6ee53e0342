/*
 * Runs the backend client against a scripted HTTP client and a recording host, and checks what it
 * posts, which results reach the handlers and which calls the host gets. A test sends requests,
 * queues the answers and steps frames so the client can take them; the first half covers the reply
 * errors, the queue, logins that overtake it and failed mode. The poll tests then measure on the
 * simulated clock when a situation request goes out. The last group feeds in bodies that are no
 * valid reply and reads the log line they leave. Posts are counted from the start of a test, so a
 * login usually takes index 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "account/backend/NetworkBDDManager.h"
#include "engine/http/HttpClient.h"
#include "tests/account/backend/BackendClientFixture.h"

namespace backend_testing {
namespace {

using RowKind = int;
// These values index the name table in operator<<, so both must keep the same order.
constexpr RowKind kNormal = 0, kMandatory = 1, kLogin = 2;
// Popup numbers start at 0, so "no popup" has to be a negative value.
constexpr int kNoPopup = -1;

// One case of the table: the error given to a request of one kind, and what must follow. The test
// works out the expected post index and host calls from these fields.
struct ErrorRow {
  int nError;
  RowKind eKind;
  bool bHandlerCalled;
  const char* sNextPost;  // the method posted after the answered one; "" when the queue waits
  // Not read from the client directly: the test sends one more request and looks whether it is
  // refused at once with GeneralError.
  bool bFailedMode;
  // The number after "ShowErrorPopup:" in the host's calls, or kNoPopup. It also selects the calls
  // expected before the popup.
  int nPopup;
};

// GoogleTest prints a row through this operator. It must stay in the namespace of ErrorRow, where
// argument-dependent lookup finds it; otherwise a failure shows raw bytes.
std::ostream& operator<<(std::ostream& os, const ErrorRow& row) {
  static const char* const kKinds[] = {"normal", "mandatory", "login"};
  return os << "error " << row.nError << " to a " << kKinds[row.eKind] << " request";
}

// Every reply error against the three kinds of request: what the handler, the queue, failed
// mode and the popups do. The request behind the answered one is "message.cancelDuel".
const ErrorRow kErrorRows[] = {
    {0, kNormal, true, "message.cancelDuel", false, kNoPopup},
    {1, kNormal, true, "", true, 0},
    {2, kNormal, true, "", true, 0},
    {3, kNormal, true, "user.login", false, kNoPopup},  // the lost session logs in again
    {4, kNormal, true, "", false, 1},
    {5, kNormal, true, "message.cancelDuel", false, kNoPopup},
    {6, kNormal, true, "message.cancelDuel", false, kNoPopup},
    {7, kNormal, true, "", true, 2},
    {0, kMandatory, true, "message.cancelDuel", false, kNoPopup},
    {1, kMandatory, true, "", true, 0},
    {2, kMandatory, true, "", true, 0},
    {3, kMandatory, false, "user.login", false, kNoPopup},  // kept at the head for after the login
    {4, kMandatory, true, "", false, 1},
    {5, kMandatory, true, "message.cancelDuel", false, kNoPopup},
    {6, kMandatory, true, "message.cancelDuel", false, kNoPopup},
    {7, kMandatory, true, "", true, 2},
    {0, kLogin, true, "message.cancelDuel", false, kNoPopup},
    {1, kLogin, true, "", true, 0},
    {2, kLogin, true, "", true, 0},
    // Every error of a login ends in a popup; the requests behind it wait for the next login.
    {3, kLogin, true, "", true, 0},  // never a login in answer to the login, but the popup's retry
    {4, kLogin, true, "", false, 1},
    {5, kLogin, true, "", true, 0},
    {6, kLogin, true, "", true, 0},
    {7, kLogin, true, "", true, 2},
};

class ReplyErrorTest : public BackendClientTest, public ::testing::WithParamInterface<ErrorRow> {
 protected:
  // The answered request, by kind.
  std::string SendFirst(RowKind eKind) {
    // The returned name must match the posted one letter for letter, because the answer is built
    // from it and the results are counted by it.
    switch (eKind) {
      case kNormal:
        m_bdd.UseEnergy(0);
        return "user.useEnergy";
      case kMandatory:
        m_bdd.GetFacebookUserProfiles({"fb-1"});
        return "user.getFacebookuserProfile";
      default:
        m_bdd.UserLogin();
        return "user.login";
    }
  }
  // Brings about the error in the way it arises: 1 from a transfer that fails, 2 from a reply
  // whose method does not match, and the others from the error number inside a matching reply.
  void Produce(int nError, const std::string& sMethod) {
    if (nError == 1) {
      // The client posts a failed transfer three times before it gives up. With fewer failures
      // queued, the last retry would stay out and the error would not be reached.
      for (int n = 0; n < 3; ++n) AnswerStatus(500);
    } else if (nError == 2) {
      // "user.login" becomes "User.login", so the row also shows that method names are compared
      // with case.
      Answer("U" + sMethod.substr(1), 0);  // the name differs in case only
    } else {
      // A login with error 0 succeeds only with the account's members in its body, so an empty
      // object would turn that row into a failure.
      const bool bLogin = sMethod == "user.login";
      Answer(sMethod, nError,
             bLogin ? R"({"PHPSESSID":"session-2","nUserId":42,"sPlayerName":"","sUserDatas":""})" : "{}");
    }
  }
  // Popup 1 only resets the battle before it shows. The other popups also stop the network session
  // and enter the wait state first, so popup 2 gives five calls ending in "ShowErrorPopup:2".
  static std::vector<std::string> ExpectedHostCalls(int nPopup) {
    if (nPopup == kNoPopup) return {};
    if (nPopup == 1) return {"ResetBattle", "ShowErrorPopup:1"};
    return {"StopNetworkSession", "EnterWaitState", "ResetTransitionCurtain", "ResetBattle",
            "ShowErrorPopup:" + std::to_string(nPopup)};
  }
};

TEST_P(ReplyErrorTest, HandlerQueueFailedModeAndPopupFollowTheError) {
  const ErrorRow& row = GetParam();
  // A login row starts without a session, so that the login under test is the first post.
  if (row.eKind != kLogin) LogIn();
  const std::size_t nFirst = PostCount();
  const std::string sMethod = SendFirst(row.eKind);
  // This request has to wait behind the first one; whether it is posted later shows if the queue
  // moved on.
  m_bdd.CancelDuel(7);
  ASSERT_EQ(PostCount(), nFirst + 1) << "one request in flight at a time";
  // Forgets the calls and results of the preparing login, so that only the effects of the error
  // are compared.
  m_host->m_calls.clear();
  m_results.clear();

  Produce(row.nError, sMethod);
  // One wait serves all rows, including the three failed transfers of error 1.
  Step(16);

  EXPECT_EQ(CountResults(sMethod), row.bHandlerCalled ? 1u : 0u);
  if (row.bHandlerCalled) {
    EXPECT_EQ(static_cast<int>(m_results.front().eError), row.nError);
  }
  // The index at which a following post would stand. After a preparing login nFirst is 1, so the
  // next post is number 2, or number 4 when error 1 used up posts 1 to 3.
  const std::size_t nNext = nFirst + (row.nError == 1 ? 3 : 1);  // a failed transfer is posted three times
  // The count is tested first because MethodOf needs a post that exists; no further post reads as
  // "", which is how the table writes a waiting queue.
  EXPECT_EQ(PostCount() > nNext ? MethodOf(nNext) : "", row.sNextPost);
  std::vector<std::string> calls;
  // A login asks the host for its parameters, also the one that error 3 starts. That call is left
  // out so the list holds only what belongs to the popup.
  for (const auto& call : m_host->m_calls)
    if (call != "GetLoginParams") calls.push_back(call);
  EXPECT_EQ(calls, ExpectedHostCalls(row.nPopup));

  // Failed mode answers a new request at once, without a popup and without posting it.
  m_results.clear();
  const std::size_t nPosts = PostCount();
  m_bdd.SearchFriend("K7Q2M9");
  // The count is checked before back() so that an empty result list is not read. When the queue
  // merely waits, as after error 4, there is no result yet and this is false.
  const bool bRefused = CountResults("friend.research") == 1 && m_results.back().eError == Error::GeneralError;
  EXPECT_EQ(bRefused, row.bFailedMode);
  if (bRefused) {
    EXPECT_EQ(PostCount(), nPosts);
  }

  // Errors 4 and 7 are logged as warnings and the other login errors as errors, so a changed log
  // level fails here as well.
  if (row.eKind == kLogin && row.nError != 0) {
    const engine::LogType eType =
        row.nError == 4 || row.nError == 7 ? engine::LogType::Warning : engine::LogType::Error;
    EXPECT_EQ(CountLogged(eType, "the login failed with"), 1u) << "one line says why the login failed";
  }
  if (row.eKind == kLogin) {
    // Whatever the answer, the popup's button can log in again.
    const std::size_t nBefore = PostCount();
    // The login must be posted at once even though the duel request is still waiting or, after
    // error 0, already in flight.
    m_bdd.UserLogin();
    ASSERT_EQ(PostCount(), nBefore + 1);
    EXPECT_EQ(MethodOf(nBefore), "user.login");
  }
}

INSTANTIATE_TEST_SUITE_P(ErrorByKind, ReplyErrorTest, ::testing::ValuesIn(kErrorRows));

using NetworkBDDManagerTest = BackendClientTest;

TEST_F(NetworkBDDManagerTest, TheFirstLoginCarriesNoSessionAndLaterRequestsCarryIt) {
  // Before the first login the only known account id is the one the host has stored; it must show
  // up in the login's parameters.
  m_host->m_nStoredUserId = 7;
  m_bdd.UserLogin();
  m_bdd.UserLogin();  // one login only while it is outstanding
  ASSERT_EQ(PostCount(), 1u);
  EXPECT_EQ(Field(0, "SID"), nullptr);
  // The whole text is compared, so the order of the members counts too.
  EXPECT_EQ(
      RequestText(0),
      R"({"sMethod":"user.login","oParams":{"sVersion":"17","sUniqueDeviceId":"device-A","eSource":1,"nUserId":7}})");
  Answer("user.login", 0, R"({"PHPSESSID":"session-1","nUserId":42,"lastUpdate":0,"sPlayerName":"","sUserDatas":""})");
  Pump();
  EXPECT_EQ(m_bdd.nUserId(), 42);
  EXPECT_TRUE(m_bdd.bLoggedIn());
  EXPECT_EQ(CountResults("user.login"), 1u);

  m_bdd.UseEnergy(0);
  ASSERT_EQ(PostCount(), 2u);
  ASSERT_NE(Field(1, "SID"), nullptr);
  EXPECT_EQ(Field(1, "SID")->value, "session-1");
  // The id is now 42 from the login reply and no longer the stored 7, and it is added after the
  // request's own parameters.
  EXPECT_EQ(RequestText(1), R"({"sMethod":"user.useEnergy","oParams":{"battleType":0,"nUserId":42}})");
}

TEST_F(NetworkBDDManagerTest, TheSecondRequestGoesOutOnlyAfterTheFirstReply) {
  LogIn();
  m_bdd.UseEnergy(0);
  m_bdd.CreateBattle(0);
  // Post 0 is the login, so the list is read from post 1 on.
  EXPECT_EQ(MethodsPosted(1), (std::vector<std::string>{"user.useEnergy"}));
  Step(8);
  EXPECT_EQ(PostCount(), 2u) << "no reply, no second post";
  Answer("user.useEnergy", 0, R"({"nUsedLifeCount":10})");
  Pump();
  EXPECT_EQ(MethodsPosted(1), (std::vector<std::string>{"user.useEnergy", "battle.createBattle"}));
  Answer("battle.createBattle", 0, R"({"id":5})");
  Pump();
  EXPECT_EQ(m_bdd.GetQueuedRequestCount(), 0u);
}

TEST_F(NetworkBDDManagerTest, ARequestAHandlerQueuesGoesOutWhenTheHandlerReturns) {
  LogIn();
  // The handler queues a request while its own reply is still being processed. The battle must
  // then be posted once, after the energy request has left the queue.
  m_bdd.SetReplyHandler(Handler::onUseEnergy, [this](const NetworkBDDManager::NetMessage&) { m_bdd.CreateBattle(0); });
  m_bdd.UseEnergy(0);
  Answer("user.useEnergy", 0, R"({"nUsedLifeCount":10})");
  Pump();
  EXPECT_EQ(MethodsPosted(1), (std::vector<std::string>{"user.useEnergy", "battle.createBattle"}));
  Answer("battle.createBattle", 0, R"({"id":5})");
  Pump();

  // After an error that stops the queue, the handler's request waits with the rest.
  m_bdd.UseEnergy(0);
  // The handler runs for error 4 too and queues another battle. The energy request is removed, so
  // the one request left in the queue is that battle.
  Answer("user.useEnergy", 4);
  Pump();
  EXPECT_EQ(MethodsPosted(3), (std::vector<std::string>{"user.useEnergy"}));
  EXPECT_EQ(m_bdd.GetQueuedRequestCount(), 1u);
}

// A login that jumps the queue while another request is in flight: each reply removes its own
// request, so the stale reply can neither remove the login nor send the next request early.
TEST_F(NetworkBDDManagerTest, AStaleReplyBesideALoginRemovesNothingAndSendsNothing) {
  LogIn();
  m_bdd.UseEnergy(0);     // in flight, dropped by the login
  m_bdd.UserLogin();      // posted at once beside it
  m_bdd.CreateBattle(0);  // waits behind the login
  ASSERT_EQ(MethodsPosted(1), (std::vector<std::string>{"user.useEnergy", "user.login"}));

  // The replies are queued in the order of the posts, so the energy request is answered while the
  // login beside it is still out.
  Answer("user.useEnergy", 0, R"({"nUsedLifeCount":10})");
  Pump();
  EXPECT_EQ(CountResults("user.useEnergy"), 1u) << "the stale reply still reaches its handler";
  EXPECT_EQ(PostCount(), 3u) << "nothing goes out before the login is answered";
  // The login and the battle. Had the stale reply removed the head of the queue, the login would
  // be missing here and the battle would have gone out without the new session.
  EXPECT_EQ(m_bdd.GetQueuedRequestCount(), 2u);

  Answer("user.login", 0, R"({"PHPSESSID":"session-2","nUserId":42,"sPlayerName":"","sUserDatas":""})");
  Pump();
  EXPECT_EQ(MethodsPosted(3), (std::vector<std::string>{"battle.createBattle"}));
  // The battle was queued before the new session existed, so the session has to be read when the
  // request is posted, not when it is queued.
  EXPECT_EQ(Field(3, "SID")->value, "session-2");
  Answer("battle.createBattle", 0, R"({"id":5})");
  Pump();
  EXPECT_EQ(m_bdd.GetQueuedRequestCount(), 0u);
  EXPECT_EQ(PostCount(), 4u) << "nothing sent twice";
}

// The login does not make the client forget a mandatory request already in flight. Its answer has
// to take it out of the queue, or it would be posted again once the login succeeds.
TEST_F(NetworkBDDManagerTest, AMandatoryRequestInFlightDuringALoginIsAnsweredOnceAndNotResent) {
  LogIn();
  m_bdd.GetFacebookUserProfiles({"fb-1"});
  m_bdd.UserLogin();
  m_bdd.CreateBattle(0);
  ASSERT_EQ(MethodsPosted(1), (std::vector<std::string>{"user.getFacebookuserProfile", "user.login"}));

  Answer("user.getFacebookuserProfile", 0, R"({"users":{}})");
  Pump();
  EXPECT_EQ(PostCount(), 3u) << "the head is the login, still out";
  Answer("user.login", 0, R"({"PHPSESSID":"session-2","nUserId":42,"sPlayerName":"","sUserDatas":""})");
  Pump();
  // Only the battle follows the login; a second profile request would appear in this list.
  EXPECT_EQ(MethodsPosted(3), (std::vector<std::string>{"battle.createBattle"}));
  EXPECT_EQ(CountResults("user.getFacebookuserProfile"), 1u);
}

TEST_F(NetworkBDDManagerTest, AMandatoryRequestWithALostSessionGoesAgainAfterTheLoginItStarts) {
  LogIn();
  m_bdd.GetFacebookUserProfiles({"fb-1"});
  // Error 3 stands for the lost session. The handler is not told, since the request stays in the
  // queue and will get its real answer after the new login.
  Answer("user.getFacebookuserProfile", 3);
  Pump();
  EXPECT_EQ(CountResults("user.getFacebookuserProfile"), 0u);
  ASSERT_EQ(MethodsPosted(1), (std::vector<std::string>{"user.getFacebookuserProfile", "user.login"}));

  Answer("user.login", 0, R"({"PHPSESSID":"session-2","nUserId":42,"sPlayerName":"","sUserDatas":""})");
  Pump();
  ASSERT_EQ(MethodsPosted(3), (std::vector<std::string>{"user.getFacebookuserProfile"}));
  EXPECT_EQ(Field(3, "SID")->value, "session-2");

  // A backend that refuses the new session too gets no second login: the request waits.
  Answer("user.getFacebookuserProfile", 3);
  Pump();
  EXPECT_EQ(PostCount(), 4u);
  EXPECT_EQ(m_bdd.GetQueuedRequestCount(), 1u);

  // A success later re-arms the recovery.
  m_bdd.UserLogin();
  Answer("user.login", 0, R"({"PHPSESSID":"session-3","nUserId":42,"sPlayerName":"","sUserDatas":""})");
  Pump();
  Answer("user.getFacebookuserProfile", 0, R"({"users":{}})");
  Pump();
  EXPECT_EQ(CountResults("user.getFacebookuserProfile"), 1u);
  m_bdd.UseEnergy(0);
  Answer("user.useEnergy", 3);
  Pump();
  // The energy request's error 3 starts a login again, because the success before it has cleared
  // the block on a second recovery.
  EXPECT_EQ(MethodOf(PostCount() - 1), "user.login");
}

TEST_F(NetworkBDDManagerTest, ARequestQueuedWhileTheTransportRetriesIsRefusedWithItsOwnParameters) {
  LogIn();
  m_bdd.UseEnergy(0);
  AnswerStatus(500);
  Pump();
  // The login, the first try and its retry. The failed first try has already put the client into
  // failed mode, although the request itself is not yet given up.
  ASSERT_EQ(PostCount(), 3u) << "the retry is out";
  m_host->m_calls.clear();

  m_bdd.SearchFriend("K7Q2M9");
  ASSERT_EQ(CountResults("friend.research"), 1u);
  const SeenResult& refused = m_results.back();
  EXPECT_EQ(refused.eError, Error::GeneralError);
  ASSERT_NE(refused.params, nullptr);
  // The energy request is still being retried at this moment, so the result must be built from the
  // search's own parameters and not from those of the request in flight.
  EXPECT_EQ(*refused.params->Find("sResearch")->AsString(), "K7Q2M9");
  EXPECT_TRUE(m_host->m_calls.empty()) << "a refusal opens no popup";

  Answer("user.useEnergy", 0, R"({"nUsedLifeCount":10})");
  Pump();
  // The search was answered with a refusal and never entered the queue, so nothing is posted when
  // the retry succeeds.
  EXPECT_EQ(PostCount(), 3u);
  EXPECT_TRUE(m_bdd.bLoggedIn()) << "a transfer that succeeds ends failed mode";
  EXPECT_EQ(m_bdd.GetQueuedRequestCount(), 0u);
}

TEST_F(NetworkBDDManagerTest, AConnectionErrorInTheWaitStateSetsThePopupUpAgainWithoutAStateChange) {
  LogIn();
  // Set after the login and before the error, because the state's name decides whether the client
  // asks for the wait state.
  m_host->m_sStateName = "GameWaitState";
  m_bdd.UseEnergy(0);
  Answer("user.useEnergy", 7);
  Pump();
  // The same sequence as for popup 2 in the table, but without "EnterWaitState". The list starts
  // with the login's "GetLoginParams" because the calls were not cleared.
  EXPECT_EQ(m_host->m_calls, (std::vector<std::string>{"GetLoginParams", "StopNetworkSession", "ResetTransitionCurtain",
                                                       "ResetBattle", "ShowErrorPopup:2"}));
}

TEST_F(NetworkBDDManagerTest, TheErrorPopupEntersFailedModeButLeavesTheQueue) {
  LogIn();
  m_bdd.UseEnergy(0);
  m_bdd.CreateBattle(0);
  m_bdd.PrepareAndShowErrorPopup(ErrorPopupType::noConnection);
  EXPECT_EQ(CountLogged(engine::LogType::Log, "Clean bdd"), 1u);
  // Both the energy request in flight and the battle behind it are kept. Entering failed mode ends
  // the logged-in state but removes no request.
  EXPECT_EQ(m_bdd.GetQueuedRequestCount(), 2u);
  EXPECT_FALSE(m_bdd.bLoggedIn());
}

TEST_F(NetworkBDDManagerTest, AHandlerThatRaisesCountsAsAnUnreadableReply) {
  LogIn();
  int nHooked = 0;
  m_bdd.AddResultCallback([&](const NetworkBDDManager::NetMessage&) { ++nHooked; });
  // The test's handler takes the place of the client's own, and its exception must be caught by
  // the client, not leave the frame step.
  m_bdd.SetReplyHandler(Handler::onUseEnergy, [](const NetworkBDDManager::NetMessage& result) {
    result.GetParamInt32("nUsedLifeCount");  // a text that is no number raises
  });
  m_bdd.UseEnergy(0);
  m_bdd.CreateBattle(0);
  Answer("user.useEnergy", 0, R"({"nUsedLifeCount":"ten"})");
  Pump();
  EXPECT_EQ(CountLogged(engine::LogType::Error, "the reply to user.useEnergy could not be handled"), 1u);
  // The result callbacks come after the reply handler, so a handler that raises keeps them from
  // running.
  EXPECT_EQ(nHooked, 0);
  EXPECT_EQ(m_host->CallsStartingWith("ShowErrorPopup"), (std::vector<std::string>{"ShowErrorPopup:0"}));
  EXPECT_EQ(m_bdd.GetQueuedRequestCount(), 1u) << "removed; the next waits";
  EXPECT_EQ(PostCount(), 2u);
}

TEST_F(NetworkBDDManagerTest, AnUnknownErrorNumberIsAnUnreadableReplyNotAWaitForEver) {
  LogIn();
  m_bdd.UseEnergy(0);
  // The table's errors run from 0 to 7, so 9 matches none of them. Without a fallback no branch
  // would remove the request and the queue would stand still.
  Answer("user.useEnergy", 9, R"({"nUsedLifeCount":10})");
  Pump();
  ASSERT_EQ(CountResults("user.useEnergy"), 1u);
  EXPECT_EQ(m_results.back().eError, Error::InvalidMessage);
  // The reply did carry parameters, but they are dropped, so a handler cannot mistake them for a
  // success.
  EXPECT_EQ(m_results.back().params, nullptr);
  EXPECT_EQ(m_host->CallsStartingWith("ShowErrorPopup"), (std::vector<std::string>{"ShowErrorPopup:0"}));
}

TEST_F(NetworkBDDManagerTest, AHungRequestEndsInTheTimeOutAndThePopup) {
  LogIn();
  m_bdd.UseEnergy(0);  // never answered
  // Each of the three tries may use up its full time-out; the two extra seconds leave room for the
  // frames between them.
  sim().RunFor(3 * engine::HttpClient::kTotalTimeoutSeconds + 2);
  ASSERT_EQ(CountResults("user.useEnergy"), 1u);
  EXPECT_EQ(m_results.back().eError, Error::GeneralError);
  EXPECT_EQ(m_host->CallsStartingWith("ShowErrorPopup"), (std::vector<std::string>{"ShowErrorPopup:0"}));
  EXPECT_EQ(m_bdd.GetQueuedRequestCount(), 0u);

  // The popup's button logs in again, and the game goes on.
  m_bdd.UserLogin();
  Answer("user.login", 0, R"({"PHPSESSID":"session-2","nUserId":42,"sPlayerName":"","sUserDatas":""})");
  Pump();
  EXPECT_TRUE(m_bdd.bLoggedIn());
  // In failed mode this request would be refused without a post, so seeing it posted shows that
  // the login ended that mode.
  m_bdd.UseEnergy(0);
  EXPECT_EQ(MethodOf(PostCount() - 1), "user.useEnergy");
}

TEST_F(NetworkBDDManagerTest, TheRequestHookSeesQueuedMethodsButNotTheLogin) {
  std::vector<Method> seen;
  // Registered before the login, so the login would be in the list if the hook reported it. The
  // token is what takes the callback out again.
  const auto token = m_bdd.AddRequestCallback([&](Method eMethod) { seen.push_back(eMethod); });
  LogIn();
  m_bdd.UseEnergy(0);
  m_bdd.RemoveRequestCallback(token);
  m_bdd.CreateBattle(0);
  EXPECT_EQ(seen, (std::vector<Method>{Method::UserUseEnergy}));
}

TEST_F(NetworkBDDManagerTest, WithoutAHostNoLoginIsSent) {
  // The login parameters come from the host. With the host gone the client must log the problem
  // and post nothing, instead of sending a login with made-up values.
  m_host.reset();
  m_bdd.UserLogin();
  EXPECT_EQ(PostCount(), 0u);
  EXPECT_EQ(CountLogged(engine::LogType::Error, "no login parameters"), 1u);
}

// --- The poll ----------------------------------------------------------------------------------

class PollTest : public BackendClientTest {
 protected:
  // Steps frame by frame until a new post goes out; the real time it went out at, or -1.
  double RunUntilNextPost(double fMaxSeconds) {
    // The count is compared after each single frame, so the returned time belongs to the very
    // frame that posted. The caller must already have queued the answer to any earlier request, or
    // the queue blocks the poll.
    const std::size_t nPosts = PostCount();
    const int nFrames = static_cast<int>(fMaxSeconds / sim().step());
    for (int n = 0; n < nFrames; ++n) {
      Step();
      if (PostCount() > nPosts) return device().time().realtimeSinceStartup();
    }
    // Negative because real times are not; callers compare with 0 to tell the two apart.
    return -1;
  }
};

TEST_F(PollTest, TheFirstPollComesJustAfterFifteenSecondsWithTheStampAndTheStateName) {
  m_bdd.UserLogin();
  Answer("user.login", 0,
         R"({"PHPSESSID":"session-1","nUserId":42,"lastUpdate":1767225600,"sPlayerName":"","sUserDatas":""})");
  // Stops in the frame that takes the stamp. A fixed number of frames would overshoot and spoil
  // the exact times below.
  ASSERT_TRUE(sim().RunUntil([&] { return m_bdd.GetLastUpdateTime() != 0; }, 50));
  const double fStamped = device().time().realtimeSinceStartup();
  // Changed after the login, so the poll has to ask for the state name when it is sent.
  m_host->m_sStateName = "GameMatchMakingState";

  const double fFirst = RunUntilNextPost(20);
  ASSERT_GT(fFirst, 0);
  // The timer starts in the frame after the stamp; the poll comes in the first frame past 15 s.
  EXPECT_DOUBLE_EQ(fFirst, fStamped + sim().step() + 15 + sim().step());
  EXPECT_EQ(
      RequestText(PostCount() - 1),
      R"({"sMethod":"user.updateSituationAndCheckChange","oParams":{"lastUpdate":1767225600,"sCurrent":"GameMatchMakingState","nUserId":42}})");

  Answer("user.updateSituationAndCheckChange", 0, R"({"lastUpdate":1767225615})");
  const double fSecond = RunUntilNextPost(20);
  // One frame less than for the first poll, because the timer is already running when the second
  // interval begins.
  EXPECT_DOUBLE_EQ(fSecond, fFirst + 15 + sim().step());
  EXPECT_NE(RequestText(PostCount() - 1).find(R"("lastUpdate":1767225615)"), std::string::npos);

  // A reply without a stamp stops the poll.
  Answer("user.updateSituationAndCheckChange", 0, "{}");
  // A missing stamp counts as 0, and 0 means no poll; sixty seconds would otherwise hold three
  // more of them.
  EXPECT_LT(RunUntilNextPost(60), 0);
  EXPECT_EQ(m_bdd.GetLastUpdateTime(), 0u);
}

TEST_F(PollTest, ARefusedPollKeepsItsStampAndThePollGoesOn) {
  LogIn(42, 1767225600);
  m_bdd.PrepareAndShowErrorPopup(ErrorPopupType::noConnection);
  m_results.clear();
  // Polls fall just after 15 and 30 seconds, so 31 seconds hold exactly two.
  sim().RunFor(31);
  EXPECT_EQ(CountResults("user.updateSituationAndCheckChange"), 2u) << "each poll refused at once";
  // A refused poll brings no new stamp. If its handler stored 0 for that, the poll would stop
  // after the first refusal and the count above would be 1.
  EXPECT_EQ(m_bdd.GetLastUpdateTime(), 1767225600u);
  EXPECT_EQ(PostCount(), 1u);
}

TEST_F(PollTest, NoPollBeforeALoginGaveAStamp) {
  LogIn(42, 0);
  // The stamp is what starts the timer, so a login that gives 0 starts none; forty seconds would
  // cover two intervals.
  EXPECT_LT(RunUntilNextPost(40), 0);
}

}  // namespace
}  // namespace backend_testing

namespace backend_testing {
namespace {

// One reply body with its status and content type, and in sWhy the words the log line must give as
// the reason.
struct SilentReply {
  const char* sName;
  long nStatus;
  const char* sContentType;
  std::string sBody;
  const char* sWhy;
};

// Replies that come through the transfer but are no envelope: each ends in the connection popup
// and in one line that says what came (method, status, content type, first bytes), secrets masked.
const SilentReply kSilentReplies[] = {
    {"web page", 200, "text/html; charset=utf-8",
     "<!DOCTYPE html>\n<html><body>" + std::string(400, 'x') + "</body></html>", "is no JSON object"},
    {"cut text", 200, "application/json",
     R"({"sMethod":"user.login","nError":0,"oParams":{"PHPSESSID":"sess-SECRET-1","sUniqueDeviceId":"dev-SECRET-2)",
     "is no JSON object"},
    {"list", 200, "application/json", "[1,2,3]", "is no JSON object"},
    {"redirect", 302, "text/html", "", "is no JSON object"},
    {"other method", 200, "application/json", R"({"sMethod":"user.other","nError":0,"oParams":{}})",
     "names another method"},
};

class SilentReplyTest : public BackendClientTest, public ::testing::WithParamInterface<SilentReply> {};

TEST_P(SilentReplyTest, EndsInThePopupAndOneLineSayingWhatCame) {
  const SilentReply& row = GetParam();
  m_bdd.UserLogin();
  engine::HttpResponse response = engine::HttpResponse::FromStatus(row.nStatus, row.sBody);
  response.headers.push_back({"Content-Type", row.sContentType});
  // The redirect carries a target, yet the client must treat it as a reply that came: the post
  // count below stays at 1.
  if (row.nStatus == 302) response.headers.push_back({"Location", "http://elsewhere.example/"});
  m_fake.QueueReply(response);
  Pump();

  EXPECT_EQ(m_host->CallsStartingWith("ShowErrorPopup"), (std::vector<std::string>{"ShowErrorPopup:0"}));
  // Only a failed transfer is posted again. These replies end the login at the first try, unlike
  // the status 500 in the tests above.
  EXPECT_EQ(PostCount(), 1u) << "a reply that came is not posted again";
  std::vector<std::string> lines;
  for (const auto& entry : device().log().history()) {
    // Searches the whole log and not just the expected line, so a secret from the cut text fails
    // the test wherever it is written.
    EXPECT_EQ(entry.message.find("SECRET"), std::string::npos) << entry.message;
    if (entry.message.find("[NET] the reply to user.login is no envelope") != std::string::npos)
      lines.push_back(entry.message);
  }
  ASSERT_EQ(lines.size(), 1u) << "once per failure";
  const std::string& line = lines.front();
  EXPECT_NE(line.find(row.sWhy), std::string::npos) << line;
  EXPECT_NE(line.find("status " + std::to_string(row.nStatus)), std::string::npos) << line;
  EXPECT_NE(line.find(std::string("content type \"") + row.sContentType + "\""), std::string::npos) << line;
  // The size is that of the whole body, although the line shows only its start. The web page has
  // 28 + 400 + 14 = 442 bytes, which could not fit into the 400 characters allowed below.
  EXPECT_NE(line.find(std::to_string(row.sBody.size()) + " bytes"), std::string::npos) << line;
  EXPECT_LT(line.size(), 400u) << "the body is cut: " << line;
  // The web page has a line break after its first 15 characters, so the client must replace or
  // drop it when quoting.
  EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
  if (!row.sBody.empty()) {
    // Five characters are enough to show that the body is quoted, such as "<!DOC" for the web
    // page. An empty body is skipped because a search for nothing succeeds anyway.
    EXPECT_NE(line.find(row.sBody.substr(0, 5)), std::string::npos) << line;
  }
  EXPECT_EQ(CountLogged(engine::LogType::Error, "the login failed with"), 1u);
}

INSTANTIATE_TEST_SUITE_P(NoEnvelope, SilentReplyTest, ::testing::ValuesIn(kSilentReplies),
                         [](const ::testing::TestParamInfo<SilentReply>& info) {
                           std::string sName = info.param.sName;
                           // GoogleTest allows no spaces in test names, so "web page" becomes
                           // "web_page". The names must also stay unique among the rows.
                           std::replace(sName.begin(), sName.end(), ' ', '_');
                           return sName;
                         });

}  // namespace
}  // namespace backend_testing
