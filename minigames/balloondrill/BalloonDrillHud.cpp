/*
 * Builds the balloon drill's HUD and keeps it up to date. Build lets the base HUD set itself up,
 * then adds the timer and the objective picture and stores references to them. The two update
 * methods test those references, so they do nothing while a widget is absent.
 */
#include "minigames/balloondrill/BalloonDrillHud.h"

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/hud/HudWidgets.h"

void BalloonDrillHud::Build(engine::GameObject& root) {
  auto& hud = root.AddComponent<BalloonDrillHud>();
  MiniGameHud::BuildBase(root, hud);
  hud.m_timer = &hud_widgets::AddLabel(root, "Timer", {0, 700}, {300, 120});
  engine::GameObject& objective = hud_widgets::Child(root, "Objective", {0, 560}, {130, 160});
  engine::ui::Image& image = hud_widgets::AddImage(objective);
  // The picture shows the target; touches go through to the balloons behind it.
  image.SetRaycastTarget(false);
  hud.m_objectiveImage = &image;
  // Hidden until SetObjective receives a sprite.
  objective.SetActive(false);
}

void BalloonDrillHud::UpdateTime(int nTime) {
  if (m_timer) m_timer->SetText(MiniGameTimeText(nTime));
}

void BalloonDrillHud::SetObjective(std::shared_ptr<const engine::ui::Sprite> objSprite) {
  if (!m_objectiveImage) return;
  if (!objSprite) {
    m_objectiveImage->gameObject().SetActive(false);
    return;
  }
  // Set before activation, so the picture does not come back with the previous objective.
  m_objectiveImage->SetSprite(std::move(objSprite));
  m_objectiveImage->gameObject().SetActive(true);
}
