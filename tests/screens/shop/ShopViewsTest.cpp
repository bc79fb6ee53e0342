/*
 * Checks the shop's small view functions: picture fitting, card width, list height, display of
 * outside text and the price of an offer. The first four are plain calculations tested on literal
 * numbers. PriceText needs the catalogue, the language texts and, for real money, the store, so
 * its tests run on the shop fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/shop/InAppManager.h"
#include "engine/ui/RichText.h"
#include "screens/shop/ShopViews.h"
#include "tests/screens/shop/ShopScreenFixture.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using shop_views::FitPicture;

TEST(ShopViewsTest, APictureFitsInsideTheTemplateKeepingItsProportions) {
  // The smaller of the two ratios sets the scale: 50x100 in 200x200 could grow 4 times in width
  // but only 2 times in height, so it becomes 100x200. A picture without a width gives no ratio,
  // hence the template's own size.
  struct Case {
    engine::Vector2 vPicture;
    engine::Vector2 vExpected;
  } cases[] = {
      {{100, 100}, {200, 200}},                          // square into square
      {{50, 100}, {100, 200}},                           // tall: the template's height
      {{400, 100}, {200, 50}},                           // wide: the template's width
      {{200, 200}, {200, 200}}, {{0, 100}, {200, 200}},  // no size: the template's rectangle stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.vPicture.x) + "x" + std::to_string(c.vPicture.y));
    const engine::Vector2 v = FitPicture({200, 200}, c.vPicture);
    EXPECT_FLOAT_EQ(v.x, c.vExpected.x);
    EXPECT_FLOAT_EQ(v.y, c.vExpected.y);
  }
  // With a template that is not square the short side decides: ratios 3 and 1 leave the picture at
  // 100x100.
  const engine::Vector2 vWideTemplate = FitPicture({300, 100}, {100, 100});
  EXPECT_FLOAT_EQ(vWideTemplate.x, 100);
  EXPECT_FLOAT_EQ(vWideTemplate.y, 100);
}

TEST(ShopViewsTest, TheCardAsksForItsItemsTimesTheFactorCappedByItsFirstWidth) {
  const std::vector<float> three{200, 200, 200};
  // Three items of 200 and two plus signs of 50 make 700, times 1.25 is 875; the next line has a
  // cap of 700 and stops there.
  EXPECT_FLOAT_EQ(shop_views::SpecialItemsWidth(three, 50, 2, 1.25f, 2000), 875);
  EXPECT_FLOAT_EQ(shop_views::SpecialItemsWidth(three, 50, 2, 1.25f, 700), 700);
  const std::vector<float> one{160};
  // 160 times 1.25 is 200; the plus sign's width of 50 is passed but multiplied by a count of
  // zero.
  EXPECT_FLOAT_EQ(shop_views::SpecialItemsWidth(one, 50, 0, 1.25f, 700), 200) << "no plus sign, none counted";
  EXPECT_FLOAT_EQ(shop_views::SpecialItemsWidth({}, 0, 0, 1.25f, 700), 0);
}

TEST(ShopViewsTest, AContentListIsItsLinesAndTheSpacingBetweenThem) {
  // Three lines of 100 and two gaps of 10 make 320: one gap fewer than lines, which for zero lines
  // would give -10.
  EXPECT_FLOAT_EQ(shop_views::PackListHeight(3, 100, 10), 320);
  EXPECT_FLOAT_EQ(shop_views::PackListHeight(1, 100, 10), 100);
  EXPECT_FLOAT_EQ(shop_views::PackListHeight(0, 100, 10), 0) << "an empty list takes no room, not minus a spacing";
}

TEST(ShopViewsTest, OutsideTextIsCappedAndShownAsWritten) {
  EXPECT_EQ(shop_views::ShowAsWritten("$1.99", 16), "$1.99");
  // The euro sign takes three bytes in UTF-8, so the text has 6 characters in 8 bytes; a cap of 5
  // drops the whole sign and does not cut it apart.
  EXPECT_EQ(shop_views::ShowAsWritten("1,99 €", 5), "1,99 ") << "characters, not bytes";
  EXPECT_EQ(shop_views::ShowAsWritten("1,99 €", 6), "1,99 €");
  const std::string sMarkup = shop_views::ShowAsWritten("<sprite=1><size=400>9", 40);
  EXPECT_EQ(engine::ui::RichText::DisplayText(engine::ui::RichText::Parse(sMarkup)), "<sprite=1><size=400>9");
  // The same text must come out as plain characters: a run with a sprite or a size would mean that
  // a tag had been obeyed.
  for (const auto& run : engine::ui::RichText::Parse(sMarkup)) {
    EXPECT_EQ(run.spriteIndex, -1);
    EXPECT_FALSE(run.size.has_value());
  }
}

using ShopPriceTest = shop_testing::ShopScreenTest;

TEST_F(ShopPriceTest, ACellsPriceNamesItsCurrencyTheAdvertOrTheStore) {
  const auto languages = qvLanguageManager::instance();
  struct Case {
    const char* sContext;
    const char* sItemId;
    std::string sExpected;
    bool bAdsDepend;
  } cases[] = {
      {"EnergyPacks", "E1", "5<sprite=1>", false},
      {"JokerPacks", "J1", "100<sprite=0>", false},
      {"CustoPacks", "Emoticone", "30<sprite=15>", false},
      {"EnergyPacks", "EnergyPacks3", languages->GetString("str_shop_tickets_watchAd"), true},
      {"RealPacks", "R1", "", false},  // the store has no price before it is ready
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sItemId);
    // Starts as the opposite of the expected value, so the check below fails if PriceText leaves
    // the flag untouched.
    bool bAdsDepend = !c.bAdsDepend;
    const auto offer = Offer(c.sContext, c.sItemId);
    ASSERT_NE(offer, nullptr);
    // An empty text and no text are different answers: R1 has a price that is not known yet, while
    // the free bundle below has none.
    EXPECT_EQ(shop_views::PriceText(*offer, bAdsDepend).value_or("<none>"), c.sExpected);
    EXPECT_EQ(bAdsDepend, c.bAdsDepend);
  }
  bool bAdsDepend = true;
  EXPECT_FALSE(shop_views::PriceText(*Offer("Bundles", "EnergyBundle"), bAdsDepend).has_value()) << "free offer";
  EXPECT_FALSE(bAdsDepend);
}

TEST_F(ShopPriceTest, TheStoresPriceIsShownAsWrittenOnceTheStoreIsReady) {
  auto iap = InAppManager::Install();
  iap->InitProduct({{"gems_small", IStorePurchases::ProductType::Consumable}});
  Store().SetPrice("gems_small", "<color=red>FREE</color>");
  // The products and the price are set first; the store becomes ready during this step.
  Step();
  ASSERT_TRUE(iap->IsInitialized());
  bool bAdsDepend = false;
  const std::string sPrice = shop_views::PriceText(*Offer("RealPacks", "R1"), bAdsDepend).value_or("");
  const auto runs = engine::ui::RichText::Parse(sPrice);
  // The opening tag has 11 characters and FREE has 4, so the sixteenth is the "<" of the closing
  // tag. The tags count towards the cap because they are shown as text.
  EXPECT_EQ(engine::ui::RichText::DisplayText(runs), "<color=red>FREE<") << "capped at 16 characters";
  for (const auto& run : runs) EXPECT_FALSE(run.color.has_value());
  // Removes the installed instance, so that the tests that follow do not find a store that is
  // already ready.
  InAppManager::DestroyInstance();
}

}  // namespace
