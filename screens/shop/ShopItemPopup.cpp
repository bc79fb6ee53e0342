/*
 * Fills and runs one shop cell. Setup takes an offer and picks the picture in one of two ways: a
 * customisation piece by the id in the additional data, other items by type and sprite index. A
 * tap locks the button, reports the picture to the owner, then asks ShopManager to buy; Update
 * later lifts the lock, and for advert offers also follows whether an advert is ready. Build
 * creates the template whose references and picture size the other methods rely on.
 */
#include "screens/shop/ShopItemPopup.h"

#include "account/design/Customisation.h"
#include "account/game/GameConstants.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/ads/Advertising.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using Custo = GameItem::CustoType;

// Tells which table the additional data is an id of. A kind accepted neither here nor by
// IsShopEmote ends up with no picture, and its image is hidden.
bool IsShopBlason(Custo e) {
  return e == Custo::BlasonCommon || e == Custo::BlasonRare || e == Custo::BlasonExtra || e == Custo::BlasonWinter;
}

bool IsShopEmote(Custo e) { return e == Custo::Emoticone || e == Custo::EmoticoneExtra || e == Custo::EmoticoneWinter; }

const SceneData& Data() { return SceneData::Of(shop_views::kScreensData); }

}  // namespace

void ShopItemPopup::Setup(ShopManager::ShopInfoPtr shopInfo, OnPurchaseSpriteUpdate onPurchaseSpriteUpdate,
                          std::string sAdditionalData, bool bSpecialOffer) {
  m_shopInfo = std::move(shopInfo);
  m_onPurchaseSpriteUpdate = std::move(onPurchaseSpriteUpdate);
  m_sAdditionalData = std::move(sAdditionalData);
  // A null offer is stored, but the cell's views keep what they showed before.
  if (!m_shopInfo) return;
  const std::vector<GameItem>& items = m_shopInfo->itemsGet();
  // The amount comes from the first item alone. An offer with several items shows that amount and
  // leaves the picture and label untouched, since the branch below handles exactly one item.
  if (m_itemValue) m_itemValue->SetText(items.empty() ? "" : std::to_string(items.front().nValue()));
  if (items.size() == 1) {
    const GameItem& item = items.front();
    // Without a piece id a custom item takes the other branch, where its type has no sprite array
    // and the image is hidden.
    if (item.eType() == GameItem::ItemType::Custom && !m_sAdditionalData.empty()) {
      ShowCustomPicture(item);
      if (m_itemValue) m_itemValue->SetText("");
      if (m_itemLabel) m_itemLabel->SetText("");
    } else {
      ShowArrayPicture(item);
      if (m_itemLabel) m_itemLabel->SetText(qvLanguageManager::instance()->GetString(m_shopInfo->sTextId()));
    }
  }
  if (const std::optional<std::string> sPrice = shop_views::PriceText(*m_shopInfo, m_bAdsDepend); sPrice && m_itemCost)
    m_itemCost->SetText(*sPrice);
  if (m_specialBanner) m_specialBanner->SetActive(bSpecialOffer);
}

void ShopItemPopup::ShowCustomPicture(const GameItem& item) {
  // For a custom item the index holds the kind of piece; which piece it is comes from
  // m_sAdditionalData.
  const auto eKind = static_cast<Custo>(item.nIndex());
  SpritePtr picture;
  if (IsShopBlason(eKind)) {
    picture = Customisation::GetBlason(m_sAdditionalData);
    const auto blason = Customisation::BLASONS_DICTIONARY().Find(m_sAdditionalData);
    if (blason && m_itemImg)
      blason->CheckIfSparkles(m_blasonfxSparkles, m_itemImg->gameObject().transform(),
                              HudManager::SparklesTemplateName(HudSparklesSize::medium));
  } else if (IsShopEmote(eKind)) {
    picture = Customisation::GetEmoticone(m_sAdditionalData);
  }
  ShowPicture(picture);
  if (!picture || !m_itemImg) return;
  // Fitted against the size recorded by Build, not the current one: the rectangle is resized
  // below, so measuring it again would make each Setup start from the last picture's size.
  const engine::Vector2 vSize = shop_views::FitPicture(
      m_vImageTemplateSize, {static_cast<float>(picture->width()), static_cast<float>(picture->height())});
  if (auto* rect = engine::ui::RectTransform::Of(m_itemImg->gameObject())) rect->SetSizeDelta(vSize);
}

void ShopItemPopup::ShowArrayPicture(const GameItem& item) {
  const shop_views::SpriteArray* sprites = nullptr;
  switch (item.eType()) {
    case GameItem::ItemType::Joker:
      sprites = &m_JokerSpriteArray;
      break;
    case GameItem::ItemType::Energy:
      sprites = &m_EnergySpriteArray;
      break;
    case GameItem::ItemType::Currency:
      sprites = &m_hardCurrencySpriteArray;
      break;
    // Other item types have no array, so the null picture hides the image.
    default:
      break;
  }
  ShowPicture(sprites != nullptr ? shop_views::SpriteAt(*sprites, item.nSpriteId()) : nullptr);
}

// A cell without a picture hides its image rather than drawing an empty square.
void ShopItemPopup::ShowPicture(SpritePtr sprite) {
  if (!m_itemImg) return;
  m_itemImg->gameObject().SetActive(sprite != nullptr);
  m_itemImg->SetSprite(std::move(sprite));
}

void ShopItemPopup::OnBoughtButton() {
  if (m_boughtButton) m_boughtButton->SetInteractable(false);
  // With the default of 1.5 seconds, a tap at 100.0 keeps the button locked until the clock has
  // passed 101.5.
  m_fAvailableTimer = RealTime() + Data().Duration("Shop.BuyLock", 1.5f);
  // The picture is handed over before the purchase starts, so that a purchase completing at once
  // finds it already in the owner's feedback. An advert offer reports the first energy sprite
  // instead of the cell's own picture.
  if (m_onPurchaseSpriteUpdate) {
    SpritePtr sprite =
        m_bAdsDepend ? shop_views::SpriteAt(m_EnergySpriteArray, 0) : (m_itemImg ? m_itemImg->sprite() : nullptr);
    m_onPurchaseSpriteUpdate(std::move(sprite));
  }
  ShopManager::instance()->TryToBuyItem(m_shopInfo, m_sAdditionalData);
}

void ShopItemPopup::Update() {
  if (!m_boughtButton) return;
  // A timer of -1 means that no lock is running. For an advert offer the unlocking here is not
  // final, as readiness decides again below in the same frame.
  if (m_fAvailableTimer != -1 && RealTime() > m_fAvailableTimer) {
    m_boughtButton->SetInteractable(true);
    m_fAvailableTimer = -1;
  }
  // An advert already asked for keeps the button locked too, so that a second tap cannot ask
  // for a second advert while the first is pending.
  if (m_bAdsDepend)
    m_boughtButton->SetInteractable(m_fAvailableTimer == -1 &&
                                    engine::Advertising::Of(context()).IsReady(GameConstants::ADS_PLACEMENT_ID));
}

float ShopItemPopup::RealTime() const { return static_cast<float>(context().time().realtimeSinceStartup()); }

void ShopItemPopup::Awake() {
  if (m_boughtButton) m_boughtButton->onClick().Add(*this, [this] { OnBoughtButton(); });
}

std::vector<std::string> ShopItemPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_hardCurrencySpriteArray", !m_hardCurrencySpriteArray.empty());
  RequireField(missing, "m_EnergySpriteArray", !m_EnergySpriteArray.empty());
  RequireField(missing, "m_JokerSpriteArray", !m_JokerSpriteArray.empty());
  RequireField(missing, "m_itemLabel", m_itemLabel);
  RequireField(missing, "m_itemValue", m_itemValue);
  RequireField(missing, "m_itemCost", m_itemCost);
  RequireField(missing, "m_boughtButton", m_boughtButton);
  RequireField(missing, "m_itemImg", m_itemImg);
  RequireField(missing, "m_specialBanner", m_specialBanner);
  return missing;
}

void ShopItemPopup::Build(engine::GameObject& root) {
  const SceneData& data = Data();
  const engine::Vector2 vCell{data.Float("ShopItem.Width", 280), data.Float("ShopItem.Height", 400)};
  const engine::Vector2 vImage{data.Float("ShopItem.ImageWidth", 200), data.Float("ShopItem.ImageHeight", 200)};
  const float fLine = data.Float("ShopItem.LineHeight", 60);
  shop_views::Sized(root, vCell);
  hud_widgets::AddImage(root);
  auto& cell = root.AddComponent<ShopItemPopup>();
  engine::GameObject& image = hud_widgets::Child(root, "Image", {0, data.Float("ShopItem.ImageY", 50)}, vImage);
  cell.m_itemImg = &hud_widgets::AddImage(image);
  // Kept because ShowCustomPicture changes the image's rectangle later.
  cell.m_vImageTemplateSize = vImage;
  cell.m_itemLabel = &hud_widgets::AddRichLabel(root, "Label", {0, vCell.y / 2 - fLine / 2}, {vCell.x, fLine});
  cell.m_itemValue = &hud_widgets::AddRichLabel(root, "Value", {0, -fLine}, {vCell.x, fLine});
  auto& buy = hud_widgets::AddButton(root, "BuyButton", {0, -vCell.y / 2 + fLine / 2 + 10}, {vCell.x - 20, fLine + 10});
  cell.m_boughtButton = &buy;
  cell.m_itemCost = &hud_widgets::AddRichLabel(buy.gameObject(), "Cost", {0, 0}, {vCell.x - 20, fLine});
  engine::GameObject& banner = hud_widgets::Child(root, "SpecialBanner", {0, vCell.y / 2 - 20}, {vCell.x, 40});
  hud_widgets::AddImage(banner);
  // Setup decides for each offer whether the banner appears.
  banner.SetActive(false);
  cell.m_specialBanner = &banner;
  const int nSize = static_cast<int>(vImage.y);
  cell.m_hardCurrencySpriteArray = shop_views::LoadSpriteArray(
      "UI/Shop/HardCurrency", static_cast<int>(data.Float("ShopItem.HardCurrencySprites", 4)), nSize);
  cell.m_EnergySpriteArray =
      shop_views::LoadSpriteArray("UI/Shop/Energy", static_cast<int>(data.Float("ShopItem.EnergySprites", 3)), nSize);
  cell.m_JokerSpriteArray =
      shop_views::LoadSpriteArray("UI/Shop/Joker", static_cast<int>(data.Float("ShopItem.JokerSprites", 3)), nSize);
}
