#include "screens/main_place/HeaderHud.h"

#include "account/design/Customisation.h"
#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "flow/states/GameMainPlaceState.h"
#include "flow/states/GameStateMachine.h"
#include "flow/states/StateSupport.h"

void HeaderHud::SetText(TextSlot eSlot, const std::string& sText) {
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
  SetButtonEnable(false);
}

void HeaderHud::SetLevel(int nLevel) { SetText(Level, std::to_string(nLevel + 1)); }
void HeaderHud::SetName(const std::string& sName) { SetText(Name, sName); }
void HeaderHud::SetTitle(const std::string& sTitleId) { SetText(Title, Customisation::GetTitle(sTitleId)); }

void HeaderHud::SetBlason(const std::string& sBlasonId) {
  if (!m_blasonImg) return;
  if (const auto sprite = Customisation::GetBlason(sBlasonId)) m_blasonImg->SetSprite(sprite);
}

void HeaderHud::SetEnergy(int nEnergy) {
  SetText(Energy, std::to_string(nEnergy) + "/" + std::to_string(PlayerData::instance()->maxEnergy()));
}

void HeaderHud::SetBlasonPicture(std::shared_ptr<const engine::Texture2D> tex) {
  if (!m_blasonImg || !tex) return;
  m_blasonImg->SetSprite(engine::ui::Sprite::Create(tex->name(), tex->width(), tex->height()));
}

void HeaderHud::SetButtonEnable(bool bEnable) {
  m_bBtnEnable = bEnable;
  for (auto& button : m_headerBtns)
    if (button) button->SetInteractable(bEnable);
}

void HeaderHud::OnEnergyAddBtn() {
  if (const auto cbk = m_onEnergyAddCbk) cbk();
}

void HeaderHud::OnGemsAddBtn() {
  if (const auto cbk = m_onGemsAddCbk) cbk();
}

void HeaderHud::Awake() {
  Refresh();
  const auto player = PlayerData::instance();
  player->m_onNameChange.Add(*this, [this](const std::string& sName) { SetName(sName); });
  player->m_onEnergyChange.Add(*this, [this](int nEnergy) { SetEnergy(nEnergy); });
  player->customisation().m_onBlasonChange.Add(*this, [this](const std::string& sId) { SetBlason(sId); });
  player->customisation().m_onTitleChange.Add(*this, [this](const std::string& sId) { SetTitle(sId); });
  player->m_onLevelChange.Add(*this, [this](int nLevel) { SetLevel(nLevel); });
  if (m_headerBtns[0]) m_headerBtns[0]->onClick().Add(*this, [this] { OnEnergyAddBtn(); });
  if (m_headerBtns[1]) m_headerBtns[1]->onClick().Add(*this, [this] { OnGemsAddBtn(); });
}

void HeaderHud::Update() {
  const GameStateMachine* machine = CurrentStateMachine();
  const bool bEnable = machine != nullptr && machine->IsCurrentStateOfType<GameMainPlaceState>() &&
                       !HudManager::instance()->IsPopupShown() && PlayerData::instance()->IsFTUEEnded();
  if (bEnable != m_bBtnEnable) SetButtonEnable(bEnable);
}

void HeaderHud::Build(engine::GameObject& root) {
  auto& rect = root.AddComponent<engine::ui::RectTransform>();
  rect.SetAnchors({0, 1}, {1, 1});
  rect.SetPivot({0.5f, 1});
  rect.SetSizeDelta({0, 200});
  auto& hud = root.AddComponent<HeaderHud>();
  hud_widgets::AddImage(hud_widgets::StretchedChild(root, "Bar"), engine::Color{0.2f, 0.15f, 0.3f, 0.9f});
  const std::pair<TextSlot, engine::Vector2> labels[] = {{Level, {-470, 0}},       {Name, {-300, 30}},
                                                         {Title, {-300, -40}},     {Energy, {0, 0}},
                                                         {SoftCurrency, {220, 0}}, {HardCurrency, {420, 0}}};
  const char* names[] = {"Level", "Name", "Title", "Energy", "Coins", "Gems"};
  for (const auto& [eSlot, vPos] : labels)
    hud.m_texts[static_cast<std::size_t>(eSlot)] = &hud_widgets::AddLabel(root, names[eSlot], vPos, {180, 60});
  hud.m_blasonImg = &hud_widgets::AddImage(hud_widgets::Child(root, "Blason", {-400, 0}, {120, 120}));
  hud.m_headerBtns[0] = &hud_widgets::AddButton(root, "EnergyAdd", {90, 0}, {60, 60});
  hud.m_headerBtns[1] = &hud_widgets::AddButton(root, "GemsAdd", {500, 0}, {60, 60});
}

std::vector<std::string> HeaderHud::MissingFields() const {
  std::vector<std::string> missing;
  for (const auto& text : m_texts) RequireField(missing, "m_texts", text);
  RequireField(missing, "m_blasonImg", m_blasonImg);
  for (const auto& button : m_headerBtns) RequireField(missing, "m_headerBtns", button);
  return missing;
}
