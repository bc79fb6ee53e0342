/*
 * Shows a bundle as a card with a row of item cells, plus signs between them, a price, a reduction
 * and a countdown. Setup stores the offer, rebuilds the row and then sizes its root from the
 * widths the cells took from their sprites, so cells must be set up before the resize. Update
 * afterwards runs two real-time timers, one for the countdown text and one for the lock on the buy
 * button. Buying from the card or from the info popup goes through OnBoughtButton, which hands
 * over the cells' sprites before it asks ShopManager to buy.
 */
#include "screens/shop/ShopSpecialOffer.h"

#include <cmath>

#include "account/design/Customisation.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "flow/network/MV_Tools.h"
#include "screens/shop/SpecialPackInfos.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

const SceneData& Data() { return SceneData::Of(shop_views::kScreensData); }

// An object without a RectTransform counts as 0 wide, so it adds nothing to the row.
float WidthOf(const engine::GameObject& object) {
  const auto* rect = engine::ui::RectTransform::Of(object);
  return rect != nullptr ? rect->rect().width : 0;
}

}  // namespace

// --- ShopSpecialItemPopup ------------------------------------------------------------------------

void ShopSpecialItemPopup::Setup(const GameItem& gameItem, const std::string& sFontMaterial) {
  // The cell works on its own item, so a kid mode conversion changes what the cell shows and not
  // the offer's list.
  m_gameItem = gameItem;
  GameItem& item = *m_gameItem;
  // The test order matters: ConvertToKidMode changes the item, so it must run only for a player
  // with unlimited energy. A converted item takes sprite 0.
  if (PlayerData::instance()->IsUnlimitedEnergyGame() && item.ConvertToKidMode()) item.SetSpriteId(0);
  if (m_valueText) {
    // Switched on again here because the ticket branch below hides it, and a cell may be set up
    // more than once. A quantity of 1 is left blank, while 5 shows as "5".
    m_valueText->gameObject().SetActive(true);
    m_valueText->SetText(item.nValue() == 1 ? "" : std::to_string(item.nValue()));
    if (!sFontMaterial.empty()) m_valueText->SetMaterial(sFontMaterial);
  }
  if (m_labelText) m_labelText->SetText("");
  float fWidth = 0;
  // These two are customisation types as well, so they must be tested before the general Custom
  // branch, which would look their picture up through Customisation instead of m_sprites.
  if (item.IsCusto(GameItem::CustoType::SuperEnergy) || item.IsCusto(GameItem::CustoType::KidPack)) {
    const float fFactor =
        item.IsCusto(GameItem::CustoType::SuperEnergy) ? Data().Float("ShopSpecialItem.GoldenTicketFactor", 0.8f) : 1;
    fWidth = ShowOn(m_GoldenTicketimage.Get(), shop_views::SpriteAt(m_sprites, item.nSpriteId()), fFactor);
    if (m_valueText) m_valueText->gameObject().SetActive(false);
  } else if (item.eType() == GameItem::ItemType::Custom) {
    fWidth = ShowOn(
        m_customItemImage.Get(),
        Customisation::GetCustoSprite(static_cast<GameItem::CustoType>(item.nIndex()), item.sAdditionalData()), 1);
  } else {
    fWidth = ShowOn(m_image.Get(), shop_views::SpriteAt(m_sprites, item.nSpriteId()), 1);
  }
  // The cell becomes as wide as its picture. ShopSpecialOffer reads this width back through
  // width() when it sizes the row.
  if (m_rectTransform) m_rectTransform->SetSizeWithCurrentAnchors(engine::ui::Axis::Horizontal, fWidth);
}

// Switches on the one image given and hides the other two, then returns the width the cell needs.
// A sprite 200 wide on an image scaled to 0.5 with a factor of 0.8 gives 80. A null sprite gives
// 0, and so does a null image, after all three have been hidden.
float ShopSpecialItemPopup::ShowOn(engine::ui::Image* shown, shop_views::SpritePtr sprite, float fFactor) {
  for (engine::ui::Image* image : {m_image.Get(), m_customItemImage.Get(), m_GoldenTicketimage.Get()})
    if (image != nullptr) image->gameObject().SetActive(image == shown);
  if (shown == nullptr) return 0;
  // The width is read before the sprite is moved into the image, since the pointer is empty after
  // the move.
  const float fWidth =
      sprite ? static_cast<float>(sprite->width()) * shown->gameObject().transform().localScale().x * fFactor : 0;
  shown->SetSprite(std::move(sprite));
  return fWidth;
}

// Gives the picture for the purchase feedback. A SuperEnergy item gives its separate ticket sprite
// when that is loaded, not the one shown in the cell. An ordinary item gives what m_image shows at
// that moment, so a later kid mode change is included.
shop_views::SpritePtr ShopSpecialItemPopup::GetSprite() const {
  const bool bGoldenTicket = m_gameItem && m_gameItem->IsCusto(GameItem::CustoType::SuperEnergy);
  if (bGoldenTicket && m_GoldenTicketSprite) return m_GoldenTicketSprite;
  if ((m_gameItem && m_gameItem->eType() != GameItem::ItemType::Custom) || bGoldenTicket)
    return m_image ? m_image->sprite() : nullptr;
  return m_customItemImage ? m_customItemImage->sprite() : nullptr;
}

// Converts a cell already on view, without building the row again. Nothing changes when the cell
// has no item or the conversion returns false. The value text is written after the conversion so
// that it shows the item's current value.
void ShopSpecialItemPopup::CheckIfChangeToKidMode() {
  if (!m_gameItem || !m_gameItem->ConvertToKidMode()) return;
  m_gameItem->SetSpriteId(0);
  if (m_image) m_image->SetSprite(shop_views::SpriteAt(m_sprites, 0));
  if (m_valueText) m_valueText->SetText(std::to_string(m_gameItem->nValue()));
}

float ShopSpecialItemPopup::width() const { return m_rectTransform ? m_rectTransform->rect().width : 0; }

std::vector<std::string> ShopSpecialItemPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_image", m_image);
  RequireField(missing, "m_customItemImage", m_customItemImage);
  RequireField(missing, "m_GoldenTicketimage", m_GoldenTicketimage);
  RequireField(missing, "m_GoldenTicketSprite", m_GoldenTicketSprite);
  RequireField(missing, "m_valueText", m_valueText);
  RequireField(missing, "m_labelText", m_labelText);
  // An empty sprite array is reported like an unset reference, because item sprite ids are looked
  // up in it.
  RequireField(missing, "m_sprites", !m_sprites.empty());
  RequireField(missing, "m_rectTransform", m_rectTransform);
  return missing;
}

void ShopSpecialItemPopup::Build(engine::GameObject& root) {
  const SceneData& data = Data();
  const float fSize = data.Float("ShopSpecialItem.Size", 160);
  auto& cell = root.AddComponent<ShopSpecialItemPopup>();
  cell.m_rectTransform = &shop_views::Sized(root, {fSize, fSize});
  cell.m_image = &hud_widgets::AddImage(hud_widgets::StretchedChild(root, "Image"));
  cell.m_customItemImage = &hud_widgets::AddImage(hud_widgets::StretchedChild(root, "CustomImage"));
  cell.m_GoldenTicketimage = &hud_widgets::AddImage(hud_widgets::StretchedChild(root, "GoldenTicketImage"));
  // The value is centred on the cell's bottom edge and the label on its top edge, so each hangs
  // half outside the picture.
  cell.m_valueText = &hud_widgets::AddRichLabel(root, "Value", {0, -fSize / 2}, {fSize, fSize / 3});
  cell.m_labelText = &hud_widgets::AddRichLabel(root, "Label", {0, fSize / 2}, {fSize, fSize / 3});
  const int nSprite = static_cast<int>(fSize);
  cell.m_sprites = shop_views::LoadSpriteArray("ShopSpecialOffer/Item",
                                               static_cast<int>(data.Float("ShopSpecialItem.Sprites", 8)), nSprite);
  cell.m_GoldenTicketSprite = shop_views::LoadSprite("ShopSpecialOffer/GoldenTicket", nSprite);
}

// --- ShopSpecialOffer ----------------------------------------------------------------------------

void ShopSpecialOffer::Setup(ShopManager::ShopInfoPtr shopInfo, OnPurchaseSpriteUpdate onPurchaseSpriteUpdate) {
  // A null offer leaves the card as it was, with its previous items and callback.
  if (!shopInfo) return;
  const std::string sFontMaterial = shopInfo->LoadFontMaterial();
  if (m_remainTimeText) m_remainTimeText->SetMaterial(sFontMaterial);
  // Everything read through the shopInfo parameter has to come before the move below; from there
  // on m_shopInfo is the one to use.
  const std::string sPlusTemplate =
      std::string(ShopInfo::sSPECIALOFFER_FILE_PATH) + shopInfo->GetParam("itemPlus", "ItemPlus");
  const bool bHasPlus = shopInfo->LoadItemPlus() != nullptr;
  m_shopInfo = std::move(shopInfo);
  m_onPurchaseSpriteUpdate = std::move(onPurchaseSpriteUpdate);
  const auto languages = qvLanguageManager::instance();
  if (m_titleText) m_titleText->SetText(languages->GetString(m_shopInfo->sTextId()));
  // The end time is the player's, not the offer's. Zero or less leaves the countdown blank.
  m_fEndTimer = PlayerData::instance()->playerShopData().sBundlePackEndTime();
  ShopInfo::SpritePtr background;
  // The background changes only when loading succeeds and yields a sprite; otherwise the card
  // keeps the picture it had.
  if (m_shopInfo->LoadBkgSprite(background) && background && m_bkg) m_bkg->SetSprite(background);
  // The old row must go before the new one is filled, or a second Setup would append to it and
  // ResizeItemsRoot would count both.
  ClearItems();
  engine::Scene& scene = context().scene();
  const std::vector<GameItem>& items = m_shopInfo->itemsGet();
  for (std::size_t n = 0; n < items.size(); ++n) {
    const GameItem& item = items[n];
    // A plus goes before each item but the first, so three items get two. Plus and cell are
    // created in turn under the same root because the layout group follows child order.
    if (n > 0 && bHasPlus && m_itemsRoot)
      if (engine::GameObject* plus = scene.Instantiate(sPlusTemplate, itemsRoot())) m_plusItems.emplace_back(plus);
    engine::GameObject* object = m_itemsRoot ? scene.Instantiate(m_specialItemPrefab, itemsRoot()) : nullptr;
    auto* cell = object != nullptr ? object->GetComponent<ShopSpecialItemPopup>() : nullptr;
    // If the template gives no cell, that item is left out and the rest of the offer still shows.
    if (cell == nullptr) continue;
    cell->Setup(item, sFontMaterial);
    m_specialItemList.emplace_back(cell);
  }
  ResizeItemsRoot();
  const int nReduction = m_shopInfo->nReduction();
  // A reduction of 30 shows "-30%", and one below 1 hides the badge.
  if (m_reductionObject) m_reductionObject->SetActive(nReduction >= 1);
  if (nReduction >= 1 && m_reductionText)
    m_reductionText->SetText(std::string("-").append(std::to_string(nReduction)).append("%"));
  if (m_priceText)
    m_priceText->SetText(m_shopInfo->IsInApp() ? shop_views::StorePrice(m_shopInfo->sInAppId())
                                               : languages->GetString("str_shop_free"));
  UpdateRemainTime();
}

// Fits the row's root to the cells and plus signs now listed. Cells that no longer exist are
// skipped.
void ShopSpecialOffer::ResizeItemsRoot() {
  auto* root = m_itemsRoot ? engine::ui::RectTransform::Of(*m_itemsRoot) : nullptr;
  if (root == nullptr) return;
  std::vector<float> widths;
  for (const auto& cell : m_specialItemList)
    if (cell) widths.push_back(cell->width());
  // The first plus gives the width for all of them, as they come from the same template.
  const float fPlus = !m_plusItems.empty() && m_plusItems.front() ? WidthOf(*m_plusItems.front()) : 0;
  // -1 means not yet measured. The width is taken once, before the first resize; measuring it
  // again would pick up the width set for the previous offer.
  if (m_fInitialItemsWidht == -1) m_fInitialItemsWidht = root->rect().width;
  root->SetSizeWithCurrentAnchors(
      engine::ui::Axis::Horizontal,
      shop_views::SpecialItemsWidth(widths, fPlus, m_plusItems.size(),
                                    Data().Float("ShopSpecialOffer.WidthFactor", 1.25f), m_fInitialItemsWidht));
}

// References can already be empty if the objects went first, so each is tested. Clearing the lists
// afterwards keeps later loops off destroyed cells.
void ShopSpecialOffer::ClearItems() {
  engine::Scene& scene = context().scene();
  for (auto it = m_plusItems.rbegin(); it != m_plusItems.rend(); ++it)
    if (*it) scene.Destroy(**it);
  for (auto it = m_specialItemList.rbegin(); it != m_specialItemList.rend(); ++it)
    if (*it) scene.Destroy((*it)->gameObject());
  m_plusItems.clear();
  m_specialItemList.clear();
}

void ShopSpecialOffer::UpdateRemainTime() {
  if (!m_remainTimeText) return;
  if (m_fEndTimer <= 0) {
    m_remainTimeText->SetText("");
    return;
  }
  // The end time is on the same clock as realtimeSinceStartup. With an end of 1000 and a clock at
  // 940.5, 59.5 is left and 59 is shown.
  const double fLeft = std::trunc(static_cast<double>(m_fEndTimer) - context().time().realtimeSinceStartup());
  // An offer past its end stays at 0. The bounds are the range of a 32-bit unsigned value, because
  // converting a double outside it is undefined.
  const auto nLeft = static_cast<std::uint32_t>(std::clamp(fLeft, 0.0, 4294967295.0));
  m_remainTimeText->SetText(MV_Tools::GetTimeString(nLeft, false));
}

// The text is refreshed once per interval, 60 seconds by default, and Setup writes it directly so
// that a new offer does not wait. The lock is checked on each call.
void ShopSpecialOffer::Update() {
  const float fNow = RealTime();
  if (fNow > m_fTimeRefreshTimer) {
    UpdateRemainTime();
    m_fTimeRefreshTimer = fNow + Data().Duration("ShopSpecialOffer.TimeRefresh", 60);
  }
  // -1 means no lock is pending. With the default of 1.5 seconds, a press at 100 frees the button
  // on the first update after 101.5.
  if (m_fAvailableTimer != -1 && fNow > m_fAvailableTimer) {
    if (m_boughtButton) m_boughtButton->SetInteractable(true);
    m_fAvailableTimer = -1;
  }
}

// Also called from the info popup's callback, so the card's own button is locked whichever way the
// purchase began.
void ShopSpecialOffer::OnBoughtButton() {
  if (m_boughtButton) m_boughtButton->SetInteractable(false);
  m_fAvailableTimer = RealTime() + Data().Duration("Shop.BuyLock", 1.5f);
  if (m_onPurchaseSpriteUpdate) {
    shop_views::SpriteArray sprites;
    for (const auto& cell : m_specialItemList)
      if (cell) sprites.push_back(cell->GetSprite());
    // The pictures are handed over before the purchase is asked for, so the listener already has
    // them when the transaction completes.
    m_onPurchaseSpriteUpdate(sprites);
  }
  ShopManager::instance()->TryToBuyItem(m_shopInfo, "");
}

void ShopSpecialOffer::OnInfoButton() {
  if (!m_shopInfo) return;
  engine::GameObject* popup = HudManager::instance()->ShowNoMainPlacePopup(NoMainPlacePopup::specialPackInfo, false);
  auto* infos = popup != nullptr ? popup->GetComponent<SpecialPackInfosPopup>() : nullptr;
  if (infos == nullptr) return;
  // The popup keeps this callback and may outlast the card. The reference is tested when called,
  // where a plain this could point to a destroyed card.
  const engine::Ref<ShopSpecialOffer> self(this);
  infos->Setup(*m_shopInfo, [self] {
    if (self) self->OnBoughtButton();
  });
}

void ShopSpecialOffer::UpdateToKidMode() {
  for (const auto& cell : m_specialItemList)
    if (cell) cell->CheckIfChangeToKidMode();
}

float ShopSpecialOffer::RealTime() const { return static_cast<float>(context().time().realtimeSinceStartup()); }

void ShopSpecialOffer::Awake() {
  if (m_boughtButton) m_boughtButton->onClick().Add(*this, [this] { OnBoughtButton(); });
  // The info button has no field and is found by the name Build gives it, so the two names must
  // match. Without it the card still works, just with no info popup.
  if (auto* info = gameObject().transform().Find("InfoButton"))
    if (auto* button = info->gameObject().GetComponent<engine::ui::Button>())
      button->onClick().Add(*this, [this] { OnInfoButton(); });
}

std::vector<std::string> ShopSpecialOffer::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_itemsRoot", m_itemsRoot);
  RequireField(missing, "m_titleText", m_titleText);
  RequireField(missing, "m_priceText", m_priceText);
  RequireField(missing, "m_remainTimeText", m_remainTimeText);
  RequireField(missing, "m_reductionText", m_reductionText);
  RequireField(missing, "m_reductionObject", m_reductionObject);
  RequireField(missing, "m_boughtButton", m_boughtButton);
  RequireField(missing, "m_bkg", m_bkg);
  return missing;
}

// Positions are measured from the card's centre. With the default height of 340 and lines of 60,
// the title sits at 140 and the countdown at 80, so they touch without overlapping. The buy button
// sits at -130 and is 70 high, which leaves 5 above the card's bottom edge.
void ShopSpecialOffer::Build(engine::GameObject& root) {
  const SceneData& data = Data();
  const engine::Vector2 vCard{data.Float("ShopSpecialOffer.Width", 900), data.Float("ShopSpecialOffer.Height", 340)};
  const float fLine = data.Float("ShopSpecialOffer.LineHeight", 60);
  auto& card = root.AddComponent<ShopSpecialOffer>();
  card.m_bkg = &hud_widgets::AddImage(hud_widgets::StretchedChild(root, "Background"));
  card.m_titleText = &hud_widgets::AddRichLabel(root, "Title", {0, vCard.y / 2 - fLine / 2}, {vCard.x - 200, fLine});
  card.m_remainTimeText =
      &hud_widgets::AddRichLabel(root, "RemainTime", {0, vCard.y / 2 - 3 * fLine / 2}, {vCard.x - 200, fLine});
  engine::GameObject& items =
      hud_widgets::Child(root, "Items", {0, 0}, {data.Float("ShopSpecialOffer.ItemsWidth", 700), vCard.y / 2});
  auto& layout = items.AddComponent<engine::ui::HorizontalLayoutGroup>();
  // Children are centred and not stretched, so each cell keeps the width taken from its sprite.
  layout.SetChildAlignment(engine::ui::TextAnchor::MiddleCenter);
  layout.SetChildForceExpand(false, false);
  card.m_itemsRoot = &items;
  engine::GameObject& reduction =
      hud_widgets::Child(root, "Reduction", {vCard.x / 2 - 80, vCard.y / 2 - 60}, {140, 100});
  hud_widgets::AddImage(reduction);
  card.m_reductionObject = &reduction;
  card.m_reductionText = &hud_widgets::AddRichLabel(reduction, "Text", {0, 0}, {140, 100});
  auto& buy = hud_widgets::AddButton(root, "BuyButton", {0, -vCard.y / 2 + fLine / 2 + 10}, {300, fLine + 10});
  card.m_boughtButton = &buy;
  card.m_priceText = &hud_widgets::AddRichLabel(buy.gameObject(), "Price", {0, 0}, {300, fLine});
  hud_widgets::AddButton(root, "InfoButton", {-vCard.x / 2 + 60, -vCard.y / 2 + 60}, {90, 90});
}

// The fixed size set here is what WidthOf reads when the row is sized.
void ShopSpecialOffer::BuildItemPlus(engine::GameObject& root) {
  const float fSize = Data().Float("ShopSpecialOffer.PlusSize", 60);
  shop_views::Sized(root, {fSize, fSize});
  hud_widgets::AddImage(root);
  hud_widgets::AddLabel(root, "Plus", {0, 0}, {fSize, fSize}).SetText("+");
}
