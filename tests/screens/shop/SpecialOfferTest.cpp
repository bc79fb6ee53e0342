/*
 * Drives the shop's special-offer card, its information popup, and the golden ticket and advert
 * reward popups, then compares texts, sizes, sprites and posted requests with what an offer should
 * give. The card tests start from OpenOn, which puts the offer in the player data, opens the shop
 * and hands back the card. The tests then change one thing, such as the offer, the time or a
 * button press, and read the same card again. The last test opens its popups directly and fills
 * them with Setup from catalogue offers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/network/MV_Tools.h"
#include "screens/popups/GoldenTicketPopup.h"
#include "screens/shop/ShopPopup.h"
#include "screens/shop/ShopPurchaseFbk.h"
#include "screens/shop/ShopSpecialOffer.h"
#include "screens/shop/SpecialPackInfos.h"
#include "tests/screens/shop/ShopScreenFixture.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvTools.h"

namespace {

using Batiment = IMainPlaceMenu::placeBatiment;

class SpecialOfferTest : public shop_testing::ShopScreenTest {
 protected:
  // The shop open on that special offer, ending in nRemain seconds.
  ShopSpecialOffer* OpenOn(const std::string& sBundle, int nRemain) {
    // The offer goes in before the shop is shown, so it is there when the popup opens. The JSON is
    // joined by hand without escaping, so sBundle has to be a plain id.
    PlayerData::instance()->playerShopData().SetupSpecialOffer(
        qvJSON::Deserialize(R"({"sBundleId":")" + sBundle + R"(","RemainTime":)" + std::to_string(nRemain) + "}")
            .AsObject());
    Hud().ShowPopup(Batiment::shop);
    Step();
    m_shop = Hud().GetPopup<ShopPopup>(Batiment::shop);
    return m_shop != nullptr ? m_shop->specialOffer() : nullptr;
  }
  static float Width(const engine::Transform& object) {
    return engine::ui::RectTransform::Of(object.gameObject())->rect().width;
  }
  static float Height(const engine::GameObject& object) { return engine::ui::RectTransform::Of(object)->rect().height; }
  static std::string Text(const char* sKey) { return qvLanguageManager::instance()->GetString(sKey); }
  // Keeps the order of the lines, so one comparison checks the texts, their number and their
  // order.
  static std::vector<std::string> Labels(const PackContentList& list) {
    std::vector<std::string> labels;
    for (const auto& line : list.lines()) labels.push_back(line->label()->text());
    return labels;
  }

  // Null until OpenOn has run. If the popup isn't found it stays null and OpenOn returns null too,
  // which the tests stop on.
  ShopPopup* m_shop = nullptr;
};

TEST_F(SpecialOfferTest, TheCardLaysItsItemsOutWithPlusSignsAndCapsItsWidth) {
  ShopSpecialOffer* card = OpenOn("EnergyBundle", 7230);
  ASSERT_NE(card, nullptr);
  // An assertion that stops the test, since the cells are indexed up to 2 below. The plus signs
  // stand between items, so three items need two.
  ASSERT_EQ(card->specialItemList().size(), 3u);
  EXPECT_EQ(card->plusItems().size(), 2u);
  EXPECT_EQ(card->titleText()->text(), Text("str_shop_bundle_starter"));
  const auto& cells = card->specialItemList();
  EXPECT_EQ(cells[0]->valueText()->text(), "5");
  EXPECT_EQ(cells[1]->valueText()->text(), "") << "a value of 1 shows no number";
  EXPECT_TRUE(cells[0]->image()->gameObject().activeSelf());
  EXPECT_EQ(cells[0]->image()->sprite(), cells[0]->sprites()[2]);
  EXPECT_FALSE(cells[0]->goldenTicketImage()->gameObject().activeSelf());
  // The golden ticket: its own image, no number, 0.8 of its sprite's width.
  EXPECT_TRUE(cells[2]->goldenTicketImage()->gameObject().activeSelf());
  EXPECT_FALSE(cells[2]->image()->gameObject().activeSelf());
  EXPECT_FALSE(cells[2]->valueText()->gameObject().activeSelf());
  // This sprite's width is the unit of the layout: an ordinary cell is exactly as wide, the ticket
  // 0.8 of it.
  const float fSprite = static_cast<float>(cells[0]->sprites()[3]->width());
  EXPECT_FLOAT_EQ(cells[0]->width(), fSprite);
  EXPECT_FLOAT_EQ(cells[2]->width(), fSprite * 0.8f);
  // Two full cells, one ticket and two plus signs, with a quarter added: 2.8 sprite widths plus
  // two plus widths, times 1.25. The root takes that width unless it exceeds the initial one,
  // which is the cap.
  const float fAsked = (2 * fSprite + fSprite * 0.8f + 2 * Width(card->plusItems()[0]->transform())) * 1.25f;
  EXPECT_FLOAT_EQ(Width(*card->itemsRoot()), std::min(card->fInitialItemsWidht(), fAsked));
  EXPECT_FLOAT_EQ(card->fInitialItemsWidht(), 700) << "the root's width as first met";
  EXPECT_FALSE(card->reductionObject()->activeSelf()) << "no discount";
  EXPECT_EQ(card->priceText()->text(), Text("str_shop_free"));
  // One second less than the 7230 given to the offer.
  EXPECT_EQ(card->remainTimeText()->text(), MV_Tools::GetTimeString(7229, false));

  // Another offer replaces the items; its discount shows.
  PlayerData::instance()->playerShopData().SetAvailableBundlePack("Pack");
  // The card pointer taken before the change is still the one read: its items are replaced in
  // place, with no frame run in between.
  EXPECT_EQ(card->specialItemList().size(), 7u);
  EXPECT_TRUE(card->reductionObject()->activeSelf());
  EXPECT_EQ(card->reductionText()->text(), "-40%");
  EXPECT_TRUE(card->plusItems().empty()) << "a plus sign named by a path is refused";
  EXPECT_GE(CountLogged(engine::LogType::Warning, "refused art name Sub/ItemPlus"), 1u);
  EXPECT_EQ(card->priceText()->text(), "") << "the store is not ready";
}

TEST_F(SpecialOfferTest, TheTimeLeftRefreshesEveryMinuteAndStopsAtZero) {
  ShopSpecialOffer* card = OpenOn("EnergyBundle", 90);
  ASSERT_NE(card, nullptr);
  // Scaled time stands still from here, so a countdown driven by it would never refresh.
  device().time().SetTimeScale(0);
  WaitReal(59);
  EXPECT_EQ(card->remainTimeText()->text(), MV_Tools::GetTimeString(89, false)) << "once a minute";
  // 61 seconds have now passed since the card was read: 90 - 61 = 29. After the next wait it would
  // be 90 - 121 = -31, which shows as 0.
  WaitReal(2);
  EXPECT_EQ(card->remainTimeText()->text(), MV_Tools::GetTimeString(29, false));
  WaitReal(60);
  EXPECT_EQ(card->remainTimeText()->text(), MV_Tools::GetTimeString(0, false)) << "never below 0";
}

TEST_F(SpecialOfferTest, TheInformationPopupListsTheContentsAndBuysThroughTheCard) {
  // A negative remaining time means no end, so the card shows no countdown at all.
  ShopSpecialOffer* card = OpenOn("Pack", -1);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->remainTimeText()->text(), "") << "an offer without end";
  card->OnInfoButton();
  auto* infos =
      Hud().GetNoMainPlacePopupObject(NoMainPlacePopup::specialPackInfo)->GetComponent<SpecialPackInfosPopup>();
  ASSERT_NE(infos, nullptr);
  EXPECT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::specialPackInfo));
  // Works on its own copy of the text and returns it, so calls can be nested: the joker line needs
  // both %VALUE% and %JOKERNAME% replaced.
  const auto replaceIn = [](std::string s, std::string_view sToken, const std::string& sValue) {
    qvTools::ReplaceAll(s, sToken, sValue);
    return s;
  };
  const auto replace = [&](std::string s, const std::string& sValue) {
    return replaceIn(std::move(s), "%VALUE%", sValue);
  };
  // The popup groups what the card spreads out: gems, joker, 2 emotes and 3 blasons make four
  // lines here, but 1 + 1 + 2 + 3 = 7 items on the card.
  EXPECT_EQ(Labels(infos->list()),
            (std::vector<std::string>{
                replace(Text("str_packinfo_gems"), "500"),
                replaceIn(replace(Text("str_packinfo_joker"), "1"), "%JOKERNAME%", Text("str_jokername_double")),
                replace(Text("str_packinfo_emotes"), "2"), replace(Text("str_packinfo_blasons"), "3")}));
  const auto& lines = infos->list().lines();
  EXPECT_EQ(lines[0]->image()->sprite(), lines[0]->sprites()[0]);
  EXPECT_TRUE(lines[0]->image()->gameObject().activeSelf());
  // A line for several items hides its single image and has one picture per item instead.
  EXPECT_FALSE(lines[2]->image()->gameObject().activeSelf());
  EXPECT_EQ(lines[2]->rootImages().size(), 2u);
  EXPECT_EQ(lines[3]->rootImages().size(), 3u);
  // Four lines of 100 with three gaps of 10 between them, 430 in all.
  EXPECT_FLOAT_EQ(Height(infos->itemsRoot()->gameObject()), 4 * 100 + 3 * 10);
  EXPECT_EQ(infos->titleText()->text(), Text("str_shop_bundle_starter"));
  EXPECT_EQ(infos->descText()->text(), Text("str_shop_bundle_starter_desc"));
  EXPECT_EQ(infos->titleBanner()->sprite(), nullptr) << "a banner named by a path is refused";
  EXPECT_GE(CountLogged(engine::LogType::Warning, "refused art name ../../Texts/Langs"), 1u);

  // Buying here goes through the card: the popup closes at once and the card's button is locked.
  // The feedback is read a frame later, and the button is free again after the wait.
  infos->OnBought();
  EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::specialPackInfo)) << "closed first";
  EXPECT_FALSE(card->boughtButton()->interactable());
  Step();
  ShopPurchaseFbk* feedback = m_shop->shopPurchaseFbk();
  EXPECT_TRUE(feedback->bIsSpecialOffer());
  EXPECT_EQ(feedback->specialImages().size(), 7u) << "every item's picture";
  WaitReal(1.5);
  EXPECT_TRUE(card->boughtButton()->interactable());
}

TEST_F(SpecialOfferTest, TheUnlimitedPackTurnsTheCardsEnergyIntoGems) {
  ShopSpecialOffer* card = OpenOn("EnergyBundle", 600);
  ASSERT_NE(card, nullptr);
  // Taken before the pack is given, so the checks below prove that this very cell was changed and
  // not replaced.
  ShopSpecialItemPopup* energy = card->specialItemList()[0].Get();
  GiveKidPack();
  EXPECT_EQ(energy->gameItem()->eType(), GameItem::ItemType::Currency);
  EXPECT_EQ(energy->gameItem()->nValue(), 40);
  EXPECT_EQ(energy->valueText()->text(), "40");
  EXPECT_EQ(energy->image()->sprite(), energy->sprites()[0]);
  const auto offer = Offer("Bundles", "EnergyBundle");
  EXPECT_EQ(offer->itemsGet()[0].eType(), GameItem::ItemType::Energy) << "the catalogue keeps its own item";
}

TEST_F(SpecialOfferTest, TheGoldenTicketAndAdvertRewardPopupsGrowWithTheirContents) {
  const auto offer = Offer("Bundles", "EnergyBundle");
  auto* golden = OpenPopup<GoldenTicketPopup>(NoMainPlacePopup::GoldenTicketPopup, true);
  ASSERT_NE(golden, nullptr);
  // Read before Setup, as the base of both height checks. Three lines add 3 * 100 + 2 * 10 = 320.
  // The second Setup adds 100 to this same base, not to the height already grown.
  const float fInitial = golden->initialHeight();
  golden->Setup(*offer);
  EXPECT_EQ(golden->list().lines().size(), 3u);
  EXPECT_FLOAT_EQ(golden->popupRt()->rect().height, fInitial + 320);
  EXPECT_EQ(golden->priceText()->text(), Text("str_shop_free"));
  EXPECT_EQ(golden->list().lines()[2]->label()->text(), Text("str_packinfo_goldTicket"));
  golden->Setup(*Offer("Bundles", "KidsBundle"));
  EXPECT_EQ(golden->list().lines().size(), 1u) << "filled afresh";
  EXPECT_FLOAT_EQ(golden->popupRt()->rect().height, fInitial + 100);
  EXPECT_EQ(golden->list().lines()[0]->label()->text(), Text("str_kidPack_desc"));

  golden->Setup(*offer);
  // Marks where the list of requests stands, so that only those posted by the purchase are
  // compared.
  const std::size_t nPosts = PostedMethods().size();
  golden->OnBought();
  Step();
  EXPECT_EQ(PostedMethods(nPosts), std::vector<std::string>{"shop.buyItem"});
  EXPECT_EQ(PostedParam(nPosts, "sItemId"), "EnergyBundle");
  // The popup counts as shown until its closing animation has ended, so that has to finish first.
  ASSERT_TRUE(FinishAnimations());
  EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::GoldenTicketPopup));

  auto* reward = OpenPopup<AdRewardPopup>(NoMainPlacePopup::AdReward, true);
  ASSERT_NE(reward, nullptr);
  reward->Setup(*Offer("AdReward", "AdCoins"));
  EXPECT_EQ(reward->list().lines().size(), 1u);
  EXPECT_FLOAT_EQ(reward->popupRt()->rect().height, reward->initialHeight() + 100);
}

}  // namespace
