/*
 * Exercises the two popups around a social login: the one raised when the social account already
 * belongs to another game account, and the invitation to log in. Each test scripts the login's
 * outcome, taps or calls the popup, lets frames and animations run, and then supplies the
 * backend's answer with Reply. The results are read from the posted requests, the calls recorded
 * by the backend host and the popups the HUD shows. The script has to be set before the login
 * starts, and a reply needs its request to be posted first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "account/social/FacebookManager.h"
#include "engine/ui/Text.h"
#include "screens/friends/FacebookPopups.h"
#include "screens/friends/FriendPopup.h"
#include "tests/screens/friends/SocialScreenFixture.h"

namespace {

using Batiment = IMainPlaceMenu::placeBatiment;

class FacebookPopupsTest : public social_testing::SocialScreenTest {
 protected:
  // Searches everything recorded since the test began, so it tells whether a call happened, not
  // when or how often.
  bool HostCalled(const std::string& sCall) {
    const auto& calls = BackendHost().m_calls;
    return std::find(calls.begin(), calls.end(), sCall) != calls.end();
  }
  // A login from the friends popup to a social account that another game account owns.
  FacebookConfirmPopup* LogInToAnotherAccount() {
    Hud().ShowPopup(Batiment::friends);
    EXPECT_TRUE(FinishAnimations());
    // The outcome is scripted before OnFbConnect, because that call starts the login that consumes
    // it.
    Social().ScriptLogin(engine::SocialLoginScript::Success("fb-2", "tok-2"));
    Hud().GetPopup<FriendPopup>(Batiment::friends)->OnFbConnect();
    Step(2);
    EXPECT_EQ(PostedMethods().back(), "user.setFacebook");
    // The request itself succeeds (code 0), but bOk is false and userDatas describes the account
    // that owns "fb-2". This combination brings up the confirmation instead of finishing the
    // login.
    Reply("user.setFacebook", 0,
          R"({"bOk":false,"userDatas":{"nFriendUserId":77,"sPlayerName":"Robin","nLevel":9,"lastAction":"3 d"}})");
    EXPECT_TRUE(FinishAnimations());
    engine::GameObject* popup = Hud().GetNoMainPlacePopupObject(NoMainPlacePopup::facebookConfirm);
    return popup != nullptr ? popup->GetComponent<FacebookConfirmPopup>() : nullptr;
  }
};

TEST_F(FacebookPopupsTest, TheConfirmationShowsTheOtherAccountAndContinuesWithIt) {
  FacebookConfirmPopup* popup = LogInToAnotherAccount();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(HostCalled("HidePostPopup")) << "the popup the login came from closes";
  EXPECT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::facebookConfirm));
  InboxFriendItem* card = popup->friendInfo();
  EXPECT_EQ(card->nameText()->displayedText(), "Robin");
  // Levels are shown one higher than they are sent: nLevel 9 reads "10".
  EXPECT_EQ(card->levelText()->displayedText(), "10");
  EXPECT_EQ(card->lastTimeSeen()->displayedText(), "3 d");
  EXPECT_TRUE(card->modeRoot(InboxFriendItem::friendItemMode::offline)->activeSelf());

  // Marks where this test's own requests begin, so the login's earlier user.setFacebook is not
  // counted.
  const std::size_t nPosts = PostedMethods().size();
  ASSERT_TRUE(TapIn(*popup, "Panel/ConfirmButton"));
  EXPECT_TRUE(Hud().IsWaitingMaskShown());
  Step();
  ASSERT_EQ(PostedMethods(nPosts).front(), "user.continueFacebook");
  EXPECT_EQ(PostedParam(nPosts, "sFacebookId"), "fb-2");
  EXPECT_EQ(PostedParam(nPosts, "sUniqueDeviceId"), "device-A");
  Reply("user.continueFacebook", 0);
  EXPECT_FALSE(Hud().IsWaitingMaskShown());
  EXPECT_TRUE(HostCalled("EnterInitState")) << "the game starts again on the other account";
  ASSERT_TRUE(FinishAnimations());
  EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::facebookConfirm));
}

TEST_F(FacebookPopupsTest, CancellingLogsOutAndKeepsTheGameAccount) {
  FacebookConfirmPopup* popup = LogInToAnotherAccount();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(FacebookManager::instance()->isLoggin());
  // Taken after the login has posted its request, so an empty list later means that cancelling
  // itself posted nothing.
  const std::size_t nPosts = PostedMethods().size();
  ASSERT_TRUE(TapIn(*popup, "Panel/CancelButton"));
  EXPECT_FALSE(FacebookManager::instance()->isLoggin());
  ASSERT_TRUE(FinishAnimations());
  EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::facebookConfirm));
  EXPECT_EQ(PostedMethods(nPosts), std::vector<std::string>{}) << "no account switch";
  EXPECT_FALSE(HostCalled("EnterInitState"));
}

TEST_F(FacebookPopupsTest, TheInvitationLogsInFromNoPopupOrJustCloses) {
  // The order matters: closing comes first and joining last, so the checks after the loop see the
  // state left by the join button's login.
  for (const char* sButton : {"Panel/CloseButton", "Panel/JoinButton"}) {
    SCOPED_TRACE(sButton);
    auto* popup = OpenPopup<FacebookJoinPopup>(NoMainPlacePopup::facebookJoin, true);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(FinishAnimations());
    Social().ScriptLogin(engine::SocialLoginScript::Success("fb-3", "tok-3"));
    ASSERT_TRUE(TapIn(*popup, sButton));
    ASSERT_TRUE(FinishAnimations());
    EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::facebookJoin));
  }
  EXPECT_EQ(FacebookManager::instance()->from(), FacebookManager::fbConnectionFrom::none);
  EXPECT_TRUE(Hud().IsWaitingMaskShown()) << "the login runs behind the waiting mask";
}

}  // namespace
