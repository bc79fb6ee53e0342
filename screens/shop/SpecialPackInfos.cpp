/*
 * Fills and builds the popups that list what a pack contains, one for an offer and one for an
 * advert's reward. Both popups get their frame from BuildPackPanel and hand their items root to a
 * PackContentList, whose Fill creates the SpecialPackInfosItem lines and returns the height they
 * need. Emotes and blasons are gathered into one line per kind, and other items get a line of
 * their own. Child names given while building are looked up again by path, so the two sides must
 * stay in step.
 */
#include "screens/shop/SpecialPackInfos.h"

#include "account/design/Customisation.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvTools.h"

namespace {

using Type = GameItem::ItemType;
using Custo = GameItem::CustoType;

const SceneData& Data() { return SceneData::Of(shop_views::kScreensData); }

// The text of a single line, by item.
std::string LineTextId(const GameItem& item) {
  // An empty id means the line has no text, and SetText then clears the label. This covers custom
  // items other than KidPack and SuperEnergy, as well as item types not listed here.
  switch (item.eType()) {
    case Type::Custom:
      if (item.IsCusto(Custo::KidPack)) return "str_kidPack_desc";
      if (item.IsCusto(Custo::SuperEnergy)) return "str_packinfo_goldTicket";
      return "";
    case Type::Joker:
      return "str_packinfo_joker";
    case Type::Energy:
      return "str_packinfo_energy";
    case Type::Currency:
      return item.nIndex() == static_cast<int>(GameItem::Currency::Real) ? "str_packinfo_gems" : "str_packinfo_coins";
    default:
      return "";
  }
}

// The path is relative to the owner's object. A missing child or a child without a Button is
// skipped silently, so a renamed button simply stops responding.
void BindButton(engine::Component& owner, const char* sPath, std::function<void()> action) {
  if (auto* child = owner.gameObject().transform().Find(sPath))
    if (auto* button = child->gameObject().GetComponent<engine::ui::Button>())
      button->onClick().Add(owner, std::move(action));
}

}  // namespace

// --- SpecialPackInfosItem ------------------------------------------------------------------------

void SpecialPackInfosItem::Setup(const GameItem& gameItem) {
  // ConvertToKidMode and SetSpriteId below change the item, so they work on this copy and leave
  // the offer's own item as it was.
  GameItem item = gameItem;
  if (m_image) m_image->gameObject().SetActive(true);
  if (m_imageRoot) m_imageRoot->SetActive(false);
  // Must come before the picture and the text are chosen, since both are read from the converted
  // item. The sprite id becomes 0 only when the conversion reports true.
  if (PlayerData::instance()->IsUnlimitedEnergyGame() && item.ConvertToKidMode()) item.SetSpriteId(0);
  // KidPack and SuperEnergy are of type Custom too, but their picture comes from m_sprites by
  // sprite id, like that of gems or jokers. Other custom items ask Customisation for theirs.
  const bool bCustomPicture =
      item.eType() == Type::Custom && !item.IsCusto(Custo::KidPack) && !item.IsCusto(Custo::SuperEnergy);
  if (m_image)
    m_image->SetSprite(bCustomPicture
                           ? Customisation::GetCustoSprite(static_cast<Custo>(item.nIndex()), item.sAdditionalData())
                           : shop_views::SpriteAt(m_sprites, item.nSpriteId()));
  SetText(LineTextId(item), item.nValue(), &item);
}

// Shows several items on one line, with a picture for each custom item under m_imageRoot and their
// number in the text. Pictures are added to those already there, so a line should receive this
// call once; PackContentList creates new lines at each Fill.
void SpecialPackInfosItem::Setup(const std::vector<GameItem>& gameItems, const std::string& sTxt) {
  if (m_image) m_image->gameObject().SetActive(false);
  if (m_imageRoot) {
    m_imageRoot->SetActive(true);
    for (const GameItem& item : gameItems) {
      if (item.eType() != Type::Custom || item.IsCusto(Custo::SuperEnergy)) continue;
      engine::GameObject* picture = context().scene().Instantiate(m_imagePrefab, &m_imageRoot->transform());
      if (auto* image = picture != nullptr ? picture->GetComponent<engine::ui::Image>() : nullptr)
        image->SetSprite(Customisation::GetCustoSprite(static_cast<Custo>(item.nIndex()), item.sAdditionalData()));
    }
  }
  // The value is the size of the list, so four emotes replace %VALUE% with 4. Passing no item
  // skips the joker name step.
  SetText(sTxt, static_cast<int>(gameItems.size()), nullptr);
}

// The placeholders are replaced after translation, so each language can put them where its grammar
// needs them. With a null gameItem only %VALUE% is handled.
void SpecialPackInfosItem::SetText(const std::string& sTxtId, int nValue, const GameItem* gameItem) {
  if (!m_label) return;
  if (sTxtId.empty()) {
    m_label->SetText("");
    return;
  }
  const auto languages = qvLanguageManager::instance();
  std::string sText = languages->GetString(sTxtId);
  qvTools::ReplaceAll(sText, "%VALUE%", std::to_string(nValue));
  if (gameItem != nullptr && gameItem->eType() == Type::Joker) {
    // Stays empty for a joker other than DoublePoint or Relaunch, in which case %JOKERNAME% is
    // replaced by nothing instead of showing as raw text.
    std::string sJoker;
    if (gameItem->nIndex() == static_cast<int>(GameItem::JokerType::DoublePoint))
      sJoker = languages->GetString("str_jokername_double");
    else if (gameItem->nIndex() == static_cast<int>(GameItem::JokerType::Relaunch))
      sJoker = languages->GetString("str_jokername_restart");
    qvTools::ReplaceAll(sText, "%JOKERNAME%", sJoker);
  }
  m_label->SetText(std::move(sText));
}

// Returns the pictures in child order, leaving out children that have no Image. The pointers are
// not owned and last only as long as the line's objects.
std::vector<const engine::ui::Image*> SpecialPackInfosItem::rootImages() const {
  std::vector<const engine::ui::Image*> images;
  if (!m_imageRoot) return images;
  for (const engine::Transform* child : m_imageRoot->transform().children())
    if (const auto* image = child->gameObject().GetComponent<engine::ui::Image>()) images.push_back(image);
  return images;
}

std::vector<std::string> SpecialPackInfosItem::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_image", m_image);
  RequireField(missing, "m_imageRoot", m_imageRoot);
  RequireField(missing, "m_label", m_label);
  RequireField(missing, "m_sprites", !m_sprites.empty());
  return missing;
}

void SpecialPackInfosItem::Build(engine::GameObject& root) {
  const SceneData& data = Data();
  // With the default 760x100 line, the single picture is a 100x100 square at x -330, the picture
  // row is 380 wide at x -190 and the label is 380 wide at x 190. The single picture and the row
  // overlap, which works because each Setup shows one and hides the other.
  const engine::Vector2 vLine{data.Float("SpecialPackInfosItem.Width", 760),
                              data.Float("SpecialPackInfosItem.Height", 100)};
  shop_views::Sized(root, vLine);
  auto& line = root.AddComponent<SpecialPackInfosItem>();
  line.m_image =
      &hud_widgets::AddImage(hud_widgets::Child(root, "Image", {-vLine.x / 2 + vLine.y / 2, 0}, {vLine.y, vLine.y}));
  engine::GameObject& images = hud_widgets::Child(root, "Images", {-vLine.x / 4, 0}, {vLine.x / 2, vLine.y});
  auto& layout = images.AddComponent<engine::ui::HorizontalLayoutGroup>();
  layout.SetChildForceExpand(false, false);
  layout.SetChildAlignment(engine::ui::TextAnchor::MiddleLeft);
  // A line starts in its single-picture form; the Setup that takes a list switches the row on.
  images.SetActive(false);
  line.m_imageRoot = &images;
  line.m_label = &hud_widgets::AddRichLabel(root, "Label", {vLine.x / 4, 0}, {vLine.x / 2, vLine.y});
  // The default of 8 sprites covers the ids 0 to 7. SpriteAt returns null for an id beyond the
  // loaded count, so raise the setting when items use a higher id.
  line.m_sprites = shop_views::LoadSpriteArray(
      "ShopSpecialOffer/Item", static_cast<int>(data.Float("ShopSpecialItem.Sprites", 8)), static_cast<int>(vLine.y));
}

// Uses the same height setting as the line, so the pictures of a row are as high as the line
// itself. The Image sits on the root because the list Setup looks for it there.
void SpecialPackInfosItem::BuildImage(engine::GameObject& root) {
  const float fSize = Data().Float("SpecialPackInfosItem.Height", 100);
  shop_views::Sized(root, {fSize, fSize});
  hud_widgets::AddImage(root);
}

// --- PackContentList -----------------------------------------------------------------------------

SpecialPackInfosItem* PackContentList::AddLine(engine::Transform& itemsRoot, const std::string& sLineTemplate) {
  // Returns null when the template yields no object or one without a SpecialPackInfosItem, so
  // callers test the result before using it. Only lines recorded in m_lines count towards the
  // height and are destroyed by ClearItems.
  engine::GameObject* object = itemsRoot.gameObject().scene().Instantiate(sLineTemplate, &itemsRoot);
  auto* line = object != nullptr ? object->GetComponent<SpecialPackInfosItem>() : nullptr;
  if (line != nullptr) m_lines.emplace_back(line);
  return line;
}

// Replaces the previous content. Single items come first in the pack's order, then the emote line,
// then the blason line: a pack of emote, gems, emote and blason gives three lines, namely gems,
// two emotes and one blason.
float PackContentList::Fill(const ShopInfo& shopInfo, engine::Transform& itemsRoot, const std::string& sLineTemplate) {
  ClearItems();
  std::vector<GameItem> blasons;
  std::vector<GameItem> emotes;
  for (const GameItem& item : shopInfo.itemsGet()) {
    if (item.IsBlason()) {
      blasons.push_back(item);
    } else if (item.IsEmote()) {
      emotes.push_back(item);
    } else if (SpecialPackInfosItem* line = AddLine(itemsRoot, sLineTemplate)) {
      line->Setup(item);
    }
  }
  if (!emotes.empty())
    if (SpecialPackInfosItem* line = AddLine(itemsRoot, sLineTemplate)) line->Setup(emotes, "str_packinfo_emotes");
  if (!blasons.empty())
    if (SpecialPackInfosItem* line = AddLine(itemsRoot, sLineTemplate)) line->Setup(blasons, "str_packinfo_blasons");
  const auto* layout = itemsRoot.gameObject().GetComponent<engine::ui::VerticalLayoutGroup>();
  // Counts the lines really created, not the pack's items. The height setting is the one
  // SpecialPackInfosItem::Build uses, so a line template of another height would no longer match
  // this sum. Three default lines with a spacing of 10 give 320.
  const float fHeight = shop_views::PackListHeight(m_lines.size(), Data().Float("SpecialPackInfosItem.Height", 100),
                                                   layout != nullptr ? layout->spacing() : 0);
  if (auto* rect = engine::ui::RectTransform::Of(itemsRoot.gameObject()))
    rect->SetSizeWithCurrentAnchors(engine::ui::Axis::Vertical, fHeight);
  return fHeight;
}

void PackContentList::ClearItems() {
  // An empty reference is skipped. The list is cleared afterwards so that the next Fill computes
  // its height from new lines alone.
  for (const auto& line : m_lines)
    if (line) line->context().scene().Destroy(line->gameObject());
  m_lines.clear();
}

// --- SpecialPackInfosPopup -----------------------------------------------------------------------

void SpecialPackInfosPopup::Setup(const ShopInfo& shopInfo, std::function<void()> onBoughtAction) {
  if (m_titleBanner) m_titleBanner->SetSprite(shopInfo.LoadPackInfoBannerSprite());
  if (m_titleText) m_titleText->SetMaterial(shopInfo.LoadPackInfoFontMaterial());
  m_onBoughtAction = std::move(onBoughtAction);
  const auto languages = qvLanguageManager::instance();
  if (m_titleText) m_titleText->SetText(languages->GetString(shopInfo.sTextId()));
  if (m_descText)
    m_descText->SetText(shopInfo.sDescTextId().empty() ? "" : languages->GetString(shopInfo.sDescTextId()));
  // The list must be filled before the layout rebuild below, which stacks the panel using the
  // height that Fill has just set on the items root.
  if (m_itemsRoot) m_list.Fill(shopInfo, m_itemsRoot->transform(), m_specialPackInfosItemPrefab);
  if (m_rootVerticalLayoutGroup)
    if (auto* rect = engine::ui::RectTransform::Of(m_rootVerticalLayoutGroup->gameObject()))
      engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
  // There are just two cases here: the store's price for an in-app offer and the "free" text for
  // the rest. PriceText, with its currency icons, is not used.
  if (m_priceText)
    m_priceText->SetText(shopInfo.IsInApp() ? shop_views::StorePrice(shopInfo.sInAppId())
                                            : languages->GetString("str_shop_free"));
}

void SpecialPackInfosPopup::OnBought() {
  // The callback is copied to a local before closing, so the call afterwards does not depend on
  // the popup's member still being there or unchanged. The popup is thus asked to hide before the
  // purchase action starts.
  const std::function<void()> action = m_onBoughtAction;
  Close();
  if (action) action();
}

void SpecialPackInfosPopup::Close() {
  HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::specialPackInfo, false);
}

// The paths must match the names BuildPackPanel gives to the panel and its buttons.
void SpecialPackInfosPopup::Awake() {
  BindButton(*this, "Panel/BuyButton", [this] { OnBought(); });
  BindButton(*this, "Panel/CloseButton", [this] { OnClose(); });
}

std::vector<std::string> SpecialPackInfosPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_titleText", m_titleText);
  RequireField(missing, "m_descText", m_descText);
  RequireField(missing, "m_priceText", m_priceText);
  RequireField(missing, "m_titleBanner", m_titleBanner);
  RequireField(missing, "m_itemsRoot", m_itemsRoot);
  RequireField(missing, "m_rootVerticalLayoutGroup", m_rootVerticalLayoutGroup);
  return missing;
}

// The Find results are used without a null test, so Title, Banner, BuyButton/Price and CloseButton
// must exist under these names in BuildPackPanel.
void SpecialPackInfosPopup::Build(engine::GameObject& root) {
  const shop_views::PackPanel panel = shop_views::BuildPackPanel(root, "SpecialPackInfos");
  auto& popup = root.AddComponent<SpecialPackInfosPopup>();
  engine::GameObject& panelObject = panel.panel->gameObject();
  popup.m_itemsRoot = panel.itemsRoot;
  popup.m_titleText = panelObject.transform().Find("Title")->gameObject().GetComponent<engine::ui::RichTextLabel>();
  popup.m_titleBanner = panelObject.transform().Find("Banner")->gameObject().GetComponent<engine::ui::Image>();
  popup.m_priceText =
      panelObject.transform().Find("BuyButton/Price")->gameObject().GetComponent<engine::ui::RichTextLabel>();
  popup.m_descText = &hud_widgets::AddRichLabel(panelObject, "Desc", {0, 0}, {800, 120});
  // The panel's children start with Banner, Title and Items, at 0 to 2. Moving the description
  // from the end to index 2 pushes Items to 3, so the vertical layout puts the text between the
  // title and the list.
  popup.m_descText->gameObject().transform().SetSiblingIndex(2);
  // The close button keeps its corner; the popup's layout stacks the rest.
  panelObject.transform()
      .Find("CloseButton")
      ->gameObject()
      .AddComponent<engine::ui::LayoutElement>()
      .SetIgnoreLayout(true);
  auto& layout = panelObject.AddComponent<engine::ui::VerticalLayoutGroup>();
  layout.SetChildAlignment(engine::ui::TextAnchor::UpperCenter);
  layout.SetChildForceExpand(false, false);
  layout.SetSpacing(Data().Float("SpecialPackInfos.PanelSpacing", 20));
  popup.m_rootVerticalLayoutGroup = &layout;
}

// --- AdRewardPopup -------------------------------------------------------------------------------

void AdRewardPopup::Setup(const ShopInfo& shopInfo) {
  m_shopInfo = shopInfo;
  if (!m_itemsRoot) return;
  const float fHeight = m_list.Fill(shopInfo, m_itemsRoot->transform(), m_specialPackInfosItemPrefab);
  // Adds the list to the height measured in Awake, not to the current one, so repeated calls do
  // not make the panel grow. With the default height of 600 and two lines taking 210, the panel
  // becomes 810 high.
  if (m_popupRt) m_popupRt->SetSizeWithCurrentAnchors(engine::ui::Axis::Vertical, fHeight + m_initialHeight);
}

void AdRewardPopup::Close() { HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::AdReward, true); }

void AdRewardPopup::Awake() {
  // Has to run before Setup, which resizes this same panel; measured later, the height would
  // already include a list.
  if (m_popupRt) m_initialHeight = m_popupRt->rect().height;
  BindButton(*this, "Panel/CloseButton", [this] { Close(); });
}

std::vector<std::string> AdRewardPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_itemsRoot", m_itemsRoot);
  RequireField(missing, "m_popupRt", m_popupRt);
  return missing;
}

void AdRewardPopup::Build(engine::GameObject& root) {
  const shop_views::PackPanel panel = shop_views::BuildPackPanel(root, "AdRewardPopup");
  // The advert's reward is given, not sold.
  panel.panel->gameObject().transform().Find("BuyButton")->gameObject().SetActive(false);
  auto& popup = root.AddComponent<AdRewardPopup>();
  popup.m_itemsRoot = panel.itemsRoot;
  popup.m_popupRt = panel.panel;
}

// --- Shared panel --------------------------------------------------------------------------------

shop_views::PackPanel shop_views::BuildPackPanel(engine::GameObject& root, const std::string& sPrefix) {
  const SceneData& data = Data();
  const engine::Vector2 vPanel{data.Float(sPrefix + ".Width", 900), data.Float(sPrefix + ".Height", 600)};
  // Sizes the banner, title and buy button, not the content lines, which have their own setting.
  // By default the banner is 135 high and the buy button sits at y -210 in a 600 high panel.
  const float fLine = data.Float("SpecialPackInfos.LineHeight", 90);
  hud_widgets::Stretch(root);
  engine::GameObject& panel = hud_widgets::Child(root, "Panel", {0, 0}, vPanel);
  hud_widgets::AddImage(panel);
  hud_widgets::AddImage(hud_widgets::Child(panel, "Banner", {0, vPanel.y / 2}, {vPanel.x, fLine * 1.5f}));
  hud_widgets::AddRichLabel(panel, "Title", {0, vPanel.y / 2}, {vPanel.x - 200, fLine});
  // The list starts with no height because PackContentList::Fill sets it once the number of lines
  // is known.
  engine::GameObject& items = hud_widgets::Child(panel, "Items", {0, 0}, {vPanel.x - 100, 0});
  auto& layout = items.AddComponent<engine::ui::VerticalLayoutGroup>();
  layout.SetSpacing(data.Float("SpecialPackInfos.Spacing", 10));
  layout.SetChildForceExpand(false, false);
  layout.SetChildAlignment(engine::ui::TextAnchor::UpperCenter);
  auto& buy = hud_widgets::AddButton(panel, "BuyButton", {0, -vPanel.y / 2 + fLine}, {320, fLine});
  hud_widgets::AddRichLabel(buy.gameObject(), "Price", {0, 0}, {320, fLine});
  hud_widgets::AddButton(panel, "CloseButton", {vPanel.x / 2 - 60, vPanel.y / 2 - 60}, {110, 110});
  return {&items, engine::ui::RectTransform::Of(panel)};
}
