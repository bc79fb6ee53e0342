#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/EventData.h"
#include "minigames/framework/MiniGameHud.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

// One lane's button under the pick line: a press catches what its lane holds in the window.
class PickingSlotHud : public engine::Component, public engine::ui::IPointerDownHandler {
 public:
  using OnSlotPressDlg = std::function<bool(int nLaneId)>;
  using CanPlayDlg = std::function<bool()>;

  static constexpr const char* TEMPLATE = "MiniGame/PickingSlotHud";
  static void Build(engine::GameObject& root);

  engine::Ref<engine::Animator> m_animator;
  int m_nLaneId = 0;
  OnSlotPressDlg m_onSlotPress;
  CanPlayDlg m_canPlay;

  void OnPointerDown(engine::ui::PointerEventData& eventData) override;
  // What a press does, with or without a pointer.
  void Press();
};

// The picking game's HUD: the player panels, the time left and one button per lane, laid out
// evenly across the lanes' width so that button i lies under lane i.
class PickingHud : public MiniGameCommonHud {
 public:
  static constexpr const char* TEMPLATE = "MiniGame/PickingHud";
  static void Build(engine::GameObject& root);

  std::string m_slotPrefab = PickingSlotHud::TEMPLATE;
  engine::Ref<engine::GameObject> m_slotRoot;

  // Only the first call makes the buttons.
  void Setup(int nLanesCount, PickingSlotHud::OnSlotPressDlg onSlotPress, PickingSlotHud::CanPlayDlg canPlay);
  void Exit() override;

  const std::vector<engine::Ref<PickingSlotHud>>& slots() const { return m_slots; }
  bool bIsSet() const { return m_bIsSet; }

 private:
  std::vector<engine::Ref<PickingSlotHud>> m_slots;
  bool m_bIsSet = false;
};
