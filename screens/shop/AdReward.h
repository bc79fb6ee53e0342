#pragma once

#include <string>
#include <vector>

#include "account/shop/ShopManager.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ads/Advertising.h"
#include "screens/ScreenContract.h"
#include "screens/shop/ShopViews.h"

namespace engine {
class GameObject;
namespace ui {
class Image;
}
}  // namespace engine

// The hub's rewarded-advert button: its icon alternates between the advert picture and the
// possible rewards; a press plays an advert for one "AdReward" offer drawn at random, and the
// reward popup shows what it gave. It listens for the purchase only while its own advert is
// pending (a press meanwhile does nothing), for its own offer only, and no longer once the
// advert was skipped or failed.
class AdReward : public engine::Component, public IScreenContract {
 public:
  void StartAd();
  void EndAd();
  void SetIconId(int nIconId);
  void OnPress();
  void OnTransactionComplete(const ShopInfo& shopInfo);

  int nIconId() const { return m_nIconId; }
  const ShopManager::ShopInfoPtr& shopInfo() const { return m_shopInfo; }
  const engine::ui::Image* iconImg() const { return m_iconImg.Get(); }
  const shop_views::SpritePtr& adSprite() const { return m_adSprite; }
  const shop_views::SpriteArray& rewardsSprite() const { return m_rewardsSprite; }
  void rewardsSprite(shop_views::SpriteArray sprites) { m_rewardsSprite = std::move(sprites); }
  bool IsListening() const { return static_cast<bool>(m_transactionToken); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void OnAdvertEnd(const std::string& sItemId, engine::AdShowResult eResult);
  void Unsubscribe();

  shop_views::SpritePtr m_adSprite;
  shop_views::SpriteArray m_rewardsSprite;
  engine::Ref<engine::ui::Image> m_iconImg;
  float m_fTimeBetweenSpriteAnim = 0.5f;
  int m_nIconId = 0;
  float m_fIconChangeTimer = 0;
  ShopManager::ShopInfoPtr m_shopInfo;
  engine::EventToken m_transactionToken{};
  engine::EventToken m_advertToken{};
};
