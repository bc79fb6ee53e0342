/*
 * Checks the invitation to a friendly duel: what it shows about the friend, and what accepting or
 * refusing does to the energy, the pending duels and the requests sent. Open puts the duel in
 * BattleContext before showing the popup, which is how the popup learns whom it is about. An
 * answer then runs in order: energy is booked if the duel is accepted, the answer is posted, the
 * duel leaves the pending list and the popup closes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/battle/BattleContext.h"
#include "screens/duel/DuelPopup.h"
#include "screens/shop/EnergyPopups.h"
#include "tests/screens/friends/SocialScreenFixture.h"

namespace {

class DuelPopupTest : public social_testing::SocialScreenTest {
 protected:
  // Duel 7, the one answered in these tests, is second in the list. Removing the first entry
  // instead of the matching id would leave 7 behind and be noticed.
  DuelPopupTest() {
    Player().UpdateFriends(Object(R"({"12":{"nFriendUserId":12,"sPlayerName":"Robin","sBlasonId":"b1"}})"));
    Player().SetDuels(qvJSON::Deserialize(R"([{"nDuelId":8,"nHostId":13},{"nDuelId":7,"nHostId":12}])").AsList());
  }
  // The invitation of duel 7 from player 12, as the hub opens it.
  DuelPopup* Open(int nOpponentId = 12) {
    BattleContext::instance()->SetDuelInfo(false, 7, nOpponentId);
    DuelPopup* popup = OpenPopup<DuelPopup>(NoMainPlacePopup::duel, true);
    EXPECT_TRUE(FinishAnimations());
    return popup;
  }
  // The ids in list order. An entry without an id gives -1, which matches no expected list.
  std::vector<int> PendingDuels() const {
    std::vector<int> ids;
    for (const qvJsonValue& duel : *Player().duelsList())
      ids.push_back(qvDicTools::GetValueInt32(duel.AsObject(), "nDuelId", -1));
    return ids;
  }
  int Energy() const { return Player().inventory().GetItemValue(GameItem::ItemType::Energy, 0); }
  // The duel answer's post and its "bAccept", which must be a boolean.
  std::optional<bool> AnsweredAccept(std::size_t nFrom) const {
    const std::vector<std::string> methods = PostedMethods(nFrom);
    for (std::size_t n = 0; n < methods.size(); ++n) {
      // Other requests, such as the energy booking, may come before the answer.
      if (methods[n] != "message.sendDuelAnswer") continue;
      // The methods are listed from nFrom but requests are numbered from the very first one, so
      // the offset is added back.
      const qvJsonObjectPtr params = qvDicTools::GetValueDictionary(PostedRequest(nFrom + n), "oParams");
      EXPECT_EQ(qvDicTools::GetValueInt32(params, "nDuelId", -1), 7);
      const qvJsonValue bAccept = qvDicTools::GetValue(params, "bAccept");
      // A "bAccept" sent as a number or a text gives nullopt, as does an answer that was not
      // posted, and neither equals an expected true or false.
      return bAccept.AsBoolean() != nullptr ? std::optional<bool>(*bAccept.AsBoolean()) : std::nullopt;
    }
    return std::nullopt;
  }
};

TEST_F(DuelPopupTest, ItShowsTheFriendBothBlasonsAndTheFriendlyCost) {
  DuelPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  std::string sTitle = Text("str_duelPopup_desc");
  // 7 is the length of "%VALUE%". If the text lost its placeholder, find would return npos and
  // replace would throw, failing the test.
  sTitle.replace(sTitle.find("%VALUE%"), 7, "Robin");
  EXPECT_EQ(popup->friendTitle()->displayedText(), sTitle);
  EXPECT_NE(popup->blasonImg(1)->gameObject().GetComponentInChildren<engine::ParticleSystem>(), nullptr)
      << "the friend's sparkling blason";
  EXPECT_EQ(popup->playTxt()->text(), Player().GetPlayButtonText(BattleType::friendly));
  EXPECT_NE(popup->playTxt()->text().find('5'), std::string::npos);
}

// A player chooses this name, so a size tag inside it must appear as characters and not change the
// text's size.
TEST_F(DuelPopupTest, TheFriendsNameShowsAsWritten) {
  Player().UpdateFriends(Object(R"({"12":{"nFriendUserId":12,"sPlayerName":"<size=400>Big"}})"));
  DuelPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_NE(popup->friendTitle()->displayedText().find("<size=400>Big"), std::string::npos);
}

// Player 99 is not among the friends, so there is no name to put in the title and it stays empty.
TEST_F(DuelPopupTest, AnUnknownFriendLeavesTheFriendsSideAsItWas) {
  DuelPopup* popup = Open(99);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->friendTitle()->displayedText(), "");
}

// Accepting costs 5 energy. With 4, the player's yes is sent to the backend as a no and the
// shortage popup opens, so the friend still gets an answer.
TEST_F(DuelPopupTest, TheAnswerDependsOnTheChoiceAndTheEnergy) {
  struct Case {
    const char* sName;
    int nEnergy;
    bool bAccept;
    bool bAccepted;
    bool bShortage;
  } cases[] = {
      {"accepted with 5 energy", 5, true, true, false},
      {"accepted with 4 energy", 4, true, false, true},
      {"refused", 9, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sName);
    // The previous case removed duel 7, so the list is restored before each opening.
    Player().SetDuels(qvJSON::Deserialize(R"([{"nDuelId":8,"nHostId":13},{"nDuelId":7,"nHostId":12}])").AsList());
    SetEnergy(c.nEnergy);
    DuelPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    const std::size_t nPosts = PostedMethods().size();
    ASSERT_TRUE(TapIn(*popup, c.bAccept ? "Panel/AcceptButton" : "Panel/RefuseButton"));
    // The queue sends one request at a time: the energy is booked first.
    Step();
    // Only an accepted duel books energy. The answer waits in the queue until this first request
    // gets its reply.
    if (c.bAccepted) {
      ASSERT_EQ(PostedMethods(nPosts), std::vector<std::string>{"user.useEnergy"});
      Reply("user.useEnergy", 0, R"({"nUsedLifeCount":5})");
    }
    Step();
    EXPECT_EQ(AnsweredAccept(nPosts), std::optional<bool>(c.bAccepted));
    // 5 energy goes down to 0, while the 4 of the shortage and the 9 of the refusal stay as they
    // were.
    EXPECT_EQ(Energy(), c.bAccepted ? c.nEnergy - 5 : c.nEnergy) << "only a launched duel spends energy";
    EXPECT_EQ(BattleContext::instance()->isFriendDuel(), c.bAccepted);
    EXPECT_EQ(PendingDuels(), std::vector<int>{8}) << "the answered duel leaves by its id";
    ASSERT_TRUE(FinishAnimations());
    EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::duel));
    EXPECT_EQ(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::NotEnoughPopup), c.bShortage);
    // Closed so that the shortage popup does not stay over the next case.
    if (c.bShortage)
      Hud().GetNoMainPlacePopupObject(NoMainPlacePopup::NotEnoughPopup)->GetComponent<NoEnoughTicketPopup>()->Close();
    ASSERT_TRUE(FinishAnimations());
    // Ends the pending request, so that the next case starts with a free queue.
    Reply("message.sendDuelAnswer", 0);
  }
}

// The list is replaced while the popup is open and no longer holds duel 7. Removal has to look for
// the id and do nothing when it is gone; a position remembered from the opening could take out
// duel 8.
TEST_F(DuelPopupTest, AnAnswerAfterThePendingListChangedRemovesNoOtherDuel) {
  DuelPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  Player().SetDuels(qvJSON::Deserialize(R"([{"nDuelId":8,"nHostId":13}])").AsList());
  popup->AnswerDuel(false);
  EXPECT_EQ(PendingDuels(), std::vector<int>{8});
}

}  // namespace
