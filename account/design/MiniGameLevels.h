#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "account/game/MiniGames.h"
#include "toolkit/qvSingleton.h"

class qvXmlReader;

// The upgrade levels of each mini-game, read once per device from "GameDesign/MiniGameLevels":
// the points one good action earns at each level and the coins that reaching it costs. Every
// mini-game must have a level 0 worth points, since mini-games and bots divide by them.
class MiniGameLevels : public qvSingleton<MiniGameLevels> {
 public:
  struct MiniGameLevel {
    int nPoints = 0;
    int nPrice = 0;  // coins to upgrade from the previous level; never used for level 0
  };
  using LevelList = std::vector<MiniGameLevel>;  // index = mini-game level
  using LevelArray = std::array<LevelList, MiniGameCatalogue::miniGameCount>;

  static constexpr std::string_view RESOURCE_PATH = "GameDesign/MiniGameLevels";

  // Reads the resource into this device's table.
  static void Init();
  // The same from a text; the table is replaced only when the whole text reads and every
  // mini-game has a level 0 with points above 0.
  static void LoadXml(std::string_view sXml);

  static const LevelArray& MINIGAME_LEVELS_ARRAY() { return instance()->m_levels; }

  // Points per good action gained by upgrading from nLevel; 0 for a negative level, at the top
  // level or beyond, and for a number that is not a mini-game.
  static int GetValueAdd(int nMiniGameId, int nLevel);
  // The levels of a mini-game; empty for a number that is not one.
  static const LevelList& GetLevels(int nMiniGameId);

 private:
  void ReadTable(qvXmlReader& xr);
  void ReadMiniGame(qvXmlReader& xr, LevelList& levels);
  void CheckLevels() const;

  LevelArray m_levels;
};
