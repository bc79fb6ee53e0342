#pragma once

#include <array>
#include <string_view>

#include "account/game/MiniGames.h"
#include "toolkit/qvSingleton.h"

class qvXmlReader;

// The player level at which each mini-game unlocks, read once per device from
// "GameDesign/MiniGameInfos". Display only: which mini-games a player has is the backend's mask.
class MiniGameInfos : public qvSingleton<MiniGameInfos> {
 public:
  struct MiniGameInfo {
    int nUnlockLvl = 0;  // 0-based player level; -1 when the table names the game without a level
  };
  using InfoArray = std::array<MiniGameInfo, MiniGameCatalogue::miniGameCount>;

  static constexpr std::string_view RESOURCE_PATH = "GameDesign/MiniGameInfos";

  // Reads the resource into this device's table.
  static void Init();
  // The same from a text; the table is replaced only when the whole text reads.
  static void LoadXml(std::string_view sXml);

  static const InfoArray& MINIGAME_INFOS_ARRAY() { return instance()->m_infos; }

  // -1 for a number that is not a mini-game.
  static int GetMinigameUnlockLevel(int nMiniGameId);
  // How many mini-games unlock at that level.
  static int GetMinigameUnlockInLevel(int nLevelId);

 private:
  void ReadTable(qvXmlReader& xr);

  InfoArray m_infos{};
};
