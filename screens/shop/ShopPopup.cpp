/*
 * Runs the shop screen: four tabs, a special-offer card and the purchase feedback. Awake fills the
 * tabs from ShopManager's contexts and subscribes to the player's data, and those events later
 * rebuild the customisation tab, swap the special offer or hide and show tab buttons. A tap in a
 * cell first passes its picture to the feedback, which is switched on when the transaction
 * completes. The static Build methods create the templates, and their child layout and fields are
 * what the instance methods depend on.
 */
#include "screens/shop/ShopPopup.h"

#include "account/game/GameParams.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/sound/SoundSystem.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "screens/shop/ShopCustomItems.h"
#include "screens/shop/ShopItemPopup.h"
#include "screens/shop/ShopPurchaseFbk.h"
#include "screens/shop/ShopSpecialOffer.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using Tab = ShopPopup::shopTabs;

const SceneData& Data() { return SceneData::Of(shop_views::kScreensData); }

struct TabInfo {
  Tab eTab;
  const char* sName;
  const char* sTitleKey;
};
// The order here is the left-to-right order of the tab buttons. SelectTab, MissingFields and Build
// all walk this table, so a tab absent from it would get no button or page; a new tab also needs a
// handler in Awake.
constexpr TabInfo kTabs[] = {{Tab::hardCurrency, "HardCurrency", "str_shop_tab_gems"},
                             {Tab::energy, "Energy", "str_shop_tab_energy"},
                             {Tab::custo, "Custo", "str_shop_tab_custo"},
                             {Tab::jokers, "Jokers", "str_shop_tab_jokers"}};

}  // namespace

// --- Lifecycle -----------------------------------------------------------------------------------

void ShopPopup::Awake() {
  MainPlacePopup::Awake();
  m_placeBatimentPopup = IMainPlaceMenu::placeBatiment::shop;
  m_currentCustomItemList.clear();
  const std::pair<Tab, void (ShopPopup::*)()> handlers[] = {{Tab::hardCurrency, &ShopPopup::OnHardCurrency},
                                                            {Tab::energy, &ShopPopup::OnEnergy},
                                                            {Tab::custo, &ShopPopup::OnCustomisation},
                                                            {Tab::jokers, &ShopPopup::OnJokers}};
  for (const auto& [eTab, handler] : handlers)
    if (engine::ui::Toggle* toggle = m_tabToggle[eTab].Get())
      toggle->onValueChanged().Add(*this, [this, handler = handler](bool bOn) {
        // Only the toggle being turned on picks a page; the one being turned off is ignored.
        if (bOn) (this->*handler)();
      });

  const std::shared_ptr<PlayerData> player = PlayerData::instance();
  FillTab(Tab::hardCurrency, "RealPacks");
  // With unlimited energy there is nothing to sell here, so the tab is left unfilled as well as
  // hidden.
  if (player->IsUnlimitedEnergyGame())
    SetToggleShown(Tab::energy, false);
  else
    FillTab(Tab::energy, "EnergyPacks");
  FillTab(Tab::jokers, "JokerPacks");
  InitCustomItems();
  // Build turns the same tab's toggle on without notifying, so no handler runs and the page has to
  // be opened here. Passing true keeps the switch sound quiet.
  SelectTab(Tab::custo, true);

  // The callbacks registered with a token know no owner, so they go through this reference, which
  // turns false once the popup is destroyed.
  const engine::Ref<ShopPopup> self(this);
  m_customToken = player->AddCustomAcquisitionCallback([self](GameItem::CustoType eType, const std::string& sId) {
    if (self) self->OnCustomisationAcquisition(eType, sId);
  });
  PlayerShopData& shopData = player->playerShopData();
  shopData.m_onAvailablePackChange.Add(*this, [this](const std::string& sId) { UpdateSpecialOffer(sId); });
  shopData.m_onShopChange.Add(*this, [this] { UpdateNewCustomItems(); });
  m_inventoryToken = player->inventory().AddCallback(
      [self](GameItem::ItemType eType, int nIndex, int nValue, int nOldValue, bool bAdd) {
        if (self) self->OnItemValueChangedCallback(eType, nIndex, nValue, nOldValue, bAdd);
      });
  // The event above reports later changes only; the pack already on offer has to be shown by hand.
  UpdateSpecialOffer(shopData.sAvailableBundlePack());
  ShopManager::instance()->m_onTransactionComplete.Add(*this,
                                                       [this](const ShopInfo& info) { OnTransactionComplete(info); });
  // The joker cells were filled above all the same, so OnNewLevel only has to bring the toggle
  // back.
  if (!GameParams::IsJokerEnable()) {
    SetToggleShown(Tab::jokers, false);
    player->levelInfos().addNewLevelDlg([self] {
      if (self) self->OnNewLevel();
    });
  }
}

void ShopPopup::OnEnable() {
  const engine::Ref<ShopPopup> self(this);
  HudManager::instance()->onPopupShown([self] {
    if (self) self->OnPopupShown();
  });
  // From here until OnPopupShown, Update holds the customisation list at its top on every frame.
  m_bIsShownAnimation = true;
}

void ShopPopup::OnDisable() {
  // Looks the manager up without insisting that it exists, as it may be gone when the popup is
  // disabled during teardown. Passing null takes back the callback that OnEnable set.
  if (HudManager* hud = HudManager::SearchInstance()) hud->onPopupShown(nullptr);
}

// The subscriptions stay for the popup's life; these two events know no owner.
void ShopPopup::OnDestroy() {
  // When the player's data went first, its inventory and callbacks went with it and there is
  // nothing left to remove.
  if (!PlayerData::IsInstanceValid()) return;
  const std::shared_ptr<PlayerData> player = PlayerData::instance();
  player->RemoveCustomAcquisitionCallback(m_customToken);
  player->inventory().RemoveCallback(m_inventoryToken);
}

void ShopPopup::Update() {
  if (m_bIsShownAnimation) PutCustomScrollAtTop();
}

void ShopPopup::OnPopupShown() {
  // Runs a copy, so the action may call SelectToggle and replace the stored function while it is
  // being executed.
  if (const std::function<void()> action = m_onPopupShownAction) action();
  m_bIsShownAnimation = false;
  PutCustomScrollAtTop();
}

void ShopPopup::PutCustomScrollAtTop() {
  // For the vertical position, 1 is the top of the content and 0 the bottom.
  if (m_customScroll) m_customScroll->SetVerticalNormalizedPosition(1);
}

// --- Tabs ----------------------------------------------------------------------------------------

void ShopPopup::SelectTab(shopTabs eTab, bool bFirst) {
  if (!bFirst) engine::CurrentSoundSystem().PlayOneShot(kSwitchTabSound);
  m_currentTabs = eTab;
  for (const TabInfo& tab : kTabs)
    if (m_tabTransform[tab.eTab]) m_tabTransform[tab.eTab]->SetActive(tab.eTab == eTab);
}

void ShopPopup::OnTab(shopTabs eTab) {
  // Choosing the open tab again neither plays the sound nor refreshes the page.
  if (eTab != m_currentTabs) SelectTab(eTab, false);
}

// Only records the wish: the tab changes once the HUD reports the popup as shown. A later call
// replaces an earlier one, while a call for a tab without a toggle leaves the earlier one in
// force.
void ShopPopup::SelectToggle(shopTabs eTab) {
  if (!m_tabToggle[eTab]) return;
  m_askedTab = eTab;
  const engine::Ref<ShopPopup> self(this);
  m_onPopupShownAction = [self] {
    if (self) self->SelectToggleAfterShown();
  };
}

// Acts on the toggle as a press would, so the button's state and the page change together through
// the handler set in Awake.
void ShopPopup::SelectToggleAfterShown() {
  engine::ui::Toggle* toggle = m_tabToggle[m_askedTab].Get();
  if (toggle == nullptr) return;
  toggle->Select();
  toggle->OnSubmit();
}

void ShopPopup::SetToggleShown(shopTabs eTab, bool bShown) {
  if (m_tabToggle[eTab]) m_tabToggle[eTab]->gameObject().SetActive(bShown);
}

engine::GameObject* ShopPopup::tabPage(shopTabs eTab) const { return m_tabTransform[eTab].Get(); }

// --- Contents ------------------------------------------------------------------------------------

ShopItemPopup* ShopPopup::AddCell(engine::Transform& parent) {
  engine::GameObject* object = context().scene().Instantiate(m_shopItemPrefab, &parent);
  return object != nullptr ? object->GetComponent<ShopItemPopup>() : nullptr;
}

// Adds cells without removing old ones, so it is meant to run once per tab. An unknown context or
// a missing container leaves the tab empty. The empty id passed to each cell makes it choose its
// picture by item type.
void ShopPopup::FillTab(shopTabs eTab, const char* sContextId) {
  const ShopManager::ShopContext* shopContext = ShopManager::instance()->GetShopContext(sContextId);
  engine::Transform* container = tabContainer(eTab);
  if (shopContext == nullptr || container == nullptr) return;
  const engine::Ref<ShopPopup> self(this);
  for (const ShopManager::ShopInfoPtr& offer : shopContext->shopInfos)
    if (ShopItemPopup* cell = AddCell(*container))
      cell->Setup(
          offer,
          [self](const shop_views::SpritePtr& sprite) {
            if (self) self->OnPurchaseSpriteUpdate(sprite);
          },
          "", false);
}

// Appends to whatever the container holds; for a refresh, go through UpdateNewCustomItems, which
// removes the old content first. A title that fails to instantiate does not hold back its rows.
void ShopPopup::InitCustomItems() {
  engine::Transform* container = tabContainer(Tab::custo);
  if (container == nullptr) return;
  engine::Scene& scene = context().scene();
  const auto languages = qvLanguageManager::instance();
  const engine::Ref<ShopPopup> self(this);
  for (const shop_custom::Section& section : shop_custom::Layout(shop_custom::Sources::Current())) {
    if (engine::GameObject* title = scene.Instantiate(m_timeOfferTitlePrefab, container))
      if (auto* text = title->GetComponent<ShopTimeOfferTitle>()) text->Setup(languages->GetString(section.sTitleId));
    for (const std::vector<shop_custom::Slot>& row : section.rows) {
      engine::GameObject* rowObject = scene.Instantiate(m_shopItemRowPrefab, container);
      if (rowObject == nullptr) continue;
      for (const shop_custom::Slot& slot : row) {
        // A blank of the same size as a cell fills the place, so the pieces after it keep their
        // column.
        if (!slot.offer) {
          scene.Instantiate(kEmptyPlaceTemplateName, &rowObject->transform());
          continue;
        }
        ShopItemPopup* cell = AddCell(rowObject->transform());
        if (cell == nullptr) continue;
        cell->Setup(
            slot.offer,
            [self](const shop_views::SpritePtr& sprite) {
              if (self) self->OnPurchaseSpriteUpdate(sprite);
            },
            slot.sId, slot.bSpecial);
        // Blank places are not recorded, only cells that can be bought.
        m_currentCustomItemList.emplace_back(cell);
      }
    }
  }
  PutCustomScrollAtTop();
}

// The old cells and then the titles and rows must go before InitCustomItems runs, or the new ones
// would be destroyed with them. Destruction is not immediate: old objects can still be found under
// the container for a while, which is why Cells leaves out those pending.
void ShopPopup::UpdateNewCustomItems() {
  engine::Scene& scene = context().scene();
  for (const auto& cell : m_currentCustomItemList)
    if (cell) scene.Destroy(cell->gameObject());
  m_currentCustomItemList.clear();
  if (engine::Transform* container = tabContainer(Tab::custo))
    for (engine::Transform* child : container->children()) scene.Destroy(child->gameObject());
  InitCustomItems();
}

// Which piece arrived does not matter: the rebuild reads the owned lists afresh, so a piece just
// bought drops out and the rows close up.
void ShopPopup::OnCustomisationAcquisition(GameItem::CustoType, const std::string&) { UpdateNewCustomItems(); }

// An id with no offer behind it, or a catalogue without "Bundles", switches the card off and the
// "no offer" text on, so the two are not shown together.
void ShopPopup::UpdateSpecialOffer(const std::string& sBundlePackId) {
  const ShopManager::ShopContext* bundles = ShopManager::instance()->GetShopContext("Bundles");
  const ShopManager::ShopInfoPtr offer = bundles != nullptr ? bundles->SearchByItemId(sBundlePackId) : nullptr;
  if (offer && m_specialOffer) {
    const engine::Ref<ShopPopup> self(this);
    // The card reports a list of sprites and so reaches the other OnPurchaseSpriteUpdate overload
    // than the cells do.
    m_specialOffer->Setup(offer, [self](const shop_views::SpriteArray& sprites) {
      if (self) self->OnPurchaseSpriteUpdate(sprites);
    });
  }
  if (m_specialOffer) m_specialOffer->gameObject().SetActive(offer != nullptr);
  if (m_noSpecialOffer) m_noSpecialOffer->SetActive(offer == nullptr);
}

void ShopPopup::OnPurchaseSpriteUpdate(const shop_views::SpritePtr& sprite) {
  if (m_shopPurchaseFbk) m_shopPurchaseFbk->Setup(false, {sprite});
}

void ShopPopup::OnPurchaseSpriteUpdate(const shop_views::SpriteArray& sprites) {
  if (m_shopPurchaseFbk) m_shopPurchaseFbk->Setup(true, sprites);
}

void ShopPopup::OnTransactionComplete(const ShopInfo&) {
  // The subscription outlives each showing, so purchases made from other screens arrive here too;
  // a hidden shop must not start its feedback for them.
  if (gameObject().activeInHierarchy() && m_shopPurchaseFbk) m_shopPurchaseFbk->Enable();
}

void ShopPopup::OnItemValueChangedCallback(GameItem::ItemType eType, int nIndex, int, int, bool) {
  if (!shop_views::IsKidPackChange(eType, nIndex)) return;
  if (m_specialOffer) m_specialOffer->UpdateToKidMode();
  // Leaves the energy tab before its button disappears, since otherwise the player would stay on a
  // page whose tab is gone. The popup's showing is not awaited here, so the selection runs at
  // once.
  if (m_currentTabs == Tab::energy) {
    m_askedTab = Tab::hardCurrency;
    SelectToggleAfterShown();
  }
  SetToggleShown(Tab::energy, false);
}

void ShopPopup::OnNewLevel() {
  // Called on each new level, but does nothing until the level that enables jokers.
  if (GameParams::IsJokerEnable()) SetToggleShown(Tab::jokers, true);
}

void ShopPopup::RefreshCustomTabPosition() {
  engine::Transform* container = tabContainer(Tab::custo);
  if (container == nullptr) return;
  engine::Vector3 vPos = container->localPosition();
  // Only the height is reset; x and z keep their values.
  vPos.y = 0;
  container->SetLocalPosition(vPos);
}

// The true argument includes inactive objects, so cells of tabs that are not open are returned
// too. Right after a rebuild the container can hold both old and new cells, and the check drops
// the old ones.
std::vector<ShopItemPopup*> ShopPopup::Cells(shopTabs eTab) const {
  std::vector<ShopItemPopup*> cells;
  if (!m_tabContainer[eTab]) return cells;
  for (ShopItemPopup* cell : m_tabContainer[eTab]->GetComponentsInChildren<ShopItemPopup>(true))
    if (!cell->gameObject().IsPendingDestroyInHierarchy()) cells.push_back(cell);
  return cells;
}

// --- Template ------------------------------------------------------------------------------------

std::vector<std::string> ShopPopup::MissingFields() const {
  std::vector<std::string> missing;
  for (const TabInfo& tab : kTabs) {
    RequireField(missing, "m_tabTransform", m_tabTransform[tab.eTab]);
    RequireField(missing, "m_tabContainer", m_tabContainer[tab.eTab]);
    RequireField(missing, "m_tabToggle", m_tabToggle[tab.eTab]);
  }
  RequireField(missing, "m_shopItemPrefab", !m_shopItemPrefab.empty());
  RequireField(missing, "m_timeOfferTitlePrefab", !m_timeOfferTitlePrefab.empty());
  RequireField(missing, "m_specialOffer", m_specialOffer);
  RequireField(missing, "m_noSpecialOffer", m_noSpecialOffer);
  RequireField(missing, "m_shopPurchaseFbk", m_shopPurchaseFbk);
  RequireField(missing, "m_customScroll", m_customScroll);
  return missing;
}

// Builds the template in dependency order: BuildPanel has to run first because it creates the
// "Panel" child looked up below, and each part is stored in the popup's fields as it is made.
void ShopPopup::Build(engine::GameObject& root) {
  const SceneData& data = Data();
  MainPlacePopup::BuildPanel(root, IMainPlaceMenu::placeBatiment::shop);
  auto& popup = root.AddComponent<ShopPopup>();
  popup.m_placeBatimentPopup = IMainPlaceMenu::placeBatiment::shop;
  popup.m_shopItemPrefab = ShopItemPopup::kTemplateName;
  popup.m_timeOfferTitlePrefab = ShopTimeOfferTitle::kTemplateName;
  engine::GameObject& panel = root.transform().Find("Panel")->gameObject();
  const auto languages = qvLanguageManager::instance();

  const float fOfferY = data.Float("ShopPopup.SpecialOfferY", 380);
  engine::GameObject& card =
      hud_widgets::Child(panel, "SpecialOffer", {0, fOfferY},
                         {data.Float("ShopSpecialOffer.Width", 900), data.Float("ShopSpecialOffer.Height", 340)});
  ShopSpecialOffer::Build(card);
  popup.m_specialOffer = card.GetComponent<ShopSpecialOffer>();
  auto& noOffer = hud_widgets::AddRichLabel(panel, "NoSpecialOffer", {0, fOfferY}, {900, 120});
  noOffer.SetText(languages->GetString("str_shop_noSpecialOffer"));
  popup.m_noSpecialOffer = &noOffer.gameObject();

  // The tab buttons in a row, one tab on at a time.
  const float fToggleY = data.Float("ShopPopup.TabsY", 150);
  const engine::Vector2 vToggle{data.Float("ShopPopup.TabWidth", 220), data.Float("ShopPopup.TabHeight", 110)};
  engine::GameObject& tabs = hud_widgets::Child(panel, "Tabs", {0, fToggleY}, {4 * vToggle.x, vToggle.y});
  auto& group = tabs.AddComponent<engine::ui::ToggleGroup>();
  const engine::Vector2 vPage{data.Float("ShopPopup.PageWidth", 920), data.Float("ShopPopup.PageHeight", 760)};
  const float fPageY = data.Float("ShopPopup.PageY", -300);
  for (std::size_t n = 0; n < std::size(kTabs); ++n) {
    const TabInfo& tab = kTabs[n];
    // Centres the row: with a width of 220 the four buttons sit at -330, -110, 110 and 330. The
    // 1.5 here and the 4 in the row's width both assume four entries in kTabs.
    engine::GameObject& toggleObject = hud_widgets::Child(tabs, std::string(tab.sName) + "Toggle",
                                                          {(static_cast<float>(n) - 1.5f) * vToggle.x, 0}, vToggle);
    hud_widgets::AddImage(toggleObject);
    auto& toggle = toggleObject.AddComponent<engine::ui::Toggle>();
    toggle.SetGroup(&group);
    // Marks the tab that Awake opens, without firing a change.
    toggle.SetIsOnWithoutNotify(tab.eTab == Tab::custo);
    hud_widgets::AddLabel(toggleObject, "Label", {0, 0}, vToggle).SetText(languages->GetString(tab.sTitleKey));
    popup.m_tabToggle[tab.eTab] = &toggle;

    engine::GameObject& page = hud_widgets::Child(panel, std::string(tab.sName) + "Page", {0, fPageY}, vPage);
    popup.m_tabTransform[tab.eTab] = &page;
    // The other tabs hold a single centred line of cells that does not scroll.
    if (tab.eTab != Tab::custo) {
      engine::GameObject& container = hud_widgets::StretchedChild(page, "Container");
      auto& layout = container.AddComponent<engine::ui::HorizontalLayoutGroup>();
      layout.SetChildAlignment(engine::ui::TextAnchor::MiddleCenter);
      layout.SetChildForceExpand(false, false);
      layout.SetSpacing(data.Float("ShopPopup.CellSpacing", 20));
      popup.m_tabContainer[tab.eTab] = &container;
      continue;
    }
    // The customisation offers scroll: titles and rows stacked in a content as tall as they are.
    engine::GameObject& viewport = hud_widgets::StretchedChild(page, "Viewport");
    hud_widgets::AddImage(viewport, engine::Color::Clear());
    viewport.AddComponent<engine::ui::Mask>();
    engine::GameObject& content = hud_widgets::Child(viewport, "Content", {0, 0}, {vPage.x, vPage.y});
    auto* contentRect = engine::ui::RectTransform::Of(content);
    // Anchored to the viewport's top edge with the pivot at its own top, the content grows
    // downwards as rows are added and its first row stays in place. A width delta of 0 then means
    // as wide as the viewport.
    contentRect->SetAnchors({0, 1}, {1, 1});
    contentRect->SetPivot({0.5f, 1});
    contentRect->SetSizeDelta({0, vPage.y});
    contentRect->SetAnchoredPosition({0, 0});
    auto& layout = content.AddComponent<engine::ui::VerticalLayoutGroup>();
    layout.SetChildAlignment(engine::ui::TextAnchor::UpperCenter);
    layout.SetChildForceExpand(false, false);
    layout.SetSpacing(data.Float("ShopPopup.RowSpacing", 20));
    // Without the fitter the content would keep the page's height, and the scroll range would not
    // cover rows beyond it.
    content.AddComponent<engine::ui::ContentSizeFitter>().SetVerticalFit(
        engine::ui::ContentSizeFitter::FitMode::PreferredSize);
    auto& scroll = page.AddComponent<engine::ui::ScrollRect>();
    scroll.SetHorizontal(false);
    scroll.SetViewport(engine::ui::RectTransform::Of(viewport));
    scroll.SetContent(contentRect);
    popup.m_customScroll = &scroll;
    popup.m_tabContainer[tab.eTab] = &content;
  }
  engine::GameObject& feedback = hud_widgets::StretchedChild(root, "ShopPurchaseFbk");
  ShopPurchaseFbk::Build(feedback);
  // Stays hidden until OnTransactionComplete enables it.
  feedback.SetActive(false);
  popup.m_shopPurchaseFbk = feedback.GetComponent<ShopPurchaseFbk>();
}

// With the default sizes, three cells of 280, two gaps of 20 and the left padding of 20 take 900
// of the 920 available. Widening the cells or kRowLength needs the page width to follow.
void ShopPopup::BuildRow(engine::GameObject& root) {
  const SceneData& data = Data();
  const engine::Vector2 vRow{data.Float("ShopPopup.PageWidth", 920), data.Float("ShopItem.Height", 400)};
  shop_views::Sized(root, vRow);
  auto& layout = root.AddComponent<engine::ui::HorizontalLayoutGroup>();
  layout.SetChildAlignment(engine::ui::TextAnchor::MiddleLeft);
  layout.SetChildForceExpand(false, false);
  layout.SetSpacing(data.Float("ShopPopup.CellSpacing", 20));
  layout.SetPadding({data.Float("ShopPopup.RowPadding", 20), 0, 0, 0});
}

// Reads the same size keys as ShopItemPopup::Build, so a blank takes exactly a cell's room; it
// draws nothing.
void ShopPopup::BuildEmptyPlace(engine::GameObject& root) {
  const SceneData& data = Data();
  shop_views::Sized(root, {data.Float("ShopItem.Width", 280), data.Float("ShopItem.Height", 400)});
}
