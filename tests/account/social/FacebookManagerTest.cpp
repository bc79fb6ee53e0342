/*
 * Drives FacebookManager through start-up, login, account linking, profile, friends and sharing,
 * against a scripted social network and queued backend replies. The usual path is to log in to the
 * backend, script the social answer, call the manager and Step so that the answer arrives, then
 * queue the backend's reply with Answer and Pump it through. Results are read from the posts, the
 * host's recorded calls and the two events the fixture counts. After LogIn, post 0 is the backend
 * login, so the manager's own requests are looked for from index 1.
 */
#include <gtest/gtest.h>

#include "account/game/GameConstants.h"
#include "account/game/GameSettings.h"
#include "account/player/PlayerData.h"
#include "tests/account/social/SocialTesting.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using social_testing::SocialTest;
using From = FacebookManager::fbConnectionFrom;
using Login = engine::SocialLoginScript;
using engine::SocialSdkStandIn;

class FacebookManagerTest : public SocialTest {
 protected:
  FacebookManagerTest() {
    facebook().m_onLogChange.Add([this](bool bLogin) { m_logChanges.push_back(bLogin); });
    facebook().m_onFriendInfosGet.Add([this] { ++m_nFriendInfos; });
  }
  // A fresh login from the social network, answered "the account is somebody else's".
  void LogInToAnotherAccount(From from) {
    // Stops where the confirmation popup has been requested, so each test plays the player's
    // choice itself. The social login has succeeded by then, but the backend has not linked it.
    LogIn();
    m_social.ScriptLogin(Login::Success("fb-2", "tok-2"));
    facebook().LoginFB(from);
    Step();
    ASSERT_EQ(MethodsPosted(1), std::vector<std::string>{"user.setFacebook"});
    // An answer without an error but with bOk false: the social id belongs to user 77, while the
    // session is that of user 42. userDatas is what the popup receives.
    Answer("user.setFacebook", 0, R"({"bOk":false,"userDatas":{"nUserId":77,"sPlayerName":"Robin"}})");
    Pump();
  }

  std::vector<bool> m_logChanges;
  int m_nFriendInfos = 0;
};

TEST_F(FacebookManagerTest, AKeptSessionIsLinkedAtStartUpWithoutAnyScreen) {
  LogIn();
  m_social.ScriptKeptSession({"fb-1", "tok-1"});
  facebook().InitFB();
  EXPECT_EQ(m_social.appId(), GameSettings::Current().sSocialAppId);
  // InitFB only starts the initialisation; the answer arrives with the Step below.
  EXPECT_FALSE(facebook().isInitialized());
  Step();

  EXPECT_TRUE(facebook().isInitialized());
  EXPECT_TRUE(facebook().isLoggin());
  EXPECT_EQ(m_logChanges, std::vector<bool>{true});
  ASSERT_EQ(MethodsPosted(1), std::vector<std::string>{"user.setFacebook"});
  EXPECT_EQ(ParamOf(1, "sFacebookId"), "fb-1");
  EXPECT_EQ(ParamOf(1, "sFacebookToken"), "tok-1") << "the backend proves the id with the token";
  EXPECT_TRUE(m_host->CallsStartingWith("ShowWaitingMask").empty()) << "no screen asked for it";

  // The profile and friends queries follow an accepted link. A refusal or somebody else's account
  // leads to none, as later tests check.
  Answer("user.setFacebook", 0, R"({"bOk":true})");
  Pump();
  EXPECT_EQ(m_social.graphQueries(),
            (std::vector<std::string>{SocialSdkStandIn::kProfileQuery, SocialSdkStandIn::kFriendsQuery}));

  // Once initialised, asking again starts nothing.
  facebook().InitFB();
  EXPECT_EQ(m_social.initCalls(), 1);
}

TEST_F(FacebookManagerTest, TheProfileNameIsKeptAndAnnounced) {
  LogIn();
  m_social.ScriptKeptSession({"fb-1", "tok-1"});
  m_social.ScriptProfile({{"name", "Sam Rivers"}});
  std::vector<std::string> names;
  facebook().m_onGetInfos.Add([&](const std::string& sName) { names.push_back(sName); });
  facebook().InitFB();
  Step();
  // The link request is left unanswered in this test, so the profile is asked for directly and the
  // name is announced exactly once.
  facebook().GetInfos();
  Step();
  EXPECT_EQ(facebook().sFacebookName(), "Sam Rivers");
  EXPECT_EQ(names, std::vector<std::string>{"Sam Rivers"});

  // A profile without a name changes nothing.
  engine::SocialGraphResult noName;
  noName.resultDictionary = {{"name", ""}};
  // The handler is called directly to feed it an empty name. The known name must survive, and
  // subscribers must not be told again.
  facebook().Facebook_onGetInfos(noName);
  EXPECT_EQ(facebook().sFacebookName(), "Sam Rivers");
  EXPECT_EQ(names.size(), 1u);
}

TEST_F(FacebookManagerTest, AFailedLoginOnlyHidesTheMask) {
  // Four outcomes that bring no usable session. Each must leave the manager logged out with the
  // mask taken down.
  const Login answers[] = {Login::Null(), Login::Error("network down"), Login::Cancelled(), Login::Empty()};
  LogIn();
  for (const Login& answer : answers) {
    SCOPED_TRACE(static_cast<int>(answer.kind));
    // Cleared each round so that the counts below are per answer; otherwise the second round would
    // already find two.
    m_host->m_calls.clear();
    m_social.ScriptLogin(answer);
    facebook().LoginFB(From::none);
    // The mask goes up within the call itself, before the network has answered.
    EXPECT_EQ(m_host->CallsStartingWith("ShowWaitingMask").size(), 1u);
    Step();
    EXPECT_EQ(m_host->CallsStartingWith("HideWaitingMask").size(), 1u);
    EXPECT_FALSE(facebook().isLoggin());
  }
  EXPECT_EQ(PostCount(), 1u) << "nothing but the login went to the backend";
  EXPECT_TRUE(m_logChanges.empty());
  ASSERT_FALSE(m_social.loginRequests().empty());
  // Compared as a list, so the order of the permissions counts as well as their names.
  EXPECT_EQ(m_social.loginRequests().front(), (std::vector<std::string>{"public_profile", "email", "user_friends"}));
}

TEST_F(FacebookManagerTest, ASecondLoginWhileLoggedInLinksNothingAgain) {
  LogIn();
  // One scripted answer for each of the two LoginFB calls.
  m_social.ScriptLogin(Login::Success("fb-2", "tok-2"));
  m_social.ScriptLogin(Login::Success("fb-2", "tok-2"));
  facebook().LoginFB(From::none);
  Step();
  facebook().LoginFB(From::none);
  Step();
  EXPECT_EQ(MethodsPosted(1), std::vector<std::string>{"user.setFacebook"});
  EXPECT_EQ(m_logChanges, std::vector<bool>{true});
  // The first login takes its mask down when the link reply arrives, and none is queued here. The
  // single hide therefore belongs to the second login, which has no link to wait for and must hide
  // the mask itself.
  EXPECT_EQ(m_host->CallsStartingWith("HideWaitingMask").size(), 1u) << "the second login's mask is not left up";
}

TEST_F(FacebookManagerTest, AnAccountOfSomebodyElseOffersTheSwitchAndContinuingLogsInAgain) {
  LogInToAnotherAccount(From::inboxPopup);
  // The prefix "H" picks up both hide calls, so one comparison covers their order too.
  // HidePostPopup appears because the login came from inboxPopup.
  EXPECT_EQ(m_host->CallsStartingWith("H"), (std::vector<std::string>{"HideWaitingMask", "HidePostPopup"}));
  ASSERT_EQ(m_host->CallsStartingWith("ShowFacebookConfirmPopup").size(), 1u);
  ASSERT_TRUE(m_host->m_confirmDatas);
  EXPECT_EQ(qvDicTools::GetValueInt32(m_host->m_confirmDatas, "nUserId", -1), 77);
  EXPECT_TRUE(m_social.graphQueries().empty()) << "no profile before the player chose";

  // The popup's confirmation.
  facebook().GetInfos();
  m_bdd.UserContinueFacebook();
  // Posted at once, without a Step. The id and token are the ones kept from the social login, so
  // they must still be there when the player confirms.
  ASSERT_EQ(MethodOf(PostCount() - 1), "user.continueFacebook");
  EXPECT_EQ(ParamOf(PostCount() - 1, "sFacebookId"), "fb-2");
  EXPECT_EQ(ParamOf(PostCount() - 1, "sFacebookToken"), "tok-2");
  Answer("user.continueFacebook", 0);
  Pump();
  EXPECT_EQ(m_host->CallsStartingWith("EnterInitState").size(), 1u) << "the new start-up logs in again";
  // The id goes from 42 back to -1, so the new start-up does not carry on as the previous user.
  EXPECT_EQ(m_bdd.nUserId(), -1);
}

TEST_F(FacebookManagerTest, TheSwitchFromAnywhereButThePostLeavesItsPopupsAlone) {
  LogInToAnotherAccount(From::none);
  EXPECT_TRUE(m_host->CallsStartingWith("HidePostPopup").empty());
  EXPECT_EQ(m_host->CallsStartingWith("ShowFacebookConfirmPopup").size(), 1u);
}

TEST_F(FacebookManagerTest, CancellingTheSwitchLogsOut) {
  LogInToAnotherAccount(From::none);
  facebook().LogoutFB();
  EXPECT_EQ(m_social.logoutCalls(), 1);
  EXPECT_FALSE(facebook().isLoggin());
  EXPECT_FALSE(facebook().sFacebookUserId().has_value());
  // The true was announced by the social login alone, although the backend never linked the
  // account; logging out then adds the false.
  EXPECT_EQ(m_logChanges, (std::vector<bool>{true, false}));
}

TEST_F(FacebookManagerTest, ARefusedLinkHidesTheMaskAndStops) {
  LogIn();
  m_social.ScriptLogin(Login::Success("fb-2", "tok-2"));
  facebook().LoginFB(From::inboxPopup);
  Step();
  // An error code, unlike bOk false, brings no other account to switch to. No popup may open, even
  // though the login came from inboxPopup.
  Answer("user.setFacebook", 5);
  Pump();
  EXPECT_EQ(m_host->CallsStartingWith("HideWaitingMask").size(), 1u);
  EXPECT_TRUE(m_host->CallsStartingWith("ShowFacebookConfirmPopup").empty());
  EXPECT_TRUE(m_social.graphQueries().empty());
}

TEST_F(FacebookManagerTest, NoFriendsWhoPlayMeansNoProfileRequest) {
  LogIn();
  m_social.ScriptKeptSession({"fb-1", "tok-1"});
  PlayerData::instance()->m_sFacebookId = "fb-1";  // linked already: the start-up sends nothing
  facebook().InitFB();
  Step();
  facebook().GetFriendsPlayingThisGame();
  Step();
  // An empty table means the list was fetched and nobody plays; no value means it was never read.
  // The two must stay distinct.
  ASSERT_TRUE(facebook().fbFriends().has_value());
  EXPECT_TRUE(facebook().fbFriends()->empty());
  EXPECT_EQ(PostCount(), 1u);
  EXPECT_EQ(m_nFriendInfos, 0);
}

TEST_F(FacebookManagerTest, FriendsWhoPlayGetTheirGameData) {
  LogIn();
  m_social.ScriptKeptSession({"fb-1", "tok-1"});
  m_social.ScriptFriends({{"Ann", "fb-7"}, {"Bo", "fb-8"}});
  // The same id as the kept session, so no link request is posted and the friends request becomes
  // post 1.
  PlayerData::instance()->m_sFacebookId = "fb-1";
  facebook().InitFB();
  Step();
  facebook().GetFriendsPlayingThisGame();
  Step();
  ASSERT_EQ(MethodsPosted(1), std::vector<std::string>{"user.getFacebookuserProfile"});
  const qvJsonObjectPtr params = qvDicTools::GetValueDictionary(Envelope(1), "oParams");
  EXPECT_EQ(qvJSON::Serialize(qvJsonValue(qvDicTools::GetValueList(params, "sfbIds"))), R"(["fb-7","fb-8"])");

  // fb-7 gets data, fb-8 is left out and fb-99 is not a friend. The reply may fill entries the
  // table has but must not add any, so it stays at two.
  Answer("user.getFacebookuserProfile", 0, R"({"users":{"fb-7":{"nFriendUserId":12},"fb-99":{"nFriendUserId":13}}})");
  Pump();
  EXPECT_EQ(m_nFriendInfos, 1);
  const auto& friends = *facebook().fbFriends();
  ASSERT_EQ(friends.size(), 2u);
  EXPECT_EQ(qvDicTools::GetValueInt32(friends.at("fb-7").m_mvData, "nFriendUserId", -1), 12);
  // The backend's id 12 stays in the raw data; this field is not filled from it.
  EXPECT_EQ(friends.at("fb-7").m_nMVUserId, -1);
  EXPECT_FALSE(friends.at("fb-8").m_mvData) << "no game data sent for that friend";
  EXPECT_EQ(facebook().GetUserName("fb-8"), "Bo");
  EXPECT_EQ(facebook().GetUserName("fb-99"), "") << "not a friend";
}

TEST_F(FacebookManagerTest, AnUnreadableFriendListChangesNothing) {
  // Each text fails at another point: nothing to parse, not JSON, an array in place of an object,
  // data of the wrong type, and no data at all.
  const char* raws[] = {"", "not json", "[1,2]", R"({"data":7})", R"({"nodata":[]})"};
  LogIn();
  m_social.ScriptKeptSession({"fb-1", "tok-1"});
  PlayerData::instance()->m_sFacebookId = "fb-1";
  facebook().InitFB();
  Step();
  for (const char* raw : raws) {
    SCOPED_TRACE(raw);
    m_social.ScriptGraph(SocialSdkStandIn::kFriendsQuery, {"", raw, {}});
    facebook().GetFriendsPlayingThisGame();
    Step();
    EXPECT_FALSE(facebook().fbFriends().has_value());
  }
  // Still just the login: a list that could not be read must not lead to a request for game data.
  EXPECT_EQ(PostCount(), 1u);
}

TEST_F(FacebookManagerTest, FriendsDataWithoutAFriendTableStillAnnouncesTheReply) {
  // No login and no fetch came before, so there is no friend table. Null data and data for fb-7
  // each fire the event once, which makes 2, and neither creates an entry.
  facebook().UpdateFriends(nullptr);
  auto users = qvMakeJsonObject();
  users->Set("fb-7", qvMakeJsonObject());
  facebook().UpdateFriends(users);
  EXPECT_EQ(m_nFriendInfos, 2);
  EXPECT_EQ(facebook().GetUserName("fb-7"), "");
}

TEST_F(FacebookManagerTest, ShareLinksTheGamePageWithTheLocalisedTitle) {
  // This fixture does not load the texts as the shop one does, and the expected title comes from
  // them.
  qvLanguageManager::instance()->AddTextFile("en-US", "en-US", "Texts");
  qvLanguageManager::instance()->SetAndLoadLanguage(0);
  facebook().Share("I won 3 to 1!");
  ASSERT_EQ(m_social.shares().size(), 1u);
  EXPECT_EQ(m_social.shares()[0].url, GameConstants::GAME_URL());
  EXPECT_EQ(m_social.shares()[0].title, "Play Merryvale with me!");
  EXPECT_EQ(m_social.shares()[0].description, "I won 3 to 1!");
}

}  // namespace

namespace {

// Searches for a substring over the whole history, so an id buried in a serialised request is
// found too.
bool LogMentions(engine::Context& device, const std::string& sText) {
  for (const auto& entry : device.log().history())
    if (entry.message.find(sText) != std::string::npos) return true;
  return false;
}

TEST_F(FacebookManagerTest, AFailedLinkAttemptLogsNeitherTheSocialIdNorItsToken) {
  LogIn();
  m_social.ScriptKeptSession({"fb-secret-1", "tok-secret-1"});
  // Replies are served in the order queued: the first attempt gets the 500, and the accepted link
  // is left for the one after it.
  m_fake.QueueReply(engine::HttpResponse::FromStatus(500, "busy"));
  Answer("user.setFacebook", 0, R"({"bOk":true})");
  facebook().InitFB();
  Step();
  Pump();
  Pump();
  // Without this, the two checks below would also pass if nothing had been logged at all.
  ASSERT_TRUE(LogMentions(device(), "[NET] Error params =")) << "the failed attempt was logged";
  EXPECT_FALSE(LogMentions(device(), "fb-secret-1"));
  EXPECT_FALSE(LogMentions(device(), "tok-secret-1"));
}

}  // namespace
