/*
 * Runs the joker phase of a round through one animator, whose timed events call back into the bar.
 * Show opens the phase and starts the fade-in; the end of that fade starts either the countdown or
 * the first-joker tutorial. Update drains the ring and calls Hide when time is up, and the end of
 * the fade-out reports the close to whoever called Show. A tap goes out through the onJoker
 * callback, and AddJokerPlayed later shows the badge and restarts the countdown. Two flags steer
 * this: one says whether taps count, the other whether the phase still runs.
 */
#include "flow/round/HudRoundJokerRoot.h"

#include <algorithm>
#include <memory>

#include "account/backend/NetworkBDDManager.h"
#include "account/game/GameParams.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/GameSingleton.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "flow/round/RoundSceneData.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

double Now() { return engine::Context::Require().time().time(); }
constexpr int kEqualsJoker = static_cast<int>(GameItem::JokerType::Equals);
constexpr int kDoublePointJoker = static_cast<int>(GameItem::JokerType::DoublePoint);

}  // namespace

// The event names must match those given to AddEvent in Build, because the strings are the only
// link between the animation and these methods.
void HudRoundJokerRoot::Awake() {
  m_animator = GetComponent<engine::Animator>();
  if (m_animator) {
    m_animator->AddEventHandler("OnJokerRootComeIn", *this, [this] { OnJokerRootComeIn(); });
    m_animator->AddEventHandler("OnJokerRootComeOut", *this, [this] { OnJokerRootComeOut(); });
    m_animator->AddEventHandler("ChangeText", *this, [this] { ChangeText(); });
  }
  // Each handler captures its own copy of n. The same number indexes the button and count arrays
  // and is cast to JokerType when the tap is sent.
  for (int n = 0; n < kJokerCount; ++n)
    if (auto& button = m_playerJokerBtn[static_cast<std::size_t>(n)])
      button->onClick().Add(*this, [this, n] { OnJokerButton(n); });
}

// An index out of range gives null, which ComputePositionForAnchor relies on when it passes -1 for
// an anchor that is not a joker.
engine::ui::Button* HudRoundJokerRoot::jokerButton(int nJoker) const {
  if (nJoker < 0 || nJoker >= kJokerCount) return nullptr;
  return m_playerJokerBtn[static_cast<std::size_t>(nJoker)].Get();
}

const engine::ui::RichTextLabel* HudRoundJokerRoot::jokerValue(int nJoker) const {
  if (nJoker < 0 || nJoker >= kJokerCount) return nullptr;
  return m_playerJokerValue[static_cast<std::size_t>(nJoker)].Get();
}

engine::Transform* HudRoundJokerRoot::playerJokerRoot(int nPlayer) const {
  if (nPlayer < 0 || nPlayer >= kPlayerCount) return nullptr;
  engine::GameObject* row = m_playerJokerRoot[static_cast<std::size_t>(nPlayer)].Get();
  return row != nullptr ? &row->transform() : nullptr;
}

// There is no range check here, so callers must pass an index below kJokerCount. A count of 0 is
// still written on the label but turns the button off, whatever bAllowed says.
void HudRoundJokerRoot::SetButton(int nJoker, int nCount, bool bAllowed) {
  if (auto& value = m_playerJokerValue[static_cast<std::size_t>(nJoker)]) value->SetText(std::to_string(nCount));
  if (auto& button = m_playerJokerBtn[static_cast<std::size_t>(nJoker)])
    button->SetInteractable(bAllowed && nCount > 0);
}

void HudRoundJokerRoot::Show(std::function<void()> onComeOutAction, std::function<int(GameItem::JokerType)> onJoker,
                             std::vector<int> nValues, int nLevelsGap) {
  if (m_animator) {
    // A hide trigger left over from an earlier phase would close the bar as soon as it reached its
    // Shown state.
    m_animator->ResetTrigger("hide");
    m_animator->SetTrigger("show");
  }
  // Taps stay off during the fade-in; OnJokerRootComeIn lets them through later by starting the
  // countdown.
  m_bIsPlayerInteractable = false;
  m_bIsPhaseOpen = true;
  m_pendingJokers.clear();
  if (m_txt) m_txt->SetText(qvLanguageManager::instance()->GetString("str_roundHud_selection"));
  if (m_countdownImg) m_countdownImg->SetFillAmount(0);
  m_onComeOutAction = std::move(onComeOutAction);
  m_onJoker = std::move(onJoker);
  const int nShown = std::min(static_cast<int>(nValues.size()), kJokerCount);
  // Equals is refused when nLevelsGap is 0: with a count of 1 its label reads 1 but the button
  // stays off. If nValues is shorter than kJokerCount, the remaining buttons keep their previous
  // state.
  for (int n = 0; n < nShown; ++n)
    SetButton(n, nValues[static_cast<std::size_t>(n)], n != kEqualsJoker || nLevelsGap != 0);
}

// Exit may have closed the phase while the fade-in was still playing, and then nothing starts. In
// a bot game with a first-joker tutorial pending, the countdown is held back so that the player
// can read the bubble without running out of time.
void HudRoundJokerRoot::OnJokerRootComeIn() {
  if (!m_bIsPhaseOpen) return;
  if (GameParams::IsJokerEnable() && BattleContext::instance()->IsBotGame()) {
    if (auto tuto = TutorialManager::GetTutoData(TutorialManager::tutoCondition::firstJoker).second) {
      SetupJokerTuto(std::move(tuto));
      return;
    }
  }
  StartCountdown();
}

// Always starts again from the full time, whatever was left, so a call during a running countdown
// extends the phase.
void HudRoundJokerRoot::StartCountdown() {
  m_fStartTimer = Now();
  m_bIsPlayerInteractable = true;
  if (m_countdownImg) m_countdownImg->SetFillAmount(1);
}

void HudRoundJokerRoot::Update() {
  if (!m_bIsPlayerInteractable) return;
  const double fElapsed = Now() - m_fStartTimer;
  // The frame that passes the limit only closes the bar; the ring and m_updateDlg are not updated
  // any more.
  if (fElapsed > PLAYER_INTERACTABLE_TIME) {
    Hide();
    return;
  }
  // The ratio goes from 0 to 1 while the ring empties: 2 seconds into a phase of 8 give 0.25 and a
  // fill of 0.75. With a length of 0 and no time elapsed the test above does not hide the bar, so
  // the division has to be avoided.
  const float fRatio = PLAYER_INTERACTABLE_TIME > 0 ? static_cast<float>(fElapsed / PLAYER_INTERACTABLE_TIME) : 1.0f;
  if (m_countdownImg) m_countdownImg->SetFillAmount(1 - fRatio);
  // The callback runs from a copy, so it may replace m_updateDlg while it is running.
  if (const auto cbk = m_updateDlg) cbk(fRatio);
}

void HudRoundJokerRoot::ChangeText() {
  if (m_txt) m_txt->SetText(qvLanguageManager::instance()->GetString("str_roundHud_jokerplay"));
}

// Handles a tap in two steps: a running tutorial may swallow it, then the joker is sent once. A
// tutorial lets taps in even though the countdown has not made the bar interactable.
void HudRoundJokerRoot::OnJokerButton(int nJokerType) {
  if (nJokerType < 0 || nJokerType >= kJokerCount) return;
  if (!m_bIsPlayerInteractable && !m_currentTuto) return;
  if (m_currentTuto) {
    const bool bJokerUse = m_currentTuto->m_endTutorialType == TutorialManager::endTutorialType::jokerUse;
    // While a tutorial is up, just one tap gets through: DoublePoint, in a step that ends with
    // jokerUse. Other taps are passed to the bubble as a validation and send no joker.
    if (nJokerType != kDoublePointJoker || !bJokerUse) {
      if (IFTUEPopupHud* bubble = HudManager::instance()->ftuePopupHud()) bubble->OnTutoValidation();
      return;
    }
    HudManager::instance()->HideFTUEPopup();
    if (m_currentTuto->m_tutoEndFlag != TutorialManager::tutoCondition::none) {
      GameSingleton* root = GameSingleton::SearchInstance();
      if (NetworkBDDManager* backend = root != nullptr ? root->networkManager() : nullptr)
        backend->SaveTutorialMaskDone(static_cast<int>(m_currentTuto->m_tutoEndFlag));
      else
        engine::LogWarning("HudRoundJokerRoot: no backend client, the first-joker flag is not saved");
    }
    m_currentTuto.reset();
    // The countdown starts when the joker comes back from the host.
    m_bIsPlayerInteractable = false;
  }
  // Exit clears this callback, so a tap arriving after it does nothing.
  if (!m_onJoker) return;
  // A tap before the host's echo must not send the same joker twice.
  if (!m_pendingJokers.insert(nJokerType).second) return;
  if (m_jokerFxAnimator) m_jokerFxAnimator->SetTrigger("JokerUsed");
  // Calling a copy keeps the function alive if the callback leads to Exit, which clears m_onJoker.
  const auto onJoker = m_onJoker;
  const int nLeft = onJoker(static_cast<GameItem::JokerType>(nJokerType));
  const auto& button = m_playerJokerBtn[static_cast<std::size_t>(nJokerType)];
  // The button's current state is passed back as bAllowed, so this can turn it off but not on.
  // Using the last joker returns 0 and disables the button.
  SetButton(nJokerType, nLeft, !button || button->interactable());
}

// Shows a joker played by either player. An unknown player or kind is logged and dropped before it
// can index an array or restart the countdown.
void HudRoundJokerRoot::AddJokerPlayed(int nPlayerId, GameItem::JokerType joker) {
  const int nJoker = static_cast<int>(joker);
  if (nPlayerId < 0 || nPlayerId >= kPlayerCount || nJoker < 0 || nJoker >= kJokerCount) {
    engine::LogWarning("HudRoundJokerRoot: joker " + std::to_string(nJoker) + " of player " +
                       std::to_string(nPlayerId) + " ignored");
    return;
  }
  // Every joker gives both players the full time again, but only while the phase still runs.
  if (m_bIsPhaseOpen) StartCountdown();
  engine::GameObject* parent = m_jokerAppearRoot ? m_jokerAppearRoot.Get() : &gameObject();
  engine::GameObject* badge =
      gameObject().scene().Instantiate(HudManager::instance()->jokerUIPrefab(), &parent->transform(), true);
  JokerUI* ui = badge != nullptr ? badge->GetComponent<JokerUI>() : nullptr;
  if (ui == nullptr) return;
  // The badge appears under the common parent first; the row passed here is where it goes once its
  // appear animation has ended.
  ui->SetJoker(joker, playerJokerRoot(nPlayerId));
  m_playedJokers.emplace_back(ui);
}

// Does nothing unless taps are on, so a second call cannot set the trigger again, and neither the
// fade-in nor a waiting tutorial is cut short. The close is reported later, when the fade-out
// reaches its last event.
void HudRoundJokerRoot::Hide() {
  if (!m_bIsPlayerInteractable) return;
  if (m_countdownImg) m_countdownImg->SetFillAmount(0);
  m_bIsPlayerInteractable = false;
  m_bIsPhaseOpen = false;
  if (m_animator) m_animator->SetTrigger("hide");
}

void HudRoundJokerRoot::OnJokerRootComeOut() {
  // Once per phase: the end of the choice is reported once.
  const auto cbk = std::exchange(m_onComeOutAction, nullptr);
  if (cbk) cbk();
}

// Starts the leave animation of the badges, newest first. Each one destroys itself when its
// animation ends, so the list can be emptied at once.
void HudRoundJokerRoot::CleanJokerPlayed() {
  for (auto it = m_playedJokers.rbegin(); it != m_playedJokers.rend(); ++it)
    if (*it) (*it)->MoveOff();
  m_playedJokers.clear();
}

// Shuts the bar down at once, without the hide animation and without reporting the close.
void HudRoundJokerRoot::Exit() {
  // SetupJokerTuto opens a bubble only for a tutorial with text, so only then is there one to
  // hide.
  if (m_currentTuto && !m_currentTuto->m_sPopupTxt.empty()) HudManager::instance()->HideFTUEPopup();
  m_currentTuto.reset();
  m_bIsPlayerInteractable = false;
  m_bIsPhaseOpen = false;
  // The state that opened the bar is leaving: nothing may call back into it.
  m_onComeOutAction = nullptr;
  m_onJoker = nullptr;
  engine::Scene& scene = gameObject().scene();
  // Badges that were already told to move off are no longer in m_playedJokers, but they can still
  // be found as children of a row.
  for (auto& row : m_playerJokerRoot) {
    if (!row) continue;
    for (engine::Transform* child : row->transform().children()) scene.Destroy(child->gameObject());
  }
  // Badges still on their way to a row would otherwise stay behind for the next round.
  for (auto& badge : m_playedJokers)
    if (badge) scene.Destroy(badge->gameObject());
  m_playedJokers.clear();
}

// Keeps the tutorial as the current one even when it has no text. In that case no bubble opens,
// yet OnJokerButton still filters taps by it.
void HudRoundJokerRoot::SetupJokerTuto(TutorialManager::TutoDataPtr tutoData) {
  m_currentTuto = std::move(tutoData);
  if (!m_currentTuto || m_currentTuto->m_sPopupTxt.empty()) return;
  std::function<void()> onValidation;
  if (m_currentTuto->m_endTutorialType == TutorialManager::endTutorialType::tutoValidation)
    onValidation = [self = engine::Ref<HudRoundJokerRoot>(this)] {
      if (self) self->SetupTutorialInfos();
    };
  HudManager::instance()->ShowFTUEPopup(*m_currentTuto,
                                        ComputePositionForAnchor(m_currentTuto->m_popupAnchor, m_currentTuto->m_vPos),
                                        ComputeHighlightList(m_currentTuto->m_xHighlightMask), std::move(onValidation));
}

// Moves on to the step named by the current one. With no name, or one that finds nothing, the
// current step stays in place.
void HudRoundJokerRoot::SetupTutorialInfos() {
  if (!m_currentTuto || m_currentTuto->m_sNextTutorial.empty()) return;
  if (auto next = TutorialManager::GetTutoData(m_currentTuto->m_sNextTutorial, false)) SetupJokerTuto(std::move(next));
}

engine::Vector3 HudRoundJokerRoot::ComputePositionForAnchor(TutorialManager::mainPlaceTutorialAnchor anchor,
                                                            engine::Vector3 vDefault) const {
  using Anchor = TutorialManager::mainPlaceTutorialAnchor;
  // An anchor that is not a joker leaves -1, finds no button and falls back to vDefault. A button
  // at height 100 puts the bubble at 400.
  int nJoker = -1;
  if (anchor == Anchor::Jokerx2) nJoker = static_cast<int>(GameItem::JokerType::DoublePoint);
  if (anchor == Anchor::JokerRelaunch) nJoker = static_cast<int>(GameItem::JokerType::Relaunch);
  if (anchor == Anchor::JokerEqualize) nJoker = static_cast<int>(GameItem::JokerType::Equals);
  const engine::ui::Button* button = jokerButton(nJoker);
  if (button == nullptr) return vDefault;
  const engine::Vector3 vPos = button->transform().position();
  return {vPos.x, vPos.y + kTutoBubbleOffset, vPos.z};
}

std::vector<IFTUEPopupHud::FtueHighlightedObject> HudRoundJokerRoot::ComputeHighlightList(int xHighlightMask) const {
  using Highlight = TutorialManager::tutorialHighlight;
  std::vector<IFTUEPopupHud::FtueHighlightedObject> list;
  // The parent and sibling index are recorded as they are now, so the entry also tells where the
  // object sits in the hierarchy.
  auto add = [&](engine::Transform& object) { list.push_back({&object, object.parent(), object.GetSiblingIndex()}); };
  // Enumerators are bit positions, not masks: one with the value 3 is tested with 1 << 3, which is
  // 8.
  auto has = [xHighlightMask](Highlight bit) { return (xHighlightMask & (1 << static_cast<int>(bit))) != 0; };
  if (has(Highlight::jokers)) add(transform());
  if (has(Highlight::Jokerx2))
    if (auto* button = jokerButton(static_cast<int>(GameItem::JokerType::DoublePoint))) add(button->transform());
  if (has(Highlight::JokerRelaunch))
    if (auto* button = jokerButton(static_cast<int>(GameItem::JokerType::Relaunch))) add(button->transform());
  return list;
}

void HudRoundJokerRoot::Build(engine::GameObject& root) {
  const float fShow = RoundHudDuration("JokerBar.Show", 0.4f);
  // Capped at the length of the fade-in, so the event stays inside its state: a setting of 0.6
  // with a fade of 0.4 gives 0.4.
  const float fText = std::min(fShow, RoundHudDuration("JokerBar.ChangeText", 0.2f));
  const float fHide = RoundHudDuration("JokerBar.Hide", 0.4f);
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger("show").AddTrigger("hide");
  // The bar fades in when shown and out when hidden; hidden, it is not drawn and lets taps through.
  using engine::AnimatedProperty;
  root.AddComponent<engine::ui::CanvasGroup>().SetAlpha(0);
  controller->AddState("Hidden").Hold("", AnimatedProperty::Alpha, 0);
  controller->AddState("Show", fShow)
      .AddEvent(fText, "ChangeText")
      .AddEvent(fShow, "OnJokerRootComeIn")
      .Tween("", AnimatedProperty::Alpha, 0, 1);
  controller->AddState("Shown").Hold("", AnimatedProperty::Alpha, 1);
  controller->AddState("Hide", fHide).AddEvent(fHide, "OnJokerRootComeOut").Tween("", AnimatedProperty::Alpha, 1, 0);
  controller->AddTransition("Hidden", "Show").When("show");
  controller->AddTransition("Show", "Shown").AtEnd();
  controller->AddTransition("Shown", "Hide").When("hide");
  controller->AddTransition("Hide", "Hidden").AtEnd();
  // A bar closed and opened again (a relaunch) plays its show once it is down.
  controller->AddTransition("Hide", "Show").AtEnd().When("show");
  hud_widgets::AddAnimator(root, controller);

  auto& bar = root.AddComponent<HudRoundJokerRoot>();
  bar.PLAYER_INTERACTABLE_TIME = RoundHudDuration("JokerBar.PLAYER_INTERACTABLE_TIME", 8.0f);
  bar.m_txt = &hud_widgets::AddRichLabel(root, "Caption", {0, 150}, {900, 80});
  engine::GameObject& ring = hud_widgets::Child(root, "Countdown", {0, 0}, {160, 160});
  bar.m_countdownImg = &hud_widgets::AddImage(ring);
  bar.m_countdownImg->SetType(engine::ui::Image::Type::Filled);
  // The ring must not catch taps meant for what lies under it.
  bar.m_countdownImg->SetRaycastTarget(false);
  bar.m_countdownImg->SetFillAmount(0);
  // The order has to follow the JokerType values, since button n plays the joker with value n.
  const char* names[kJokerCount] = {"JokerDoublePoint", "JokerRelaunch", "JokerEquals"};
  for (int n = 0; n < kJokerCount; ++n) {
    // Subtracting 1 centres the three buttons: a spacing of 300 puts them at -300, 0 and 300.
    const float fX = RoundHudFloat("JokerBar.ButtonSpacing", 300) * static_cast<float>(n - 1);
    auto& button = hud_widgets::AddButton(root, names[n], {fX, 0}, {220, 220});
    button.SetInteractable(false);
    bar.m_playerJokerBtn[static_cast<std::size_t>(n)] = &button;
    bar.m_playerJokerValue[static_cast<std::size_t>(n)] =
        &hud_widgets::AddRichLabel(button.gameObject(), "Count", {70, -70}, {80, 80});
  }
  bar.m_jokerAppearRoot = &hud_widgets::Child(root, "JokerAppear", {0, 300}, {200, 200});
  bar.m_playerJokerRoot[0] = &hud_widgets::Child(root, "PlayerJokers0", {-380, 300}, {250, 100});
  bar.m_playerJokerRoot[1] = &hud_widgets::Child(root, "PlayerJokers1", {380, 300}, {250, 100});
  engine::GameObject& fx = hud_widgets::Child(root, "JokerFx", {0, 0}, {400, 400});
  const float fFx = RoundHudDuration("JokerBar.JokerUsedFx", 0.5f);
  auto fxController = std::make_shared<engine::AnimatorController>();
  fxController->AddTrigger("JokerUsed");
  fxController->AddState("Idle");
  fxController->AddState("Used", fFx);
  // The effect can start from whichever state the animator is in, without a trip back to Idle
  // first.
  fxController->AddAnyStateTransition("Used").When("JokerUsed");
  fxController->AddTransition("Used", "Idle").AtEnd();
  bar.m_jokerFxAnimator = &hud_widgets::AddAnimator(fx, fxController);
}

// --- JokerUI ------------------------------------------------------------------------------------

void JokerUI::Awake() {
  m_animator = GetComponent<engine::Animator>();
  if (!m_animator) return;
  m_animator->AddEventHandler("OnEndAppearAnim", *this, [this] { OnEndAppearAnim(); });
  m_animator->AddEventHandler("OnEndMoveOffAnim", *this, [this] { OnEndMoveOffAnim(); });
}

// A kind out of range leaves the image as it is, and a null parent leaves the badge where it was
// created. Setting display is what starts the appear animation.
void JokerUI::SetJoker(GameItem::JokerType joker, engine::Transform* parent) {
  const int nJoker = static_cast<int>(joker);
  if (m_img && nJoker >= 0 && nJoker < HudRoundJokerRoot::kJokerCount)
    m_img->SetSprite(m_sprites[static_cast<std::size_t>(nJoker)]);
  m_parent = parent != nullptr ? &parent->gameObject() : nullptr;
  if (m_animator) m_animator->SetBool("display", true);
}

void JokerUI::OnEndAppearAnim() {
  // With false the badge keeps its local placement, so it takes its position from the row instead
  // of staying where it was on screen.
  if (m_parent) transform().SetParent(&m_parent->transform(), false);
}

// Only lowers the flag. A badge still appearing finishes that first, because the way to MoveOff
// starts from Displayed.
void JokerUI::MoveOff() {
  if (m_animator) m_animator->SetBool("display", false);
}

void JokerUI::OnEndMoveOffAnim() { gameObject().scene().Destroy(gameObject()); }

void JokerUI::Build(engine::GameObject& root) {
  auto& rect = root.AddComponent<engine::ui::RectTransform>();
  rect.SetSizeDelta({100, 100});
  const float fAppear = RoundHudDuration("JokerUI.Appear", 0.5f);
  const float fMoveOff = RoundHudDuration("JokerUI.MoveOff", 0.3f);
  using engine::AnimatorConditionMode;
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddBool("display");
  controller->AddState("Idle");
  controller->AddState("Appear", fAppear).AddEvent(fAppear, "OnEndAppearAnim");
  controller->AddState("Displayed");
  controller->AddState("MoveOff", fMoveOff).AddEvent(fMoveOff, "OnEndMoveOffAnim");
  controller->AddTransition("Idle", "Appear").When("display");
  controller->AddTransition("Appear", "Displayed").AtEnd();
  controller->AddTransition("Displayed", "MoveOff").When("display", AnimatorConditionMode::IfNot);
  hud_widgets::AddAnimator(root, controller);
  auto& badge = root.AddComponent<JokerUI>();
  badge.m_img = &hud_widgets::AddImage(root);
  badge.m_img->SetRaycastTarget(false);
  for (int n = 0; n < HudRoundJokerRoot::kJokerCount; ++n)
    badge.m_sprites[static_cast<std::size_t>(n)] =
        RoundSprite("Jokers/Joker" + std::string(qvEnumName(static_cast<GameItem::JokerType>(n))), 100, 100);
}
