/*
 * Builds and runs a HUD button that shows a wanted face. BuildSlot assembles the button, the
 * face's images, the price label and the animator, and RegisterTemplates puts that recipe in the
 * catalogue. Setup then gives an instance its mask, sprites, points and press callback. A touch
 * goes from the button through OnClick to that callback, whose answer picks the animation;
 * PlayGoodAnim plays a third one on request from outside.
 */
#include "minigames/expressions/ExpressionSlot.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"
#include "minigames/expressions/EX_Expressions.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvTools.h"

namespace {

// The three arrays are read with the same index, which is also the index into m_expressionImg, so
// an entry must be added, moved or removed in all of them together.
constexpr const char* kPartNames[] = {"Body", "LeftEye", "RightEye", "Mouth"};
// Where the face's parts sit in the slot.
constexpr engine::Vector2 kPartPlaces[] = {{0, 20}, {-30, 50}, {30, 50}, {0, -5}};
constexpr engine::Vector2 kPartSizes[] = {{180, 210}, {50, 50}, {50, 50}, {90, 50}};

float Duration(std::string_view sId, float fDefault) {
  return SceneData::Of(EX_Expressions::SCENE_DATA).Duration(sId, fDefault);
}

std::shared_ptr<engine::AnimatorController> BuildController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddState("Slot_idle", 1, true);
  // Trigger and state share a name, so SetTrigger("Found") enters Found from whatever state is
  // current, and AtEnd brings the slot back to idle. The length is looked up under a key such as
  // Slot.Found, with 0.4 as the default.
  for (const char* sName : {"Good", "Bad", "Found"}) {
    controller->AddTrigger(sName);
    controller->AddState(sName, Duration(std::string("Slot.") + sName, 0.4f));
    controller->AddAnyStateTransition(sName).When(sName);
    controller->AddTransition(sName, "Slot_idle").AtEnd();
  }
  return controller;
}

void BuildSlot(engine::GameObject& root) {
  root.GetOrAddComponent<engine::ui::RectTransform>().SetSizeDelta({260, 300});
  engine::ui::Button& button = hud_widgets::AddButton(root, "Button", {0, 0}, {260, 300});
  auto& slot = root.AddComponent<ExpressionSlot>();
  slot.m_button = &button;
  for (int i = 0; i < EX_ExpressionsTypes::CHARACTER_PART_COUNT; ++i) {
    engine::GameObject& part = hud_widgets::Child(button.gameObject(), kPartNames[i], kPartPlaces[i], kPartSizes[i]);
    engine::ui::Image& image = hud_widgets::AddImage(part);
    // The whole slot is the button.
    image.SetRaycastTarget(false);
    slot.m_expressionImg[static_cast<std::size_t>(i)] = &image;
  }
  // Setup skips empty sprites, so this body stays when the round supplies none for part 0.
  slot.m_expressionImg[0]->SetSprite(EX_Expressions::LoadSprite("Sprites/Expressions/SlotBody", 180, 210));
  slot.m_wantedPrice = &hud_widgets::AddLabel(button.gameObject(), "WantedPrice", {0, -115}, {240, 60});
  slot.m_animator = &hud_widgets::AddAnimator(root, BuildController());
}

}  // namespace

void ExpressionSlot::RegisterTemplates(engine::Catalogue& catalogue) { catalogue.RegisterPrefab(TEMPLATE, &BuildSlot); }

void ExpressionSlot::Awake() {
  if (engine::ui::Button* button = m_button.Get()) button->onClick().Add(*this, [this] { OnClick(); });
}

std::string ExpressionSlot::RewardText(int nPointsWin) {
  std::string sText = qvLanguageManager::instance()->GetString(REWARD_KEY);
  qvTools::ReplaceAll(sText, "%VALUE%", std::to_string(nPointsWin));
  return sText;
}

void ExpressionSlot::Setup(std::uint16_t nExpressionMask, const SpriteArray& sprites, int nPointsWin,
                           OnPressDlg onPress) {
  m_nExpressionMask = nExpressionMask;
  m_onPress = std::move(onPress);
  for (std::size_t i = 0; i < m_expressionImg.size(); ++i)
    if (engine::ui::Image* image = m_expressionImg[i].Get(); image != nullptr && sprites[i])
      image->SetSprite(sprites[i]);
  if (m_wantedPrice) m_wantedPrice->SetText(RewardText(nPointsWin));
}

// A touch before Setup does nothing, as no callback is stored yet. The callback's result says
// whether the touch caught a character: true plays Good, false plays Bad.
void ExpressionSlot::OnClick() {
  if (!m_onPress) return;
  const bool bCaught = m_onPress(m_nExpressionMask, transform().position());
  if (m_animator) m_animator->SetTrigger(bCaught ? "Good" : "Bad");
}

void ExpressionSlot::PlayGoodAnim() {
  if (m_animator) m_animator->SetTrigger("Found");
}
