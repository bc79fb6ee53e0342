/*
 * Shows the logo screen, waits on the real-time clock in Update, then hands over to GameInitState;
 * Exit starts the logo's fade.
 */
#include "flow/states/GameLogoState.h"

#include <memory>

#include "engine/Context.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/LogoScreenHud.h"
#include "flow/states/GameInitState.h"
#include "flow/states/StateSupport.h"

void GameLogoState::Enter() {
  HudManager::instance()->ShowHud(GameHudType::logoScreen);
  m_fEnterTimer = engine::Context::Require().time().realtimeSinceStartup();
}

void GameLogoState::Update() {
  if (m_fEnterTimer < 0) return;
  if (engine::Context::Require().time().realtimeSinceStartup() - m_fEnterTimer > kLogoSeconds) {
    // Back to -1 before the change is requested, so a further Update returns early and asks only
    // once.
    m_fEnterTimer = -1;
    ChangeGameState(std::make_shared<GameInitState>());
  }
}

void GameLogoState::Exit() {
  if (auto* logo = HudManager::instance()->GetHud<LogoScreenHud>(GameHudType::logoScreen)) logo->FadeOut();
}
