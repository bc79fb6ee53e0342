/*
 * Adds a timer label to the base mini-game HUD; UpdateTime writes the formatted time into it and
 * does nothing while no label is set.
 */
#include "minigames/conveyorbelt/ConveyorBeltHud.h"

#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "flow/hud/HudWidgets.h"

void ConveyorBeltHud::Build(engine::GameObject& root) {
  auto& hud = root.AddComponent<ConveyorBeltHud>();
  MiniGameHud::BuildBase(root, hud);
  hud.m_timer = &hud_widgets::AddLabel(root, "Timer", {0, 700}, {300, 120});
}

void ConveyorBeltHud::UpdateTime(int nTime) {
  if (m_timer) m_timer->SetText(MiniGameTimeText(nTime));
}
