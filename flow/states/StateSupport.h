#pragma once

#include <functional>
#include <memory>

#include "flow/states/GameState.h"

class GameStateMachine;
namespace engine {
class Component;
}

// The device's game-state machine, on the root object; null while there is no root.
GameStateMachine* CurrentStateMachine();
// Whether that state object is the machine's current one.
bool IsCurrentState(const GameState* state);
// A fresh state object becomes current; nothing without a root.
void ChangeGameState(std::shared_ptr<GameState> newState);
// The root component, on which states start their routines; null while there is no root.
engine::Component* StateRoutineOwner();
// A launched battle is being played: the host launched it (or its versus launch arrived) and its
// result is not taken yet. Only then may a lost opponent be replaced by a bot or the session move
// to another host; at the end of a battle, on a cancel or before the launch a peer that leaves has
// simply left. A device that a backend failure sent to the wait state plays no battle either.
bool IsBattleRunning();

// A callback that keeps the state alive and calls the member only while the state is current: a
// curtain, an animation or a screen that calls back after the state was left changes nothing.
template <class TState>
std::function<void()> WhileCurrent(std::shared_ptr<TState> self, void (TState::*fn)()) {
  return [self = std::move(self), fn] {
    if (IsCurrentState(self.get())) ((*self).*fn)();
  };
}
