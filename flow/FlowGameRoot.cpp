/*
 * Asks the current GameSingleton on each call; without a valid one there is no server address.
 */
#include "flow/FlowGameRoot.h"

#include "flow/GameSingleton.h"

std::optional<std::string> FlowGameRoot::GetServerUrl() {
  if (!qvSingletonComponent<GameSingleton>::IsInstanceValid()) return std::nullopt;
  return GameSingleton::instance()->serverUrl();
}

engine::Component* FlowGameRoot::FindRoutineOwner() { return GameSingleton::SearchInstance(); }
