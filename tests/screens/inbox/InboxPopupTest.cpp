/*
 * Covers the inbox popup: one cell per message key, the text and buttons a message gets, and the
 * answer sent when a button is pressed. Messages enter through PlayerData, the open popup builds
 * their cells, and a press posts "message.answer" with the cell's stored parameters. The popup
 * remembers the keys it has handled, so a message that is sent again neither doubles its cell nor
 * brings back an answered one. A pressed cell leaves the lookup at once, but its object stays in
 * the container until the frame ends, so tests must step before counting children.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "screens/inbox/InboxMessageItem.h"
#include "screens/inbox/InboxPopup.h"
#include "screens/rewards/SpecialEventRewardItem.h"
#include "tests/screens/friends/SocialScreenFixture.h"

namespace {

using Batiment = IMainPlaceMenu::placeBatiment;
using Type = InboxMessageItem::messageType;
using Buttons = InboxMessageItem::messageButtonType;

class InboxPopupTest : public social_testing::SocialScreenTest {
 protected:
  // Waits for the opening animation, so that the cells' buttons can be tapped; returns null if the
  // popup is not there.
  InboxPopup* Open() {
    Hud().ShowPopup(Batiment::post);
    EXPECT_TRUE(FinishAnimations());
    return Hud().GetPopup<InboxPopup>(Batiment::post);
  }
  // False also when the cell lacks the group altogether, not only when the group is hidden.
  static bool Shown(const InboxMessageItem& cell, Buttons eGroup) {
    return cell.buttonGroup(eGroup) != nullptr && cell.buttonGroup(eGroup)->activeSelf();
  }
  // The text of the key with the token replaced.
  static std::string Replaced(const std::string& sKey, const std::string& sToken, const std::string& sValue) {
    return ReplacedIn(Text(sKey), sToken, sValue);
  }
  // Takes a finished text rather than a key, so calls can be chained for texts with two tokens.
  // Only the first occurrence is replaced, and a text without the token comes back unchanged.
  static std::string ReplacedIn(std::string sText, const std::string& sToken, const std::string& sValue) {
    const std::size_t nAt = sText.find(sToken);
    if (nAt != std::string::npos) sText.replace(nAt, sToken.size(), sValue);
    return sText;
  }
  // The posted answer's "bValid", which must be a boolean; none otherwise.
  std::optional<bool> PostedValid(std::size_t nPost) const {
    // PostedParam reads values as text and so cannot show their type. AsBoolean gives null for
    // anything but a boolean, so a "false" sent as a string would end up as nullopt and fail the
    // comparison.
    const qvJsonValue value =
        qvDicTools::GetValue(qvDicTools::GetValueDictionary(PostedRequest(nPost), "oParams"), "bValid");
    return value.AsBoolean() != nullptr ? std::optional<bool>(*value.AsBoolean()) : std::nullopt;
  }
  int Coins() const {
    return Player().inventory().GetItemValue(GameItem::ItemType::Currency,
                                             static_cast<int>(GameItem::Currency::Virtual));
  }
};

TEST_F(InboxPopupTest, EachMessageKeyGetsOneCellWhateverTheUpdatesResend) {
  // Stored before the popup opens, so the first cell must come from the messages the player
  // already has.
  Player().UpdateMessage(Object(R"({"m1":{"messageType":0,"sPlayerName":"Ann","nFriendUserId":4}})"));
  InboxPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->noMessageText()->gameObject().activeSelf());
  ASSERT_NE(popup->messageCell("m1"), nullptr);
  EXPECT_EQ(popup->inboxContainer()->transform().childCount(), 1);

  // The poll carries the whole received set again, with one new message.
  Player().UpdateMessage(Object(R"({"m1":{"messageType":0,"sPlayerName":"Ann"},"m2":{"messageType":2,"nMsgId":9}})"));
  // "m1" is known and is passed over, "m2" is new: two children, not three.
  EXPECT_EQ(popup->inboxContainer()->transform().childCount(), 2);
  EXPECT_EQ(popup->knownMessageCount(), 2u);
  EXPECT_EQ(Player().inboxMessages()->Size(), popup->knownMessageCount()) << "one cell per message the player has";
  // An update that repeats only part of the set must neither add a cell nor remove the one whose
  // key is absent.
  Player().UpdateMessage(Object(R"({"m2":{"messageType":2,"nMsgId":9}})"));
  EXPECT_EQ(popup->inboxContainer()->transform().childCount(), 2);
}

TEST_F(InboxPopupTest, AnEmptyInboxSaysSoUntilAMessageArrives) {
  InboxPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->noMessageText()->gameObject().activeSelf());
  // An update without entries must not hide the notice; only an actual message does.
  Player().UpdateMessage(Object("{}"));
  EXPECT_TRUE(popup->noMessageText()->gameObject().activeSelf());
  // The type may be given by name as well as by number: "rewardItem" is read like the 2 used
  // elsewhere.
  Player().UpdateMessage(Object(R"({"m1":{"messageType":"rewardItem","nRewardType":3}})"));
  EXPECT_FALSE(popup->noMessageText()->gameObject().activeSelf());
}

// The message table: its type and status, kind of reward and parameters give the text, the
// button groups and the answer's parameters.
TEST_F(InboxPopupTest, EachMessageShowsItsTextButtonsAndAnswer) {
  // Some rows carry more than one rule. In "accepted", the answer uses nUserId 6 even though
  // nFriendUserId 99 is present. In "mini-game level", the parameter "1|7" splits into the game, 1
  // for the conveyor belt, and the level, 7. In "titles collected", "1|5" gives the kind of item
  // and then the count. In "third place", the number is followed by the text for position 3.
  struct Case {
    const char* sName;
    std::string sMessage;
    std::string sText;
    bool bRefuse;
    bool bReward;
    std::string sAnswerParam;  // "key=value" added to msgType and msgKey
  } cases[] = {
      {"friend request", R"({"messageType":0,"sPlayerName":"Ann","nFriendUserId":4,"dTime":"today"})",
       Replaced("str_friendRelationShipAsk", "%NAME%", "Ann"), true, false, "nFriendUserId=4"},
      {"no type reads as a friend request", R"({"sPlayerName":"Ann","nFriendUserId":4})",
       Replaced("str_friendRelationShipAsk", "%NAME%", "Ann"), true, false, "nFriendUserId=4"},
      {"unknown type reads as a friend request", R"({"messageType":"letter","nFriendUserId":4})",
       Replaced("str_friendRelationShipAsk", "%NAME%", ""), true, false, "nFriendUserId=4"},
      {"accepted", R"({"messageType":1,"eStatus":2,"sPlayerName":"Bo","nUserId":6,"nFriendUserId":99})",
       Replaced("str_friendRelationShipAnswer_Accepted", "%NAME%", "Bo"), false, false, "nFriendUserId=6"},
      {"refused by default", R"({"messageType":"friendRelationShipAnswer","sPlayerName":"Bo","nUserId":6})",
       Replaced("str_friendRelationShipAnswer_Refused", "%NAME%", "Bo"), false, false, "nFriendUserId=6"},
      {"other status", R"({"messageType":1,"eStatus":1,"nUserId":6})", "", false, false, "nFriendUserId=6"},
      {"third place", R"({"messageType":2,"nMsgId":9,"nRewardType":0,"sRewardParam":"3"})",
       Replaced("str_rewardMail_partyRank", "%VALUE%", "3" + Text("str_rank_pos3")), false, true, "nMsgId=9"},
      {"party step", R"({"messageType":2,"nMsgId":9,"nRewardType":1,"sRewardParam":"4"})",
       Replaced("str_rewardMail_partyStep", "%VALUE%", "4"), false, true, "nMsgId=9"},
      {"mini-game level", R"({"messageType":2,"nMsgId":9,"nRewardType":2,"sRewardParam":"1|7"})",
       ReplacedIn(Replaced("str_rewardMail_miniGameUpdate", "%VALUE%", "7"), "%MINIGAME%",
                  Text("str_miniGameTitle_ConveyorBelt")),
       false, true, "nMsgId=9"},
      {"titles collected", R"({"messageType":2,"nMsgId":9,"nRewardType":4,"sRewardParam":"1|5"})",
       ReplacedIn(Replaced("str_rewardMail_collectionStep", "%VALUE%", "5"), "%ITEM%", Text("str_title")), false, true,
       "nMsgId=9"},
      {"gift without parameters", R"({"messageType":2,"nMsgId":9,"nRewardType":3})", Text("str_rewardMail_devGift"),
       false, true, "nMsgId=9"},
      {"party reward without parameters", R"({"messageType":2,"nMsgId":9,"nRewardType":0,"sRewardParam":""})",
       Text("str_party_reward"), false, true, "nMsgId=9"},
  };
  InboxPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  int nKey = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sName);
    // Every case needs a fresh key, k0, k1 and so on, because a key the popup already knows would
    // get no new cell.
    const std::string sKey = "k" + std::to_string(nKey++);
    Player().UpdateMessage(Object("{\"" + sKey + "\":" + c.sMessage + "}"));
    InboxMessageItem* cell = popup->messageCell(sKey);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->messageText()->displayedText(), c.sText);
    EXPECT_FALSE(Shown(*cell, Buttons::text));
    // The confirming button is present whatever the message; the refusing one appears only for
    // friend requests, and the text group stays hidden.
    EXPECT_TRUE(Shown(*cell, Buttons::validated));
    EXPECT_EQ(Shown(*cell, Buttons::refused), c.bRefuse);
    EXPECT_EQ(cell->rewardRoot()->activeSelf(), c.bReward);
    EXPECT_EQ(cell->rewardItem() != nullptr, c.bReward);
    // Splits the expected pair at its sign: "nMsgId=9" gives the name "nMsgId" and the value "9".
    const std::size_t nEquals = c.sAnswerParam.find('=');
    const std::string sParam = c.sAnswerParam.substr(0, nEquals);
    EXPECT_EQ(qvDicTools::GetValueString(cell->returnMsgParams(), sParam, "<absent>"),
              c.sAnswerParam.substr(nEquals + 1));
    EXPECT_EQ(qvDicTools::GetValueString(cell->returnMsgParams(), "msgKey", ""), sKey);
  }
  // "k0" is the first row of the table, the one that carries a dTime.
  EXPECT_EQ(popup->messageCell("k0")->dateText()->displayedText(), "today");
}

TEST_F(InboxPopupTest, RefusingAFriendRequestAnswersOnceAndTheCellGoesAtTheEndOfTheFrame) {
  Player().UpdateMessage(Object(R"({"m1":{"messageType":0,"sPlayerName":"Ann","nFriendUserId":4}})"));
  InboxPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  InboxMessageItem* cell = popup->messageCell("m1");
  ASSERT_NE(cell, nullptr);
  const std::size_t nPosts = PostedMethods().size();
  // Requests that are waiting or not yet answered are counted too, so a second answer held behind
  // the first would show up here even before it is posted.
  const std::size_t nQueued = Backend().GetQueuedRequestCount();
  ASSERT_TRUE(TapIn(*cell, "Refuse/Button"));
  // The cell destroyed itself inside its own button's handler; a second press before the end of
  // the frame answers nothing more: not posted, and not waiting behind the first answer either.
  cell->OnButtonClick(true);
  EXPECT_EQ(Backend().GetQueuedRequestCount(), nQueued + 1);
  ASSERT_EQ(PostedMethods(nPosts), std::vector<std::string>{"message.answer"});
  // The type goes back as the number 0, together with the key and the sender's id that the cell
  // took from the message.
  EXPECT_EQ(PostedParam(nPosts, "msgType"), "0");
  EXPECT_EQ(PostedParam(nPosts, "msgKey"), "m1");
  EXPECT_EQ(PostedParam(nPosts, "nFriendUserId"), "4");
  EXPECT_EQ(PostedValid(nPosts), std::optional<bool>(false)) << "sent as a boolean";
  // The key no longer finds the cell, although its object is destroyed only when the frame ends;
  // hence the step before the children are counted.
  EXPECT_EQ(popup->messageCell("m1"), nullptr);
  Step();
  EXPECT_EQ(popup->inboxContainer()->transform().childCount(), 0);
  // The successful reply names the key, and only then does the player's own message list drop it;
  // the cell was gone before that.
  Reply("message.answer", 0, R"({"msgKey":"m1"})");
  EXPECT_FALSE(Player().inboxMessages()->Contains("m1"));
  // Gives a held-back answer the chance to go out now that the first is settled, so the next
  // checks would catch it.
  Step(2);
  EXPECT_EQ(PostedMethods(nPosts), std::vector<std::string>{"message.answer"}) << "no second answer follows";
  EXPECT_EQ(Backend().GetQueuedRequestCount(), nQueued);
  // Resent by a poll that crossed the answer, the message does not come back.
  Player().UpdateMessage(Object(R"({"m1":{"messageType":0,"nFriendUserId":4}})"));
  EXPECT_EQ(popup->inboxContainer()->transform().childCount(), 0);
}

TEST_F(InboxPopupTest, TakingARewardGrantsItAtOnceAndKeepsItWhenTheAnswerFails) {
  // eType, nIndex and nValue describe the gift: 150 of the currency that Coins reads.
  Player().UpdateMessage(
      Object(R"({"r1":{"messageType":2,"nMsgId":9,"nRewardType":3,"eType":1,"nIndex":1,"nValue":150}})"));
  InboxPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  InboxMessageItem* cell = popup->messageCell("r1");
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(cell->rewardGameItem().has_value());
  ASSERT_NE(cell->rewardItem(), nullptr);
  EXPECT_EQ(cell->rewardItem()->gameItem()->nValue(), 150);
  // Kept as a baseline, so the test does not depend on the balance the player starts with.
  const int nCoins = Coins();
  const std::size_t nPosts = PostedMethods().size();
  ASSERT_TRUE(TapIn(*cell, "Validate/Button"));
  EXPECT_EQ(Coins(), nCoins + 150) << "granted before the backend answers";
  ASSERT_EQ(PostedMethods(nPosts), std::vector<std::string>{"message.answer"});
  EXPECT_EQ(PostedParam(nPosts, "nMsgId"), "9");
  EXPECT_EQ(PostedValid(nPosts), std::optional<bool>(true));
  Step();
  // A refused answer must not undo anything locally: the message stays in the player's list, and
  // the coins already granted are not taken back.
  Reply("message.answer", static_cast<int>(NetworkBDDManager::RequestError::OperationDenied), R"({"msgKey":"r1"})");
  EXPECT_TRUE(Player().inboxMessages()->Contains("r1")) << "the refused answer leaves the message";
  EXPECT_EQ(Coins(), nCoins + 150) << "the next login's inventory settles it";
  Player().UpdateMessage(Object(R"({"r1":{"messageType":2,"nMsgId":9,"eType":1,"nIndex":1,"nValue":150}})"));
  // The message is still in the player's list, yet its key has been answered in this popup, so no
  // cell appears from which the 150 could be taken again.
  EXPECT_EQ(popup->inboxContainer()->transform().childCount(), 0) << "not offered, nor granted, twice";
}

TEST_F(InboxPopupTest, ReceivedNamesAndDatesShowAsWritten) {
  // Markup is placed in each value that comes from outside: the name, the date and the reward
  // parameter. The date of "m2" is a number, which must still be shown, as "17".
  Player().UpdateMessage(Object(R"({"m1":{"messageType":0,"sPlayerName":"<b>Zed</b>","dTime":"<size=300>now"},)"
                                R"("m2":{"messageType":2,"nRewardType":1,"sRewardParam":"<sprite=1>","dTime":17}})"));
  InboxPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  // The expected text is built by plain replacement, so it matches only if the tags survive as
  // visible characters.
  EXPECT_EQ(popup->messageCell("m1")->messageText()->displayedText(),
            Replaced("str_friendRelationShipAsk", "%NAME%", "<b>Zed</b>"));
  EXPECT_EQ(popup->messageCell("m1")->dateText()->displayedText(), "<size=300>now");
  EXPECT_EQ(popup->messageCell("m2")->messageText()->displayedText(),
            Replaced("str_rewardMail_partyStep", "%VALUE%", "<sprite=1>"));
  EXPECT_EQ(popup->messageCell("m2")->dateText()->displayedText(), "17") << "shown as received";
}

TEST_F(InboxPopupTest, AMessageTheCellCannotReadIsSkipped) {
  InboxPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  // The first entry has words in nMsgId and eType. The second is minimal but readable, and it
  // follows the bad one, so its cell shows that the update was not abandoned halfway.
  Player().UpdateMessage(
      Object(R"({"bad":{"messageType":2,"nMsgId":"nine","eType":"Currency"},"good":{"messageType":0}})"));
  // Lets the frame end, so that anything destroyed during the failed attempt has left the
  // container before the children are counted.
  Step();
  EXPECT_EQ(popup->messageCell("bad"), nullptr);
  EXPECT_NE(popup->messageCell("good"), nullptr);
  EXPECT_EQ(popup->inboxContainer()->transform().childCount(), 1);
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "message 'bad' not shown"), 1u);
}

}  // namespace
