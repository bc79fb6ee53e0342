#pragma once

#include "account/game/MiniGames.h"

// The mini-games' manager. The enumeration, its masks and the level packing are the account's
// catalogue (the account and the services need them without the mini-games); the manager answers
// them under its own name, so that MiniGameManager::MiniGames::DrawShape reads as it always has.
class MiniGameManager : public MiniGameCatalogue {
 public:
  using MiniGames = ::MiniGames;
};
