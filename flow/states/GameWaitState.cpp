/*
 * Shows the splash screen on entry, then resets it if the HUD manager returns one.
 */
#include "flow/states/GameWaitState.h"

#include "flow/hud/HudManager.h"
#include "flow/hud/SplashScreenHud.h"

void GameWaitState::Enter() {
  HudManager* hud = HudManager::instance();
  hud->ShowHud(GameHudType::SplashScreen);
  if (auto* splash = hud->GetHud<SplashScreenHud>(GameHudType::SplashScreen)) splash->Reset();
}
