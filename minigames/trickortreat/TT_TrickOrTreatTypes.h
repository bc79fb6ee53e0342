#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/anim/AnimationCurve.h"
#include "minigames/framework/MiniGameData.h"
#include "toolkit/qvEnumArray.h"
#include "toolkit/qvEnumTraits.h"

// The kinds of candy and of enemy, by position.
enum class TT_CandyType : int { normal = 0, flash = 1, gold = 2 };
enum class TT_EnemyType : int { ghosty = 0, pumpky = 1, frankensty = 2 };

QV_ENUM_TRAITS(TT_CandyType, QV_ENUM_ENTRY(TT_CandyType, normal), QV_ENUM_ENTRY(TT_CandyType, flash),
               QV_ENUM_ENTRY(TT_CandyType, gold));
QV_ENUM_TRAITS(TT_EnemyType, QV_ENUM_ENTRY(TT_EnemyType, ghosty), QV_ENUM_ENTRY(TT_EnemyType, pumpky),
               QV_ENUM_ENTRY(TT_EnemyType, frankensty));

// The rectangle the character plays in, world units, y growing upwards.
struct TT_GameArea {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  bool Contains(engine::Vector3 v) const { return v.x >= x && v.x <= x + width && v.y >= y && v.y <= y + height; }
  friend bool operator==(const TT_GameArea&, const TT_GameArea&) = default;
};

// Trick or treat's records and geometry, shared by its controller, its pieces and its network
// configuration. The controller derives from this, so the records read as
// TT_TrickOrTreat::TrickOrTreatData.
struct TT_TrickOrTreatTypes {
  using CandyType = TT_CandyType;
  using EnemyType = TT_EnemyType;

  // Depth of the character.
  static constexpr float TOASTY_Z = -25;

  struct CandyData {
    float fPointCoeff = 1;  // times the points of one good action
    float fShowTime = -1;   // seconds before it leaves by itself; -1 stays until picked
    std::string sCandyFx;   // sound event of a pickup; empty plays none
  };
  class CandyDatas : public qvEnumArray<CandyType, CandyData> {};
  class CandyFloat : public qvEnumArray<CandyType, float> {};

  struct TrickOrTreatDataSequence {
    float startTime = 0;  // seconds since the start of the warm-up
    float itemsBySecond = 1;
    CandyFloat candyWeight;   // relative weight of each kind; all 0 draws every kind alike
    float ghostBySecond = 1;  // 0: no ghost during the sequence
    engine::Vector2 fGhostSpeed{150, 150};
  };

  struct TrickOrTreatData : MiniGameBalancingData {
    int nGridColumnCount = 3;
    int nGridRowCount = 4;
    int nPumpkyCount = 0;
    engine::Vector2 fPumpkySpeed{100, 100};
    int nFrankyCount = 0;
    int nCandyMax = 5;  // most candies present at once
    engine::Vector2 fFrankySpeed{100, 100};
    // In increasing order of start time; the first applies from 0 whatever its own start.
    std::vector<TrickOrTreatDataSequence> sequencesArray;
  };

  // The curves take the play time normalised to the record's gameTime (0 to 1).
  struct TrickOrTreatBotData : MiniGameBootData {
    engine::AnimationCurve percentChanceToBeHitByEnemy;
    engine::Vector2 minTimeBeforeEnemyHit{2, 4};  // seconds between two hit draws
    // Named for flash candies, it decides whether the bot takes a gold candy.
    engine::AnimationCurve percentChanceToTakeFlashCandy;
    engine::Vector2 timeToTakeCandy{1, 2};  // seconds from a candy's appearance to the bot's pickup
  };

  // The centre block of the grid: columns from C / 2 - 1, two of them for an even count and three
  // for an odd one, crossed with the rows alike. With at most 3 columns and at most 3 rows every
  // cell is a centre cell.
  static bool IsCentreCell(int nColumn, int nRow, int nColumns, int nRows) {
    const int c0 = nColumns / 2 - 1, r0 = nRows / 2 - 1;
    const int nc = nColumns % 2 == 0 ? 2 : 3, nr = nRows % 2 == 0 ? 2 : 3;
    return nColumn >= c0 && nColumn < c0 + nc && nRow >= r0 && nRow < r0 + nr;
  }
  static bool HasOuterCell(int nColumns, int nRows) { return nColumns >= 4 || nRows >= 4; }

  // The move from vPoint by vDir (on the xy plane) against the area's edges, tested left, right,
  // top, bottom: the first edge crossed gives the crossing point (z 0) and reflects vDir (x on
  // the left or right edge, y on the top or bottom one); false and vDir unchanged when none is.
  static bool IsPointOutGameArea(const TT_GameArea& area, engine::Vector3 vPoint, engine::Vector3& vDir,
                                 engine::Vector3& vColisionPoint);
};
