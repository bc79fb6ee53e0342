#include "flow/states/StateSupport.h"

#include "engine/Log.h"
#include "flow/GameSingleton.h"
#include "flow/battle/BattleContext.h"

GameStateMachine* CurrentStateMachine() {
  GameSingleton* root = GameSingleton::SearchInstance();
  return root != nullptr ? root->stateMachine() : nullptr;
}

bool IsCurrentState(const GameState* state) {
  const GameStateMachine* machine = CurrentStateMachine();
  return machine != nullptr && machine->IsCurrent(state);
}

void ChangeGameState(std::shared_ptr<GameState> newState) {
  if (GameStateMachine* machine = CurrentStateMachine()) {
    machine->ChangeState(std::move(newState));
    return;
  }
  engine::LogError("No game root: the state change to " +
                   std::string(newState ? newState->GetTypeName() : std::string_view("(none)")) + " is dropped");
}

engine::Component* StateRoutineOwner() { return GameSingleton::SearchInstance(); }

bool IsBattleRunning() {
  const GameStateMachine* machine = CurrentStateMachine();
  if (machine == nullptr) return false;
  const std::string_view sState = machine->GetTypeOfCurrentState();
  if (sState != "GameVsState" && sState != "GameMiniGameState") return false;
  const auto battle = BattleContext::instance();
  return battle->isVsLaunched() && !battle->battleResult().bTaken;
}
