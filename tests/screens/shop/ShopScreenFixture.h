/*
 * Gives the shop tests one fixed world: a small catalogue, a table of customisation pieces, a
 * loaded player and a backend client. The two XML texts belong together, as a piece's custoType
 * must match the eIndex of a CustoPacks offer for the piece to have a price. Tests derive from
 * ShopScreenTest, change the player with the Give helpers, fetch offers by context and id, tap
 * with Press and read what was sent with PostedParam. Ids, prices and sprite ids are repeated
 * literally in the tests, so changing one here means changing the expectations as well.
 */
#pragma once

#include <string>

#include "account/design/Customisation.h"
#include "account/player/PlayerData.h"
#include "account/shop/ShopManager.h"
#include "engine/ui/EventSystem.h"
#include "tests/testing/screens/ScreenHarness.h"

namespace shop_testing {

// A catalogue small enough to reason about: one offer per case the shop's views tell apart.
inline constexpr const char* kShopXml = R"(<SHOP>
 <CONTEXT sContextId="RealPacks">
  <ITEM sItemId="R1" sInAppId="gems_small" sTextId="str_shop_gems_small"><GET eType="Currency" eIndex="Real" nValue="80" nSpriteId="0"/></ITEM>
  <ITEM sItemId="R2" sInAppId="gems_large" sTextId="str_shop_gems_large"><GET eType="Currency" eIndex="Real" nValue="500" nSpriteId="9"/></ITEM>
 </CONTEXT>
 <CONTEXT sContextId="EnergyPacks">
  <ITEM sItemId="E1" sTextId="str_shop_energy_small"><SPEND eType="Currency" eIndex="Real" nValue="5"/><GET eType="Energy" nValue="10" nSpriteId="1"/></ITEM>
  <ITEM sItemId="EnergyPacks3" sTextId="str_shop_energy_ad"><SPEND eType="Currency" eIndex="WatchAd" nValue="0"/><GET eType="Energy" nValue="10" nSpriteId="2"/></ITEM>
 </CONTEXT>
 <CONTEXT sContextId="JokerPacks">
  <ITEM sItemId="J1" sTextId="str_shop_joker_double"><SPEND eType="Currency" eIndex="Virtual" nValue="100"/><GET eType="Joker" eIndex="DoublePoint" nValue="3" nSpriteId="0"/></ITEM>
 </CONTEXT>
 <CONTEXT sContextId="CustoPacks">
  <ITEM sItemId="BlasonRare" sTextId="str_shop_custo_blason"><SPEND eType="Currency" eIndex="Virtual" nValue="500"/><GET eType="Custom" eIndex="BlasonRare" nValue="1"/></ITEM>
  <ITEM sItemId="Emoticone" sTextId="str_shop_custo_emote"><SPEND eType="Currency" eIndex="WinterEvent" nValue="30"/><GET eType="Custom" eIndex="Emoticone" nValue="1"/></ITEM>
 </CONTEXT>
 <CONTEXT sContextId="AdReward">
  <ITEM sItemId="AdCoins" sTextId="str_shop_adreward_coins"><SPEND eType="Currency" eIndex="WatchAd" nValue="0"/><GET eType="Currency" eIndex="Virtual" nValue="100" nSpriteId="1"/></ITEM>
  <ITEM sItemId="AdGems" sTextId="str_shop_adreward_gems"><SPEND eType="Currency" eIndex="WatchAd" nValue="0"/><GET eType="Currency" eIndex="Real" nValue="3" nSpriteId="0"/></ITEM>
 </CONTEXT>
 <CONTEXT sContextId="Bundles">
  <ITEM sItemId="Pack" sInAppId="pack" sTextId="str_shop_bundle_starter" sDescTextId="str_shop_bundle_starter_desc" nReduction="40">
   <GET eType="Currency" eIndex="Real" nValue="500" nSpriteId="0"/>
   <GET eType="Joker" eIndex="DoublePoint" nValue="1" nSpriteId="1"/>
   <GET eType="Custom" eIndex="Emoticone" nValue="1" sAdditionalData="e1"/>
   <GET eType="Custom" eIndex="Emoticone" nValue="1" sAdditionalData="e2"/>
   <GET eType="Custom" eIndex="BlasonRare" nValue="1" sAdditionalData="b1"/>
   <GET eType="Custom" eIndex="BlasonRare" nValue="1" sAdditionalData="b2"/>
   <GET eType="Custom" eIndex="BlasonRare" nValue="1" sAdditionalData="b3"/>
   <PARAM packInfoPopupBannerSprite="../../Texts/Langs" itemPlus="Sub/ItemPlus"/>
  </ITEM>
  <ITEM sItemId="KidsBundle" sInAppId="kids" sTextId="str_shop_bundle_kids"><GET eType="Custom" eIndex="KidPack" nValue="1" nSpriteId="0"/></ITEM>
  <ITEM sItemId="EnergyBundle" sTextId="str_shop_bundle_starter">
   <GET eType="Energy" nValue="5" nSpriteId="2"/>
   <GET eType="Currency" eIndex="Virtual" nValue="1" nSpriteId="1"/>
   <GET eType="Custom" eIndex="SuperEnergy" nValue="1" nSpriteId="3"/>
  </ITEM>
 </CONTEXT>
</SHOP>)";

// The custoType links a piece to its offer: b2 is a BlasonRare, and the CustoPacks item giving
// that kind costs 500 coins. c1 has a kind that CustoPacks does not sell, so it stands for a known
// piece without an offer. Ids that a test puts in a rotation have to be listed here to get a kind.
inline constexpr const char* kCustomisationsXml = R"(<CUSTOMISATIONS>
 <BLASON sId="b1" sFileName="B1" custoType="BlasonRare"/><BLASON sId="b2" sFileName="B2" custoType="BlasonRare"/>
 <BLASON sId="b3" sFileName="B3" custoType="BlasonRare"/><BLASON sId="b4" sFileName="B4" custoType="BlasonRare"/>
 <BLASON sId="b5" sFileName="B5" custoType="BlasonRare"/><BLASON sId="b6" sFileName="B6" custoType="BlasonRare"/>
 <BLASON sId="c1" sFileName="C1" custoType="BlasonCommon"/>
 <EMOTICONE sId="e1" sFileName="S" custoType="Emoticone"/><EMOTICONE sId="e2" sFileName="S" custoType="Emoticone"/>
 <EMOTICONE sId="e3" sFileName="S" custoType="Emoticone"/><EMOTICONE sId="e4" sFileName="S" custoType="Emoticone"/>
</CUSTOMISATIONS>)";

// The screen harness with the small catalogue, a loaded player and the backend client.
class ShopScreenTest : public screen_testing::ScreenTest {
 protected:
  // Googletest builds a new fixture for each test, so both texts and the player are loaded again
  // every time. The content comes before the player and the backend client comes last; a test body
  // starts with all of them in place.
  ShopScreenTest() {
    ShopManager::LoadXml(kShopXml);
    Customisation::LoadXml(kCustomisationsXml);
    PlayerData::instance()->Load();
    Backend();
  }

  // Asks for the player at each call instead of keeping a reference, so it follows whichever
  // instance is current.
  static PlayerInventory& Inventory() { return PlayerData::instance()->inventory(); }
  // Adds to what the player has and does not set the total; gems are the currency named Real, the
  // one E1 is paid with.
  static void GiveGems(int nGems) {
    Inventory().AddItemValue(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Real), nGems,
                             GameItem::ItemSource::Unknown, true);
  }
  // Puts the pack into the inventory as a store purchase would, without going through the store.
  // The shop then treats energy as unlimited and drops its energy tab, whether the pack arrives
  // before the opening or during it.
  static void GiveKidPack() {
    Inventory().AddItemValue(GameItem::ItemType::Custom, static_cast<int>(GameItem::CustoType::KidPack), 1,
                             GameItem::ItemSource::InApp, true);
  }
  // An unknown context gives null instead of a crash. Several tests dereference the result at
  // once, so they must name an offer that exists in the catalogue above.
  static ShopManager::ShopInfoPtr Offer(const char* sContext, const char* sItemId) {
    const ShopManager::ShopContext* context = ShopManager::instance()->GetShopContext(sContext);
    return context != nullptr ? context->SearchByItemId(sItemId) : nullptr;
  }
  // A tap through the event system, on the object of a component.
  template <class T>
  engine::ui::TapResult Press(T* component) {
    // A cell or toggle that was not found reaches this point as null; answering NotFound lets the
    // test fail on its own assertion and not on a bad access.
    if (component == nullptr) {
      engine::ui::TapResult missing;
      missing.status = engine::ui::TapResult::Status::NotFound;
      return missing;
    }
    // The tap is aimed at the component's object, so any component type with a gameObject() will
    // do.
    return engine::ui::EventSystem::Current().Press(component->gameObject());
  }
  // The parameter of the n-th posted request.
  std::string PostedParam(std::size_t nPost, const char* sKey) const;
  // Steps until the real time has moved on by fSeconds.
  void WaitReal(double fSeconds);
};

}  // namespace shop_testing
