#pragma once

#include "flow/hud/FadeScreenHud.h"

// The splash screen (HUD SplashScreen): over the start-up and behind the error popup.
class SplashScreenHud : public FadeScreenHud {
 public:
  SplashScreenHud() : FadeScreenHud(GameHudType::SplashScreen) {}
  static void Build(engine::GameObject& root);
};
