#include "screens/shop/AdReward.h"

#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "screens/shop/SpecialPackInfos.h"

void AdReward::StartAd() {
  gameObject().SetActive(true);
  SetIconId(0);
}

void AdReward::EndAd() { gameObject().SetActive(false); }

void AdReward::SetIconId(int nIconId) {
  m_nIconId = nIconId;
  shop_views::SpritePtr icon = m_adSprite;
  if (m_nIconId % 2 != 0) {
    if (static_cast<std::size_t>(m_nIconId / 2) >= m_rewardsSprite.size()) m_nIconId = 1;
    // Without reward pictures the advert picture stays.
    if (!m_rewardsSprite.empty()) icon = m_rewardsSprite[static_cast<std::size_t>(m_nIconId / 2)];
  }
  if (m_iconImg) m_iconImg->SetSprite(std::move(icon));
  m_fIconChangeTimer = static_cast<float>(context().time().time()) + m_fTimeBetweenSpriteAnim;
}

void AdReward::Update() {
  if (context().time().time() >= m_fIconChangeTimer) SetIconId(m_nIconId + 1);
}

void AdReward::OnPress() {
  const ShopManager::ShopContext* rewards = ShopManager::instance()->GetShopContext("AdReward");
  if (rewards == nullptr || rewards->shopInfos.empty()) return;
  // One advert at a time: a press while this button's advert is pending does nothing.
  if (m_transactionToken) return;
  const std::shared_ptr<ShopManager> shop = ShopManager::instance();
  m_transactionToken =
      shop->m_onTransactionComplete.Add(*this, [this](const ShopInfo& info) { OnTransactionComplete(info); });
  m_advertToken = shop->m_onAdvertEnd.Add(
      *this, [this](const std::string& sItemId, engine::AdShowResult eResult) { OnAdvertEnd(sItemId, eResult); });
  const int nCount = static_cast<int>(rewards->shopInfos.size());
  m_shopInfo = rewards->shopInfos[static_cast<std::size_t>(context().random().Range(0, nCount))];
  if (!shop->TryToBuyItem(m_shopInfo, "")) Unsubscribe();
}

void AdReward::OnTransactionComplete(const ShopInfo& shopInfo) {
  // Another purchase (the shop's, the special offer's) is none of this button's business.
  if (!m_shopInfo || shopInfo.sItemId() != m_shopInfo->sItemId()) return;
  EndAd();
  PlayerData::instance()->UpdateNextAdReward();
  Unsubscribe();
  engine::GameObject* popup = HudManager::instance()->ShowNoMainPlacePopup(NoMainPlacePopup::AdReward, true);
  if (auto* reward = popup != nullptr ? popup->GetComponent<AdRewardPopup>() : nullptr) reward->Setup(*m_shopInfo);
}

void AdReward::OnAdvertEnd(const std::string& sItemId, engine::AdShowResult eResult) {
  if (eResult == engine::AdShowResult::Finished || !m_shopInfo || sItemId != m_shopInfo->sItemId()) return;
  Unsubscribe();
}

void AdReward::Unsubscribe() {
  const std::shared_ptr<ShopManager> shop = ShopManager::instance();
  shop->m_onTransactionComplete.Remove(m_transactionToken);
  shop->m_onAdvertEnd.Remove(m_advertToken);
  m_transactionToken = {};
  m_advertToken = {};
}

void AdReward::Awake() {
  m_fTimeBetweenSpriteAnim =
      SceneData::Of(shop_views::kScreensData).Duration("AdReward.TimeBetweenSpriteAnim", m_fTimeBetweenSpriteAnim);
  if (auto* button = gameObject().GetComponent<engine::ui::Button>())
    button->onClick().Add(*this, [this] { OnPress(); });
}

std::vector<std::string> AdReward::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_adSprite", m_adSprite);
  RequireField(missing, "m_rewardsSprite", !m_rewardsSprite.empty());
  RequireField(missing, "m_iconImg", m_iconImg);
  return missing;
}

void AdReward::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(shop_views::kScreensData);
  const float fSize = data.Float("AdReward.Size", 180);
  auto& rect = shop_views::Sized(root, {fSize, fSize});
  rect.SetAnchoredPosition({data.Float("AdReward.X", -400), data.Float("AdReward.Y", -500)});
  auto& button = root.AddComponent<engine::ui::Button>();
  button.SetTargetGraphic(&hud_widgets::AddImage(root));
  auto& widget = root.AddComponent<AdReward>();
  widget.m_iconImg = &hud_widgets::AddImage(hud_widgets::StretchedChild(root, "Icon"));
  widget.m_iconImg->SetRaycastTarget(false);
  const int nSize = static_cast<int>(fSize);
  widget.m_adSprite = shop_views::LoadSprite("UI/AdReward/Advert", nSize);
  widget.m_rewardsSprite = shop_views::LoadSpriteArray(
      "UI/AdReward/Reward", static_cast<int>(data.Float("AdReward.RewardSprites", 3)), nSize);
}
