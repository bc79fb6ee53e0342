#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "flow/hud/GameHudType.h"

namespace engine {
class GameObject;
namespace ui {
class CanvasGroup;
}
}  // namespace engine

// A full-screen cover that fades out over game time and then hides its own HUD slot, so that it
// is opaque again the next time it is shown: the splash screen and the logo screen.
class FadeScreenHud : public engine::Component {
 public:
  static constexpr int kSortingOrder = 200;

  // Stops a running fade and makes the screen fully opaque.
  void Reset();
  void FadeOut();

  bool IsFading() const;
  float alpha() const;
  float fadeTime() const { return m_fFadeTime; }

 protected:
  explicit FadeScreenHud(GameHudType eSlot) : m_eSlot(eSlot) {}

  // The cover's tree: a group over a full-screen image and a title; the fade time from the
  // scene data under sFadeKey.
  static void BuildCover(engine::GameObject& root, FadeScreenHud& hud, const std::string& sTitle,
                         const std::string& sFadeKey);

 private:
  engine::Routine FadeRoutine();

  GameHudType m_eSlot;
  engine::Ref<engine::ui::CanvasGroup> m_canvasGroup;
  float m_fFadeTime = 0.5f;
  engine::RoutineHandle m_fadeOutRoutine;
};
