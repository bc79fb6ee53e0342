// The HUD manager's own objects: the HUD canvas of the first scene with its popup mask and popup
// root, and the templates of the waiting mask, the tutorial hand and the blason sparkles.
#include "engine/Scene.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "flow/hud/PopupRoot.h"

HudManager& HudManager::BuildCanvas(engine::Scene& scene) {
  engine::GameObject& canvas = scene.CreateObject("HudCanvas");
  // Built switched off, so that the manager wakes with its scene values in place.
  canvas.SetActive(false);
  canvas.AddComponent<engine::ui::Canvas>();
  canvas.AddComponent<engine::ui::CanvasScaler>();
  engine::GameObject& mask = hud_widgets::StretchedChild(canvas, "PopupMask");
  auto& maskImage = hud_widgets::AddImage(mask, engine::Color{0, 0, 0, 0.7f});
  auto& maskButton = mask.AddComponent<engine::ui::Button>();
  engine::GameObject& root = scene.CreateObject("PopupRoot", &canvas.transform());
  PopupRoot::Build(root);
  PopupRoot& popupRoot = *root.GetComponent<PopupRoot>();
  maskButton.onClick().Add(popupRoot, [&popupRoot] { popupRoot.OnMaskClick(); });
  auto& hud = canvas.AddComponent<HudManager>();
  hud.m_popupRoot = &popupRoot;
  hud.m_popupMask = &maskImage;
  canvas.SetActive(true);
  return hud;
}

void HudManager::BuildWaitingMask(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  // Full screen and a raycast target: nothing under it takes a tap while the backend works.
  hud_widgets::AddImage(root, engine::Color{0, 0, 0, 0.35f});
}

void HudManager::BuildHandCursor(engine::GameObject& root) {
  auto& rect = root.AddComponent<engine::ui::RectTransform>();
  rect.SetSizeDelta({160, 160});
  hud_widgets::AddImage(root).SetRaycastTarget(false);
}

void HudManager::BuildSparkles(engine::GameObject& root) {
  auto& sparkles = root.AddComponent<engine::ParticleSystem>();
  sparkles.SetLoop(true);
  sparkles.SetColorOverLifetimeEnabled(true);
}
