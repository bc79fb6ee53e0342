/*
 * Holds the shop data to the rules that the code and the other tables rely on. The setup runs the
 * real Init of the customisation, party, event and shop tables, and the tests then walk the
 * contexts and offers, checking ids, payment, gains, pictures and texts. Failures print the
 * offer's or context's id in many checks, which points to the entry to correct. Several
 * expectations are lists or counts written out here, so they have to be changed together with the
 * catalogue.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "account/design/Customisation.h"
#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/shop/ShopManager.h"
#include "tests/testing/Testing.h"
#include "toolkit/localisation/qvLanguageManager.h"

// The shipped shop catalogue: it loads, and holds every context and offer the game looks up.
namespace {

using Type = GameItem::ItemType;
using Unique = GameItem::UniquePurchase;
using CustoType = GameItem::CustoType;

class ShopContentTest : public testing_support::DeviceTest {
 protected:
  void SetUp() override {
    // All four tables are loaded because they refer to each other: parties and events name bundles
    // of the shop, and offers name pieces of the customisation.
    Customisation::Init();
    PartyManager::Init();
    EventManager::Init();
    ShopManager::Init();
  }
  static ShopManager& shop() { return *ShopManager::instance(); }
  static ShopManager::ShopInfoPtr Offer(const std::string& sContextId, const std::string& sItemId) {
    const ShopManager::ShopContext* context = shop().GetShopContext(sContextId);
    return context ? context->SearchByItemId(sItemId) : nullptr;
  }
  // Looks through what the offer gives, not its price; one matching item is enough.
  static bool Gives(const ShopInfo& offer, CustoType eType) {
    for (const GameItem& item : offer.itemsGet())
      if (item.IsCusto(eType)) return true;
    return false;
  }
};

TEST_F(ShopContentTest, LoadsWithoutAMessageAndHoldsEveryContext) {
  // These counts cover the four Init calls of the setup, so a message from one of the other tables
  // fails here too.
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
  EXPECT_EQ(CountLogged(engine::LogType::Warning), 0u);
  std::set<std::string> ids;
  for (const auto& context : shop().shopContexts()) {
    ids.insert(context.sContextId);
    // Count is what ParseContext answers for an unknown name, so a misspelt context id is caught
    // here.
    EXPECT_NE(ShopManager::ParseContext(context.sContextId), ShopManager::ContextType::Count) << context.sContextId;
    EXPECT_FALSE(context.shopInfos.empty()) << context.sContextId;
  }
  // Compared as sets: the order in the file is free, but an extra or a missing context fails.
  EXPECT_EQ(ids,
            (std::set<std::string>{"RealPacks", "EnergyPacks", "JokerPacks", "CustoPacks", "AdReward", "Bundles"}));
}

TEST_F(ShopContentTest, OfferIdsAreUniqueAndEveryOfferGivesSomething) {
  std::set<std::string> ids;
  for (const auto& context : shop().shopContexts()) {
    for (const auto& offer : context.shopInfos) {
      EXPECT_FALSE(offer->sItemId().empty()) << context.sContextId;
      // The set spans all contexts, not one at a time. Looking up a context by offer id returns
      // the first match, so an id used twice would hide the later offer.
      EXPECT_TRUE(ids.insert(offer->sItemId()).second) << offer->sItemId() << " twice";
      EXPECT_FALSE(offer->itemsGet().empty()) << offer->sItemId();
      // An offer is paid one way: by the store, by an advert, or from the inventory.
      EXPECT_FALSE(offer->IsInApp() && offer->IsBuyable()) << offer->sItemId();
    }
  }
}

TEST_F(ShopContentTest, GemPacksAreStoreOffersAndEveryStoreProductIsRegistered) {
  const ShopManager::ShopContext* gems = shop().GetShopContext("RealPacks");
  ASSERT_NE(gems, nullptr);
  EXPECT_EQ(gems->shopInfos.size(), 3u);
  for (const auto& offer : gems->shopInfos) EXPECT_TRUE(offer->IsInApp()) << offer->sItemId();
  // Counted over all contexts, since bundles can be store offers too; KidsBundle is one. The
  // numbers match because an offer adds its product even if another offer has already added the
  // same one.
  std::size_t nStoreOffers = 0;
  for (const auto& context : shop().shopContexts())
    for (const auto& offer : context.shopInfos) nStoreOffers += offer->IsInApp() ? 1 : 0;
  EXPECT_EQ(shop().inAppProducts().size(), nStoreOffers);
}

// Advert prices must be 0: the player never holds any of that currency.
TEST_F(ShopContentTest, AdvertPaidOffersCostOneAdvert) {
  const auto energy = Offer("EnergyPacks", "EnergyPacks3");
  ASSERT_TRUE(energy);
  EXPECT_TRUE(energy->IsInAd());
  for (const auto& context : shop().shopContexts())
    for (const auto& offer : context.shopInfos)
      if (offer->IsInAd()) {
        // An offer without a price is not an advert offer, so itemSpend is present here.
        EXPECT_EQ(offer->itemSpend()->nValue(), 0) << offer->sItemId();
      }
  for (const auto& offer : shop().GetShopContext("AdReward")->shopInfos)
    EXPECT_TRUE(offer->IsInAd()) << offer->sItemId();
}

// The special offers the backend proposes are one-time bundles of the same name.
TEST_F(ShopContentTest, TheSpecialOffersAreOneTimeBundles) {
  // The two names must agree: the text is the offer's id used for the look-up, and the enum value
  // is what marks the offer as one-time.
  const std::vector<std::pair<std::string, Unique>> bundles{{"StarterPackBundle0", Unique::StarterPackBundle0},
                                                            {"KidsBundle", Unique::KidsBundle},
                                                            {"ChampionPackBundle0", Unique::ChampionPackBundle0},
                                                            {"WinterPackBundle0", Unique::WinterPackBundle0},
                                                            {"HalloweenPackBundle0", Unique::HalloweenPackBundle0}};
  for (const auto& [sId, eUnique] : bundles) {
    const auto offer = Offer("Bundles", sId);
    ASSERT_TRUE(offer) << sId;
    EXPECT_EQ(offer->eUnique(), eUnique) << sId;
  }
  const auto kids = Offer("Bundles", "KidsBundle");
  EXPECT_TRUE(kids->IsInApp());
  EXPECT_TRUE(Gives(*kids, CustoType::KidPack));
  // These three must contain super energy; other gains are free to change.
  for (const char* sGolden : {"ChampionPackBundle0", "WinterPackBundle0", "HalloweenPackBundle0"})
    EXPECT_TRUE(Gives(*Offer("Bundles", sGolden), CustoType::SuperEnergy)) << sGolden;
}

TEST_F(ShopContentTest, PartiesAndEventsOfferBundlesOfTheShop) {
  std::vector<std::string> ids;
  // packBundleId is optional, so a party or event without one is passed over.
  for (const auto& [sId, party] : PartyManager::PARTY_DICTIONARY())
    if (const auto sBundle = party->GetParam("packBundleId")) ids.push_back(*sBundle);
  for (const auto& [sId, event] : EventManager::EVENT_DICTIONARY())
    if (const auto sBundle = event->GetParam("packBundleId")) ids.push_back(*sBundle);
  // Without this the loop below would pass on an empty list, for example if the param were
  // renamed.
  EXPECT_FALSE(ids.empty());
  for (const std::string& sId : ids) EXPECT_TRUE(Offer("Bundles", sId)) << sId;
}

// A piece given by name must exist; one without a name is the piece the player picks.
TEST_F(ShopContentTest, NamedPiecesExistAndCustomisationPacksLetThePlayerPick) {
  for (const auto& context : shop().shopContexts()) {
    for (const auto& offer : context.shopInfos) {
      for (const GameItem& item : offer->itemsGet()) {
        if (item.eType() != Type::Custom || item.sAdditionalData().empty()) continue;
        // A named custom piece that is not a blason is looked up among the emoticones, so a name
        // on any other kind of custom item would fail here.
        const bool bKnown = item.IsBlason() ? Customisation::BLASONS_DICTIONARY().Contains(item.sAdditionalData())
                                            : Customisation::EMOTICONES_DICTIONARY().Contains(item.sAdditionalData());
        EXPECT_TRUE(bKnown) << offer->sItemId() << " gives " << item.sAdditionalData();
      }
    }
  }
  for (const auto& offer : shop().GetShopContext("CustoPacks")->shopInfos) {
    // An assertion and not an expectation, because the first item is read next.
    ASSERT_EQ(offer->itemsGet().size(), 1u) << offer->sItemId();
    const GameItem& piece = offer->itemsGet()[0];
    EXPECT_TRUE(piece.IsBlason() || piece.IsEmote()) << offer->sItemId();
    // The empty name leaves the choice open; the chosen piece travels with the purchase as its
    // additional data.
    EXPECT_EQ(piece.sAdditionalData(), "") << offer->sItemId();
    EXPECT_TRUE(offer->IsBuyable()) << offer->sItemId();
  }
}

// The customisation tab prices a piece of the day by the offer named after its kind: every kind
// a piece on sale can have is priced, and gives a piece of that kind.
TEST_F(ShopContentTest, EveryKindOfPieceOnSaleHasAnOfferNamedAfterIt) {
  const ShopManager::ShopContext* packs = shop().GetShopContext("CustoPacks");
  ASSERT_NE(packs, nullptr);
  // The kinds are written out by hand: a new kind put on sale needs an entry here and an offer in
  // CustoPacks whose id is exactly the enum name.
  for (const CustoType eKind :
       {CustoType::BlasonCommon, CustoType::BlasonRare, CustoType::BlasonExtra, CustoType::BlasonWinter,
        CustoType::Emoticone, CustoType::EmoticoneExtra, CustoType::EmoticoneWinter}) {
    const auto offer = packs->SearchByItemId(qvEnumName(eKind));
    ASSERT_TRUE(offer) << qvEnumName(eKind);
    EXPECT_TRUE(Gives(*offer, eKind)) << qvEnumName(eKind);
  }
}

// The shop draws an offer's items by their sprite ids: a tab's cell from its array, a pack's card
// from its items' array, at the pictures' widths. An item without one would have no width.
TEST_F(ShopContentTest, EveryItemTheShopDrawsHasAPicture) {
  // The number is the exclusive upper limit for sprite ids: with 4, RealPacks accepts 0 to 3. A
  // tab that gets more pictures needs its number raised here.
  const std::pair<const char*, int> tabs[] = {{"RealPacks", 4}, {"EnergyPacks", 3}, {"JokerPacks", 3}};
  for (const auto& [sContext, nSprites] : tabs)
    for (const auto& offer : shop().GetShopContext(sContext)->shopInfos)
      for (const GameItem& item : offer->itemsGet()) {
        EXPECT_GE(item.nSpriteId(), 0) << offer->sItemId();
        EXPECT_LT(item.nSpriteId(), nSprites) << offer->sItemId();
      }
  for (const auto& offer : shop().GetShopContext("Bundles")->shopInfos)
    for (const GameItem& item : offer->itemsGet()) {
      // Blasons and emotes are exempt from the sprite id rule; other bundle items must lie within
      // 0 to 7.
      if (item.IsBlason() || item.IsEmote()) continue;
      EXPECT_GE(item.nSpriteId(), 0) << offer->sItemId();
      EXPECT_LT(item.nSpriteId(), 8) << offer->sItemId();
    }
}

TEST_F(ShopContentTest, EveryTextExistsInEveryLanguage) {
  // Starts with two texts that the loop does not gather from the offers' text ids.
  std::set<std::string> keys{"str_shop_nogems", "str_shop_nocoins"};
  for (const auto& context : shop().shopContexts()) {
    for (const auto& offer : context.shopInfos) {
      EXPECT_FALSE(offer->sTextId().empty()) << offer->sItemId();
      keys.insert(offer->sTextId());
      // The description is optional, while the title checked above is required.
      if (!offer->sDescTextId().empty()) keys.insert(offer->sDescTextId());
    }
  }
  auto manager = qvLanguageManager::instance();
  // Guards the loop below, which would pass without checking anything if no language were known.
  ASSERT_GT(manager->nLanguageCount(), 0);
  for (int i = 0; i < manager->nLanguageCount(); ++i) {
    const std::string sCode = manager->Item(i)->m_sLanguageCulture;
    // HasStringKey takes no language, so the texts of each one are added and loaded before the
    // keys are asked for.
    manager->AddTextFile(sCode, sCode, "Texts");
    manager->SetAndLoadLanguage(i);
    for (const std::string& sKey : keys) EXPECT_TRUE(manager->HasStringKey(sKey)) << sCode << " " << sKey;
    // The popup for a short event currency replaces this tag with that currency's icon, so a
    // translation has to keep it exactly as written.
    EXPECT_NE(manager->GetString("str_shop_nogems").find("<sprite=1>"), std::string::npos) << sCode;
  }
}

}  // namespace
