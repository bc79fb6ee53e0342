/*
 * Lays out a row of slots for a round's wanted faces and passes calls on to them. Build makes the
 * empty slot root, Setup fills it from the slot prefab, and Exit destroys what Setup made.
 * PlaySpotGoodAnim and Exit reach the slots through slots(), which drops references whose slot is
 * gone, so they need no null checks.
 */
#include "minigames/expressions/ExpressionsHud.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"
#include "minigames/expressions/EX_Expressions.h"

void ExpressionsHud::Build(engine::GameObject& root) {
  auto& hud = root.AddComponent<ExpressionsHud>();
  MiniGameCommonHud::BuildBase(root, hud);
  const SceneData& data = SceneData::Of(EX_Expressions::SCENE_DATA);
  hud.m_slotRoot = &hud_widgets::Child(root, "SlotRoot", {0, data.Float("Hud.SlotRootY", -790)}, {1000, 300});
  hud.m_fSlotSpacing = data.Float("Hud.SlotSpacing", hud.m_fSlotSpacing);
}

void ExpressionsHud::Setup(const std::vector<std::uint16_t>& nExpressionMask,
                           const std::vector<ExpressionSlot::SpriteArray>& spritesArray, int nPointsWin,
                           ExpressionSlot::OnPressDlg onSlotPress) {
  // Exit does not clear this flag, so a HUD object is filled once in its life.
  if (m_bIsSet) return;
  engine::GameObject* root = m_slotRoot.Get();
  m_slots.emplace();
  const auto nCount = static_cast<float>(nExpressionMask.size());
  for (std::size_t i = 0; i < nExpressionMask.size(); ++i) {
    engine::GameObject* object =
        context().scene().Instantiate(m_slotPrefab, root != nullptr ? &root->transform() : &transform());
    if (object == nullptr) continue;
    // Centres the row on its parent: three slots 320 apart land at -320, 0 and 320, four at -480,
    // -160, 160 and 480. The count is that of the masks, so a slot that could not be made leaves a
    // gap.
    if (auto* rect = object->GetComponent<engine::ui::RectTransform>())
      rect->SetAnchoredPosition({(static_cast<float>(i) - (nCount - 1) / 2) * m_fSlotSpacing, 0});
    ExpressionSlot* slot = object->GetComponent<ExpressionSlot>();
    if (slot == nullptr) continue;
    m_slots->emplace_back(slot);
    // A face without an entry in spritesArray gets empty sprites, which leave the prefab's images
    // as they are.
    slot->Setup(nExpressionMask[i], i < spritesArray.size() ? spritesArray[i] : ExpressionSlot::SpriteArray{},
                nPointsWin, onSlotPress);
  }
  m_bIsSet = true;
}

void ExpressionsHud::PlaySpotGoodAnim(int nExpressionMask) {
  // Stops at the first match: of two slots with the same mask, the one made first plays.
  for (ExpressionSlot* slot : slots())
    if (slot->nExpressionMask() == nExpressionMask) {
      slot->PlayGoodAnim();
      return;
    }
}

void ExpressionsHud::Exit() {
  MiniGameCommonHud::Exit();
  for (ExpressionSlot* slot : slots()) slot->gameObject().scene().Destroy(slot->gameObject());
  m_slots.reset();
}

std::vector<ExpressionSlot*> ExpressionsHud::slots() const {
  std::vector<ExpressionSlot*> out;
  if (m_slots)
    for (const auto& ref : *m_slots)
      if (ExpressionSlot* slot = ref.Get()) out.push_back(slot);
  return out;
}
