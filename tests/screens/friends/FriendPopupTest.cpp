/*
 * Covers the friends popup: its friend list, code search, social tab and duel button. Data enters
 * through PlayerData, the social manager or a reply to a posted request, and the open popup is
 * expected to follow without being reopened. Cards are looked up by the key of their entry, and
 * comparing their pointers shows whether an update reused a card or built a new one. Player and
 * social state set before Open tests what the popup builds on opening, while state set afterwards
 * tests its reaction to updates.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/social/FacebookManager.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "flow/battle/BattleContext.h"
#include "screens/friends/FriendPopup.h"
#include "screens/friends/InboxFriendItem.h"
#include "tests/screens/friends/SocialScreenFixture.h"

namespace {

using Batiment = IMainPlaceMenu::placeBatiment;
using Mode = InboxFriendItem::friendItemMode;
using Tab = FriendPopup::inboxTabs;

class FriendPopupTest : public social_testing::SocialScreenTest {
 protected:
  // Runs the opening animation to its end before returning, so callers can tap at once. The result
  // may be null, which is why the tests assert it before use.
  FriendPopup* Open() {
    Hud().ShowPopup(Batiment::friends);
    EXPECT_TRUE(FinishAnimations());
    return Hud().GetPopup<FriendPopup>(Batiment::friends);
  }
  // A missing label yields a marker text instead of a crash, and cannot be mistaken for a label
  // that is present but empty.
  static std::string Shown(const engine::ui::TextGraphic* label) {
    return label != nullptr ? label->displayedText() : "<no label>";
  }
  // False means either that the card has no such group or that the group is inactive, so a
  // negative check does not prove the group exists.
  static bool ModeShown(const InboxFriendItem& card, Mode eMode) {
    return card.modeRoot(eMode) != nullptr && card.modeRoot(eMode)->activeSelf();
  }
};

TEST_F(FriendPopupTest, TheFriendsTabShowsTheCardsAndFollowsTheUpdates) {
  // Set before opening, so the code is already there when the popup fills its label.
  Player().sFriendCode("AB12");
  FriendPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Shown(popup->playerIdText()), "Your friend code: AB12");
  EXPECT_EQ(popup->currentTab(), Tab::friends);
  EXPECT_TRUE(popup->tabPage(Tab::friends)->activeSelf());
  EXPECT_FALSE(popup->tabPage(Tab::search)->activeSelf());
  EXPECT_TRUE(popup->noFriendText()->gameObject().activeSelf()) << "no friend yet";
  EXPECT_EQ(popup->friendCardCount(), 0u);

  // Sent while the popup is open. The ids come from the fixture's table: "b1" has a sparkle
  // colour, hence the particle system expected below, and "t1" leads to str_title_001.
  Player().UpdateFriends(Object(
      R"({"12":{"nFriendUserId":12,"sPlayerName":"Robin","nLevel":4,"online":true,"sBlasonId":"b1","sTitleId":"t1"}})"));
  EXPECT_FALSE(popup->noFriendText()->gameObject().activeSelf());
  InboxFriendItem* card = popup->friendCard("12");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->nFriendUserId(), 12);
  EXPECT_EQ(Shown(card->nameText()), "Robin");
  EXPECT_EQ(Shown(card->levelText()), "5") << "internal level 4 reads 5";
  EXPECT_EQ(Shown(card->titleText()), Text("str_title_001"));
  EXPECT_NE(card->blasonImg()->gameObject().GetComponentInChildren<engine::ParticleSystem>(), nullptr)
      << "a sparkling blason";
  EXPECT_TRUE(ModeShown(*card, Mode::online));
  EXPECT_FALSE(ModeShown(*card, Mode::offline));
  EXPECT_FALSE(card->fbObject()->activeSelf()) << "no social-network name without a login";

  // The same key again refreshes its card: going offline switches the mode group.
  Player().UpdateFriends(Object(R"({"12":{"nFriendUserId":12,"online":false,"lastAction":"2 h"}})"));
  // An update is merged by key: entry "12" is found again, so the count stays at one and the
  // pointer taken earlier remains valid.
  EXPECT_EQ(popup->friendCardCount(), 1u);
  EXPECT_EQ(popup->friendCard("12"), card);
  EXPECT_TRUE(ModeShown(*card, Mode::offline));
  EXPECT_FALSE(ModeShown(*card, Mode::online));
  EXPECT_EQ(Shown(card->lastTimeSeen()), "2 h");
  EXPECT_EQ(Shown(card->nameText()), "Robin") << "a missing name keeps the shown one";
}

TEST_F(FriendPopupTest, FriendsKnownAtOpeningGetTheirCardsInOrderAndTabsSwitchWithTheirSound) {
  // The friends arrive before the popup exists, so the cards must come from the stored list and
  // not from an update event.
  Player().UpdateFriends(Object(R"({"3":{"nFriendUserId":3,"online":false},"8":{"nFriendUserId":8,"online":true}})"));
  FriendPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->noFriendText()->gameObject().activeSelf());
  ASSERT_EQ(popup->tabContainer(Tab::friends)->transform().childCount(), 2);
  // Child 0 must be the card of "3", the first key sent: the cards stand in the container in the
  // order of the entries.
  EXPECT_EQ(popup->tabContainer(Tab::friends)->transform().GetChild(0)->gameObject().GetComponent<InboxFriendItem>(),
            popup->friendCard("3"));
  // Selecting the first tab while opening is silent; the sound belongs to a later change of tab.
  EXPECT_EQ(SoundsPlayed(FriendPopup::kSwitchTabSound), 0u);
  ASSERT_TRUE(TapIn(*popup, "Panel/Tabs/SearchTab"));
  EXPECT_EQ(popup->currentTab(), Tab::search);
  EXPECT_TRUE(popup->tabPage(Tab::search)->activeSelf());
  EXPECT_FALSE(popup->tabPage(Tab::friends)->activeSelf());
  // Called while the search tab is already current, so the count must stay at the one sound played
  // by the tap.
  popup->OnSearch();
  EXPECT_EQ(SoundsPlayed(FriendPopup::kSwitchTabSound), 1u) << "the current tab is not selected again";
  ASSERT_TRUE(TapIn(*popup, "Panel/Tabs/FacebookTab"));
  EXPECT_EQ(popup->currentTab(), Tab::facebook);
  EXPECT_EQ(SoundsPlayed(FriendPopup::kSwitchTabSound), 2u);
}

TEST_F(FriendPopupTest, TheSearchShowsTheFoundPlayerOrTheErrorsText) {
  FriendPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  popup->OnSearch();
  popup->researchField()->SetText("CODE1");
  // Goes through the real button, so the test also covers its wiring; the later searches call
  // LaunchResearch directly.
  ASSERT_TRUE(TapIn(*popup, "Panel/SearchPage/SearchButton"));
  ASSERT_EQ(PostedMethods().back(), "friend.research");
  EXPECT_EQ(PostedParam(PostedMethods().size() - 1, "sResearch"), "CODE1");
  EXPECT_FALSE(popup->researchButton()->interactable()) << "one search at a time";

  // Two levels of result: code 0 says the request went through, and "error" 0 inside the body says
  // a player was found, described by aInfo.
  Reply("friend.research", 0, R"({"error":0,"aInfo":{"nFriendUserId":31,"sPlayerName":"Sky","nLevel":0}})");
  EXPECT_TRUE(popup->researchButton()->interactable());
  InboxFriendItem* found = popup->researchFriendItem();
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(found->gameObject().activeSelf());
  EXPECT_TRUE(ModeShown(*found, Mode::ask));
  EXPECT_EQ(Shown(found->nameText()), "Sky");
  EXPECT_EQ(Shown(popup->errorText()), "");

  // The friend request: sent once, its button then off.
  ASSERT_TRUE(TapIn(*found, "Ask/AskButton"));
  ASSERT_EQ(PostedMethods().back(), "friend.askRelationship");
  EXPECT_EQ(PostedParam(PostedMethods().size() - 1, "nFriendUserId"), "31");
  EXPECT_FALSE(found->askButton()->interactable());
  Reply("friend.askRelationship", 0);

  // Pairs each error number in the body with its text. Number 9 has no text of its own and falls
  // back to the one for 1, the invalid code.
  const struct {
    int nError;
    const char* sKey;
  } errors[] = {{1, "str_requestFriendErrorMsg_invalidCode"},      {2, "str_requestFriendErrorMsg_ownCode"},
                {3, "str_requestFriendErrorMsg_alreadyFriend"},    {4, "str_requestFriendErrorMsg_youAlreadyAsk"},
                {5, "str_requestFriendErrorMsg_friendAlreadyAsk"}, {9, "str_requestFriendErrorMsg_invalidCode"}};
  for (const auto& c : errors) {
    SCOPED_TRACE(c.sKey);
    // The field still holds "CODE1", so each round repeats the same search and only the reply
    // differs.
    popup->LaunchResearch();
    Reply("friend.research", 0, R"({"error":)" + std::to_string(c.nError) + "}");
    // The next check reads the same text table on both sides, so a missing text could match itself
    // there. This line rules that out.
    EXPECT_NE(Text(c.sKey), c.sKey) << "the text exists";
    EXPECT_EQ(Shown(popup->errorText()), Text(c.sKey));
    EXPECT_FALSE(found->gameObject().activeSelf()) << "an earlier result is hidden";
    EXPECT_TRUE(popup->researchButton()->interactable());
  }
  // Found again: the same card comes back.
  popup->LaunchResearch();
  Reply("friend.research", 0, R"({"error":0,"aInfo":{"nFriendUserId":32}})");
  // The result card is reused, so what the previous player left on it has to be reset: the request
  // button that was switched off for 31 must work again for 32.
  EXPECT_EQ(popup->researchFriendItem(), found);
  EXPECT_TRUE(found->gameObject().activeSelf());
  EXPECT_TRUE(found->askButton()->interactable());
  EXPECT_EQ(found->nFriendUserId(), 32);
}

TEST_F(FriendPopupTest, ARefusedSearchLeavesTheButtonOffUntilALaterResult) {
  FriendPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  popup->researchField()->SetText("X");
  popup->LaunchResearch();
  // Here the request itself is refused, unlike the errors above, which arrive in the body of a
  // successful reply. No search result is processed, so the button stays off and no error text
  // appears.
  Reply("friend.research", static_cast<int>(NetworkBDDManager::RequestError::OperationDenied));
  EXPECT_FALSE(popup->researchButton()->interactable());
  EXPECT_EQ(Shown(popup->errorText()), "");
}

// Names and received texts go into rich-text labels: they show as written, cut to their length.
TEST_F(FriendPopupTest, ReceivedNamesAndTextsShowAsWrittenAndCut) {
  FriendPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  // Longer than the limit for the last-seen text, so that cutting shows: of 80 characters, 48
  // remain.
  const std::string sLong(80, 'x');
  Player().UpdateFriends(Object(R"({"5":{"nFriendUserId":5,"sPlayerName":"<sprite=1><color=red>Eve","online":false,)"
                                R"("lastAction":")" +
                                sLong + R"("}})"));
  InboxFriendItem* card = popup->friendCard("5");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(Shown(card->nameText()), "<sprite=1><color=red>Eve") << "no markup of a player's name takes effect";
  // The tags count as ordinary characters: 10 for the sprite tag, 11 for the colour tag and 3 for
  // "Eve" make 24. Had they been read as markup, the count would be lower.
  EXPECT_EQ(card->nameText()->characterCount(), 24) << "cut to the name length";
  EXPECT_EQ(Shown(card->lastTimeSeen()), std::string(48, 'x'));
}

TEST_F(FriendPopupTest, TheCardsDuelAsksTheBackendOnceAndClosesThePopup) {
  Player().UpdateFriends(Object(R"({"12":{"nFriendUserId":12,"online":true}})"));
  // Just enough for a friendly duel: 5 lets the request go out, while the shortage test below uses
  // 4 and is turned away.
  SetEnergy(5);
  FriendPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  InboxFriendItem* card = popup->friendCard("12");
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(TapIn(*card, "Online/DuelButton"));
  // The flag is set by the tap itself, before any reply; it is what holds back the second duel
  // below.
  EXPECT_TRUE(BattleContext::instance()->isInDuelRequestProcess());
  ASSERT_EQ(PostedMethods().back(), "message.sendDuelRequest");
  EXPECT_EQ(PostedParam(PostedMethods().size() - 1, "nOpponentId"), "12");
  const std::size_t nPosts = PostedMethods().size();
  // Calls the popup directly, past the card's button, so it is the popup's own check that has to
  // stop the repeat.
  popup->OnDuel(12);
  EXPECT_EQ(PostedMethods().size(), nPosts) << "nothing while a request is under way";
  ASSERT_TRUE(FinishAnimations());
  EXPECT_FALSE(Hud().IsPopupShown()) << "the popup closed";
}

TEST_F(FriendPopupTest, UnlimitedEnergyDuelsWithoutEnergy) {
  Player().UpdateFriends(Object(R"({"12":{"nFriendUserId":12,"online":true}})"));
  SetEnergy(0);
  // Owning the KidPack item lifts the energy cost: the balance is 0, and yet the duel request is
  // posted and the shortage popup stays away.
  Player().inventory().AddItemValue(GameItem::ItemType::Custom, static_cast<int>(GameItem::CustoType::KidPack), 1,
                                    GameItem::ItemSource::InApp, false);
  FriendPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(TapIn(*popup->friendCard("12"), "Online/DuelButton"));
  EXPECT_EQ(PostedMethods().back(), "message.sendDuelRequest");
  ASSERT_TRUE(FinishAnimations());
  EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::NotEnoughPopup));
}

TEST_F(FriendPopupTest, ADuelWithoutTheFriendlyCostOpensTheEnergyShortage) {
  Player().UpdateFriends(Object(R"({"12":{"nFriendUserId":12,"online":true}})"));
  // One below what a duel needs.
  SetEnergy(4);
  FriendPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  // The shortage must be noticed before anything is posted, so the number of requests has to stay
  // the same across the tap.
  const std::size_t nPosts = PostedMethods().size();
  ASSERT_TRUE(TapIn(*popup->friendCard("12"), "Online/DuelButton"));
  EXPECT_EQ(PostedMethods().size(), nPosts);
  EXPECT_FALSE(BattleContext::instance()->isInDuelRequestProcess());
  ASSERT_TRUE(FinishAnimations());
  EXPECT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::NotEnoughPopup));
}

TEST_F(FriendPopupTest, TheSocialTabFollowsTheLoginAndSkipsFriendsAlreadyInTheGame) {
  Player().UpdateFriends(Object(R"({"12":{"nFriendUserId":12,"online":true}})"));
  FriendPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  const auto social = FacebookManager::instance();
  // The two groups exclude each other: login holds what a logged-in player sees, logout what is
  // shown without a login.
  EXPECT_FALSE(popup->fbRoot(FriendPopup::fbMode::login)->activeSelf());
  EXPECT_TRUE(popup->fbRoot(FriendPopup::fbMode::logout)->activeSelf());
  // Raises the manager's event directly, so the popup's reaction is tested without running a
  // login.
  social->m_onLogChange(true);
  EXPECT_TRUE(popup->fbRoot(FriendPopup::fbMode::login)->activeSelf());
  EXPECT_FALSE(popup->fbRoot(FriendPopup::fbMode::logout)->activeSelf());

  engine::SocialGraphResult friends;
  // The social network's list supplies only ids and names. The game data for those ids comes
  // separately in UpdateFriends, and a card needs both.
  friends.rawResult = R"({"data":[{"id":"fb1","name":"Ann"},{"id":"fb2","name":"Ben"},{"id":"fb3","name":"Cy"}]})";
  social->OnFacebookGetFriend(friends);
  social->UpdateFriends(Object(R"({"fb1":{"nFriendUserId":12,"sPlayerName":"Ann G"},)"
                               R"("fb2":{"nFriendUserId":40,"sPlayerName":"Ben G","nLevel":2}})"));
  // Of three social friends one card remains: fb1 is player 12, already a game friend; fb3 has no
  // game data; fb2 is player 40 and gets the card.
  EXPECT_EQ(popup->fbFriendCardCount(), 1u) << "a game friend and a friend without game data get no card";
  InboxFriendItem* ben = popup->fbFriendCard("fb2");
  ASSERT_NE(ben, nullptr);
  EXPECT_TRUE(ModeShown(*ben, Mode::ask));
  EXPECT_EQ(Shown(ben->levelText()), "3");
  // The friend data arrives again: the same card is set up again.
  social->UpdateFriends(Object(R"({"fb2":{"nFriendUserId":40,"nLevel":5}})"));
  EXPECT_EQ(popup->fbFriendCardCount(), 1u);
  // The pointer is unchanged, so the second delivery refreshed the existing card; its level goes
  // from "3" (nLevel 2) to "6" (nLevel 5).
  EXPECT_EQ(popup->fbFriendCard("fb2"), ben);
  EXPECT_EQ(Shown(ben->levelText()), "6");

  social->m_onLogChange(false);
  EXPECT_FALSE(popup->fbRoot(FriendPopup::fbMode::login)->activeSelf());
}

TEST_F(FriendPopupTest, TheSocialButtonsLogInShareAndLogOut) {
  FriendPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  popup->OnFacebook();
  // Scripted before the tap, since the connect button starts the login.
  Social().ScriptLogin(engine::SocialLoginScript::Success("fb-9", "tok-9"));
  ASSERT_TRUE(TapIn(*popup, "Panel/FacebookPage/LoggedOut/ConnectButton"));
  // The manager remembers which popup the login came from; the invitation popup's login, by
  // contrast, records none.
  EXPECT_EQ(FacebookManager::instance()->from(), FacebookManager::fbConnectionFrom::inboxPopup);
  EXPECT_TRUE(Hud().IsWaitingMaskShown());
  // The frames let the scripted login finish and the manager post its request to the backend,
  // which the reply below then answers.
  Step(2);
  ASSERT_EQ(PostedMethods().back(), "user.setFacebook");
  // With bOk true the social account is accepted for this player, so the login completes without
  // the confirmation popup.
  Reply("user.setFacebook", 0, R"({"bOk":true})");
  EXPECT_FALSE(Hud().IsWaitingMaskShown());
  ASSERT_TRUE(FacebookManager::instance()->isLoggin());
  ASSERT_TRUE(popup->fbRoot(FriendPopup::fbMode::login)->activeSelf());
  ASSERT_TRUE(TapIn(*popup, "Panel/FacebookPage/LoggedIn/ShareButton"));
  EXPECT_EQ(Social().shares().size(), 1u);
  // The third button logs out; it invites nobody.
  ASSERT_TRUE(TapIn(*popup, "Panel/FacebookPage/LoggedIn/InviteButton"));
  EXPECT_FALSE(FacebookManager::instance()->isLoggin());
  EXPECT_TRUE(popup->fbRoot(FriendPopup::fbMode::logout)->activeSelf());
}

// A player entry the card cannot read is skipped, and the list goes on.
TEST_F(FriendPopupTest, AMalformedFriendEntryGetsNoCard) {
  FriendPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  // Entry "1" has a word where its id should be a number. The readable entry follows it, so a card
  // for "2" proves that the loop went on after the failure.
  Player().UpdateFriends(Object(R"({"1":{"nFriendUserId":"one","online":true},"2":{"nFriendUserId":2}})"));
  Step();
  EXPECT_EQ(popup->friendCard("1"), nullptr);
  ASSERT_NE(popup->friendCard("2"), nullptr);
  // Exactly one warning: the bad entry is reported, and the good one adds none.
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "player card not shown"), 1u);
}

}  // namespace
