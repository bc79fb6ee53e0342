#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "account/shop/IStorePurchases.h"
#include "account/shop/ShopManager.h"
#include "engine/ads/ScriptedAdvertising.h"
#include "tests/account/backend/BackendClientFixture.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace shop_testing {

// The app store's purchase service as the shop sees it: every call recorded.
class RecordingStore : public IStorePurchases {
 public:
  std::vector<std::vector<Product>> m_inits;
  std::vector<std::string> m_purchases;  // "<store id>,<offer id>"

  void InitProduct(const std::vector<Product>& products) override { m_inits.push_back(products); }
  void InitiatePurchase(const std::string& sInAppId, const std::string& sItemId) override {
    m_purchases.push_back(sInAppId + "," + sItemId);
  }
};

class PopupRecordingHost : public backend_testing::RecordingBackendHost {
 public:
  std::vector<std::string> m_popups;
  void ShowInfoPopup(const std::string& sText) override { m_popups.push_back(sText); }
};

// A logged-in backend client, the account mirror loaded, the English texts, and the advertising
// stand-in initialised.
class ShopTest : public backend_testing::BackendClientTest {
 protected:
  ShopTest() {
    IBackendClientHost::Register(m_popupHost);
    qvLanguageManager::instance()->AddTextFile("en-US", "en-US", "Texts");
    qvLanguageManager::instance()->SetAndLoadLanguage(0);
    m_ads.Initialize("test-game", true);
  }
  void SetUp() override {
    PlayerData::instance()->Load();
    LogIn();
  }

  PlayerData& player() { return *PlayerData::instance(); }
  PlayerInventory& inventory() { return player().inventory(); }
  ShopManager& shop() { return *ShopManager::instance(); }
  void Give(GameItem::Currency eCurrency, int nValue) {
    inventory().SetItemValue(GameItem::ItemType::Currency, static_cast<int>(eCurrency), nValue,
                             GameItem::ItemSource::Unknown, false);
  }
  // An unknown context gives null here, so a caller must check the result before reading the
  // offer.
  ShopManager::ShopInfoPtr Offer(const std::string& sContextId, const std::string& sItemId) {
    const ShopManager::ShopContext* context = shop().GetShopContext(sContextId);
    return context ? context->SearchByItemId(sItemId) : nullptr;
  }

  // The parameters of every "shop.buyItem" posted from post nFrom on.
  std::vector<qvJsonObjectPtr> BuyRequests(std::size_t nFrom) const {
    // Results keep posting order, and posts of other methods are skipped: with "user.login" then
    // "shop.buyItem" and nFrom 0, one entry comes back. A matching post must carry an oParams
    // object.
    std::vector<qvJsonObjectPtr> found;
    for (std::size_t n = nFrom; n < PostCount(); ++n) {
      if (MethodOf(n) != "shop.buyItem") continue;
      found.push_back(qvJSON::Deserialize(RequestText(n)).AsObject()->Find("oParams")->AsObject());
    }
    return found;
  }

  // Initialised before the constructor body, which registers it. The fixture keeps its own shared
  // pointer so that tests can read m_popups.
  std::shared_ptr<PopupRecordingHost> m_popupHost = std::make_shared<PopupRecordingHost>();
  engine::ScriptedAdvertising& m_ads = engine::ScriptedAdvertising::InstallOn(device());
};

// Null params, a missing key and a value that is not a string give "<absent>", while an empty
// string in the request comes back as "", so a test can tell the two apart.
inline std::string Text(const qvJsonObjectPtr& params, const std::string& sKey) {
  const qvJsonValue* value = params ? params->Find(sKey) : nullptr;
  return value != nullptr && value->AsString() != nullptr ? *value->AsString() : "<absent>";
}

}  // namespace shop_testing
