#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "flow/states/GameState.h"

// The game flow's state machine. States are shared so that a routine or callback of a state can
// keep its object alive and ask whether it is still current before acting.
class GameStateMachine {
 public:
  using StatePtr = std::shared_ptr<GameState>;

  // Exit of the current state and entry of the new one both happen inside this call.
  void ChangeState(StatePtr newState);
  void Update();
  bool HandleMessage(const std::string& sMsg);
  void SetGlobalState(StatePtr gState) { m_GlobalState = std::move(gState); }
  void BackToPreviousState() { ChangeState(m_PreviousState); }
  void SetPause(bool bPause) { m_bPause = bPause; }
  bool IsPaused() const { return m_bPause; }
  void Clean();
  void Destroy();

  // The current state's class name, empty without a state.
  std::string_view GetTypeOfCurrentState() const;
  template <class TState>
  bool IsCurrentStateOfType() const {
    return dynamic_cast<const TState*>(m_CurrentState.get()) != nullptr;
  }
  bool IsCurrent(const GameState* state) const { return state != nullptr && state == m_CurrentState.get(); }

  const StatePtr& currentState() const { return m_CurrentState; }
  const StatePtr& previousState() const { return m_PreviousState; }
  const StatePtr& globalState() const { return m_GlobalState; }

 private:
  StatePtr m_CurrentState;
  StatePtr m_GlobalState;
  StatePtr m_PreviousState;
  bool m_bPause = false;
};
