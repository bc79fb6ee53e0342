/*
 * Finds the state machine through the root object, looked up again on each call, so the helpers
 * also answer without a root: no state counts as current, a change of state is logged and dropped,
 * and a battle is judged by its own flags alone.
 */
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
  const auto battle = BattleContext::instance();
  if (!(battle->isBattleLaunched() || battle->isVsLaunched()) || battle->battleResult().bTaken) return false;
  // A backend failure took this device out of its battle, to the wait state.
  const GameStateMachine* machine = CurrentStateMachine();
  // The state is recognised by its type name as text, so this string must stay equal to it.
  return machine == nullptr || machine->GetTypeOfCurrentState() != "GameWaitState";
}
