/*
 * Drives the profile popup with a known player and checks its tabs, the wearing of pieces, what is
 * posted on leaving and the shop banner. The tests share the ProfilScreenTest fixture, which
 * GoogleTest constructs anew for each one, so the tables and the player's pieces start from the
 * same state. A test sets up PlayerData, calls Open(), finds cells by their key, taps them with
 * Press() and reads the outcome back from the player, the cells or the posted requests. Posts and
 * newly acquired pieces are checked after a Step(), because a frame may have to pass before they
 * show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/shop/ShopManager.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "flow/hud/PopupRoot.h"
#include "screens/collection/CollectionPopup.h"
#include "screens/main_place/MainPlaceMenu.h"
#include "screens/popups/InfoPopup.h"
#include "screens/profile/ChangeNamePopup.h"
#include "screens/profile/ProfilBannerAd.h"
#include "screens/profile/ProfilTab.h"
#include "screens/profile/ProfilTabItem.h"
#include "screens/shop/ShopPopup.h"
#include "tests/screens/profile/ProfilScreenFixture.h"

namespace {

using profil_testing::ProfilScreenTest;
using ProfilPopupTest = ProfilScreenTest;
using Tab = ProfilPopup::profilTabs;

// Reads the grid in the tab's own order, with an empty string for each empty place, so one
// comparison covers the order, the owned pieces and the number of places.
std::vector<std::string> Keys(const ProfilTab& tab) {
  std::vector<std::string> keys;
  for (const ProfilTabItem* item : tab.Items()) keys.push_back(item->sKey());
  return keys;
}

// Builds the list that Keys() should give: the owned keys followed by nEmpty empty strings.
// Expected({"e2"}, 8) therefore has nine entries.
std::vector<std::string> Expected(std::vector<std::string> owned, int nEmpty) {
  for (int n = 0; n < nEmpty; ++n) owned.emplace_back();
  return owned;
}

// Gives the first cell with this key, so an empty key finds the first empty place. The result is
// null when no cell has the key and also when the cell is not an Item, which is why a wrong
// template argument looks like a missing cell.
template <class Item>
Item* Cell(const ProfilTab& tab, const std::string& sKey) {
  for (ProfilTabItem* item : tab.Items())
    if (item->sKey() == sKey) return dynamic_cast<Item*>(item);
  return nullptr;
}

TEST_F(ProfilPopupTest, EachTabListsTheOwnedPiecesInTableOrderThenTheEmptyPlacesAndItsTotals) {
  // The ids are given out of table order and include one that the table lacks, so the test fails
  // if the tab merely copies the owned list.
  Player().customisation().SetOwnedLists({"b5", "b0", "b3", "gone"}, {"t1", "t0"}, {"e2"});
  ProfilPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->placeBatimentPopup(), IMainPlaceMenu::placeBatiment::home);
  // For blasons, three of the ten have cells, which leaves seven places; the ratio counts the four
  // owned ids over 4 + 7 = 11, and the first step at 5 leaves one to win. For titles, six can be
  // worn by bots and two are owned, leaving four places and 3 - 2 = 1 to win. For emotes, four of
  // five are missing, giving 4 x 2 = 8 places, and 2 - 1 = 1 to win.
  struct Case {
    Tab eTab;
    std::vector<std::string> cells;
    int nOwned;
    std::string sRatio;
    std::string sDesc;
  } cases[] = {
      // An owned id the table no longer has gets no cell but counts as owned.
      {Tab::blasons, Expected({"b0", "b3", "b5"}, 7), 3, "4/11", "1 more blason to win:"},
      // Titles that bots never wear get no empty place and count in no total.
      {Tab::title, Expected({"t0", "t1"}, 4), 2, "2/6", "1 more title to win:"},
      // Two empty places per emote still to collect; the total counts emotes.
      {Tab::emoticone, Expected({"e2"}, 8), 1, "1/5", "1 more emote to win:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.eTab));
    const ProfilTab* tab = popup->tab(c.eTab);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(Keys(*tab), c.cells);
    // This counts the cells that hold a piece, so it is 3 for the blasons while their ratio starts
    // with 4.
    EXPECT_EQ(tab->nOwnItemsCount(), c.nOwned);
    EXPECT_EQ(tab->ratioTextDesc()->text(), c.sRatio);
    EXPECT_EQ(tab->rewardDesc()->text(), c.sDesc);
    // The key is the only sign of an empty place, and such a place must refuse taps.
    for (const ProfilTabItem* item : tab->Items())
      EXPECT_EQ(item->button()->interactable(), !item->sKey().empty()) << item->sKey();
  }
  // The reward comes from the blasons' first step, worth 200, since four owned ids have not yet
  // reached its score of 5.
  EXPECT_EQ(popup->tab(Tab::blasons)->rewardValue()->text(), "x200");
  EXPECT_TRUE(popup->tab(Tab::blasons)->rewardImage()->gameObject().activeSelf());
  EXPECT_FALSE(dynamic_cast<const EmoticoneTab*>(popup->tab(Tab::emoticone))->noEmoticoneRoot()->activeSelf());
}

TEST_F(ProfilPopupTest, TheCollectionBlockNamesWhatIsLeftAndSaysCompleteOnceTheLastStepIsReached) {
  // With one blason and no title, 5 - 1 = 4 blasons and 3 - 0 = 3 titles are left, which also
  // brings out the plural wording.
  Player().customisation().SetOwnedLists({"b0"}, {}, {});
  // The emotes have a single step, so index 0 is already the last one. The block reads as complete
  // although no emote is owned: the stored step decides, not the count.
  Player().customisation().SetCollectionStep(CollectionData::CollectionType::emotes, 0);
  ProfilPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->tab(Tab::blasons)->rewardDesc()->text(), "4 more blasons to win:");
  EXPECT_EQ(popup->tab(Tab::title)->rewardDesc()->text(), "3 more titles to win:");
  const ProfilTab* emotes = popup->tab(Tab::emoticone);
  EXPECT_EQ(emotes->rewardDesc()->text(), "Collection complete!");
  EXPECT_EQ(emotes->rewardValue()->text(), "");
  EXPECT_FALSE(emotes->rewardImage()->gameObject().activeSelf());
  EXPECT_TRUE(dynamic_cast<const EmoticoneTab*>(emotes)->noEmoticoneRoot()->activeSelf()) << "no emote owned";

  // The info popup belongs to the group shown outside the main place popups, so it is looked up
  // through the NoMainPlacePopup calls, one frame after the request.
  popup->tab(Tab::blasons)->OpenCollectionInfos();
  Step();
  ASSERT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::InfoPopup));
  auto* info = Hud().GetNoMainPlacePopupObject(NoMainPlacePopup::InfoPopup)->GetComponent<InfoPopup>();
  EXPECT_EQ(info->infoText()->text(), qvLanguageManager::instance()->GetString("str_collectionInfoText"));
}

// The mark is a scale for blasons, 1.1 when worn and 0.9 otherwise, and a pair of colours for
// titles. Both the newly worn cell and the former one are checked, because moving the mark means
// updating two cells.
TEST_F(ProfilPopupTest, TappingABlasonOrATitleWearsItAndMovesTheMark) {
  ProfilPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  const ProfilTab& blasons = *popup->tab(Tab::blasons);
  // Looks the cell up on each call, so the same lambda can compare the scales before and after the
  // tap. The key must belong to an owned blason, as the result of Cell() is dereferenced
  // unchecked.
  auto scale = [&](const std::string& sKey) {
    return Cell<BlasonTabItem>(blasons, sKey)->blasonImage()->gameObject().transform().localScale().x;
  };
  EXPECT_FLOAT_EQ(scale("b3"), 1.1f);
  EXPECT_FLOAT_EQ(scale("b0"), 0.9f);
  EXPECT_TRUE(Press(Cell<BlasonTabItem>(blasons, "b5")));
  EXPECT_EQ(Player().blasonId(), "b5");
  EXPECT_FLOAT_EQ(scale("b5"), 1.1f);
  EXPECT_FLOAT_EQ(scale("b3"), 0.9f);
  EXPECT_FALSE(Press(Cell<BlasonTabItem>(blasons, ""))) << "an empty place takes no tap";

  // Both tabs exist from the start and selecting one only switches which is active, so references
  // taken to the blason tab stay usable here.
  popup->SelectTab(Tab::title, false);
  EXPECT_EQ(SoundsPlayed(ProfilPopup::kSwitchTabSound), 1u);
  const ProfilTab& titles = *popup->tab(Tab::title);
  EXPECT_FALSE(blasons.gameObject().activeSelf());
  EXPECT_TRUE(titles.gameObject().activeSelf());
  TitleTabItem* t0 = Cell<TitleTabItem>(titles, "t0");
  TitleTabItem* t1 = Cell<TitleTabItem>(titles, "t1");
  EXPECT_EQ(t0->titleLabel()->text(), qvLanguageManager::instance()->GetString("str_title_000"));
  // In the colour arrays, entry 0 is for the background and entry 1 for the label.
  EXPECT_EQ(t1->bkgImage()->color(), t1->selectedColor()[0]);
  EXPECT_TRUE(Press(t0));
  EXPECT_EQ(Player().titleId(), "t0");
  EXPECT_EQ(t0->bkgImage()->color(), t0->selectedColor()[0]);
  EXPECT_EQ(t0->titleLabel()->color(), t0->selectedColor()[1]);
  EXPECT_EQ(t1->bkgImage()->color(), t1->classicColor()[0]);
  const TitleTabItem* empty = Cell<TitleTabItem>(titles, "");
  EXPECT_EQ(empty->bkgImage()->color(), empty->disableColor()[0]);
  EXPECT_EQ(empty->titleLabel()->text(), "");
}

// The popup is opened once and all the rows run on it, so each row has to put the slots and the
// marks back itself before its tap.
TEST_F(ProfilPopupTest, AnEmoteGoesToTheFirstEmptySlotOrReplacesTheLastAndATapOnAWornOneTakesItOff) {
  Player().customisation().SetOwnedLists({}, {}, {"e0", "e1", "e2", "e3"});
  using Slots = std::array<std::string, 3>;
  // The middle row shows the replacement rule: with e0, e1 and e2 worn, tapping e3 keeps the first
  // two and puts e3 in place of e2. Taking e1 off leaves a gap in the middle; the slots after it
  // do not move up.
  struct Case {
    const char* sName;
    Slots before;
    std::string sTap;
    Slots after;
  } cases[] = {
      {"first empty slot", {"e0", "", "e1"}, "e2", {"e0", "e2", "e1"}},
      {"all full: the last slot", {"e0", "e1", "e2"}, "e3", {"e0", "e1", "e3"}},
      {"worn: taken off", {"e0", "e1", "e2"}, "e1", {"e0", "", "e2"}},
  };
  ProfilPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  popup->SelectTab(Tab::emoticone, false);
  auto* tab = dynamic_cast<EmoticoneTab*>(popup->tab(Tab::emoticone));
  ASSERT_NE(tab, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sName);
    Player().customisation().SetEmoticoneSlots({c.before[0], c.before[1], c.before[2]});
    // The slots were changed behind the open tab, so the marks left by the previous row are
    // cleared first and InitPlayerEmoticones() then reads the new slots. Without this the
    // IsMarked() checks could see the former row.
    for (const char* sId : {"e0", "e1", "e2", "e3"}) tab->SetEmoteSelected(sId, false);
    tab->InitPlayerEmoticones(Player());
    EXPECT_TRUE(Press(Cell<EmoticoneTabItem>(*tab, c.sTap)));
    EXPECT_EQ(Player().emoticonesId(), c.after);
    // Checks the four emotes and not just the tapped one, so an emote pushed out of the last slot
    // must also lose its mark.
    for (const char* sId : {"e0", "e1", "e2", "e3"}) {
      const bool bWorn = std::find(c.after.begin(), c.after.end(), sId) != c.after.end();
      EXPECT_EQ(Cell<EmoticoneTabItem>(*tab, sId)->IsMarked(), bWorn) << sId;
    }
  }
}

// Pieces arrive here while the popup is open, so the grid is updated in place. New pieces follow
// the order in which they were acquired, not the table order that a freshly filled tab uses.
TEST_F(ProfilPopupTest, APieceAcquiredWhileTheProfileExistsTakesThePlaceAfterTheOwnedCells) {
  ProfilPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  Player().UnlockBlason("b9");
  Step();
  // The grid keeps ten cells: b9 takes one of the seven empty places, leaving six.
  EXPECT_EQ(Keys(*popup->tab(Tab::blasons)), Expected({"b0", "b3", "b5", "b9"}, 6));
  EXPECT_EQ(popup->tab(Tab::blasons)->ratioTextDesc()->text(), "4/10");
  EXPECT_EQ(popup->tab(Tab::blasons)->rewardDesc()->text(), "1 more blason to win:");
  // The tab's item list and the children of its container are separate orders, so the drawn
  // position is checked too: b9 must be the fourth child.
  const engine::Transform* container = popup->tab(Tab::blasons)->itemContainer();
  EXPECT_EQ(container->children()[3]->gameObject().GetComponent<ProfilTabItem>()->sKey(), "b9") << "drawn in place";

  // A title bots never wear had no empty place: no owned title may leave the grid for it.
  Player().UnlockTitle("t7");
  Step();
  // The grid grows from six cells to seven, and the total from 6 to 7, because a title that bots
  // never wear counts once it is owned.
  EXPECT_EQ(Keys(*popup->tab(Tab::title)), Expected({"t0", "t1", "t7"}, 4));
  EXPECT_EQ(popup->tab(Tab::title)->ratioTextDesc()->text(), "3/7");
  // These four use up the empty places, and t6 then adds a cell of its own, which ends at eight
  // cells and 8/8.
  for (const char* sId : {"t2", "t3", "t4", "t5"}) Player().UnlockTitle(sId);
  Player().UnlockTitle("t6");
  Step();
  EXPECT_EQ(Keys(*popup->tab(Tab::title)), (std::vector<std::string>{"t0", "t1", "t7", "t2", "t3", "t4", "t5", "t6"}));
  EXPECT_EQ(popup->tab(Tab::title)->ratioTextDesc()->text(), "8/8");

  Player().UnlockEmoticone("e4");
  // CheckEmotes() is what puts the new emote in a slot; the fixture's player wears only e2, so two
  // slots are free.
  Player().CheckEmotes({"e4"});
  Step();
  EXPECT_EQ(Keys(*popup->tab(Tab::emoticone)), Expected({"e2", "e4"}, 6)) << "both places of the emote go";
  EXPECT_EQ(popup->tab(Tab::emoticone)->ratioTextDesc()->text(), "2/5");
  EXPECT_TRUE(Cell<EmoticoneTabItem>(*popup->tab(Tab::emoticone), "e4")->IsMarked()) << "placed in an empty slot";
  // A piece of no table changes nothing.
  Player().UnlockBlason("unknown");
  Step();
  EXPECT_EQ(popup->tab(Tab::blasons)->Items().size(), 10u);
}

TEST_F(ProfilPopupTest, ClosingSendsWhatIsWornAndSoDoesLeavingForTheShop) {
  // The worn title t1 is left out of the owned list on purpose for the check below: the post must
  // carry what is worn, not what the lists say.
  Player().customisation().SetOwnedLists({"b0", "b3"}, {"t0"}, {"e0", "e1", "e2"});
  Player().customisation().SetEmoticoneSlots({std::string("e0"), std::string("e1"), std::string("")});
  ProfilPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  popup->SelectTab(Tab::emoticone, false);
  EXPECT_TRUE(Press(Cell<EmoticoneTabItem>(*popup->tab(Tab::emoticone), "e2")));
  // Read before the close, as the tap above has already changed the slots and must not have posted
  // anything by itself.
  const std::size_t nPosts = PostedMethods().size();
  EXPECT_EQ(nPosts, 0u) << "nothing is sent while the player chooses";
  popup->ClosePopup();
  Step();
  ASSERT_EQ(Count("user.updateDatas"), 1u);
  // The index of the latest post, which is the one the close has just made. The three slots are
  // sent as one string joined with bars.
  const std::size_t nSent = PostedMethods().size() - 1;
  EXPECT_EQ(PostedParam(nSent, "sBlasonId"), "b3");
  EXPECT_EQ(PostedParam(nSent, "sTitleId"), "t1");
  EXPECT_EQ(PostedParam(nSent, "sEmoticones"), "e0|e1|e2");
  EXPECT_TRUE(FinishAnimations());
  EXPECT_FALSE(Hud().IsPopupShown());
}

TEST_F(ProfilPopupTest, TheShopButtonSendsTheWornPiecesAndOpensTheShopOnTheCustomisationTab) {
  ProfilPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  // Lets the opening animation end first, so that the popup being inactive after GoToShop() comes
  // from that call.
  ASSERT_TRUE(FinishAnimations());
  popup->GoToShop();
  Step();
  EXPECT_EQ(Count("user.updateDatas"), 1u);
  EXPECT_FALSE(popup->gameObject().activeSelf());
  auto* shop = Hud().GetPopup<ShopPopup>(IMainPlaceMenu::placeBatiment::shop);
  ASSERT_NE(shop, nullptr);
  EXPECT_TRUE(shop->gameObject().activeInHierarchy());
  // The shop remembers which tab it was asked for, so this holds whatever the shop goes on to
  // display.
  EXPECT_EQ(shop->askedTab(), ShopPopup::shopTabs::custo);
  EXPECT_EQ(SoundsPlayed(MainPlacePopup::kDefaultCloseSound), 0u) << "left at once, without the close";
}

TEST_F(ProfilPopupTest, TheTitleAndEmoteTabsAreLockedUntilTheShopIsUsableAndTheRenameNeedsAName) {
  struct Case {
    bool bShop;
    bool bNamed;
  } cases[] = {{false, false}, {true, true}};
  // The state of the tabs and of the rename button is checked on a fresh opening, so each row sets
  // the player before Open() and closes the popup fully at its end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bShop);
    Player().bIsShopAvailable(c.bShop);
    Player().SetName(c.bNamed ? "Robin" : "");
    ProfilPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    // Index into the popup's colours and text alphas: 0 for a locked tab, 1 for a usable one.
    const std::size_t n = c.bShop ? 1 : 0;
    for (Tab eTab : {Tab::title, Tab::emoticone}) {
      const auto& record = popup->tabToggle(eTab);
      EXPECT_EQ(record.toggle->interactable(), c.bShop);
      EXPECT_EQ(record.image->color(), popup->toggleColors()[n]);
      EXPECT_FLOAT_EQ(record.text->color().a, popup->toggleTextAlpha()[n]);
    }
    EXPECT_TRUE(popup->tabToggle(Tab::blasons).toggle->interactable());
    EXPECT_EQ(popup->changeNameBtn()->interactable(), c.bNamed);
    popup->ClosePopup();
    ASSERT_TRUE(FinishAnimations());
  }
}

TEST_F(ProfilPopupTest, TheHouseNamesItsOwnerAsWrittenAndFollowsARename) {
  Player().SetName("<b>Bob</b>");
  ProfilPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  // Compares what the player would see rather than the source string, as only that shows whether
  // the tags in the name were taken as markup.
  EXPECT_EQ(popup->playerNameText()->displayedText(), "<b>Bob</b>'s house") << "a name is never markup";
  Player().SetName("Alice");
  // No Step() in between: the text follows the name as soon as it is set.
  EXPECT_EQ(popup->playerNameText()->displayedText(), "Alice's house");
  EXPECT_EQ(popup->changeNameBtnLabel()->text(), "Rename 100<sprite=1>");
}

TEST_F(ProfilPopupTest, TheBannerHidesWhenTheShopSellsNothing) {
  ProfilPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  // The shop lists are left empty by the fixture, and a few frames give the banner time to look
  // for an item and find none.
  Step(3);
  ProfilBannerAd* banner = popup->bannerAd();
  ASSERT_NE(banner, nullptr);
  EXPECT_FALSE(banner->animator()->GetBool(ProfilBannerAd::kVisibleBool));
  EXPECT_FALSE(banner->ComputeNextItemToShow());
}

// The banner turns through the blasons and emotes on sale, then the weekly ones, passing over
// an empty list and what the player owns.
TEST_F(ProfilPopupTest, TheBannerShowsEachPieceOnSaleInTurnAndHidesDuringATutorialStep) {
  ShopManager::LoadXml(R"(<SHOP><CONTEXT sContextId="CustoPacks">
    <ITEM sItemId="BlasonRare" sTextId="str_shop_custo_blason"><SPEND eType="Currency" eIndex="Virtual" nValue="500"/><GET eType="Custom" eIndex="BlasonRare" nValue="1"/></ITEM>
   </CONTEXT></SHOP>)");
  // The player owns b3, so the first list counts as b1, b2 and the weekly blasons as nothing. The
  // turn is then list 0 items 0 and 1, list 1, past list 2, list 3, and back to the start. Item
  // numbers count only the pieces not owned, which gives b2 number 1 although it is third in the
  // list.
  PlayerShopData& shop = Player().playerShopData();
  shop.m_sBlasonsIds = {"b1", "b3", "b2"};
  shop.m_sEmoticonesIds = {"e0"};
  shop.m_sWeeklyBlasonsIds = std::vector<std::string>{"b3"};
  shop.m_sWeeklyEmoticonesIds = std::vector<std::string>{"e4"};
  ProfilPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  ProfilBannerAd* banner = popup->bannerAd();
  ASSERT_NE(banner, nullptr);
  Step();
  struct Shown {
    int nList;
    int nItem;
    std::string sSprite;
  };
  auto now = [&] {
    return Shown{banner->nListId(), banner->nItemId(),
                 banner->itemImage()->sprite() ? banner->itemImage()->sprite()->path() : ""};
  };
  // A picture that does not load gives an empty path here and in now(), so the comparison does not
  // depend on the images being present.
  auto path = [](const Customisation::SpritePtr& sprite) { return sprite ? sprite->path() : std::string(); };
  const Shown expected[] = {{0, 0, path(Customisation::GetBlason("b1"))},
                            {0, 1, path(Customisation::GetBlason("b2"))},
                            {1, 0, path(Customisation::GetEmoticone("e0"))},
                            {3, 0, path(Customisation::GetEmoticone("e4"))},
                            {0, 0, path(Customisation::GetBlason("b1"))}};
  for (const Shown& e : expected) {
    SCOPED_TRACE(std::to_string(e.nList) + "/" + std::to_string(e.nItem));
    const Shown s = now();
    EXPECT_EQ(s.nList, e.nList);
    EXPECT_EQ(s.nItem, e.nItem);
    EXPECT_EQ(s.sSprite, e.sSprite);
    // Moves on by hand instead of waiting for the banner's own timing. The fifth row has to show
    // the first piece again, which proves the turn wraps around.
    banner->CheckNextItemToShow();
  }
  Step();
  EXPECT_TRUE(banner->animator()->GetBool(ProfilBannerAd::kVisibleBool));
  popup->ClosePopup();
  ASSERT_TRUE(FinishAnimations());

  Player().DeserializeDatas("sTutoId:T1");
  // The popup object is reused on the second opening, which is what keeps the banner pointer
  // valid.
  ASSERT_EQ(Open(), popup);
  EXPECT_FALSE(banner->gameObject().activeSelf()) << "no shop banner while a tutorial step runs";
}

// The hub's buildings open these popups through the HUD manager, and the mask closes them
// through their own close, which sends the worn pieces for the house.
TEST_F(ProfilPopupTest, TheHubsHomeAndCollectionBuildingsOpenTheirPopups) {
  Player().bIsNewPlayer(false);
  Hud().ShowMainPlace();
  auto* hub = Hud().GetHud<MainPlaceMenu>(GameHudType::mainPlace);
  ASSERT_NE(hub, nullptr);
  hub->OnBatimentPress(static_cast<int>(IMainPlaceMenu::placeBatiment::home));
  ASSERT_TRUE(FinishAnimations());
  auto* profil = Hud().GetPopup<ProfilPopup>(IMainPlaceMenu::placeBatiment::home);
  ASSERT_NE(profil, nullptr);
  EXPECT_TRUE(profil->gameObject().activeSelf());
  // Clicks the mask behind the popup instead of calling ClosePopup(), so the single post below
  // shows that this route goes through the popup's own close.
  scene().FindObjectOfType<PopupRoot>()->OnMaskClick();
  ASSERT_TRUE(FinishAnimations());
  EXPECT_FALSE(profil->gameObject().activeSelf());
  EXPECT_EQ(Count("user.updateDatas"), 1u);

  hub->OnBatimentPress(static_cast<int>(IMainPlaceMenu::placeBatiment::collection));
  ASSERT_TRUE(FinishAnimations());
  auto* collection = Hud().GetPopup<CollectionPopup>(IMainPlaceMenu::placeBatiment::collection);
  ASSERT_NE(collection, nullptr);
  EXPECT_TRUE(collection->gameObject().activeSelf());
  scene().FindObjectOfType<PopupRoot>()->OnMaskClick();
  ASSERT_TRUE(FinishAnimations());
  EXPECT_FALSE(Hud().IsPopupShown());
}

}  // namespace
