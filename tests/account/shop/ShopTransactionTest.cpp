/*
 * Checks what ShopManager::DoTransaction does to the player's state: gains are added, the price is
 * taken, one-time purchases are recorded, device-local values are saved and the completion event
 * carries the item id. The fixture loads a small catalogue, gives the player 1000 coins and
 * subscribes to two events whose records the tests compare. Price and gains are passed as GameItem
 * lists, so a test chooses them independently of the catalogue.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/account/shop/ShopTesting.h"

namespace {

using Currency = GameItem::Currency;
using Type = GameItem::ItemType;
using Unique = GameItem::UniquePurchase;

// Blason stands in two contexts, so an item id alone does not name a single offer.
constexpr const char* CATALOGUE = R"(<SHOP>
 <CONTEXT sContextId="CustoPacks"><ITEM sItemId="Blason"></ITEM></CONTEXT>
 <CONTEXT sContextId="Bundles"><ITEM sItemId="Starter"></ITEM><ITEM sItemId="Blason"></ITEM></CONTEXT>
</SHOP>)";

GameItem Coins(int nValue) {
  return GameItem(Type::Currency, static_cast<int>(Currency::Virtual), nValue, GameItem::ItemSource::Unknown, -1, "",
                  "");
}
GameItem Jokers(int nValue) {
  return GameItem(Type::Joker, static_cast<int>(GameItem::JokerType::Equals), nValue, GameItem::ItemSource::Unknown, -1,
                  "", "");
}
// Told apart by sId rather than by amount; that id is what the test later finds in blasonList().
GameItem Blason(const std::string& sId) {
  return GameItem(Type::Custom, static_cast<int>(GameItem::CustoType::BlasonRare), 1, GameItem::ItemSource::Unknown, -1,
                  sId, "");
}

// The record the reply handler builds from a "shop.buyItem" reply.
ShopInfo Reply(const std::string& sItemId) {
  // Only the item id is filled in. Price, gains and the one-time purchase reach DoTransaction as
  // its other arguments.
  return ShopInfo(sItemId, "", {}, std::nullopt, "", Unique::None, 0, "", std::nullopt);
}

class ShopTransactionTest : public shop_testing::ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    ShopManager::LoadXml(CATALOGUE);
    Give(Currency::Virtual, 1000);
    m_token = shop().m_onTransactionComplete.Add([this](const ShopInfo& info) {
      m_completed.push_back(info.sItemId());
      // Reading the balance inside the callback pins the order: a read after DoTransaction returns
      // would give 700 even if subscribers had been told before the 300 coins were taken.
      m_nCoinsAtEvent = inventory().GetItemValue(Type::Currency, static_cast<int>(Currency::Virtual));
    });
    player().playerShopData().m_onAvailablePackChange.Add(
        [this](const std::string& sId) { m_packChanges.push_back(sId); });
  }
  int CoinsOwned() const {
    return PlayerData::instance()->inventory().GetItemValue(Type::Currency, static_cast<int>(Currency::Virtual));
  }

  engine::EventToken m_token;
  std::vector<std::string> m_completed;
  std::vector<std::string> m_packChanges;
  // Starts at -1 because 0 is a possible balance; -1 at the end means the event did not fire.
  int m_nCoinsAtEvent = -1;
};

TEST_F(ShopTransactionTest, GrantsTheItemsTakesThePriceThenTells) {
  const std::vector<GameItem> spend{Coins(300)};
  const std::vector<GameItem> get{Jokers(2), Blason("bls_010")};
  shop().DoTransaction(spend, get, Unique::None, Reply("Blason"));
  EXPECT_EQ(CoinsOwned(), 700);
  EXPECT_EQ(inventory().GetItemValue(Type::Joker, static_cast<int>(GameItem::JokerType::Equals)), 2);
  EXPECT_EQ(player().blasonList(), std::vector<std::string>{"bls_010"});
  EXPECT_EQ(m_completed, std::vector<std::string>{"Blason"});
  EXPECT_EQ(m_nCoinsAtEvent, 700) << "subscribers see the purchase applied";
  EXPECT_EQ(inventory().GetItemValue(Type::UniquePurchase, 0), 0);
  // The pack offered from the start, which this test does not set. A purchase with Unique::None
  // leaves it alone and fires no change event.
  EXPECT_EQ(player().playerShopData().sAvailableBundlePack(), "StarterPackBundle0");
  EXPECT_TRUE(m_packChanges.empty());
}

// A one-time purchase is recorded; every one but the unlimited pack moves the special offer on.
TEST_F(ShopTransactionTest, AOneTimePurchaseIsRecordedAndClearsTheOfferButTheKidsBundle) {
  const struct {
    Unique eUnique;
    const char* sOfferAfter;
  } cases[] = {
      {Unique::KidsBundle, "StarterPackBundle0"},
      {Unique::StarterPackBundle0, ""},
      {Unique::WinterPackBundle0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.eUnique));
    player().playerShopData().SetAvailableBundlePack("StarterPackBundle0");
    // Emptied after the offer is put back, because putting it back can itself record a change.
    // What remains is then due to the transaction alone.
    m_packChanges.clear();
    shop().DoTransaction({}, {}, c.eUnique, Reply("Starter"));
    EXPECT_EQ(inventory().GetItemValue(Type::UniquePurchase, static_cast<int>(c.eUnique)), 1);
    EXPECT_EQ(player().playerShopData().sAvailableBundlePack(), c.sOfferAfter);
    EXPECT_EQ(m_packChanges.size(), std::string(c.sOfferAfter).empty() ? 1u : 0u);
  }
  // Unlike m_packChanges, this list is not cleared between the cases, so three purchases add up to
  // three entries.
  EXPECT_EQ(m_completed.size(), 3u);
}

TEST_F(ShopTransactionTest, TheDeviceLocalValuesAreSaved) {
  player().m_nBattlePlayed = 9;
  shop().DoTransaction({}, {}, Unique::None, Reply("Blason"));
  // Even a transaction with empty lists writes the counter. The default of -1 would show up if the
  // key had not been stored.
  EXPECT_EQ(device().preferences().GetInt("nBattlePlayed", -1), 9);
}

TEST_F(ShopTransactionTest, AnOfferOutsideTheCatalogueIsStillApplied) {
  const std::vector<GameItem> get{Coins(5)};
  shop().DoTransaction({}, get, Unique::None, Reply("unknown"));
  // 1000 + 5: the gain comes from the list passed in, so no catalogue entry is needed, and the
  // event passes the unknown id on as it stands.
  EXPECT_EQ(CoinsOwned(), 1005);
  EXPECT_EQ(m_completed, std::vector<std::string>{"unknown"});
}

}  // namespace
