#include "flow/battle/BattleScreens.h"

#include <memory>

#include "flow/battle/BattleContext.h"
#include "flow/hud/GenericTransitionHud.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/MatchMakingHud.h"
#include "flow/states/GameMainMenuState.h"
#include "flow/states/GameMiniGameState.h"
#include "flow/states/StateSupport.h"

void WireBattleScreens(BattleContext& battle) {
  battle.m_onDisableMatchMakingCancel = [] {
    HudManager* hud = HudManager::instance();
    if (!hud->IsHudShown(GameHudType::matchMaking)) return;
    if (auto* matchMaking = hud->GetHud<MatchMakingHud>(GameHudType::matchMaking)) matchMaking->DisableCancel();
  };
  battle.m_onLaunchVs = [](std::function<void()> onCurtainClosed) {
    HudManager* hud = HudManager::instance();
    hud->ShowHud(GameHudType::genericTransition);
    auto* curtain = hud->GetHud<GenericTransitionHud>(GameHudType::genericTransition);
    if (curtain == nullptr) {
      onCurtainClosed();  // no curtain to close
      return;
    }
    curtain->StartTransitionIn(std::move(onCurtainClosed));
  };
  battle.m_onShowWaitingOpponent = [] {
    HudManager* hud = HudManager::instance();
    hud->ShowHud(GameHudType::waitingOpponent);
    hud->SetHudInFront(GameHudType::waitingOpponent);
  };
  battle.m_onHideWaitingOpponent = [] { HudManager::instance()->HideHud(GameHudType::waitingOpponent); };
  battle.m_onGoToMainMenuState = [] { ChangeGameState(std::make_shared<GameMainMenuState>()); };
  battle.m_onLaunchMiniGameState = [] { ChangeGameState(std::make_shared<GameMiniGameState>()); };
}
