/*
 * Runs the tutorial bubble: its text, the bobbing tip, an optional name entry and a dark
 * background that blocks the screen. The longer Setup calls the shorter one for text and
 * placement, then decides on blocking, and a routine may type the text out over several frames.
 * Presses on the background or the bubble reach OnTutoValidation, which first completes unfinished
 * text and then closes through ValidateTuto. A name step closes only after the backend has
 * accepted the name. m_bReadyToPress, m_bTyping and the background's enabled state link these
 * paths.
 */
#include "screens/tutorial/FTUEPopupHud.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "account/backend/NetworkBDDManager.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvUtf16.h"

namespace {

std::string WithPlayerName(std::string sText) {
  const std::string sMark = "%PLAYERNAME%";
  const std::string sName = PlayerData::instance()->playerName();
  // The search resumes behind the inserted name, so a name that itself contains the mark is not
  // expanded again, which could otherwise loop forever.
  for (auto at = sText.find(sMark); at != std::string::npos; at = sText.find(sMark, at + sName.size()))
    sText.replace(at, sMark.size(), sName);
  return sText;
}

// Used as a visible-character limit that stands for the whole text, both when nothing is typed out
// and when typing is cut short.
constexpr int kAllCharacters = 99999;
constexpr std::string_view kScreensData = "SceneData/Screens";
constexpr const char* kBounceTrigger = "Toasty_bounce";

}  // namespace

// Resets what an earlier bubble left behind: callback, typing routine and blocking background. The
// other overload must therefore call this one before it stores its callback and enables the
// background.
void FTUEPopupHud::Setup(const std::string& sTxtId, engine::Vector3 vPos, TutorialManager::popupTipPosition tipPosition,
                         bool bInput) {
  m_onTutoValidationDlg = nullptr;
  // The name entry has a label of its own, so only one of the two texts is on show.
  if (m_label) m_label->gameObject().SetActive(!bInput);
  const std::string sText = WithPlayerName(qvLanguageManager::instance()->GetString(sTxtId));
  if (engine::ui::Text* target = bInput ? m_Inputlabel.Get() : m_label.Get()) {
    target->SetText(sText);
    target->SetMaxVisibleCharacters(kAllCharacters);
  }
  m_bReadyToPress = true;
  // The former routine has to end before a new one starts, or both would set the visible length of
  // the text.
  StopTyping();
  if (m_bProgressiveText) {
    m_bReadyToPress = false;
    m_bTyping = true;
    m_progressiveTextRoutine = StartRoutine(ProgressiveText(bInput));
  }
  // Start time of the tip's movement. The cases without movement replace it with -1, which Update
  // takes as a sign to leave the tip alone.
  m_fAnimationTimer = static_cast<float>(context().time().time());
  if (m_popupBkg) m_popupBkg->SetEnabled(false);
  float fStart = 0, fEnd = 0;
  using Tip = TutorialManager::popupTipPosition;
  switch (tipPosition) {
    case Tip::Down:
      // Taking the absolute value first lets the tip position alone decide the direction, whatever
      // sign the range has.
      fStart = -std::abs(m_fMinY);
      fEnd = -std::abs(m_fMaxY);
      if (m_tip) {
        m_tip->SetActive(true);
        m_tip->transform().SetLocalScale({1, 1, 1});
      }
      break;
    case Tip::Up:
      fStart = std::abs(m_fMinY);
      fEnd = std::abs(m_fMaxY);
      if (m_tip) {
        m_tip->SetActive(true);
        // The tip's image is drawn pointing down, so a negative y scale turns it upwards.
        m_tip->transform().SetLocalScale({1, -1, 1});
      }
      break;
    case Tip::None:
      if (m_tip) m_tip->SetActive(false);
      m_fAnimationTimer = -1;
      break;
    // The tip keeps the visibility, flip and place it already has; the body is still moved.
    case Tip::StayInPlace:
      m_fAnimationTimer = -1;
      break;
  }
  // The body stands beside its tip, above a tip that points down and below one that points up,
  // so that it covers nothing of what the tip points at. The body's origin is its centre: its
  // half height goes between the two.
  float fBodyOffset = 0;
  if (tipPosition == Tip::Down || tipPosition == Tip::Up) {
    const auto* body = m_popupRoot ? engine::ui::RectTransform::Of(*m_popupRoot) : nullptr;
    const float fHalfHeight = body != nullptr ? body->size().y * 0.5f : 0;
    fBodyOffset = tipPosition == Tip::Down ? fHalfHeight : -fHalfHeight;
  }
  // The tip is a child of the body, so its range is taken relative to the body's centre. For Down
  // with the defaults 40, 80 and a height of 300, fStart is -40, fEnd -80 and the offset 150,
  // which gives a range from -190 to -230.
  m_fMoveMinY = fStart - fBodyOffset;
  m_fMoveMaxY = fEnd - fBodyOffset;
  // Only the tip follows vPos.x, while the body stays at x 0. In the example above the body goes
  // to vPos.y + 60 + 150, so the tip swings from 20 above vPos.y to 20 below it.
  if (m_popupRoot) m_popupRoot->transform().SetPosition({0, vPos.y - (fStart + fEnd) * 0.5f + fBodyOffset, vPos.z});
  if (m_tip && tipPosition != Tip::StayInPlace) m_tip->transform().SetLocalPosition({vPos.x, m_fMoveMinY, 0});
}

void FTUEPopupHud::Setup(const TutorialManager::TutorialData& tutoData, engine::Vector3 vPos,
                         std::vector<FtueHighlightedObject> ftueHighlightList,
                         std::function<void()> onTutoValidationDlg) {
  const bool bInput = tutoData.m_validationAction == TutorialManager::validationAction::nameEnter;
  Setup(tutoData.m_sPopupTxt, vPos, tutoData.m_tipPosition, bInput);
  if (m_inputRoot && m_validButton) {
    m_inputRoot->SetActive(bInput);
    if (m_nameInput) {
      // The current name is put in without notifying, so OnNameChange does not run and the button
      // disabled below stays so until the player edits the text.
      m_nameInput->SetTextWithoutNotify(PlayerData::instance()->playerName());
      m_nameInput->SetInteractable(true);
    }
    m_validButton->SetInteractable(false);
  }
  // Asking to block is not enough: the step must also end by validation, come with a callback or
  // lift some objects. Otherwise the background would hold the screen while a press on it led
  // nowhere.
  const bool bBlock =
      tutoData.m_bPopupBlockInput && (tutoData.m_endTutorialType == TutorialManager::endTutorialType::tutoValidation ||
                                      onTutoValidationDlg || !ftueHighlightList.empty());
  if (bBlock && m_popupBkg) {
    m_popupBkg->SetEnabled(true);
    // Kept for HideHiglight, which needs each object's former parent and sibling index to put it
    // back.
    m_ftueHighlightList = std::move(ftueHighlightList);
    // Lifted above the dark background where they stand on screen, so they stay visible and usable.
    for (const FtueHighlightedObject& lifted : m_ftueHighlightList)
      if (lifted.m_root != nullptr) lifted.m_root->SetParent(&m_popupBkg->transform(), true);
    // Stored only for a blocking bubble; in the other case the callback is dropped and will not
    // run.
    m_onTutoValidationDlg = std::move(onTutoValidationDlg);
  } else if (m_popupBkg) {
    m_popupBkg->SetEnabled(false);
  }
  if (m_pressToContinueObject) m_pressToContinueObject->SetActive(false);
}

// Safe to call when nothing is being typed. It leaves the visible length as it is, so a caller
// that wants the whole text must reveal it.
void FTUEPopupHud::StopTyping() {
  if (m_progressiveTextRoutine) StopRoutine(m_progressiveTextRoutine);
  m_progressiveTextRoutine = {};
  m_bTyping = false;
}

engine::Routine FTUEPopupHud::ProgressiveText(bool bInput) {
  engine::ui::Text* label = bInput ? m_Inputlabel.Get() : m_label.Get();
  if (label != nullptr) label->SetMaxVisibleCharacters(0);
  // One frame, so that the text's layout is known.
  co_await engine::NextFrame();
  // Field and button stay hidden while the text above them is typed, and return when it is
  // complete.
  if (bInput) SetNameEntryShown(false);
  // Without a label the total is 0, so the loop, which uses the pointer unchecked, is never
  // entered.
  const int nTotal = label != nullptr ? label->characterCount() : 0;
  float fCounter = 0;
  while (fCounter < static_cast<float>(nTotal)) {
    // The counter keeps fractions between frames. At 10 characters a second and frames of 0.05 s
    // it grows by 0.5, so a new character appears every second frame.
    fCounter += static_cast<float>(context().time().deltaTime()) * m_charBySecond;
    label->SetMaxVisibleCharacters(std::min(nTotal, static_cast<int>(fCounter)));
    if (fCounter >= static_cast<float>(nTotal)) break;
    co_await engine::NextFrame();
  }
  // The routine is ending by itself, so the handle is only cleared; going through StopTyping would
  // stop the routine from inside.
  m_bTyping = false;
  m_progressiveTextRoutine = {};
  if (bInput)
    SetNameEntryShown(true);
  else
    CheckSetReadyToPress();
}

// The input root itself stays active, which keeps its label visible and lets OnTutoValidation
// still recognise a name step.
void FTUEPopupHud::SetNameEntryShown(bool bShown) {
  if (m_nameInput) m_nameInput->gameObject().SetActive(bShown);
  if (m_validButton) m_validButton->gameObject().SetActive(bShown);
}

void FTUEPopupHud::CheckSetReadyToPress() {
  // Typing waits at least one frame before it gets here, by which time Setup has settled whether
  // the background blocks.
  if (!IsBlocking()) return;
  if (m_pressToContinueObject) m_pressToContinueObject->SetActive(true);
  m_bReadyToPress = true;
}

void FTUEPopupHud::HideHiglight() {
  for (const FtueHighlightedObject& lifted : m_ftueHighlightList) {
    if (lifted.m_root == nullptr) continue;
    // Passing true keeps the object where it stands on screen, as when it was lifted. The parent
    // comes first, because a sibling index counts among that parent's children.
    lifted.m_root->SetParent(lifted.m_normalParent, true);
    lifted.m_root->SetSiblingIndex(lifted.m_nParentChildId);
  }
  // Emptying the list makes a further call do nothing, instead of moving the objects again.
  m_ftueHighlightList.clear();
}

void FTUEPopupHud::OnTutoValidation() {
  const bool bStepEnded = PlayerData::instance()->CheckEndTutorial(TutorialManager::endTutorialType::tutoValidation);
  // A press counts only if it ends the tutorial step or if someone waits for the callback.
  if (!bStepEnded && !m_onTutoValidationDlg) return;
  // A name step cannot be pressed away: it has to go through OnValid.
  if (m_inputRoot && m_inputRoot->activeSelf()) return;
  if (m_bReadyToPress) {
    ValidateTuto();
    return;
  }
  // The first press during typing shows the whole text and the next one closes the bubble, so no
  // text is skipped by a hasty press.
  if (m_bTyping) {
    StopTyping();
    if (m_label) m_label->SetMaxVisibleCharacters(kAllCharacters);
    if (m_Inputlabel) m_Inputlabel->SetMaxVisibleCharacters(kAllCharacters);
    CheckSetReadyToPress();
  }
}

void FTUEPopupHud::ValidateTuto() {
  // Lifted objects are children of the background at this point, so they must return to their own
  // parents before the popup is hidden, or they would vanish with it.
  HideHiglight();
  HudManager::instance()->HideFTUEPopup();
  // A copy is called, because the callback may open the next bubble, and Setup would then clear
  // the member while its function is still running.
  if (const auto cbk = m_onTutoValidationDlg) cbk();
}

void FTUEPopupHud::OnInstructorPress() {
  if (m_instructorAnimator) m_instructorAnimator->SetTrigger(kBounceTrigger);
}

void FTUEPopupHud::OnNameChange(const std::string& sName) {
  // The length is counted in UTF-16 units, not bytes: an accented letter such as é counts as one,
  // and a character outside the basic plane as two.
  if (m_validButton)
    m_validButton->SetInteractable(qvUtf16::CountUnits(sName) >= static_cast<std::size_t>(kMinNameLength));
}

void FTUEPopupHud::OnValid() {
  auto* backend = context().scene().FindObjectOfType<NetworkBDDManager>();
  // Leaving before the mask is shown matters, since only the two answer callbacks take it down
  // again.
  if (backend == nullptr || !m_nameInput) return;
  HudManager::instance()->ShowWaitingMask();
  // Both callbacks are set before the request goes out, so that its answer finds them.
  backend->onUserUpdateNameCbk([this] { OnEndUpdateNameCbk(); });
  backend->onChangeNameFailCbk([this] { OnUpdateNameFailCbk(); });
  backend->UserUpdateName(m_nameInput->text());
  if (m_validButton) m_validButton->SetInteractable(false);
  m_nameInput->SetInteractable(false);
}

void FTUEPopupHud::OnEndUpdateNameCbk() {
  HudManager::instance()->HideWaitingMask();
  // The step is over, so the callbacks go before ValidateTuto hides the bubble.
  ForgetNameCallbacks();
  if (m_inputRoot) m_inputRoot->SetActive(false);
  ValidateTuto();
}

void FTUEPopupHud::OnUpdateNameFailCbk() {
  HudManager::instance()->HideWaitingMask();
  ForgetNameCallbacks();
  if (!m_nameInput) return;
  m_nameInput->SetInteractable(true);
  // Works out the button's state again from the text still in the field, so the player can correct
  // the name or send it once more.
  OnNameChange(m_nameInput->text());
}

// The callbacks hold a pointer to this bubble, so they must not stay with the backend once the
// answer is in.
void FTUEPopupHud::ForgetNameCallbacks() {
  if (auto* backend = context().scene().FindObjectOfType<NetworkBDDManager>()) {
    backend->onUserUpdateNameCbk(nullptr);
    backend->onChangeNameFailCbk(nullptr);
  }
}

// The background's enabled state is itself the flag, so nothing else has to be kept in step with
// it.
bool FTUEPopupHud::IsBlocking() const { return m_popupBkg && m_popupBkg->enabled(); }

void FTUEPopupHud::Awake() {
  // These paths must match the names given in BuildBubble. Only the instructor's bubble has
  // Popup/Instructor; for the plain one that lookup finds nothing and is skipped.
  for (const char* path : {"Bkg", "Popup"})
    if (auto* child = gameObject().transform().Find(path))
      if (auto* button = child->gameObject().GetComponent<engine::ui::Button>())
        button->onClick().Add(*this, [this] { OnTutoValidation(); });
  if (auto* child = gameObject().transform().Find("Popup/Instructor"))
    if (auto* button = child->gameObject().GetComponent<engine::ui::Button>())
      button->onClick().Add(*this, [this] { OnInstructorPress(); });
  if (m_nameInput) m_nameInput->onValueChanged().Add(*this, [this](const std::string& sName) { OnNameChange(sName); });
  if (m_validButton) m_validButton->onClick().Add(*this, [this] { OnValid(); });
}

// The tip bobs along its range by the curve, one cycle per cycle time, from the bubble's show.
void FTUEPopupHud::Update() {
  // A cycle time of zero or less would break the division below. Comparing a float with -1 is
  // exact here, as that very value was stored.
  if (m_fAnimationTimer == -1 || !m_tip || m_fTipAnimationCycleTime <= 0) return;
  const float fElapsed = static_cast<float>(context().time().time()) - m_fAnimationTimer;
  // The phase runs from 0 up to 1 and starts over: with a cycle of 1 s, 2.25 s after the show it
  // is 0.25.
  const float fPhase = std::fmod(fElapsed, m_fTipAnimationCycleTime) / m_fTipAnimationCycleTime;
  engine::Vector3 vPos = m_tip->transform().localPosition();
  // A curve value of 0 gives the start of the range and 1 its end, so in Setup's example the tip
  // goes from -190 to -230. Its x is left as Setup placed it.
  vPos.y = m_fMoveMinY + m_tipAnimationCurve.Evaluate(fPhase) * (m_fMoveMaxY - m_fMoveMinY);
  m_tip->transform().SetLocalPosition(vPos);
}

void FTUEPopupHud::Build(engine::GameObject& root) { BuildBubble(root, false); }
void FTUEPopupHud::BuildInstructor(engine::GameObject& root) { BuildBubble(root, true); }

// Both templates share this layout; bInstructor adds the figure with its bounce and picks which
// setting turns typing on.
void FTUEPopupHud::BuildBubble(engine::GameObject& root, bool bInstructor) {
  const SceneData& data = SceneData::Of(kScreensData);
  const auto languages = qvLanguageManager::instance();
  hud_widgets::Stretch(root);
  auto& hud = root.AddComponent<FTUEPopupHud>();
  engine::GameObject& bkg = hud_widgets::StretchedChild(root, "Bkg");
  hud.m_popupBkg = &hud_widgets::AddImage(bkg, engine::Color{0, 0, 0, 0.6f});
  bkg.AddComponent<engine::ui::Button>();
  const engine::Vector2 vBubble{data.Float("FTUEPopupHud.Width", 900), data.Float("FTUEPopupHud.Height", 300)};
  engine::GameObject& popup = hud_widgets::Child(root, "Popup", {0, 0}, vBubble);
  hud_widgets::AddImage(popup);
  popup.AddComponent<engine::ui::Button>();
  hud.m_popupRoot = &popup;
  hud.m_label = &hud_widgets::AddLabel(popup, "Label", {0, 0}, {vBubble.x - 40, vBubble.y - 40});
  engine::GameObject& tip = hud_widgets::Child(popup, "Tip", {0, -vBubble.y / 2}, {80, 60});
  // The tip and the hint below take no raycasts, so a press on them goes to what lies behind.
  hud_widgets::AddImage(tip).SetRaycastTarget(false);
  hud.m_tip = &tip;
  hud.m_fMinY = data.Float("FTUEPopupHud.TipMinY", 40);
  hud.m_fMaxY = data.Float("FTUEPopupHud.TipMaxY", 80);
  hud.m_fTipAnimationCycleTime = data.Duration("FTUEPopupHud.TipCycle", 1);
  // Out and back once per cycle, easing at both ends.
  hud.m_tipAnimationCurve = engine::AnimationCurve::EaseInOut(0, 0, 0.5f, 1);
  hud.m_tipAnimationCurve.AddKey(engine::Keyframe{1, 0, 0, 0});
  // The setting is a number used as a switch: typing is on for a value other than 0 and off by
  // default.
  hud.m_bProgressiveText = data.Float(bInstructor ? "FTUEPopupHud.InstructorTyping" : "FTUEPopupHud.TipTyping", 0) != 0;
  hud.m_charBySecond = data.Float("FTUEPopupHud.CharBySecond", 10);
  engine::GameObject& hint =
      hud_widgets::Child(popup, "PressToContinue", {vBubble.x / 2 - 80, -vBubble.y / 2 + 30}, {60, 60});
  hud_widgets::AddImage(hint).SetRaycastTarget(false);
  hint.SetActive(false);
  hud.m_pressToContinueObject = &hint;
  // The first visit's name entry: its own text above the field and the button that sends it.
  engine::GameObject& input = hud_widgets::Child(popup, "Input", {0, 0}, vBubble);
  hud.m_Inputlabel = &hud_widgets::AddLabel(input, "Label", {0, 70}, {vBubble.x - 40, 120});
  engine::GameObject& field = hud_widgets::Child(input, "Name", {-120, -70}, {460, 100});
  hud_widgets::AddImage(field);
  auto& nameInput = field.AddComponent<engine::ui::InputField>();
  nameInput.SetTextComponent(&hud_widgets::AddLabel(field, "Text", {0, 0}, {440, 90}));
  hud.m_nameInput = &nameInput;
  auto& valid = hud_widgets::AddButton(input, "Valid", {260, -70}, {220, 100});
  hud_widgets::AddLabel(valid.gameObject(), "Label", {0, 0}, {220, 100})
      .SetText(languages->GetString("str_tuto_nameValid"));
  hud.m_validButton = &valid;
  // Hidden until Setup meets a name step.
  input.SetActive(false);
  hud.m_inputRoot = &input;
  if (bInstructor) {
    auto& figure = hud_widgets::AddButton(popup, "Instructor", {-vBubble.x / 2 + 90, vBubble.y / 2 + 90}, {180, 180});
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->AddTrigger(kBounceTrigger);
    controller->AddState("Idle", 0);
    controller->AddState("Bounce", data.Duration("FTUEPopupHud.BounceTime", 0.4f));
    // The bounce can start from any state; once its time is over, the second transition leads back
    // to Idle.
    controller->AddAnyStateTransition("Bounce").When(kBounceTrigger);
    controller->AddTransition("Bounce", "Idle").AtEnd();
    hud.m_instructorAnimator = &hud_widgets::AddAnimator(figure.gameObject(), controller);
  }
}

// Lists what a bubble needs to show its text and tip. The name field, its button, the hint and the
// instructor's animator are not listed, and the methods test these before use.
std::vector<std::string> FTUEPopupHud::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_label", m_label);
  RequireField(missing, "m_Inputlabel", m_Inputlabel);
  RequireField(missing, "m_popupRoot", m_popupRoot);
  RequireField(missing, "m_tip", m_tip);
  RequireField(missing, "m_popupBkg", m_popupBkg);
  return missing;
}
