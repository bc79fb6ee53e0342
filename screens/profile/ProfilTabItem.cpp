/*
 * Fills, paints and builds the cells of the profile tabs: blasons, titles and emotes. A cell is
 * put together by its Build, then given a piece by Init or an empty look by InitNotOwned, and
 * SetSelected changes its look from there on. The three kinds share the key, the button and the
 * tap callback of the base class: the key decides whether the button reacts, and a tap travels
 * from the button through OnButtonClick to the callback with that key.
 */
#include "screens/profile/ProfilTabItem.h"

#include "account/design/Customisation.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "screens/shop/ShopViews.h"

namespace {

constexpr std::string_view kScreensData = "SceneData/Screens";

// The names are looked up in the screens' scene data, and the two numbers are the fallbacks: a
// title cell is 420 by 110 unless the data gives another size.
engine::Vector2 CellSize(const char* sWidth, const char* sHeight, float fWidth, float fHeight) {
  const SceneData& data = SceneData::Of(kScreensData);
  return {data.Float(sWidth, fWidth), data.Float(sHeight, fHeight)};
}

}  // namespace

// --- Base ----------------------------------------------------------------------------------------

void ProfilTabItem::Awake() {
  // The Build methods put a Button on the root but leave m_button unset, so this lookup is what
  // connects the two. They add the Button before the item, so it is there whenever Awake runs.
  if (!m_button) m_button = gameObject().GetComponent<engine::ui::Button>();
  // Going through OnButtonClick means the callback is read at the moment of the tap, so a tab may
  // set or replace it after Awake.
  if (m_button) m_button->onClick().Add(*this, [this] { OnButtonClick(); });
}

void ProfilTabItem::OnButtonClick() {
  // The callback is handed m_sKey itself by reference. One that refills this cell changes the
  // string it was given, so it should copy the key first if it still needs it.
  if (m_onButtonClick) m_onButtonClick(m_sKey);
}

void ProfilTabItem::SetInteractable(bool bInteractable) {
  if (m_button) m_button->SetInteractable(bInteractable);
}

// An empty key switches the button off and any other key switches it on. The button must already
// be known, which is Awake's work; before that only the key is stored.
void ProfilTabItem::SetKey(std::string sKey) {
  m_sKey = std::move(sKey);
  SetInteractable(!m_sKey.empty());
}

// --- Blasons -------------------------------------------------------------------------------------

void BlasonTabItem::Init(const std::string& sId) {
  SetKey(sId);
  const auto blason = Customisation::BLASONS_DICTIONARY().Find(sId);
  // The key is already set here, so a cell whose id is not in the dictionary still reacts to taps
  // and keeps the picture it had.
  if (!blason || !m_blasonImage) return;
  blason->CheckIfSparkles(m_blasonfxSparkles, m_blasonImage->gameObject().transform(),
                          HudManager::SparklesTemplateName(HudSparklesSize::medium));
  m_blasonImage->SetSprite(blason->LoadSprite());
}

void BlasonTabItem::InitNotOwned() {
  // With the empty key the button goes off, so the unknown picture cannot be tapped.
  SetKey("");
  if (m_blasonImage) m_blasonImage->SetSprite(Customisation::CustoBlason::LoadUnknowSprite());
}

void BlasonTabItem::SetSelected(bool bSelected) {
  if (!m_blasonImage) return;
  // Only the picture is scaled, not the root, so the cell keeps its place in the tab. In a 200
  // wide cell the picture is 220 wide when selected and 180 when not. Init does not touch the
  // scale, so a refilled cell keeps the last one until SetSelected is called.
  const float fScale = bSelected ? 1.1f : 0.9f;
  m_blasonImage->gameObject().transform().SetLocalScale({fScale, fScale, fScale});
}

std::vector<std::string> BlasonTabItem::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_blasonImage", m_blasonImage);
  return missing;
}

void BlasonTabItem::Build(engine::GameObject& root) {
  const engine::Vector2 vCell = CellSize("ProfilTab.BlasonCellWidth", "ProfilTab.BlasonCellHeight", 200, 200);
  shop_views::Sized(root, vCell);
  // This clear image covers the cell and the picture's own raycast is turned off below, so a tap
  // lands on the root, where the Button is.
  hud_widgets::AddImage(root, engine::Color::Clear());
  root.AddComponent<engine::ui::Button>();
  engine::GameObject& image = hud_widgets::Child(root, "Blason", {0, 0}, vCell);
  auto& blason = hud_widgets::AddImage(image);
  blason.SetRaycastTarget(false);
  root.AddComponent<BlasonTabItem>().m_blasonImage = &blason;
}

// --- Titles --------------------------------------------------------------------------------------

void TitleTabItem::Init(const std::string& sId) {
  SetKey(sId);
  if (m_titleLabel) m_titleLabel->SetText(Customisation::GetTitle(sId));
  Paint(m_classicColor);
}

// Shows a grey cell without text. The button goes off only if sId is empty, and only then does
// SetSelected leave the grey alone.
void TitleTabItem::InitNotOwned(const std::string& sId) {
  SetKey(sId);
  if (m_titleLabel) m_titleLabel->SetText("");
  Paint(m_disableColor);
}

void TitleTabItem::SetSelected(bool bSelected) {
  // Without this test, deselecting an empty cell would paint the classic colours over the disabled
  // ones.
  if (m_sKey.empty()) return;
  Paint(bSelected ? m_selectedColor : m_classicColor);
}

void TitleTabItem::Paint(const ColorPair& colors) {
  if (m_bkgImage) m_bkgImage->SetColor(colors[0]);
  if (m_titleLabel) m_titleLabel->SetColor(colors[1]);
}

std::vector<std::string> TitleTabItem::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_titleLabel", m_titleLabel);
  RequireField(missing, "m_bkgImage", m_bkgImage);
  return missing;
}

void TitleTabItem::Build(engine::GameObject& root) {
  const engine::Vector2 vCell = CellSize("ProfilTab.TitleCellWidth", "ProfilTab.TitleCellHeight", 420, 110);
  shop_views::Sized(root, vCell);
  auto& bkg = hud_widgets::AddImage(root);
  root.AddComponent<engine::ui::Button>();
  auto& item = root.AddComponent<TitleTabItem>();
  item.m_bkgImage = &bkg;
  // The label is kept inside the background: 400 by 100 in a 420 by 110 cell.
  item.m_titleLabel = &hud_widgets::AddLabel(root, "Label", {0, 0}, {vCell.x - 20, vCell.y - 10});
  item.m_titleLabel->SetRaycastTarget(false);
  // Selected and classic share the label colour, so a selection shows only in the background.
  item.m_selectedColor = {engine::Color{0.98f, 0.78f, 0.25f}, engine::Color{0.3f, 0.15f, 0.05f}};
  item.m_classicColor = {engine::Color{0.95f, 0.9f, 0.8f}, engine::Color{0.3f, 0.15f, 0.05f}};
  item.m_disableColor = {engine::Color{0.6f, 0.6f, 0.6f, 0.6f}, engine::Color{0.4f, 0.4f, 0.4f}};
}

// --- Emotes --------------------------------------------------------------------------------------

void EmoticoneTabItem::Init(const std::string& sId) {
  SetKey(sId);
  if (m_emoticoneImage) {
    m_emoticoneImage->SetSprite(Customisation::GetEmoticone(sId));
    m_emoticoneImage->gameObject().SetActive(true);
  }
  if (m_fxGlowImage) m_fxGlowImage->gameObject().SetActive(true);
  // Refilling a cell also clears its mark, so a selection has to be applied after Init.
  SetSelected(false);
}

void EmoticoneTabItem::InitNotOwned(const std::string& sId) {
  SetKey(sId);
  // Init turns the picture and the glow back on, so a cell can go from empty to owned and back.
  if (m_emoticoneImage) m_emoticoneImage->gameObject().SetActive(false);
  if (m_fxGlowImage) m_fxGlowImage->gameObject().SetActive(false);
  SetSelected(false);
}

void EmoticoneTabItem::SetSelected(bool bSelected) {
  // A cell with an empty key is never marked, whatever the tab asks for.
  const bool bMarked = bSelected && !m_sKey.empty();
  if (m_outline) m_outline->SetEnabled(bMarked);
  if (m_selectedImage) m_selectedImage->gameObject().SetActive(bMarked);
}

// Both signs must be on: if either widget is not set, the cell counts as unmarked. activeSelf
// looks at the image's own switch, so a hidden parent does not change the answer.
bool EmoticoneTabItem::IsMarked() const {
  return m_selectedImage && m_selectedImage->gameObject().activeSelf() && m_outline && m_outline->enabled();
}

std::vector<std::string> EmoticoneTabItem::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_emoticoneImage", m_emoticoneImage);
  RequireField(missing, "m_fxGlowImage", m_fxGlowImage);
  RequireField(missing, "m_selectedImage", m_selectedImage);
  RequireField(missing, "m_outline", m_outline);
  return missing;
}

void EmoticoneTabItem::Build(engine::GameObject& root) {
  const engine::Vector2 vCell = CellSize("ProfilTab.EmoteCellWidth", "ProfilTab.EmoteCellHeight", 160, 160);
  shop_views::Sized(root, vCell);
  hud_widgets::AddImage(root, engine::Color{1, 1, 1, 0.3f});
  root.AddComponent<engine::ui::Button>();
  auto& item = root.AddComponent<EmoticoneTabItem>();
  // Pairs a child's name with the item's field that will refer to it; the loop writes through the
  // pointer, so the item itself is filled.
  const std::pair<const char*, engine::Ref<engine::ui::Image>*> images[] = {
      {"Glow", &item.m_fxGlowImage}, {"Emote", &item.m_emoticoneImage}, {"Selected", &item.m_selectedImage}};
  for (const auto& [sName, field] : images) {
    engine::GameObject& child = hud_widgets::Child(root, sName, {0, 0}, vCell);
    auto& image = hud_widgets::AddImage(child);
    image.SetRaycastTarget(false);
    *field = &image;
  }
  // The outline sits on the emote picture's object, which exists only once the loop has run. It
  // therefore disappears with the picture in an empty cell.
  item.m_outline = &item.m_emoticoneImage->gameObject().AddComponent<engine::ui::Outline>();
  // A new cell starts unmarked, in the same state SetSelected(false) gives.
  item.m_selectedImage->gameObject().SetActive(false);
  item.m_outline->SetEnabled(false);
}
