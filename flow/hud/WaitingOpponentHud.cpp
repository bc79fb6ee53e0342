/*
 * Builds a static waiting screen: a black layer of 0.6 opacity stretched over the root, and a
 * label.
 */
#include "flow/hud/WaitingOpponentHud.h"

#include "engine/GameObject.h"
#include "flow/hud/HudWidgets.h"

void WaitingOpponentHud::Build(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  hud_widgets::AddImage(hud_widgets::StretchedChild(root, "Dim"), engine::Color{0, 0, 0, 0.6f});
  hud_widgets::AddLabel(root, "Waiting", {0, 0}, {900, 200});
  root.AddComponent<WaitingOpponentHud>();
}
