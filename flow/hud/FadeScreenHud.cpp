#include "flow/hud/FadeScreenHud.h"

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"

void FadeScreenHud::Reset() {
  if (m_fadeOutRoutine) StopRoutine(m_fadeOutRoutine);
  m_fadeOutRoutine = {};
  if (m_canvasGroup) m_canvasGroup->SetAlpha(1);
}

void FadeScreenHud::FadeOut() {
  if (m_fadeOutRoutine) StopRoutine(m_fadeOutRoutine);
  m_fadeOutRoutine = StartRoutine(FadeRoutine());
}

bool FadeScreenHud::IsFading() const { return m_fadeOutRoutine && context().routines().IsRunning(m_fadeOutRoutine); }

float FadeScreenHud::alpha() const { return m_canvasGroup ? m_canvasGroup->alpha() : 1.0f; }

engine::Routine FadeScreenHud::FadeRoutine() {
  const double fStart = context().time().time();
  while (true) {
    const double fElapsed = context().time().time() - fStart;
    // A fade time of 0 (or less) from the scene data ends the fade at once instead of dividing by it.
    if (!(m_fFadeTime > 0) || fElapsed >= m_fFadeTime) break;
    if (m_canvasGroup) m_canvasGroup->SetAlpha(static_cast<float>(1.0 - fElapsed / m_fFadeTime));
    co_await engine::NextFrame();
  }
  if (m_canvasGroup) m_canvasGroup->SetAlpha(1);
  m_fadeOutRoutine = {};
  HudManager::instance()->HideHud(m_eSlot);
}

void FadeScreenHud::BuildCover(engine::GameObject& root, FadeScreenHud& hud, const std::string& sTitle,
                               const std::string& sFadeKey) {
  hud_widgets::Stretch(root);
  // Drawn over the screen it fades out above (the hub), under the curtain and the error popup.
  auto& canvas = root.AddComponent<engine::ui::Canvas>();
  canvas.SetOverrideSorting(true);
  canvas.SetSortingOrder(kSortingOrder);
  hud.m_canvasGroup = &root.AddComponent<engine::ui::CanvasGroup>();
  hud.m_fFadeTime = FlowHudValue(sFadeKey, 0.5f);
  hud_widgets::AddImage(hud_widgets::StretchedChild(root, "Background"), engine::Color{0.09f, 0.07f, 0.16f, 1});
  hud_widgets::AddLabel(root, "Title", {0, 200}, {900, 200}).SetText(sTitle);
}
