#pragma once

#include "flow/hud/FadeScreenHud.h"

// The studio's logo screen (HUD logoScreen); the game's flow does not show it.
class LogoScreenHud : public FadeScreenHud {
 public:
  LogoScreenHud() : FadeScreenHud(GameHudType::logoScreen) {}
  static void Build(engine::GameObject& root);
};
