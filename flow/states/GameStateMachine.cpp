/*
 * Runs one current state at a time, with a global state beside it that goes on updating while the
 * machine is paused. Enter, Update and Exit are called through a local shared pointer, so a state
 * that changes the flow from inside its own call is not destroyed while it runs.
 */
#include "flow/states/GameStateMachine.h"

#include "engine/Log.h"

void GameStateMachine::ChangeState(StatePtr newState) {
  const std::string from(GetTypeOfCurrentState());
  if (m_CurrentState) {
    // Cleared before Exit, so that a change asked for inside Exit neither exits this state twice
    // nor is lost: the state it enters is exited in turn below.
    StatePtr leaving = std::move(m_CurrentState);
    leaving->Exit();
    m_PreviousState = leaving;
    // Set here only if Exit asked for a change itself. When A's Exit asks for B on the way to C, B
    // is entered, exited here, and C follows.
    if (m_CurrentState) {
      StatePtr nested = std::move(m_CurrentState);
      nested->Exit();
    }
  }
  m_CurrentState = std::move(newState);
  engine::LogInfo("Game state: " + (from.empty() ? std::string("(none)") : from) + " -> " +
                  (m_CurrentState ? std::string(m_CurrentState->GetTypeName()) : std::string("(none)")));
  if (m_CurrentState) {
    StatePtr entering = m_CurrentState;
    entering->Enter();
  }
}

void GameStateMachine::Update() {
  if (!m_bPause && m_CurrentState) {
    StatePtr current = m_CurrentState;
    current->Update();
  }
  if (m_GlobalState) {
    StatePtr global = m_GlobalState;
    global->Update();
  }
}

bool GameStateMachine::HandleMessage(const std::string& sMsg) {
  // The global state gets what the current one did not handle, and everything during a pause.
  if (!m_bPause && m_CurrentState && m_CurrentState->HandleMessage(sMsg)) return true;
  return m_GlobalState ? m_GlobalState->HandleMessage(sMsg) : false;
}

void GameStateMachine::Clean() {
  if (m_CurrentState) {
    StatePtr leaving = std::move(m_CurrentState);
    leaving->Exit();
  }
}

// Drops the states without calling Exit; Clean has to come first where Exit must run.
void GameStateMachine::Destroy() {
  m_CurrentState.reset();
  m_GlobalState.reset();
  m_PreviousState.reset();
}

std::string_view GameStateMachine::GetTypeOfCurrentState() const {
  return m_CurrentState ? m_CurrentState->GetTypeName() : std::string_view{};
}
