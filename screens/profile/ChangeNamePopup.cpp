/*
 * Carries a paid rename from typing to the backend's answer. OnEnable resets the popup each time
 * it is shown, OnNameChange enables the confirm button while the text is acceptable, and OnConfirm
 * locks the controls behind the waiting mask, registers two callbacks and sends the name. Either
 * answer lifts the mask and drops the callbacks, then closes the popup or gives the controls back.
 */
#include "screens/profile/ChangeNamePopup.h"

#include "account/backend/NetworkBDDManager.h"
#include "account/game/GameConstants.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvTools.h"
#include "toolkit/qvUtf16.h"

namespace {
constexpr std::string_view kScreensData = "SceneData/Screens";
}  // namespace

// Length is counted in UTF-16 units: an emoji that takes a surrogate pair counts as two, so with
// one letter it reaches the minimum of 3. The comparison is exact, so a change of case alone makes
// a new name.
bool ChangeNamePopup::IsAcceptableName(const std::string& sName, const std::string& sPreviousName) {
  return sName != sPreviousName && qvUtf16::CountUnits(sName) >= static_cast<std::size_t>(kMinNameUnits);
}

void ChangeNamePopup::OnNameChange(const std::string& sName) {
  if (m_validButton) m_validButton->SetInteractable(IsAcceptableName(sName, m_previousName));
}

void ChangeNamePopup::OnConfirm() {
  NetworkBDDManager* backend = Backend();
  // This test comes before the mask and the locks, so leaving here has nothing to undo.
  if (backend == nullptr || !m_nameInput) return;
  HudManager::instance()->ShowWaitingMask();
  // The answer may arrive after the popup is destroyed, so the callbacks hold a Ref and test it
  // instead of keeping a bare pointer.
  const engine::Ref<ChangeNamePopup> self(this);
  backend->onUserUpdateNameCbk([self] {
    if (self) self->OnEndUpdateNameCbk();
  });
  backend->onChangeNameFailCbk([self] {
    if (self) self->OnFailUpdateNameCbk();
  });
  // Nothing can be sent twice while the request is out.
  if (m_validButton) m_validButton->SetInteractable(false);
  m_nameInput->SetInteractable(false);
  // Sent last: even an immediate answer then finds its callback registered, and the locks above
  // cannot undo what the answer has unlocked.
  backend->UserChangeName(m_nameInput->text());
}

void ChangeNamePopup::OnClose() { gameObject().SetActive(false); }

void ChangeNamePopup::OnEndUpdateNameCbk() {
  HudManager::instance()->HideWaitingMask();
  ForgetCallbacks();
  // The backend has charged the price; the device's copy follows without another request.
  PlayerData::instance()->inventory().RemoveItemValue(
      GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Real), GameConstants::CHANGENAME_COST, true);
  OnClose();
}

// Lack of gems closes the popup (the info popup says why); any other refusal gives the field
// back with what was typed, so the player may try again or close.
void ChangeNamePopup::OnFailUpdateNameCbk() {
  HudManager::instance()->HideWaitingMask();
  ForgetCallbacks();
  if (m_nameInput) m_nameInput->SetInteractable(true);
  const std::shared_ptr<PlayerData> player = PlayerData::instance();
  const int nGems =
      player->inventory().GetItemValue(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Real));
  // The balance held on the device decides, not a reason given by the backend. A player with
  // exactly the price keeps the popup open.
  if (nGems < GameConstants::CHANGENAME_COST) {
    OnClose();
    return;
  }
  // The button was disabled on sending; running the rule again enables it only if the kept text is
  // still acceptable.
  if (m_nameInput) OnNameChange(m_nameInput->text());
}

NetworkBDDManager* ChangeNamePopup::Backend() const { return context().scene().FindObjectOfType<NetworkBDDManager>(); }

// Clears both callbacks whichever answer came, since the other would otherwise stay registered on
// the backend object.
void ChangeNamePopup::ForgetCallbacks() {
  if (NetworkBDDManager* backend = Backend()) {
    backend->onUserUpdateNameCbk(nullptr);
    backend->onChangeNameFailCbk(nullptr);
  }
}

void ChangeNamePopup::Awake() {
  if (m_nameInput) m_nameInput->onValueChanged().Add(*this, [this](const std::string& sName) { OnNameChange(sName); });
  if (m_validButton) m_validButton->onClick().Add(*this, [this] { OnConfirm(); });
  if (auto* close = gameObject().transform().Find("Window/CloseButton"))
    if (auto* button = close->gameObject().GetComponent<engine::ui::Button>())
      button->onClick().Add(*this, [this] { OnClose(); });
}

void ChangeNamePopup::OnEnable() {
  // Read at each show, because the name may have changed since the last one.
  m_previousName = PlayerData::instance()->playerName();
  if (m_nameInput) {
    m_nameInput->SetInteractable(true);
    // Set without notifying, so OnNameChange does not run; disabling the button below gives the
    // same result as the rule, which refuses the unchanged name.
    m_nameInput->SetTextWithoutNotify(m_previousName);
  }
  if (m_validButton) m_validButton->SetInteractable(false);
  if (m_buttonText) {
    std::string sLabel = qvLanguageManager::instance()->GetString("str_profil_changeName");
    qvTools::ReplaceAll(sLabel, "%COST%", std::to_string(GameConstants::CHANGENAME_COST));
    m_buttonText->SetText(std::move(sLabel));
  }
}

std::vector<std::string> ChangeNamePopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_nameInput", m_nameInput);
  RequireField(missing, "m_validButton", m_validButton);
  RequireField(missing, "m_buttonText", m_buttonText);
  return missing;
}

void ChangeNamePopup::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(kScreensData);
  const engine::Vector2 vWindow{data.Float("ChangeNamePopup.Width", 860), data.Float("ChangeNamePopup.Height", 560)};
  const float fClose = data.Float("MainPlacePopup.CloseSize", 120);
  const auto languages = qvLanguageManager::instance();
  hud_widgets::Stretch(root);
  // Full-screen backing: the profile under the rename takes no taps.
  hud_widgets::AddImage(root, engine::Color{0, 0, 0, 0.5f});
  engine::GameObject& window = hud_widgets::Child(root, "Window", {0, 0}, vWindow);
  hud_widgets::AddImage(window);
  // Narrowed by the close button's size on both sides, so the title stays centred and clear of it:
  // 860 - 2 * 120 = 620 wide by default.
  hud_widgets::AddLabel(window, "Title", {0, vWindow.y / 2 - 70}, {vWindow.x - 2 * fClose, 100})
      .SetText(languages->GetString("str_profil_changeNameTitle"));
  hud_widgets::AddButton(window, "CloseButton", {vWindow.x / 2 - fClose / 2 - 20, vWindow.y / 2 - fClose / 2 - 20},
                         {fClose, fClose});
  engine::GameObject& field =
      hud_widgets::Child(window, "Name", {0, data.Float("ChangeNamePopup.FieldY", 20)}, {vWindow.x - 120, 110});
  hud_widgets::AddImage(field);
  auto& input = field.AddComponent<engine::ui::InputField>();
  input.SetTextComponent(&hud_widgets::AddLabel(field, "Text", {0, 0}, {vWindow.x - 140, 100}));
  // The field enforces the upper limit; IsAcceptableName checks only the lower one.
  input.SetCharacterLimit(static_cast<int>(data.Float("ChangeNamePopup.CharacterLimit", 16)));
  auto& confirm = hud_widgets::AddButton(window, "ConfirmButton", {0, data.Float("ChangeNamePopup.ConfirmY", -170)},
                                         {data.Float("ChangeNamePopup.ConfirmWidth", 420), 130});
  auto& label = hud_widgets::AddRichLabel(confirm.gameObject(), "Label", {0, 0}, {400, 120});
  auto& popup = root.AddComponent<ChangeNamePopup>();
  popup.m_nameInput = &input;
  popup.m_validButton = &confirm;
  popup.m_buttonText = &label;
}
