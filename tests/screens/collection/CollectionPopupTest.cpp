/*
 * Drives the collection popup through the screen harness and compares its texts, buttons and
 * carousel with the player's levels, coins and statistics. Data is put in the player first, then
 * the popup is opened or a card selected, and the display is read back. The upgrade tests add a
 * round trip: a press posts a request, the test answers it by hand with Reply, and the level-up
 * animation then runs step by step. The carousel's lock is checked along this path, since it is
 * taken at the press and must be returned on success, refusal or early closing. Player data and
 * HUD are shared singletons, so cases run in a loop reset what they changed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/backend/NetworkBDDManager.h"
#include "account/design/MiniGameInfos.h"
#include "account/design/TutorialManager.h"
#include "account/game/GameConstants.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "flow/round/MiniGameCard.h"
#include "screens/collection/CollectionMiniGameRoulette.h"
#include "screens/collection/MiniGameStatsPopup.h"
#include "screens/popups/InfoPopup.h"
#include "tests/screens/collection/CollectionScreenFixture.h"

namespace {

using collection_testing::CollectionScreenTest;
using CollectionPopupTest = CollectionScreenTest;
using Error = NetworkBDDManager::RequestError;

// Mini-game indices start at 0, so the count itself is the index just past the last game, which is
// the card for a mini-game to come.
constexpr int kNextCard = MiniGameCatalogue::miniGameCount;
const char* const kNoPrice = CollectionPopup::kNoPrice;

// A null text and one hidden by itself or by a parent both read as "<hidden>". A text left on an
// inactive object therefore cannot pass for one on screen.
std::string Shown(const engine::ui::TextGraphic* text) {
  return text != nullptr && text->gameObject().activeInHierarchy() ? text->text() : "<hidden>";
}

// What the popup shows for each kind of card, against the coins and the level's price.
TEST_F(CollectionPopupTest, TheSelectedMiniGameShowsItsFiguresAndWhetherItsNextLevelCanBeBought) {
  // The first three rows surround the price of 100 with 99, 100 and 101 coins, so the limit is
  // inclusive. A next level priced 0 cannot be bought: it shows no price, and 1000 coins do not
  // make its button usable.
  struct Case {
    const char* sName;
    int nGame;
    int nLevel;
    int nCoins;
    std::string sPrice;
    bool bUpgradeShown;
    bool bUpgradeUsable;
    bool bOtherButtons;
    std::string sPoints;
  } cases[] = {
      {"fewer coins than the price", 0, 0, 99, "100<sprite=0>", true, false, true, "10"},
      {"as many coins as the price", 0, 0, 100, "100<sprite=0>", true, true, true, "10"},
      {"more coins than the price", 0, 0, 101, "100<sprite=0>", true, true, true, "10"},
      {"a next level priced 0", 0, 1, 1000, kNoPrice, true, false, true, "12"},
      {"the top level", 1, 0, 1000, kNoPrice, true, false, true, "8"},
      {"a locked mini-game", 6, 0, 1000, "<any>", false, false, false, "10"},
  };
  // 63 has its six low bits set, which opens games 0 to 5 and leaves game 6 locked for the last
  // row.
  Player().DeserializeDatas("xAvailableGame:63");
  CollectionPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->placeBatimentPopup(), IMainPlaceMenu::placeBatiment::collection);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sName);
    // Level and coins are set before the selection, so the figures read below belong to this row.
    // The first three rows select the same card again, so the popup must follow the coins even
    // when the selection does not change.
    Player().SetMiniGameLevel(c.nGame, c.nLevel);
    SetCoins(c.nCoins);
    popup->SelectMiniGame(c.nGame);
    const std::string sGame(qvEnumName(static_cast<MiniGames>(c.nGame)));
    // The locked row puts no condition on the price, because its upgrade button is hidden.
    if (c.sPrice != "<any>") {
      EXPECT_EQ(popup->upgradePrice()->text(), c.sPrice);
    }
    // Shown and usable are separate states: at the top level the button stays visible but cannot
    // be pressed.
    EXPECT_EQ(popup->upgradeButton()->gameObject().activeSelf(), c.bUpgradeShown);
    EXPECT_EQ(popup->upgradeButton()->interactable(), c.bUpgradeUsable);
    EXPECT_EQ(popup->tutoButton()->interactable(), c.bOtherButtons);
    EXPECT_EQ(popup->recordButton()->interactable(), c.bOtherButtons);
    EXPECT_EQ(popup->goodPointValue()->text(), c.sPoints);
    EXPECT_EQ(popup->miniGameRulesText()->text(), Text("str_collection_" + sGame + "_rules"));
    EXPECT_EQ(popup->miniGamePointsLabelText()->text(), Text("str_collection_" + sGame + "_upgradeValue"));
    EXPECT_FALSE(popup->miniGameNextObject()->activeSelf());
    EXPECT_TRUE(popup->miniGameClassicObjects().front()->activeSelf());
    if (c.bUpgradeShown) {
      EXPECT_EQ(popup->miniGameUpgradeDetailText()->text(), Text("str_collection_" + sGame + "_upgradeDetails"));
      EXPECT_EQ(Shown(popup->unlockText()), "<hidden>");
    } else {
      EXPECT_EQ(popup->miniGameUpgradeDetailText()->text(), "");
      // Unlock levels count from 0 in the data and from 1 on screen, hence the + 1.
      EXPECT_EQ(Shown(popup->unlockText()),
                "Unlocked at level " + std::to_string(MiniGameInfos::GetMinigameUnlockLevel(c.nGame) + 1));
    }
  }
}

// The card after the last game has no level, price or record behind it, so figures left by the
// card selected on opening must be cleared.
TEST_F(CollectionPopupTest, TheNextCardEmptiesEveryFigureAndDisablesTheButtons) {
  CollectionPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  // With 1000 coins, a disabled upgrade button cannot be put down to a lack of money.
  SetCoins(1000);
  popup->SelectMiniGame(kNextCard);
  for (const engine::ui::TextGraphic* text : {popup->goodPointValue(), popup->record(), popup->miniGameRulesText(),
                                              popup->miniGamePointsLabelText(), popup->miniGameUpgradeDetailText()})
    EXPECT_EQ(text->text(), "");
  EXPECT_EQ(popup->upgradePrice()->text(), kNoPrice);
  EXPECT_EQ(Shown(popup->unlockText()), "<hidden>");
  for (const engine::ui::Button* button : {popup->upgradeButton(), popup->tutoButton(), popup->recordButton()})
    EXPECT_FALSE(button->interactable());
  EXPECT_TRUE(popup->miniGameNextObject()->activeSelf());
  EXPECT_FALSE(popup->miniGameClassicObjects().front()->activeSelf());
  // The record button is disabled here, so the handler is called directly to check that it refuses
  // by itself.
  popup->OnStats();
  EXPECT_EQ(popup->miniGamesStatsPopup(), nullptr) << "no statistics for a mini-game to come";
}

TEST_F(CollectionPopupTest, TheCarouselSelectsAndTheRecordComesFromTheStatistics) {
  // The list is indexed by mini-game: 120 belongs to game 0 and 75 to game 1. It is set before
  // opening because the popup shows game 0's record at once.
  Player().SetupMiniGameStats(qvJSON::Deserialize(R"([{"bestScoreNormal":120},{"bestScoreNormal":75}])").AsList());
  CollectionPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->nSelectedMiniGame(), 0);
  EXPECT_EQ(popup->record()->text(), "120");
  ASSERT_TRUE(FinishAnimations());
  // A drag of 50 along x moves the carousel by one card, from 0 to 1, and the record must follow
  // without a call to SelectMiniGame.
  ASSERT_TRUE(engine::ui::EventSystem::Current().Drag(popup->roulette()->gameObject(), {50, 0}, 1));
  EXPECT_EQ(popup->nSelectedMiniGame(), 1);
  EXPECT_EQ(popup->record()->text(), "75");
}

// Shares the start of every upgrade: a test gets the popup with its request already posted and
// only has to answer it.
class CollectionUpgradeTest : public CollectionScreenTest {
 protected:
  // The balloon drill at level 0, the coins for its next level and the upgrade sent.
  CollectionPopup* StartUpgrade(int nCoins = 500) {
    SetCoins(nCoins);
    CollectionPopup* popup = Open();
    // ASSERT macros need a void function, so a failed start returns null and each test asserts on
    // the result.
    if (popup == nullptr || !FinishAnimations()) return nullptr;
    // Counted just before the press, so that PostedMethods(m_nPosts) lists only what the upgrade
    // posted.
    m_nPosts = PostedMethods().size();
    if (!Press(popup->upgradeButton())) return nullptr;
    // The request leaves on a step, not in the press itself. After this one it is ready to be
    // answered.
    Step();
    return popup;
  }
  // Index of the first request posted after the press, valid once StartUpgrade has returned a
  // popup.
  std::size_t m_nPosts = 0;
};

// Follows one upgrade through three moments: request sent, answer received and animation over. The
// carousel stays frozen through the first two, so the selected card cannot change under the
// level-up.
TEST_F(CollectionUpgradeTest, AnUpgradeFreezesTheCarouselAndItsLevelUpShowsTheNewLevelBeforeGivingItBack) {
  CollectionPopup* popup = StartUpgrade(500);
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(PostedMethods(m_nPosts), std::vector<std::string>{"minigame.upgrade"});
  EXPECT_EQ(
      qvDicTools::GetValueInt32(qvDicTools::GetValueDictionary(PostedRequest(m_nPosts), "oParams"), "nMiniGame", -1),
      0);
  EXPECT_TRUE(Hud().IsWaitingMaskShown());
  EXPECT_FALSE(popup->roulette()->canBeMove());
  // Levels count from 0 and show from 1, so level 0 reads "1". The gain is the difference in
  // points between the two levels, 12 - 10 = 2.
  EXPECT_EQ(popup->levelUpAnimatedText()->text(), "1") << "the old level + 1";
  EXPECT_EQ(popup->levelUpValueUpText()->text(), "+2");

  Reply("minigame.upgrade", static_cast<int>(Error::None), R"({"nMiniGameId":0,"nLevel":1,"nCurrencyCost":100})");
  EXPECT_FALSE(Hud().IsWaitingMaskShown());
  // The cost in the answer is taken from the coins: 500 - 100 = 400.
  EXPECT_EQ(Coins(), 400);
  EXPECT_TRUE(popup->levelUpAnimatedObject()->activeSelf());
  EXPECT_FALSE(popup->roulette()->canBeMove()) << "still frozen while the level-up plays";
  // Up to the animation's middle: the new level shows on the display and on the card.
  bool bMid = false;
  // The switch is found by watching the text rather than by counting frames. The limit of 200
  // steps turns a level that never changes into a failure instead of an endless loop.
  for (int n = 0; n < 200 && !bMid; ++n) {
    Step();
    bMid = popup->levelUpAnimatedText()->text() == "2";
  }
  ASSERT_TRUE(bMid);
  // Card and figures change together with the animated text. The new level 1 gives 12 points, and
  // its next level is priced 0, so no price is shown.
  EXPECT_EQ(popup->roulette()->Card(0)->miniGameLevel()->text(), "2");
  EXPECT_EQ(popup->goodPointValue()->text(), "12");
  EXPECT_EQ(popup->upgradePrice()->text(), kNoPrice);
  EXPECT_FALSE(popup->roulette()->canBeMove());
  ASSERT_TRUE(FinishAnimations());
  EXPECT_TRUE(popup->roulette()->canBeMove());
  EXPECT_FALSE(popup->levelUpAnimatedObject()->activeSelf());
}

// Whatever the backend answers, the carousel moves again and the display reads the inventory.
TEST_F(CollectionUpgradeTest, EveryRefusalGivesTheCarouselBackWithTheDisplayRefreshed) {
  // A lack of coins comes with the backend's inventory, which replaces the local one: 500 coins
  // become 50, under the price of 100, and the button goes off. A plain denial carries no
  // inventory, so the 500 coins stay and the upgrade can be tried again.
  struct Case {
    Error eError;
    const char* sParams;
    int nCoinsAfter;
    bool bUsableAfter;
    bool bNoCoinsInfo;
  } cases[] = {
      {Error::LackCurrency, R"({"sInventory":"1:0_120|1_50;2:0_30"})", 50, false, true},
      {Error::OperationDenied, "{}", 500, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.eError));
    // Each case sets its 500 coins again, since the first one leaves only 50.
    CollectionPopup* popup = StartUpgrade(500);
    ASSERT_NE(popup, nullptr);
    ASSERT_FALSE(popup->roulette()->canBeMove());
    Reply("minigame.upgrade", static_cast<int>(c.eError), c.sParams);
    EXPECT_FALSE(Hud().IsWaitingMaskShown());
    EXPECT_TRUE(popup->roulette()->canBeMove());
    EXPECT_EQ(Coins(), c.nCoinsAfter);
    // The level changes only on a successful answer, so a refusal has nothing to undo.
    EXPECT_EQ(Player().miniGameDatas()[0].nLevel, 0);
    EXPECT_EQ(popup->upgradeButton()->interactable(), c.bUsableAfter);
    EXPECT_FALSE(popup->levelUpAnimatedObject()->activeSelf());
    const bool bInfo = Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::InfoPopup);
    EXPECT_EQ(bInfo, c.bNoCoinsInfo);
    if (bInfo) {
      EXPECT_EQ(
          Hud().GetNoMainPlacePopupObject(NoMainPlacePopup::InfoPopup)->GetComponent<InfoPopup>()->infoText()->text(),
          Text("str_shop_nocoins"));
      // The information popup is removed so that it cannot count as shown in the next case.
      Hud().HideNoMainPlacePopup(NoMainPlacePopup::InfoPopup, false);
    }
    // Closed completely, so that the next StartUpgrade goes through a real opening.
    popup->ClosePopup();
    ASSERT_TRUE(FinishAnimations());
  }
}

// The end of the level-up normally gives the carousel back. Closing cuts it short, so the closing
// path has to release the carousel too.
TEST_F(CollectionUpgradeTest, APopupClosedDuringItsLevelUpDoesNotLeaveTheCarouselFrozen) {
  CollectionPopup* popup = StartUpgrade(500);
  ASSERT_NE(popup, nullptr);
  Reply("minigame.upgrade", static_cast<int>(Error::None), R"({"nMiniGameId":0,"nLevel":1,"nCurrencyCost":100})");
  // No step runs between the answer and the closing, so the level-up has only just begun.
  popup->ClosePopup();
  ASSERT_TRUE(FinishAnimations());
  ASSERT_FALSE(popup->gameObject().activeSelf());
  EXPECT_TRUE(popup->roulette()->canBeMove());
  // The HUD returns the same instance, so a level-up display left active would still be visible.
  // The 12 points show that the upgrade itself was kept.
  ASSERT_EQ(Open(), popup);
  EXPECT_FALSE(popup->levelUpAnimatedObject()->activeSelf());
  EXPECT_EQ(popup->goodPointValue()->text(), "12");
}

TEST_F(CollectionPopupTest, TheSocialPagesOpenAFrameLaterAndTheRulesOpenTheRulesPopup) {
  CollectionPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(FinishAnimations());
  // Addresses opened earlier stay in the list, so the test counts from here.
  const std::size_t nBefore = OpenedUrls().size();
  ASSERT_TRUE(Tap(engine::ui::EventSystem::PathOf(popup->gameObject()) + "/Panel/TwitterButton"));
  EXPECT_EQ(OpenedUrls().size(), nBefore) << "deferred by a frame";
  Step();
  ASSERT_TRUE(Tap(engine::ui::EventSystem::PathOf(popup->gameObject()) + "/Panel/FacebookButton"));
  Step();
  ASSERT_EQ(OpenedUrls().size(), nBefore + 2);
  EXPECT_EQ(OpenedUrls()[nBefore], GameConstants::TWITTER_URL());
  EXPECT_EQ(OpenedUrls()[nBefore + 1], GameConstants::FACEBOOK_URL());
  ASSERT_TRUE(Press(popup->tutoButton()));
  EXPECT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::FtuePopup));
}

// The tutorial leads the player here, forces a first upgrade and lets the popup go after it.
TEST_F(CollectionPopupTest, AForcedTutorialStepKeepsThePopupOpenUntilTheUpgrade) {
  // Each step ends on its own event: opening the collection ends GO, pressing the upgrade button
  // ends UP, and the finished upgrade ends DONE. AFTER waits for an event that does not occur
  // here, so the chain stops on it.
  TutorialManager::LoadXml(R"(<TUTORIALS>
    <TUTORIAL sId="GO" endTuto="goCollection" nextTuto="UP"/>
    <TUTORIAL sId="UP" endTuto="upgradeMiniGame" nextTuto="DONE" bForcePopupShown="true"
              mainPlacePopupText="str_tuto_001" mainPlacePopupAnchor="UpgradeButton" highlight="upgradeButton|miniGameStats"/>
    <TUTORIAL sId="DONE" endTuto="upgradeMiniGameDone" nextTuto="AFTER"/>
    <TUTORIAL sId="AFTER" endTuto="endGame" nextTuto=""/>
  </TUTORIALS>)");
  // The saved step is restored after the steps are loaded and before the popup opens, so that the
  // opening itself moves GO to UP.
  Player().DeserializeDatas("sTutoId:GO");
  SetCoins(500);
  CollectionPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(FinishAnimations());
  EXPECT_EQ(Player().sCurrentTutorial(), "UP");
  EXPECT_FALSE(popup->bClosable());
  ASSERT_NE(Hud().ftuePopupHud(), nullptr);
  const auto highlights =
      popup->ComputeHighlightList(TutorialManager::TutorialData::GenerateHighlightMask("upgradeButton|miniGameStats"));
  // The two names give two entries. The upgrade button is named first but comes second, so the
  // order is the popup's and not that of the text.
  ASSERT_EQ(highlights.size(), 2u);
  EXPECT_EQ(highlights[1].m_root, &popup->upgradeButton()->gameObject().transform());
  // The anchor takes its x from the button and its y from a constant, so the {1, 2, 3} passed in
  // must not show through in either.
  const engine::Vector3 vAnchor =
      popup->ComputePositionForAnchor(TutorialManager::mainPlaceTutorialAnchor::UpgradeButton, {1, 2, 3});
  EXPECT_EQ(vAnchor.y, CollectionPopup::kTutorialUpgradeY);
  EXPECT_EQ(vAnchor.x, popup->upgradeButton()->gameObject().transform().position().x);
  popup->ClosePopup();
  Step();
  EXPECT_TRUE(popup->gameObject().activeSelf()) << "refused while the step forces the popup";

  ASSERT_TRUE(Press(popup->upgradeButton()));
  // The press alone ends the forced step, before any answer from the backend, and the popup can be
  // closed from then on.
  EXPECT_EQ(Player().sCurrentTutorial(), "DONE");
  EXPECT_TRUE(popup->bClosable());
  // Lets the request leave before it is answered.
  Step();
  Reply("minigame.upgrade", static_cast<int>(Error::None), R"({"nMiniGameId":0,"nLevel":1,"nCurrencyCost":100})");
  ASSERT_TRUE(FinishAnimations());
  EXPECT_EQ(Player().sCurrentTutorial(), "AFTER");
  // The same call that was refused above now hides the popup.
  popup->ClosePopup();
  ASSERT_TRUE(FinishAnimations());
  EXPECT_FALSE(popup->gameObject().activeSelf());
}

}  // namespace
