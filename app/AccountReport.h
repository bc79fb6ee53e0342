#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the current device mirrors of the player's account, as the app reports it once the login
// reply has made the mirror ready.
struct AccountReport {
  int nUserId = -1;
  std::string sName;  // empty while the player has not chosen one
  int nLevel = 0;
  int nEnergy = 0;
  int nEnergyCap = 0;
  int nCoins = 0;
  int nGems = 0;
  std::vector<std::string> openMiniGames;
  int nRunningQuests = 0;
  // "<model> (id N)" of the party or event running now; empty when none runs.
  std::string sParty;
  std::string sEvent;

  // Reads the current device's account mirror.
  static AccountReport OfCurrentDevice();
  // Several lines, one value each.
  std::string ToText() const;
};
