/*
 * Connects the battle to the screens by filling the hooks of BattleContext with lambdas that show
 * HUDs or change the game state. The battle fires a hook without knowing which HUD or state
 * answers it. The lambdas capture nothing and look up the HUD manager or state machine when they
 * run, so they hold no pointer to a screen that may be gone by then.
 */
#include "flow/battle/BattleScreens.h"

#include <memory>

#include "engine/Log.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/GenericTransitionHud.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/MatchMakingHud.h"
#include "flow/states/GameMainMenuState.h"
#include "flow/states/GameMiniGameState.h"
#include "flow/states/GameStateMachine.h"
#include "flow/states/GameVsState.h"
#include "flow/states/StateSupport.h"

void WireBattleScreens(BattleContext& battle) {
  battle.m_onDisableMatchMakingCancel = [] {
    HudManager* hud = HudManager::instance();
    // A call that comes when match making is no longer on screen is ignored.
    if (!hud->IsHudShown(GameHudType::matchMaking)) return;
    if (auto* matchMaking = hud->GetHud<MatchMakingHud>(GameHudType::matchMaking)) matchMaking->DisableCancel();
  };
  battle.m_onLaunchVs = [](std::function<void()> onCurtainClosed) {
    HudManager* hud = HudManager::instance();
    hud->ShowHud(GameHudType::genericTransition);
    auto* curtain = hud->GetHud<GenericTransitionHud>(GameHudType::genericTransition);
    if (curtain == nullptr) {
      // The launch goes on in this callback, so it must run on both paths; here it runs at once,
      // before the hook returns.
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
  battle.m_onGoToVsState = [] {
    // The versus state follows the launch from match making, or a round's mini-game; a launch or
    // a mini-game's end that answers after a backend failure left them changes nothing.
    const GameStateMachine* machine = CurrentStateMachine();
    // Without a state machine the name stays empty, which matches neither allowed state and ends
    // in the warning.
    const std::string_view sState = machine != nullptr ? machine->GetTypeOfCurrentState() : std::string_view();
    if (sState != "GameMatchMakingState" && sState != "GameMiniGameState") {
      engine::LogWarning("No versus state from " + std::string(sState.empty() ? "(none)" : sState));
      return;
    }
    ChangeGameState(std::make_shared<GameVsState>());
  };
  battle.m_onLaunchMiniGameState = [] { ChangeGameState(std::make_shared<GameMiniGameState>()); };
}
