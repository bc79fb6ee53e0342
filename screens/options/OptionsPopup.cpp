/*
 * Runs the options popup: two sound switches, links to the support and legal pages, and a credits
 * panel that opens over the rest. Build creates the objects, and Awake finds the buttons again by
 * their paths and connects them, so names must agree between the two. Sound choices are stored in
 * PlayerData and read back at each enable. The credits are steered by one animator bool, whose
 * states raise the events that activate and deactivate the panel.
 */
#include "screens/options/OptionsPopup.h"

#include <memory>

#include "account/game/GameConstants.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/Toggle.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"
#include "screens/options/Credits.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {
constexpr std::string_view kScreensData = "SceneData/Screens";
constexpr const char* kDisplayBool = "Display";
}  // namespace

// The credits are told to close before the popup itself, so that Display is not left on for the
// next opening.
void OptionsPopup::ClosePopup() {
  CloseCredits();
  MainPlacePopup::ClosePopup();
}

void OptionsPopup::OnAmbToggle(bool bOn) { OnSoundToggle(SoundType::Amb, bOn); }
void OptionsPopup::OnSfxToggle(bool bOn) { OnSoundToggle(SoundType::Sfx, bOn); }

// Reached when a switch changes; OnEnable goes around it, so showing the popup does not write the
// settings back.
void OptionsPopup::OnSoundToggle(SoundType eType, bool bOn) {
  ShowSoundLabels(eType, bOn);
  PlayerData::instance()->SetActiveSound(eType, bOn);
}

// Index 0 is the "off" label and 1 the "on" label. They lie on top of each other, so exactly one
// has to be active.
void OptionsPopup::ShowSoundLabels(SoundType eType, bool bOn) {
  const auto& labels = eType == SoundType::Amb ? m_ambText : m_sfxText;
  for (std::size_t j = 0; j < labels.size(); ++j)
    if (labels[j]) labels[j]->SetActive(static_cast<int>(j) == (bOn ? 1 : 0));
}

// Gives null for an index other than 0 or 1.
const engine::GameObject* OptionsPopup::soundLabel(SoundType eType, int j) const {
  const auto& labels = eType == SoundType::Amb ? m_ambText : m_sfxText;
  return j >= 0 && j < 2 ? labels[static_cast<std::size_t>(j)].Get() : nullptr;
}

// Looks the window up by the name Credits::Build gives it, so the two must change together.
Credits* OptionsPopup::credits() const {
  if (!m_creditsPanel) return nullptr;
  auto* window = m_creditsPanel->transform().Find("Credits");
  return window != nullptr ? window->gameObject().GetComponent<Credits>() : nullptr;
}

void OptionsPopup::OnSupport() { StartRoutine(OpenURL(GameConstants::SUPPORT_URL())); }
void OptionsPopup::OnLegal() { StartRoutine(OpenURL(GameConstants::LEGAL_URL())); }

// The address is taken by value so that the coroutine owns it: it is used after the suspension,
// when a reference to the caller's temporary would dangle.
engine::Routine OptionsPopup::OpenURL(std::string sUrl) {
  // Waiting a frame lets the handling of the tap finish before the application is asked to open
  // the page.
  co_await engine::NextFrame();
  context().application().OpenURL(sUrl);
}

// Only sets the bool; the panel becomes active when the animator enters Appear and raises
// OnCreditsShown.
void OptionsPopup::OnCredits() {
  if (m_creditsAnimator) m_creditsAnimator->SetBool(kDisplayBool, true);
}

void OptionsPopup::CloseCredits() {
  if (m_creditsAnimator) m_creditsAnimator->SetBool(kDisplayBool, false);
}

void OptionsPopup::Awake() {
  MainPlacePopup::Awake();
  m_placeBatimentPopup = IMainPlaceMenu::placeBatiment::options;
  if (m_soundsToggle[Index(SoundType::Amb)])
    m_soundsToggle[Index(SoundType::Amb)]->onValueChanged().Add(*this, [this](bool bOn) { OnAmbToggle(bOn); });
  if (m_soundsToggle[Index(SoundType::Sfx)])
    m_soundsToggle[Index(SoundType::Sfx)]->onValueChanged().Add(*this, [this](bool bOn) { OnSfxToggle(bOn); });
  // Paths from the popup's root, matching the names given in Build. A path that is not found, or
  // has no button, is skipped without an error.
  const std::pair<const char*, void (OptionsPopup::*)()> buttons[] = {
      {"Panel/SupportButton", &OptionsPopup::OnSupport},
      {"Panel/LegalButton", &OptionsPopup::OnLegal},
      {"Panel/CreditsButton", &OptionsPopup::OnCredits},
      {"Panel/CreditsRoot/CreditsPanel/CloseCreditsButton", &OptionsPopup::CloseCredits},
  };
  if (m_creditsAnimator) {
    // The handlers are tied to the event names that Build adds to the Appear and Hidden states.
    m_creditsAnimator->AddEventHandler("OnCreditsShown", *this, [this] { ShowCreditsPanel(true); });
    m_creditsAnimator->AddEventHandler("OnCreditsHidden", *this, [this] { ShowCreditsPanel(false); });
  }
  for (const auto& [sPath, handler] : buttons)
    if (auto* child = gameObject().transform().Find(sPath))
      if (auto* button = child->gameObject().GetComponent<engine::ui::Button>())
        button->onClick().Add(*this, [this, handler = handler] { (this->*handler)(); });
}

// Switches the panel and not its parent, which holds the animator and has to stay active for
// Display to be followed.
void OptionsPopup::ShowCreditsPanel(bool bShown) {
  if (m_creditsPanel) m_creditsPanel->SetActive(bShown);
}

void OptionsPopup::OnEnable() {
  const auto& bActiveSounds = PlayerData::instance()->bActiveSounds();
  for (SoundType eType : {SoundType::Amb, SoundType::Sfx}) {
    const bool bOn = bActiveSounds[Index(eType)];
    // Set without notifying, as a normal change would call OnSoundToggle and store the value just
    // read. The labels therefore have to be set separately below.
    if (m_soundsToggle[Index(eType)]) m_soundsToggle[Index(eType)]->SetIsOnWithoutNotify(bOn);
    ShowSoundLabels(eType, bOn);
  }
}

std::vector<std::string> OptionsPopup::MissingFields() const {
  std::vector<std::string> missing;
  for (const auto& toggle : m_soundsToggle) RequireField(missing, "m_soundsToggle", toggle);
  for (const auto& label : m_ambText) RequireField(missing, "m_ambText", label);
  for (const auto& label : m_sfxText) RequireField(missing, "m_sfxText", label);
  RequireField(missing, "m_creditsAnimator", m_creditsAnimator);
  RequireField(missing, "m_creditsPanel", m_creditsPanel);
  return missing;
}

void OptionsPopup::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(kScreensData);
  MainPlacePopup::BuildPanel(root, IMainPlaceMenu::placeBatiment::options);
  auto& popup = root.AddComponent<OptionsPopup>();
  popup.m_placeBatimentPopup = IMainPlaceMenu::placeBatiment::options;
  // Relies on BuildPanel having run, since it is what creates "Panel" under the root.
  engine::GameObject& panel = root.transform().Find("Panel")->gameObject();
  const auto languages = qvLanguageManager::instance();
  // One row per sound type: its name, its switch and the switch's off and on labels.
  const struct {
    SoundType eType;
    const char* sName;
    const char* sTitleKey;
    float fY;
  } rows[] = {{SoundType::Amb, "Amb", "str_option_music", data.Float("OptionsPopup.AmbRowY", 360)},
              {SoundType::Sfx, "Sfx", "str_option_sfx", data.Float("OptionsPopup.SfxRowY", 160)}};
  const float fRowHeight = data.Float("OptionsPopup.RowHeight", 140);
  for (const auto& row : rows) {
    hud_widgets::AddLabel(panel, std::string(row.sName) + "Title", {-200, row.fY}, {400, fRowHeight})
        .SetText(languages->GetString(row.sTitleKey));
    engine::GameObject& toggleObject =
        hud_widgets::Child(panel, std::string(row.sName) + "Toggle", {250, row.fY}, {240, fRowHeight});
    hud_widgets::AddImage(toggleObject);
    popup.m_soundsToggle[Index(row.eType)] = &toggleObject.AddComponent<engine::ui::Toggle>();
    auto& labels = row.eType == SoundType::Amb ? popup.m_ambText : popup.m_sfxText;
    const char* keys[] = {"str_option_off", "str_option_on"};
    // The order of the keys fixes the order of the labels: 0 is off and 1 is on, as
    // ShowSoundLabels expects.
    for (std::size_t j = 0; j < labels.size(); ++j) {
      auto& label = hud_widgets::AddLabel(toggleObject, j == 0 ? "Off" : "On", {0, 0}, {240, fRowHeight});
      label.SetText(languages->GetString(keys[j]));
      labels[j] = &label.gameObject();
    }
  }
  const float fButtonWidth = data.Float("OptionsPopup.ButtonWidth", 600);
  const float fButtonHeight = data.Float("OptionsPopup.ButtonHeight", 130);
  const struct {
    const char* sName;
    const char* sKey;
    float fY;
  } buttons[] = {{"SupportButton", "str_option_support", data.Float("OptionsPopup.SupportY", -60)},
                 {"LegalButton", "str_option_legal", data.Float("OptionsPopup.LegalY", -220)},
                 {"CreditsButton", "str_option_credits", data.Float("OptionsPopup.CreditsY", -380)}};
  for (const auto& button : buttons) {
    // The names here are the last parts of the paths that Awake looks up.
    auto& press = hud_widgets::AddButton(panel, button.sName, {0, button.fY}, {fButtonWidth, fButtonHeight});
    hud_widgets::AddLabel(press.gameObject(), "Label", {0, 0}, {fButtonWidth, fButtonHeight})
        .SetText(languages->GetString(button.sKey));
  }
  // The credits panel shows while its animator's "Display" is on; the animator sits on a root
  // without a graphic, so that the hidden panel neither draws nor takes taps.
  engine::GameObject& creditsRoot = hud_widgets::StretchedChild(panel, "CreditsRoot");
  engine::GameObject& credits = hud_widgets::StretchedChild(creditsRoot, "CreditsPanel");
  hud_widgets::AddImage(credits);
  // Placed inside the panel, so it disappears together with the credits.
  hud_widgets::AddButton(credits, "CloseCreditsButton", {400, 620}, {120, 120});
  Credits::Build(credits);
  // Starts inactive, matching the Hidden state.
  credits.SetActive(false);
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddBool(kDisplayBool);
  const float fSlide = data.Duration("OptionsPopup.CreditsSlide", 0.3f);
  // The panel is switched off on entering Hidden, not at the start of Disappear, so it stays
  // visible while Disappear runs. With a slide of 0.3, closing deactivates it about 0.3 seconds
  // after Display goes off.
  controller->AddState("Hidden").AddEvent(0, "OnCreditsHidden");
  controller->AddState("Appear", fSlide).AddEvent(0, "OnCreditsShown");
  controller->AddState("Shown");
  controller->AddState("Disappear", fSlide);
  controller->AddTransition("Hidden", "Appear").When(kDisplayBool);
  controller->AddTransition("Appear", "Shown").AtEnd();
  // Display is not tested during Appear, so credits closed in that time first reach Shown and then
  // disappear.
  controller->AddTransition("Shown", "Disappear").When(kDisplayBool, engine::AnimatorConditionMode::IfNot);
  controller->AddTransition("Disappear", "Hidden").AtEnd();
  popup.m_creditsAnimator = &hud_widgets::AddAnimator(creditsRoot, controller);
  popup.m_creditsPanel = &credits;
}
