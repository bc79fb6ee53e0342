/*
 * Tests how the shop catalogue is read from XML and what can be looked up in it afterwards:
 * contexts, offers, prices, store products and art. LoadXml fills one shared manager, which the
 * tests then query through its instance. A successful read replaces the contexts and products as a
 * whole, and a malformed text leaves the previous ones in place; subscribers stay across a reload.
 * Init obtains a catalogue without being given a text and hands the store products to a store if
 * one is registered.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "account/design/DesignTable.h"
#include "account/shop/ShopManager.h"
#include "tests/account/design/DesignTableFixture.h"
#include "tests/account/shop/ShopTesting.h"
#include "tests/testing/Testing.h"

namespace {

using Product = IStorePurchases::Product;
using Type = GameItem::ItemType;

// Holds the awkward cases on purpose: E1 has two prices and its id occurs in two contexts, gems_a
// is sold by two offers, AdReward is a self-closing element, and B1 has two PARAM elements.
constexpr const char* CATALOGUE = R"(<SHOP>
 <CONTEXT sContextId="EnergyPacks">
  <ITEM sItemId="E1" sTextId="str_e1" sDescTextId="str_e1_desc" nReduction="15">
   <SPEND eType="Currency" eIndex="Real" nValue="5"/>
   <SPEND eType="Currency" eIndex="Virtual" nValue="900"/>
   <GET eType="Energy" nValue="10"/>
   <GET eType="Joker" eIndex="Relaunch" nValue="1"/>
  </ITEM>
  <ITEM sItemId="Free">
   <GET eType="Energy" nValue="1"/>
  </ITEM>
  <ITEM sItemId="Ad">
   <SPEND eType="Currency" eIndex="WatchAd" nValue="0"/>
  </ITEM>
 </CONTEXT>
 <CONTEXT sContextId="RealPacks">
  <ITEM sItemId="G1" sInAppId="gems_a"><GET eType="Currency" eIndex="Real" nValue="80"/></ITEM>
  <ITEM sItemId="G2" sInAppId="gems_a"><GET eType="Currency" eIndex="Real" nValue="80"/></ITEM>
  <ITEM sItemId="G3" sInAppId="gems_b" eUniqueId="StarterPackBundle0"></ITEM>
  <ITEM sItemId="E1"></ITEM>
 </CONTEXT>
 <CONTEXT sContextId="AdReward"/>
 <CONTEXT sContextId="Bundles">
  <ITEM sItemId="B1" eUniqueId="KidsBundle">
   <PARAM sOfferBkgFileName="first" fontMaterial="gone"/>
   <PARAM sOfferBkgFileName="bkg" itemPlus=""/>
  </ITEM>
 </CONTEXT>
</SHOP>)";

class ShopCatalogueTest : public testing_support::DeviceTest {
 protected:
  ShopManager& shop() { return *ShopManager::instance(); }
  // Null for an unknown context as well as for an unknown offer, so tests whose offer must exist
  // can check a single pointer.
  ShopManager::ShopInfoPtr Offer(const std::string& sContextId, const std::string& sItemId) {
    const ShopManager::ShopContext* context = shop().GetShopContext(sContextId);
    return context ? context->SearchByItemId(sItemId) : nullptr;
  }
  // Keeps the stored order, so comparing the result checks the order as well as the ids.
  static std::vector<std::string> Ids(const ShopManager::ShopContext& context) {
    std::vector<std::string> ids;
    for (const auto& info : context.shopInfos) ids.push_back(info->sItemId());
    return ids;
  }
};

TEST_F(ShopCatalogueTest, ReadsContextsAndOffersInFileOrder) {
  ShopManager::LoadXml(CATALOGUE);
  std::vector<std::string> contexts;
  for (const auto& context : shop().shopContexts()) contexts.push_back(context.sContextId);
  EXPECT_EQ(contexts, (std::vector<std::string>{"EnergyPacks", "RealPacks", "AdReward", "Bundles"}));
  EXPECT_EQ(Ids(*shop().GetShopContext("EnergyPacks")), (std::vector<std::string>{"E1", "Free", "Ad"}));

  const auto e1 = Offer("EnergyPacks", "E1");
  ASSERT_TRUE(e1);
  EXPECT_EQ(e1->sTextId(), "str_e1");
  EXPECT_EQ(e1->sDescTextId(), "str_e1_desc");
  EXPECT_EQ(e1->nReduction(), 15);
  EXPECT_EQ(e1->eUnique(), GameItem::UniquePurchase::None);
  EXPECT_FALSE(e1->IsInApp());
  ASSERT_EQ(e1->itemsGet().size(), 2u);
  EXPECT_EQ(e1->itemsGet()[1].eType(), Type::Joker);
  // nIndex is a plain int whose enum depends on the item's type: JokerType for a joker, Currency
  // for a price.
  EXPECT_EQ(e1->itemsGet()[1].nIndex(), static_cast<int>(GameItem::JokerType::Relaunch));
}

TEST_F(ShopCatalogueTest, TheFirstSpendIsThePriceAndNoSpendIsNoPrice) {
  ShopManager::LoadXml(CATALOGUE);
  // E1 lists 5 Real and then 900 Virtual. The first one is kept as the price, so the order of
  // SPEND elements in the catalogue matters.
  const auto e1 = Offer("EnergyPacks", "E1");
  ASSERT_TRUE(e1 && e1->itemSpend());
  EXPECT_EQ(e1->itemSpend()->nIndex(), static_cast<int>(GameItem::Currency::Real));
  EXPECT_EQ(e1->itemSpend()->nValue(), 5);
  EXPECT_TRUE(e1->IsBuyable());
  EXPECT_FALSE(e1->IsInAd());

  const auto free = Offer("EnergyPacks", "Free");
  ASSERT_TRUE(free);
  EXPECT_FALSE(free->itemSpend());
  // False here means that there is no price, not that the offer cannot be obtained.
  EXPECT_FALSE(free->IsBuyable());
  EXPECT_FALSE(free->IsInAd());
  // The currency makes it an advert offer; its value of 0 does not matter.
  EXPECT_TRUE(Offer("EnergyPacks", "Ad")->IsInAd());
}

TEST_F(ShopCatalogueTest, EveryStoreOfferRegistersItsProductEvenWhenRepeated) {
  ShopManager::LoadXml(CATALOGUE);
  // One entry for each offer with an sInAppId, in file order: G1 and G2 both add gems_a, and the
  // E1 of this context adds nothing. G3 is a consumable too, although it has a unique id.
  const std::vector<Product> expected{{"gems_a", IStorePurchases::ProductType::Consumable},
                                      {"gems_a", IStorePurchases::ProductType::Consumable},
                                      {"gems_b", IStorePurchases::ProductType::Consumable}};
  EXPECT_EQ(shop().inAppProducts(), expected);
  EXPECT_TRUE(Offer("RealPacks", "G1")->IsInApp());
  EXPECT_EQ(Offer("RealPacks", "G3")->eUnique(), GameItem::UniquePurchase::StarterPackBundle0);
}

TEST_F(ShopCatalogueTest, AnEmptyElementContextHasNoOffers) {
  ShopManager::LoadXml(CATALOGUE);
  // A self-closing element has no end tag. A reader waiting for one could put the offers of the
  // next context in here, which the last check of this test rules out.
  const ShopManager::ShopContext* adReward = shop().GetShopContext("AdReward");
  ASSERT_NE(adReward, nullptr);
  EXPECT_TRUE(adReward->shopInfos.empty());
  EXPECT_EQ(adReward->GetFirstBuyable(), nullptr);
  EXPECT_EQ(adReward->SearchByItemId("E1"), nullptr);
  // The offers of the context after it are still its own.
  EXPECT_EQ(Ids(*shop().GetShopContext("Bundles")), std::vector<std::string>{"B1"});
}

TEST_F(ShopCatalogueTest, LookUps) {
  ShopManager::LoadXml(CATALOGUE);
  EXPECT_EQ(shop().GetShopContext("JokerPacks"), nullptr);
  // Context ids are compared with their case.
  EXPECT_EQ(shop().GetShopContext("energypacks"), nullptr);
  EXPECT_EQ(shop().GetContextId("E1"), "EnergyPacks") << "the first context in file order";
  EXPECT_EQ(shop().GetContextId("G2"), "RealPacks");
  EXPECT_EQ(shop().GetContextId("nothing"), std::nullopt);
  EXPECT_EQ(shop().GetShopContext("EnergyPacks")->GetFirstBuyable()->sItemId(), "E1");
  // These offers are sold by the store or have no price at all, so none of them counts as buyable.
  EXPECT_EQ(shop().GetShopContext("RealPacks")->GetFirstBuyable(), nullptr);

  using Context = ShopManager::ContextType;
  // Count doubles as the answer for an unknown name: a wrong case and an empty text both give it,
  // so callers can test for that one value.
  const std::vector<std::pair<const char*, Context>> names{
      {"RealPacks", Context::RealPacks},   {"EnergyPacks", Context::EnergyPacks}, {"JokerPacks", Context::JokerPacks},
      {"CustoPacks", Context::CustoPacks}, {"AdReward", Context::AdReward},       {"Bundles", Context::Bundles},
      {"Count", Context::Count},           {"bundles", Context::Count},           {"", Context::Count}};
  for (const auto& [sName, eContext] : names) EXPECT_EQ(ShopManager::ParseContext(sName), eContext) << sName;
}

TEST_F(ShopCatalogueTest, TheLastParamReplacesTheEarlierOnes) {
  ShopManager::LoadXml(CATALOGUE);
  // The attributes of the two PARAM elements are not merged: fontMaterial stands only in the first
  // one and is gone. An attribute written empty still counts as present, so the default is not
  // used for it.
  const auto b1 = Offer("Bundles", "B1");
  EXPECT_EQ(b1->GetParam("sOfferBkgFileName", "dflt"), "bkg");
  EXPECT_EQ(b1->GetParam("fontMaterial", "dflt"), "dflt") << "read only in the replaced PARAM";
  EXPECT_EQ(b1->GetParam("itemPlus", "dflt"), "") << "written empty: no value";
  // An offer without any PARAM can still be asked and answers with the default.
  EXPECT_EQ(Offer("EnergyPacks", "E1")->GetParam("sOfferBkgFileName", "dflt"), "dflt");
  EXPECT_FALSE(Offer("EnergyPacks", "E1")->params());
}

TEST_F(ShopCatalogueTest, AContextReadAgainReplacesTheEarlierOneInItsPlace) {
  ShopManager::LoadXml(R"(<SHOP>
 <CONTEXT sContextId="Bundles"><ITEM sItemId="old"></ITEM></CONTEXT>
 <CONTEXT sContextId="AdReward"></CONTEXT>
 <CONTEXT sContextId="Bundles"><ITEM sItemId="new"></ITEM></CONTEXT>
</SHOP>)");
  // Three elements but two ids: the later Bundles takes over position 0 and does not move behind
  // AdReward.
  ASSERT_EQ(shop().shopContexts().size(), 2u);
  EXPECT_EQ(shop().shopContexts()[0].sContextId, "Bundles");
  EXPECT_EQ(Ids(shop().shopContexts()[0]), std::vector<std::string>{"new"});
}

TEST_F(ShopCatalogueTest, MissingAttributesTakeTheirDefaults) {
  ShopManager::LoadXml(
      R"(<SHOP><CONTEXT sContextId="Bundles"><ITEM nReduction="" eUniqueId=""></ITEM></CONTEXT></SHOP>)");
  // nReduction and eUniqueId are written but empty, the other attributes are absent; both forms
  // give the default. Without an sInAppId no store product is registered either.
  const auto& offer = shop().GetShopContext("Bundles")->shopInfos.at(0);
  EXPECT_EQ(offer->sItemId(), "");
  EXPECT_EQ(offer->sInAppId(), "");
  EXPECT_EQ(offer->sTextId(), "");
  EXPECT_EQ(offer->nReduction(), 0);
  EXPECT_EQ(offer->eUnique(), GameItem::UniquePurchase::None);
  EXPECT_TRUE(shop().inAppProducts().empty());
}

TEST_F(ShopCatalogueTest, AnEmptyTextIsAnEmptyCatalogue) {
  ShopManager::LoadXml(CATALOGUE);
  // An empty text is valid, unlike the malformed ones below, so it clears the full catalogue
  // loaded just before.
  ShopManager::LoadXml("");
  EXPECT_TRUE(shop().shopContexts().empty());
  EXPECT_TRUE(shop().inAppProducts().empty());
}

// A malformed catalogue raises an error naming the table and leaves the catalogue read before.
TEST_F(ShopCatalogueTest, AMalformedCatalogueRaisesAndKeepsTheOldOne) {
  ShopManager::LoadXml(CATALOGUE);
  // The cases cover an unknown unique id, two unique ids in one attribute, an absent and an empty
  // context id, a reduction that is not a number, and an unclosed ITEM. sWhy is the text the error
  // must contain besides the table's name.
  const struct {
    const char* sXml;
    const char* sWhy;
  } cases[] = {
      {R"(<SHOP><CONTEXT sContextId="Bundles"><ITEM sItemId="x" eUniqueId="GoldPack"></ITEM></CONTEXT></SHOP>)",
       "GoldPack"},
      {R"(<SHOP><CONTEXT sContextId="Bundles"><ITEM eUniqueId="ValentinePackBundle0,StarterPackBundle0"></ITEM></CONTEXT></SHOP>)",
       "eUniqueId"},
      {R"(<SHOP><CONTEXT><ITEM sItemId="x"></ITEM></CONTEXT></SHOP>)", "sContextId"},
      {R"(<SHOP><CONTEXT sContextId=""></CONTEXT></SHOP>)", "sContextId"},
      {R"(<SHOP><CONTEXT sContextId="Bundles"><ITEM nReduction="ten"></ITEM></CONTEXT></SHOP>)", "ten"},
      {R"(<SHOP><CONTEXT sContextId="Bundles"><ITEM></CONTEXT></SHOP>)", ""},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(design_testing::FailsNaming([&] { ShopManager::LoadXml(c.sXml); }, "GameDesign/ShopList", c.sWhy))
        << c.sXml;
    // 4 contexts and 3 products are the counts of CATALOGUE. Checking after each case shows that a
    // failed read does not leave a half-filled catalogue behind.
    EXPECT_EQ(shop().shopContexts().size(), 4u);
    EXPECT_EQ(shop().inAppProducts().size(), 3u);
  }
}

TEST_F(ShopCatalogueTest, InitHandsTheProductsToARegisteredStore) {
  const auto store = std::make_shared<shop_testing::RecordingStore>();
  // Registered before Init, because that is when the products are handed over.
  IStorePurchases::Register(store);
  ShopManager::Init();
  ASSERT_EQ(store->m_inits.size(), 1u);
  EXPECT_EQ(store->m_inits[0], shop().inAppProducts());
  EXPECT_FALSE(store->m_inits[0].empty());
}

TEST_F(ShopCatalogueTest, WithoutAStoreInitKeepsTheProducts) {
  // Having no store is a normal state: the products stay available in the manager and no error is
  // logged.
  ShopManager::Init();
  EXPECT_FALSE(shop().inAppProducts().empty());
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
}

TEST_F(ShopCatalogueTest, ReloadingKeepsTheSubscribers) {
  int nCalls = 0;
  // Subscribed before the reload, so the call below proves that LoadXml keeps the manager's
  // callback lists.
  shop().m_onTransactionComplete.Add([&](const ShopInfo&) { ++nCalls; });
  ShopManager::LoadXml(CATALOGUE);
  shop().m_onTransactionComplete(*Offer("Bundles", "B1"));
  EXPECT_EQ(nCalls, 1);
}

// The special-offer art is optional: what is not there is logged and left out.
TEST_F(ShopCatalogueTest, MissingArtIsAWarningAndNoObject) {
  ShopManager::LoadXml(CATALOGUE);
  // Starts with a sprite so that the null afterwards shows that LoadBkgSprite clears its argument.
  ShopInfo::SpritePtr sprite = engine::ui::Sprite::Create("placeholder", 1, 1);
  EXPECT_FALSE(Offer("EnergyPacks", "E1")->LoadBkgSprite(sprite));
  EXPECT_EQ(sprite, nullptr);
  EXPECT_EQ(CountLogged(engine::LogType::Warning), 0u);

  const auto b1 = Offer("Bundles", "B1");
  // True means that the offer names a background, not that one was found: the sprite can still be
  // null, so callers have to check both.
  EXPECT_TRUE(b1->LoadBkgSprite(sprite));
  EXPECT_EQ(sprite, nullptr);
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "ShopSpecialOffer/bkg"), 1u);
  EXPECT_EQ(b1->LoadItemSprite("BAN_NotShipped"), nullptr);
  EXPECT_EQ(b1->LoadItemPlus(), nullptr);
  // One warning each for the background, the item sprite and the item plus.
  EXPECT_EQ(CountLogged(engine::LogType::Warning), 3u);
}

// Every picture the shipped catalogue names is shipped: showing an offer logs nothing.
TEST_F(ShopCatalogueTest, TheShippedCatalogueNamesOnlyShippedArt) {
  std::ifstream in(device().resources().Root() / "GameDesign" / "ShopList.xml", std::ios::binary);
  // The extra parentheses around the first argument keep this from being read as a function
  // declaration.
  const std::string sXml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(sXml.empty());
  ShopManager::LoadXml(sXml);
  std::size_t nArt = 0;
  for (const auto& context : shop().shopContexts()) {
    for (const auto& offer : context.shopInfos) {
      SCOPED_TRACE(offer->sItemId());
      ShopInfo::SpritePtr background;
      // True as soon as a background is named, so a null sprite here is a picture that could not
      // be found.
      if (offer->LoadBkgSprite(background)) {
        EXPECT_NE(background, nullptr);
        ++nArt;
      }
      if (offer->GetParam("packInfoPopupBannerSprite", "") != "") {
        EXPECT_NE(offer->LoadPackInfoBannerSprite(), nullptr);
        ++nArt;
      }
    }
  }
  // A lower bound, so the test cannot pass by finding no art to check.
  EXPECT_GE(nArt, 9u);
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "no sprite"), 0u);
}

TEST_F(ShopCatalogueTest, ArtNamesComeFromTheParamsOrTheDefaults) {
  ShopManager::LoadXml(CATALOGUE);
  const auto e1 = Offer("EnergyPacks", "E1");
  // E1 has no PARAM, so both material names are the defaults.
  EXPECT_EQ(e1->LoadFontMaterial(), "ShopSpecialOffer/CurseCasual_shadowBrown");
  EXPECT_EQ(e1->LoadPackInfoFontMaterial(), "ShopSpecialOffer/MorrisRoman_brownShadow");
  bool bBuilt = false;
  // The item plus also falls back to its default name, which must be registered for a builder to
  // be returned.
  device().catalogue().RegisterPrefab("ShopSpecialOffer/ItemPlus", [&](engine::GameObject&) { bBuilt = true; });
  const engine::PrefabBuilder* itemPlus = e1->LoadItemPlus();
  ASSERT_NE(itemPlus, nullptr);
  EXPECT_EQ(CountLogged(engine::LogType::Warning), 0u);
}

}  // namespace
