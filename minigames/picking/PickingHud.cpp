/*
 * Builds the picking game's HUD and its lane buttons, and turns a touch on a button into a
 * question to the controller. Setup gives the buttons their lane numbers and two callbacks; a
 * press first asks whether play is allowed, then reports its lane and flashes according to the
 * answer. Build has to run before Setup, since it creates the row that holds the buttons.
 */
#include "minigames/picking/PickingHud.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"
#include "minigames/picking/PK_Item.h"
#include "minigames/picking/PK_PickingTypes.h"

namespace {

float Value(std::string_view sId, float fDefault) { return SceneData::Of(PK_Item::SCENE_DATA).Float(sId, fDefault); }
float Duration(std::string_view sId, float fDefault) {
  return SceneData::Of(PK_Item::SCENE_DATA).Duration(sId, fDefault);
}

// The flashes return to the looping idle state at their end. Starting them from any state lets a
// good press cut into a bad flash that is still running, and the other way round.
std::shared_ptr<engine::AnimatorController> BuildSlotController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger("Good");
  controller->AddTrigger("Bad");
  controller->AddState("Slot_idle", 1, true);
  controller->AddState("Good", Duration("Slot.Press", 0.25f));
  controller->AddState("Bad", Duration("Slot.Press", 0.25f));
  controller->AddAnyStateTransition("Good").When("Good");
  controller->AddAnyStateTransition("Bad").When("Bad");
  controller->AddTransition("Good", "Slot_idle").AtEnd();
  controller->AddTransition("Bad", "Slot_idle").AtEnd();
  return controller;
}

}  // namespace

void PickingSlotHud::Build(engine::GameObject& root) {
  root.AddComponent<engine::ui::RectTransform>();
  hud_widgets::AddImage(root, engine::Color::FromBytes(250, 236, 200, 160));
  auto& slot = root.AddComponent<PickingSlotHud>();
  slot.m_animator = &hud_widgets::AddAnimator(root, BuildSlotController());
}

void PickingSlotHud::OnPointerDown(engine::ui::PointerEventData& /*eventData*/) { Press(); }

// An unset m_canPlay counts as permission, while an unset m_onSlotPress ends the press. A refused
// press shows no flash.
void PickingSlotHud::Press() {
  if (m_canPlay && !m_canPlay()) return;
  if (!m_onSlotPress) return;
  const bool bGood = m_onSlotPress(m_nLaneId);
  if (m_animator) m_animator->SetTrigger(bGood ? "Good" : "Bad");
}

void PickingHud::Build(engine::GameObject& root) {
  auto& hud = root.AddComponent<PickingHud>();
  MiniGameCommonHud::BuildBase(root, hud);
  // The buttons' row under the pick line; the canvas and the world share their units, the world's
  // origin at the bottom of the screen.
  const float fHeight = Value("Slots.Height", 360);
  engine::GameObject& slots = hud_widgets::Child(root, "Slots", {0, PK_PickingTypes::fPICKZONEY - 960},
                                                 {PK_PickingTypes::fITEM_LAUNCH_WIDTH, fHeight});
  // Equal shares of the row keep the buttons under their lanes: with 4 lanes each is 260 wide and
  // the first is centred on -390, the x that ComputeItemXFromLaneId gives for lane 0.
  auto& layout = slots.AddComponent<engine::ui::HorizontalLayoutGroup>();
  layout.SetChildControlSize(true, true);
  layout.SetChildForceExpand(true, true);
  hud.m_slotRoot = &slots;
}

void PickingHud::Setup(int nLanesCount, PickingSlotHud::OnSlotPressDlg onSlotPress,
                       PickingSlotHud::CanPlayDlg canPlay) {
  if (m_bIsSet) return;
  engine::GameObject* root = m_slotRoot.Get();
  // Leaves m_bIsSet false, so a later call can still make the buttons.
  if (root == nullptr) return;
  for (int i = 0; i < nLanesCount; ++i) {
    engine::GameObject* object = root->scene().Instantiate(m_slotPrefab, &root->transform());
    PickingSlotHud* slot = object != nullptr ? object->GetComponent<PickingSlotHud>() : nullptr;
    // A skipped button shifts the ones after it, so find a lane by m_nLaneId and not by its index
    // in m_slots.
    if (slot == nullptr) continue;
    slot->m_nLaneId = i;
    slot->m_onSlotPress = onSlotPress;
    slot->m_canPlay = canPlay;
    m_slots.emplace_back(slot);
  }
  m_bIsSet = true;
}

void PickingHud::Exit() {
  MiniGameCommonHud::Exit();
  for (auto& slot : m_slots)
    if (PickingSlotHud* alive = slot.Get()) alive->gameObject().scene().Destroy(alive->gameObject());
  m_slots.clear();
}
