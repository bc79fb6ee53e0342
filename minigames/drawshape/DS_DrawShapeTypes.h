#pragma once

#include <vector>

#include "engine/Math.h"
#include "engine/anim/AnimationCurve.h"
#include "minigames/framework/MiniGameData.h"

// The draw shape's plain records, shared by its controller and its network configuration. The
// controller derives from this, so the records read as DS_DrawShape::DrawShapeData.
struct DS_DrawShapeTypes {
  // One level set-up.
  struct DrawShapeData : MiniGameBalancingData {
    // Control points of a shape: x included, y excluded, both truncated (4|4 always gives 4).
    engine::Vector2 pointsCount{4, 4};
    // Width of the model's strip and of the player's line, in world units.
    float fShapeWidth = 10;
    // Seconds the model takes to fade out once the player starts drawing (when the game fades).
    float fModelFadeOutTime = 5;
    int nGridColumnCount = 3;
    int nGridRowCount = 4;
  };

  // One bot set-up: its score follows one of the curves over the round.
  struct DrawShapeBootData : MiniGameBootData {
    // Share of the round elapsed (0 to 1) to share of the final score.
    std::vector<engine::AnimationCurve> pointsEvolution;
    // Final score before the level coefficient: a draw in [x, y].
    engine::Vector2 finalScore{5000, 15000};
  };

  // A shape: its control points in world units, in the order the curve passes through them.
  using Shape = std::vector<engine::Vector2>;
};
