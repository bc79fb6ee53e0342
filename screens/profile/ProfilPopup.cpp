/*
 * Runs the player's home popup: name, paid rename, shop banner and three tabs of customisation.
 * Build creates the widgets and pages from the kTabs table, Awake wires them and subscribes to the
 * player's data, and OnEnable refreshes what may differ between two shows. m_currentTabs holds the
 * selected tab and changes only in SelectTab, which also tells each page whether it is the
 * selected one. Both ways out, ClosePopup and GoToShop, first send the player's data to the
 * backend.
 */
#include "screens/profile/ProfilPopup.h"

#include "account/backend/NetworkBDDManager.h"
#include "account/game/GameConstants.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/sound/SoundSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "screens/profile/ChangeNamePopup.h"
#include "screens/profile/ProfilBannerAd.h"
#include "screens/profile/ProfilTab.h"
#include "screens/shop/ShopPopup.h"
#include "screens/shop/ShopViews.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvTools.h"

namespace {

using Tab = ProfilPopup::profilTabs;
using Batiment = IMainPlaceMenu::placeBatiment;

constexpr std::string_view kScreensData = "SceneData/Screens";

// One row per tab, read by the loops that wire, reset, check and build the tabs. sName also forms
// the object names: Blasons gives BlasonsToggle and BlasonsTab. A new tab needs a row here and one
// in the handlers table of Awake.
struct TabInfo {
  Tab eTab;
  const char* sName;
  const char* sTitleKey;
  void (*build)(engine::GameObject&);
};
const TabInfo kTabs[] = {{Tab::blasons, "Blasons", "str_profil_tab_blasons", &BlasonTab::Build},
                         {Tab::title, "Titles", "str_profil_tab_titles", &TitleTab::Build},
                         {Tab::emoticone, "Emoticones", "str_profil_tab_emoticones", &EmoticoneTab::Build}};

}  // namespace

// --- Lifecycle -----------------------------------------------------------------------------------

void ProfilPopup::Awake() {
  MainPlacePopup::Awake();
  m_placeBatimentPopup = Batiment::home;
  const std::shared_ptr<PlayerData> player = PlayerData::instance();
  SetName(player->playerName());
  for (const TabInfo& info : kTabs)
    if (ProfilTab* profilTab = m_tabArray[info.eTab].Get()) {
      profilTab->Init();
      profilTab->Reset();
    }
  // The player's data may outlive this popup, so the callback holds a Ref and tests it. The token
  // is kept for OnDestroy, which removes the callback.
  const engine::Ref<ProfilPopup> self(this);
  m_customToken = player->AddCustomAcquisitionCallback([self](GameItem::CustoType eType, const std::string& sId) {
    if (self) self->OnCustomisationAcquisition(eType, sId);
  });
  // Selected before the toggle handlers are attached, and marked as the first selection so that
  // opening plays no switch sound.
  SelectTab(Tab::blasons, true);
  player->m_onNameChange.Add(*this, [this](const std::string& sName) { SetName(sName); });

  const std::pair<Tab, void (ProfilPopup::*)()> handlers[] = {{Tab::blasons, &ProfilPopup::OnBlasons},
                                                              {Tab::title, &ProfilPopup::OnTitles},
                                                              {Tab::emoticone, &ProfilPopup::OnEmoticones}};
  for (const auto& [eTab, handler] : handlers)
    if (engine::ui::Toggle* toggle = m_tabToggle[eTab].toggle.Get())
      toggle->onValueChanged().Add(*this, [this, handler = handler](bool bOn) {
        // A switch within the group also reports the toggle that goes off; only the one that goes
        // on may select a page.
        if (bOn) (this->*handler)();
      });
  if (m_changeNameBtn) m_changeNameBtn->onClick().Add(*this, [this] { OnChangeName(); });
  if (auto* shop = gameObject().transform().Find("Panel/ShopButton"))
    if (auto* button = shop->gameObject().GetComponent<engine::ui::Button>())
      button->onClick().Add(*this, [this] { GoToShop(); });
  // The paths must match the children built for each tab page, and a tab without an info button is
  // passed over. The lambda holds a Ref because the page is an object of its own.
  for (const TabInfo& info : kTabs)
    if (ProfilTab* profilTab = m_tabArray[info.eTab].Get())
      if (auto* infoButton = profilTab->gameObject().transform().Find("Collection/InfoButton"))
        if (auto* button = infoButton->gameObject().GetComponent<engine::ui::Button>())
          button->onClick().Add(*this, [profilTab = engine::Ref<ProfilTab>(profilTab)] {
            if (profilTab) profilTab->OpenCollectionInfos();
          });

  // The rename popup is created once as a child and kept hidden. Its own OnEnable loads the
  // current name again whenever OnChangeName activates it.
  if (engine::GameObject* rename = context().scene().Instantiate(m_changeNamePopupPrefab, &gameObject().transform())) {
    m_changeNamePopup = rename->GetComponent<ChangeNamePopup>();
    rename->SetActive(false);
  }
  if (m_changeNameBtnLabel) {
    std::string sLabel = qvLanguageManager::instance()->GetString("str_profil_changeName");
    qvTools::ReplaceAll(sLabel, "%COST%", std::to_string(GameConstants::CHANGENAME_COST));
    m_changeNameBtnLabel->SetText(std::move(sLabel));
  }
}

// Whether the player has a name and whether the shop is available can change between two shows, so
// both are read here and not in Awake. Emotes and titles are locked together while the shop is
// unavailable.
void ProfilPopup::OnEnable() {
  for (const TabInfo& info : kTabs)
    if (ProfilTab* profilTab = m_tabArray[info.eTab].Get()) profilTab->Reset();
  const std::shared_ptr<PlayerData> player = PlayerData::instance();
  player->CheckEndTutorial(TutorialManager::endTutorialType::goHome);
  if (m_changeNameBtn) m_changeNameBtn->SetInteractable(!player->IsNameEmpty());
  const bool bAvailable = player->bIsShopAvailable();
  ShowTabLocked(Tab::emoticone, bAvailable);
  ShowTabLocked(Tab::title, bAvailable);
}

void ProfilPopup::OnDestroy() {
  // The validity test comes first because PlayerData may already be gone when this popup is
  // destroyed.
  if (PlayerData::IsInstanceValid()) PlayerData::instance()->RemoveCustomAcquisitionCallback(m_customToken);
}

void ProfilPopup::ShowTabLocked(profilTabs eTab, bool bAvailable) {
  // Locked maps to index 0 and available to 1, so both arrays must hold the locked value first, as
  // Build fills them: a text alpha of 0.4 by default when locked, 1 when open.
  const std::size_t n = bAvailable ? 1 : 0;
  const TabToogle& record = m_tabToggle[eTab];
  if (record.toggle) record.toggle->SetInteractable(bAvailable);
  if (record.image) record.image->SetColor(m_toggleColors[n]);
  if (record.text) record.text->SetAlpha(m_toggleTextAlpha[n]);
}

// --- Name and tabs -------------------------------------------------------------------------------

void ProfilPopup::SetName(const std::string& sName) {
  if (!m_playerNameText) return;
  // The limit shortens only what is displayed; the stored name is left as it is.
  const auto nMax = static_cast<std::size_t>(SceneData::Of(kScreensData).Float("ProfilPopup.NameMaxLength", 20));
  std::string sText = qvLanguageManager::instance()->GetString("str_profil_houseOwner");
  // The name is the player's own typing: shown as written, never as markup.
  qvTools::ReplaceAll(sText, "%NAME%", shop_views::ShowAsWritten(sName, nMax));
  m_playerNameText->SetText(std::move(sText));
}

// Goes through all the pages, not just the new one, so the page selected before is switched off in
// the same pass.
void ProfilPopup::SelectTab(profilTabs eTab, bool bFirst) {
  if (!bFirst) engine::CurrentSoundSystem().PlayOneShot(kSwitchTabSound);
  m_currentTabs = eTab;
  for (const TabInfo& info : kTabs)
    if (ProfilTab* profilTab = m_tabArray[info.eTab].Get()) profilTab->SetSelected(info.eTab == eTab);
}

void ProfilPopup::OnTab(profilTabs eTab) {
  // Choosing the current tab again neither plays the sound nor selects its page anew.
  if (eTab != m_currentTabs) SelectTab(eTab, false);
}

void ProfilPopup::OnCustomisationAcquisition(GameItem::CustoType custoType, const std::string& sCustoId) {
  using Custo = GameItem::CustoType;
  // The four emote types and the title type are named one by one; any other type ends up in the
  // blason tab, so a new emote type must be added to this test.
  Tab eTab = Tab::blasons;
  if (custoType == Custo::Emoticone || custoType == Custo::EmoticoneHero || custoType == Custo::EmoticoneExtra ||
      custoType == Custo::EmoticoneWinter)
    eTab = Tab::emoticone;
  else if (custoType == Custo::Title)
    eTab = Tab::title;
  if (ProfilTab* profilTab = m_tabArray[eTab].Get()) profilTab->AddElement(custoType, sCustoId);
}

// --- Buttons -------------------------------------------------------------------------------------

void ProfilPopup::OnChangeName() {
  if (!m_changeNamePopup) return;
  // The balance is checked before the popup opens, but the device's copy is reduced only after the
  // backend accepts the name, in ChangeNamePopup::OnEndUpdateNameCbk.
  if (PlayerData::instance()->CheckEnoughCurrency(GameConstants::CHANGENAME_COST))
    m_changeNamePopup->gameObject().SetActive(true);
}

// Sends without checking whether anything changed, and does nothing when the scene has no backend
// object.
void ProfilPopup::SendWornCustomisation() {
  if (auto* backend = context().scene().FindObjectOfType<NetworkBDDManager>()) backend->UserUpdateDatas();
}

void ProfilPopup::ClosePopup() {
  // Sent before the base class starts closing, while the popup is still fully in place.
  SendWornCustomisation();
  MainPlacePopup::ClosePopup();
}

// Leaving for the shop skips the close, so what was worn here is sent on the way.
void ProfilPopup::GoToShop() {
  SendWornCustomisation();
  HudManager* hud = HudManager::instance();
  // The home popup goes before the shop is shown, and the tab is chosen last because the shop must
  // exist for that. If GetPopup finds none, the selection is skipped.
  hud->HideDirectlyPopup(Batiment::home);
  hud->ShowPopup(Batiment::shop);
  if (auto* shop = hud->GetPopup<ShopPopup>(Batiment::shop)) shop->SelectToggle(ShopPopup::shopTabs::custo);
}

// --- Template ------------------------------------------------------------------------------------

std::vector<std::string> ProfilPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_playerNameText", m_playerNameText);
  // The names carry no tab, so the same entry can appear up to three times, once for each tab that
  // lacks it.
  for (const TabInfo& info : kTabs) {
    RequireField(missing, "m_tabArray", m_tabArray[info.eTab]);
    RequireField(missing, "m_tabToggle.toggle", m_tabToggle[info.eTab].toggle);
    RequireField(missing, "m_tabToggle.image", m_tabToggle[info.eTab].image);
    RequireField(missing, "m_tabToggle.text", m_tabToggle[info.eTab].text);
  }
  RequireField(missing, "m_changeNameBtn", m_changeNameBtn);
  RequireField(missing, "m_changeNameBtnLabel", m_changeNameBtnLabel);
  // The prefab is held as a template name, so the check is that the name is not empty.
  RequireField(missing, "m_changeNamePopupPrefab", !m_changeNamePopupPrefab.empty());
  RequireField(missing, "m_bannerAd", m_bannerAd);
  return missing;
}

void ProfilPopup::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(kScreensData);
  MainPlacePopup::BuildPanel(root, Batiment::home);
  auto& popup = root.AddComponent<ProfilPopup>();
  popup.m_placeBatimentPopup = Batiment::home;
  popup.m_changeNamePopupPrefab = ChangeNamePopup::kTemplateName;
  popup.m_toggleColors = {engine::Color{0.5f, 0.5f, 0.5f}, engine::Color::White()};
  popup.m_toggleTextAlpha = {data.Float("ProfilPopup.LockedTextAlpha", 0.4f), 1.0f};
  // BuildPanel has to come before this line, as the rest of the layout hangs under Panel.
  engine::GameObject& panel = root.transform().Find("Panel")->gameObject();
  const auto languages = qvLanguageManager::instance();

  // The house: the owner's name, the rename button and the way to the shop.
  const float fNameY = data.Float("ProfilPopup.NameY", 520);
  popup.m_playerNameText = &hud_widgets::AddRichLabel(panel, "PlayerName", {-120, fNameY}, {640, 110});
  auto& rename = hud_widgets::AddButton(panel, "ChangeNameButton", {300, fNameY}, {300, 110});
  popup.m_changeNameBtn = &rename;
  popup.m_changeNameBtnLabel = &hud_widgets::AddRichLabel(rename.gameObject(), "Label", {0, 0}, {290, 100});
  const float fBannerY = data.Float("ProfilPopup.BannerY", 360);
  engine::GameObject& banner = hud_widgets::Child(panel, "BannerAd", {-160, fBannerY}, {560, 180});
  ProfilBannerAd::Build(banner);
  // Fetched after ProfilBannerAd::Build, which is what adds the component to the object.
  popup.m_bannerAd = banner.GetComponent<ProfilBannerAd>();
  // Awake finds this button as Panel/ShopButton, so the name and the parent must stay as they are.
  auto& shop = hud_widgets::AddButton(panel, "ShopButton", {300, fBannerY}, {300, 140});
  hud_widgets::AddLabel(shop.gameObject(), "Label", {0, 0}, {290, 130})
      .SetText(languages->GetString("str_profil_shop"));

  // The tab buttons in a row, one tab on at a time; the blason tab is never locked.
  const float fToggleY = data.Float("ProfilPopup.TabsY", 200);
  const engine::Vector2 vToggle{data.Float("ProfilPopup.TabWidth", 290), data.Float("ProfilPopup.TabHeight", 110)};
  engine::GameObject& tabs = hud_widgets::Child(panel, "Tabs", {0, fToggleY}, {3 * vToggle.x, vToggle.y});
  auto& group = tabs.AddComponent<engine::ui::ToggleGroup>();
  const float fPageY = data.Float("ProfilPopup.PageY", -270);
  // The middle tab sits at 0 and the others one width to each side: -290, 0 and 290 by default, in
  // a row 870 wide.
  for (std::size_t n = 0; n < std::size(kTabs); ++n) {
    const TabInfo& info = kTabs[n];
    engine::GameObject& toggleObject = hud_widgets::Child(tabs, std::string(info.sName) + "Toggle",
                                                          {(static_cast<float>(n) - 1.0f) * vToggle.x, 0}, vToggle);
    auto& image = hud_widgets::AddImage(toggleObject);
    auto& toggle = toggleObject.AddComponent<engine::ui::Toggle>();
    toggle.SetGroup(&group);
    // Set without notifying, and on the same tab that Awake selects, so the lit button and the
    // visible page agree from the start.
    toggle.SetIsOnWithoutNotify(info.eTab == Tab::blasons);
    auto& label = hud_widgets::AddLabel(toggleObject, "Label", {0, 0}, vToggle);
    label.SetText(languages->GetString(info.sTitleKey));
    // The label covers the whole toggle and must let taps through to it.
    label.SetRaycastTarget(false);
    popup.m_tabToggle[info.eTab] = {&toggle, &image, &label};
    engine::GameObject& page =
        hud_widgets::Child(panel, std::string(info.sName) + "Tab", {0, fPageY},
                           {data.Float("ProfilTab.Width", 920), data.Float("ProfilTab.Height", 860)});
    // The row's build function adds the concrete tab, which is then fetched through its base type
    // ProfilTab, so the order of these two lines matters.
    info.build(page);
    popup.m_tabArray[info.eTab] = page.GetComponent<ProfilTab>();
  }
}
