/*
 * Shows the player's identity, energy and currencies in the bar at the top of the screen and keeps
 * them current. Refresh reads the whole state from PlayerData and EventManager; Awake calls it
 * once and then subscribes to the separate changes, so each later event updates just its own part.
 * Update decides each frame whether the header buttons may be pressed, with m_bBtnEnable holding
 * the last decision. Clicks on the energy and gem buttons go out through callbacks, while the
 * special currency button opens its popup directly. HomeButton, at the end, follows the player's
 * blason in the same read-then-subscribe way.
 */
#include "screens/main_place/HeaderHud.h"

#include <cstdio>

#include "account/backend/NetworkBDDManager.h"
#include "account/design/Customisation.h"
#include "account/party/EventInfo.h"
#include "account/party/EventManager.h"
#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "flow/hud/IPopups.h"
#include "flow/states/GameMainPlaceState.h"
#include "flow/states/GameStateMachine.h"
#include "flow/states/StateSupport.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

std::string Text(const std::string& sKey) { return qvLanguageManager::instance()->GetString(sKey); }

// Replaces the first occurrence alone; a text without the placeholder comes back unchanged, so a
// translation that leaves it out still displays.
std::string Replace(std::string sText, std::string_view sFrom, const std::string& sTo) {
  const auto n = sText.find(sFrom);
  if (n != std::string::npos) sText.replace(n, sFrom.size(), sTo);
  return sText;
}

int CurrencyValue(GameItem::Currency eCurrency) {
  return PlayerData::instance()->inventory().GetItemValue(GameItem::ItemType::Currency, static_cast<int>(eCurrency));
}

}  // namespace

void HeaderHud::SetText(TextSlot eSlot, const std::string& sText) {
  // The slot is used directly as the array index and must be a real label slot. A label that is
  // not set is skipped.
  if (auto& label = m_texts[static_cast<std::size_t>(eSlot)]) label->SetText(sText);
}

void HeaderHud::Refresh() {
  const auto player = PlayerData::instance();
  PlayerInventory& inventory = player->inventory();
  SetLevel(player->levelInfos().nLevel());
  SetName(player->playerName());
  SetTitle(player->titleId());
  SetBlason(player->blasonId());
  SetEnergy(inventory.GetItemValue(GameItem::ItemType::Energy, 0));
  SetText(SoftCurrency, std::to_string(inventory.GetItemValue(GameItem::ItemType::Currency,
                                                              static_cast<int>(GameItem::Currency::Virtual))));
  SetText(HardCurrency, std::to_string(inventory.GetItemValue(GameItem::ItemType::Currency,
                                                              static_cast<int>(GameItem::Currency::Real))));
  // Zero shows the "energy full" text until the next timer event brings the real remaining time.
  SetEnergyTimer(0);
  // Buttons are switched off with the stored flag, so the next Update sees a difference and
  // switches them on again if the state allows it.
  SetButtonEnable(false);
  CheckUnlimitedLifeGame();
  CheckSpecialCurrency();
}

// Levels are counted from zero in the data and from one on screen: level 0 reads "1".
void HeaderHud::SetLevel(int nLevel) { SetText(Level, std::to_string(nLevel + 1)); }
void HeaderHud::SetName(const std::string& sName) { SetText(Name, sName); }
void HeaderHud::SetTitle(const std::string& sTitleId) { SetText(Title, Customisation::GetTitle(sTitleId)); }

void HeaderHud::SetBlason(const std::string& sBlasonId) {
  if (!m_blasonImg) return;
  // An id without a picture leaves the previous blason in place. The sparkles are looked up
  // separately and are left as they are when the dictionary has no such blason.
  if (const auto sprite = Customisation::GetBlason(sBlasonId)) m_blasonImg->SetSprite(sprite);
  if (const auto blason = Customisation::BLASONS_DICTIONARY().Find(sBlasonId))
    blason->CheckIfSparkles(m_blasonfxSparkles, m_blasonImg->transform(),
                            HudManager::instance()->blasonfxSparklesPrefab(HudManager::SparklesSize::small));
}

std::string HeaderHud::TimerText(int nEnergyTimer) {
  // Negative time counts as zero. Minutes are not turned into hours: 125 seconds gives "02:05" and
  // 3600 gives "60:00".
  const int nTimer = nEnergyTimer < 0 ? 0 : nEnergyTimer;
  char sBuffer[32];
  std::snprintf(sBuffer, sizeof sBuffer, "%02d:%02d", nTimer / 60, nTimer % 60);
  return sBuffer;
}

void HeaderHud::SetEnergyTimer(int nEnergyTimer) {
  if (!m_energyRemainTimeTxt) return;
  // Exactly zero means full. A negative value is not full: it goes through TimerText and shows
  // "00:00" inside the timer text.
  m_energyRemainTimeTxt->SetText(nEnergyTimer == 0
                                     ? Text("str_header_energyFull")
                                     : Replace(Text("str_header_energyTimer"), "%VALUE%", TimerText(nEnergyTimer)));
}

void HeaderHud::CheckUnlimitedLifeGame() {
  if (m_energyRoot) m_energyRoot->SetActive(!PlayerData::instance()->IsUnlimitedEnergyGame());
}

void HeaderHud::CheckSpecialCurrency() {
  const auto events = EventManager::instance();
  const GameItem::Currency eCurrency = events->GetCurrentSpecialCurrency();
  // Count stands for "no special currency now": the whole block is hidden and its old texts are
  // left alone, since they are written again before it is next shown.
  if (eCurrency == GameItem::Currency::Count) {
    if (m_specialCurrencyObject) m_specialCurrencyObject->SetActive(false);
    return;
  }
  if (m_specialCurrencyValueText) m_specialCurrencyValueText->SetText(std::to_string(CurrencyValue(eCurrency)));
  if (m_specialCurrencyObject) m_specialCurrencyObject->SetActive(true);
  const auto event = events->GetCurrentEvent();
  // With a currency but no current event, the date placeholder is replaced by nothing rather than
  // left visible.
  if (m_specialCurrencyInfoText)
    m_specialCurrencyInfoText->SetText(
        Replace(Text("str_specialcurrency_headertext"), "%DATE%", event ? event->GetEndDateString() : std::string()));
}

void HeaderHud::CheckSpecialCurrencyUpdate(GameItem::Currency eCurrency) {
  // Changes to a currency that is not the current special one are dropped, or they would overwrite
  // the number on display. Visibility and end date are not touched here; CheckSpecialCurrency
  // handles those.
  if (eCurrency != EventManager::instance()->GetCurrentSpecialCurrency()) return;
  if (m_specialCurrencyValueText) m_specialCurrencyValueText->SetText(std::to_string(CurrencyValue(eCurrency)));
}

void HeaderHud::OnItemValueChangedCallback(GameItem::ItemType eType, int nIndex, int nValue, int, bool) {
  // Energy and the two standing currencies use the new value handed in; any other currency is read
  // again from the inventory. Among the custom items just the kid pack matters, because it can
  // change whether energy is unlimited.
  switch (eType) {
    case GameItem::ItemType::Custom:
      if (nIndex == static_cast<int>(GameItem::CustoType::KidPack)) CheckUnlimitedLifeGame();
      return;
    case GameItem::ItemType::Energy:
      SetEnergy(nValue);
      return;
    case GameItem::ItemType::Currency:
      if (nIndex == static_cast<int>(GameItem::Currency::Real))
        SetText(HardCurrency, std::to_string(nValue));
      else if (nIndex == static_cast<int>(GameItem::Currency::Virtual))
        SetText(SoftCurrency, std::to_string(nValue));
      else
        CheckSpecialCurrencyUpdate(static_cast<GameItem::Currency>(nIndex));
      return;
    default:
      return;
  }
}

// Both arguments are ignored, so the header is rebuilt from PlayerData even when the error flag is
// set. The buttons go off as part of Refresh and wait for the next Update.
void HeaderHud::OnUserUpdate(bool, const std::string&) { Refresh(); }

void HeaderHud::OnSpecialCurrencyBtn() {
  engine::GameObject* popup = HudManager::instance()->ShowNoMainPlacePopup(NoMainPlacePopup::specialCurrency, true);
  // If no popup opened, or it lacks the expected interface, there is nothing to set up.
  if (auto* currency = popup != nullptr ? popup->GetComponent<ISpecialCurrencyPopup>() : nullptr) currency->Setup();
}

void HeaderHud::SetEnergy(int nEnergy) {
  // Shown as current over maximum: 5 with a maximum of 30 reads "5/30". The maximum is read at
  // each call, so a change of the maximum alone appears with the next energy update.
  SetText(Energy, std::to_string(nEnergy) + "/" + std::to_string(PlayerData::instance()->maxEnergy()));
}

void HeaderHud::SetBlasonPicture(std::shared_ptr<const engine::Texture2D> tex) {
  // A null texture keeps the picture already shown.
  if (!m_blasonImg || !tex) return;
  m_blasonImg->SetSprite(engine::ui::Sprite::Create(tex->name(), tex->width(), tex->height()));
}

void HeaderHud::SetButtonEnable(bool bEnable) {
  // The flag must change together with the buttons: Update compares against it and would otherwise
  // miss a needed switch.
  m_bBtnEnable = bEnable;
  for (auto& button : m_headerBtns)
    if (button) button->SetInteractable(bEnable);
}

void HeaderHud::OnEnergyAddBtn() {
  // The callback is copied before the call, so it may replace m_onEnergyAddCbk while it runs.
  // Unset, the click does nothing.
  if (const auto cbk = m_onEnergyAddCbk) cbk();
}

void HeaderHud::OnGemsAddBtn() {
  if (const auto cbk = m_onGemsAddCbk) cbk();
}

void HeaderHud::Awake() {
  // Everything is filled in first, since the subscriptions below report later changes, not the
  // present values.
  Refresh();
  const auto player = PlayerData::instance();
  player->m_onNameChange.Add(*this, [this](const std::string& sName) { SetName(sName); });
  player->m_onEnergyChange.Add(*this, [this](int nEnergy) { SetEnergy(nEnergy); });
  player->customisation().m_onBlasonChange.Add(*this, [this](const std::string& sId) { SetBlason(sId); });
  player->customisation().m_onTitleChange.Add(*this, [this](const std::string& sId) { SetTitle(sId); });
  player->m_onLevelChange.Add(*this, [this](int nLevel) { SetLevel(nLevel); });
  player->m_onEnergyTimerChange.Add(*this, [this](int nTimer) { SetEnergyTimer(nTimer); });
  player->m_onEndFTUE.Add(*this, [this] { CheckUnlimitedLifeGame(); });
  // Unlike the events above, which are given this object as owner, the inventory returns a token.
  // It is kept for OnDestroy, and the checked reference covers a call arriving after the header
  // has gone.
  m_itemToken = player->inventory().AddCallback(
      [self = engine::Ref<HeaderHud>(this)](GameItem::ItemType eType, int nIndex, int nValue, int nOld, bool bAdd) {
        if (self) self->OnItemValueChangedCallback(eType, nIndex, nValue, nOld, bAdd);
      });
  // A scene without the backend object is accepted: the header then lives on the change events
  // alone. This callback is not removed in OnDestroy, so the reference test inside it is what
  // protects against a destroyed header.
  if (auto* backend = gameObject().scene().FindObjectOfType<NetworkBDDManager>(true))
    backend->onEndUserGotCbk([self = engine::Ref<HeaderHud>(this)](bool bError, const std::string& sName) {
      if (self) self->OnUserUpdate(bError, sName);
    });
  if (m_headerBtns[EnergyAdd]) m_headerBtns[EnergyAdd]->onClick().Add(*this, [this] { OnEnergyAddBtn(); });
  if (m_headerBtns[GemsAdd]) m_headerBtns[GemsAdd]->onClick().Add(*this, [this] { OnGemsAddBtn(); });
  if (m_headerBtns[SpecialCurrency])
    m_headerBtns[SpecialCurrency]->onClick().Add(*this, [this] { OnSpecialCurrencyBtn(); });
}

void HeaderHud::OnDestroy() {
  if (m_itemToken) PlayerData::instance()->inventory().RemoveCallback(m_itemToken);
  // Clearing the token makes a second call harmless.
  m_itemToken = {};
}

void HeaderHud::Update() {
  const GameStateMachine* machine = CurrentStateMachine();
  // All conditions must hold: the main place is the current state, no popup is open and the
  // tutorial has ended. They are polled, so a button reacts within a frame of any of them
  // changing.
  const bool bEnable = machine != nullptr && machine->IsCurrentStateOfType<GameMainPlaceState>() &&
                       !HudManager::instance()->IsPopupShown() && PlayerData::instance()->IsFTUEEnded();
  // The buttons are touched on a change of the result, not every frame.
  if (bEnable != m_bBtnEnable) SetButtonEnable(bEnable);
}

void HeaderHud::Build(engine::GameObject& root) {
  auto& rect = root.AddComponent<engine::ui::RectTransform>();
  // Anchored along the parent's top edge with the pivot on top: the bar takes the full width, as
  // its size delta is 0 there, and hangs 200 down.
  rect.SetAnchors({0, 1}, {1, 1});
  rect.SetPivot({0.5f, 1});
  rect.SetSizeDelta({0, 200});
  auto& hud = root.AddComponent<HeaderHud>();
  hud_widgets::AddImage(hud_widgets::StretchedChild(root, "Bar"), engine::Color{0.2f, 0.15f, 0.3f, 0.9f});
  // Side by side, none over another: the blason with the level under it, the name and title,
  // the energy with its button, the coins, the gems with their button.
  const struct {
    TextSlot eSlot;
    const char* sName;
    engine::Vector2 vPos, vSize;
  } labels[] = {{Level, "Level", {-465, -72}, {120, 44}},     {Name, "Name", {-255, 30}, {250, 60}},
                {Title, "Title", {-255, -40}, {250, 60}},     {Energy, "Energy", {0, 0}, {140, 60}},
                {SoftCurrency, "Coins", {220, 0}, {160, 60}}, {HardCurrency, "Gems", {385, 0}, {150, 60}}};
  // The slot picks the array entry, so the order of the table does not matter, but each label slot
  // needs a row here.
  for (const auto& label : labels)
    hud.m_texts[static_cast<std::size_t>(label.eSlot)] =
        &hud_widgets::AddLabel(root, label.sName, label.vPos, label.vSize);
  hud.m_blasonImg = &hud_widgets::AddImage(hud_widgets::Child(root, "Blason", {-465, 18}, {100, 100}));
  hud.m_headerBtns[EnergyAdd] = &hud_widgets::AddButton(root, "EnergyAdd", {105, 0}, {60, 60});
  hud.m_headerBtns[GemsAdd] = &hud_widgets::AddButton(root, "GemsAdd", {500, 0}, {60, 60});
  // The energy count and its timer hide together while energy is unlimited.
  engine::GameObject& energy = hud_widgets::Child(root, "EnergyGroup", {0, -60}, {220, 60});
  hud.m_energyRoot = &energy;
  // The count was made on the root in the row of labels; moving it under the group lets one
  // SetActive hide it with the timer. The flag keeps its place on screen, although the group sits
  // 60 lower. The add button stays on the root and is not hidden with them.
  hud.m_texts[Energy]->transform().SetParent(&energy.transform(), true);
  hud.m_energyRemainTimeTxt = &hud_widgets::AddLabel(energy, "EnergyTimer", {0, -10}, {220, 50});
  engine::GameObject& special = hud_widgets::Child(root, "SpecialCurrency", {300, -140}, {420, 70});
  hud.m_specialCurrencyObject = &special;
  hud.m_specialCurrencyValueText = &hud_widgets::AddLabel(special, "Value", {-120, 0}, {160, 60});
  hud.m_specialCurrencyInfoText = &hud_widgets::AddLabel(special, "Info", {80, 0}, {240, 60});
  hud.m_headerBtns[SpecialCurrency] = &hud_widgets::AddButton(special, "SpecialCurrencyButton", {180, 0}, {60, 60});
  // Hidden from the start; CheckSpecialCurrency shows it when a special currency is current.
  special.SetActive(false);
}

std::vector<std::string> HeaderHud::MissingFields() const {
  std::vector<std::string> missing;
  // Labels and buttons are checked entry by entry, all under the array's name, so that name can
  // appear several times without telling which slot is empty.
  for (const auto& text : m_texts) RequireField(missing, "m_texts", text);
  RequireField(missing, "m_blasonImg", m_blasonImg);
  RequireField(missing, "m_energyRoot", m_energyRoot);
  RequireField(missing, "m_energyRemainTimeTxt", m_energyRemainTimeTxt);
  RequireField(missing, "m_specialCurrencyObject", m_specialCurrencyObject);
  RequireField(missing, "m_specialCurrencyValueText", m_specialCurrencyValueText);
  RequireField(missing, "m_specialCurrencyInfoText", m_specialCurrencyInfoText);
  for (const auto& button : m_headerBtns) RequireField(missing, "m_headerBtns", button);
  return missing;
}

// --- HomeButton ----------------------------------------------------------------------------------

void HomeButton::Start() {
  // The present blason is applied first, because the event reports later changes alone.
  OnBlasonChange(PlayerData::instance()->blasonId());
  PlayerData::instance()->customisation().m_onBlasonChange.Add(*this,
                                                               [this](const std::string& sId) { OnBlasonChange(sId); });
}

void HomeButton::OnBlasonChange(const std::string& sBlasonId) {
  // The result goes to the images even if it is null, whereas the header's SetBlason keeps its old
  // picture in that case.
  const auto sprite = Customisation::GetBlason(sBlasonId);
  for (const auto& image : m_blasonImg)
    if (image) image->SetSprite(sprite);
}

std::vector<std::string> HomeButton::MissingFields() const {
  std::vector<std::string> missing;
  if (m_blasonImg.empty()) missing.emplace_back("m_blasonImg");
  return missing;
}

HomeButton& HomeButton::AddTo(engine::GameObject& home) {
  auto& button = home.AddComponent<HomeButton>();
  auto& image = hud_widgets::AddImage(hud_widgets::Child(home, "Blason", {0, 40}, {90, 90}));
  // The blason lies on the home button and must let clicks through to it.
  image.SetRaycastTarget(false);
  button.m_blasonImg.emplace_back(&image);
  return button;
}
