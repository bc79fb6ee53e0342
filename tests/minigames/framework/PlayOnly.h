#pragma once

#include "account/player/PlayerData.h"
#include "minigames/framework/MiniGameManager.h"

namespace probe {

// Leaves the current device's manager only that game's controller template, and opens the game
// to the device's player with its rules already seen, so that the battles of a test draw it every
// round whatever other games the build holds.
inline void PlayOnly(MiniGames game) {
  const auto player = PlayerData::instance();
  player->UpdateAvailableGame(1 << static_cast<int>(game));
  player->SetMiniGameTutoDone(static_cast<int>(game));
  MiniGameManager* manager = MiniGameManager::instance();
  if (manager == nullptr) return;
  for (MiniGames other : qvEnumValueList<MiniGames>)
    if (other != game) manager->m_miniGamePrefabs[other].clear();
}

}  // namespace probe
