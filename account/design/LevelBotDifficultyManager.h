#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "toolkit/qvSingleton.h"

class qvXmlReader;

// How a bot is set up against a player of a given level: the order of its difficulties over the
// rounds, its player level and its mini-game levels. Read once per device from
// "GameDesign/LevelBotDifficulty"; record i serves level i, the last one every level beyond.
class LevelBotDifficultyManager : public qvSingleton<LevelBotDifficultyManager> {
 public:
  struct MiniGameLevelWeight {
    int m_nWeight = 1;
    engine::Vector2 m_vLevel{};  // (min, max) offsets added to the player's average mini-game level
  };

  class LevelBotDifficulty {
   public:
    // BattleContext::MiniGameDifficulty values, each repeated as the table says; shuffled in
    // place by ComputeBotDifficultyOrder.
    std::vector<int> m_nDifficultyArray;
    engine::Vector2 m_vLevelBot{};  // (min, max) offsets added to the player's level
    std::vector<MiniGameLevelWeight> m_miniGameLevelWeights;

    // The attributes of the reader's current LEVEL element; raises on a malformed value.
    static LevelBotDifficulty Read(const qvXmlReader& xr);

    int ComputeLevel(int nPlayerLevel) const;
    // One level per mini-game, packed four to an integer as the player's own levels are: the
    // average plus an offset from a range drawn by weight, kept within 0 and the lower of the
    // mini-game's top level and nBotLevel.
    std::vector<int> ComputeMiniGameLevels(int nBotLevel, int nPlayerAverageLevel) const;
    // Shuffles the record's own array and returns it: the battle keeps this very array, and the
    // next shuffle starts from the order this one left.
    const std::vector<int>& ComputeBotDifficultyOrder();
    // A comparison that answers -1, 0 or 1 at random. Only a sort that tolerates a comparison
    // contradicting itself may use it (std::sort does not: it may run out of the array).
    static int RandomSort(int a, int b);

   private:
    // The range a draw in [0, sum of weights) falls in; the last one when none does.
    const MiniGameLevelWeight* PickWeight(int nDraw) const;
  };
  using LevelBotDifficultyPtr = std::shared_ptr<LevelBotDifficulty>;

  static constexpr std::string_view RESOURCE_PATH = "GameDesign/LevelBotDifficulty";

  // Reads the resource into this device's table.
  static void Init();
  // The same from a text; the table is replaced only when the whole text reads and holds at
  // least one record.
  static void LoadXml(std::string_view sXml);

  static const std::vector<LevelBotDifficultyPtr>& LEVELBOT_LIST() { return instance()->m_levels; }

  // The record of that level: the first one below 0, the last one past the end; null only
  // while no table was loaded.
  static LevelBotDifficultyPtr GetLevelBotDifficulty(int nLevel);

 private:
  void ReadTable(qvXmlReader& xr);

  std::vector<LevelBotDifficultyPtr> m_levels;
};
