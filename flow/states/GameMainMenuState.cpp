/*
 * Shows the mainMenu HUD on entry and hides it again on exit.
 */
#include "flow/states/GameMainMenuState.h"

#include "flow/hud/HudManager.h"

void GameMainMenuState::Enter() { HudManager::instance()->ShowHud(GameHudType::mainMenu); }

void GameMainMenuState::Exit() { HudManager::instance()->HideHud(GameHudType::mainMenu); }
