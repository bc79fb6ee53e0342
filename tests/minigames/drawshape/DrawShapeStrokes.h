#pragma once

#include <cmath>
#include <optional>
#include <vector>

#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "minigames/drawshape/DS_DrawShape.h"

// A finger drawing on the current device's draw shape, in world points through the game's camera.
namespace draw_strokes {

inline engine::Vector2 Screen(const DS_DrawShape& game, engine::Vector2 vWorld) {
  const engine::Vector3 v = game.m_camera->WorldToScreenPoint({vWorld.x, vWorld.y, 0});
  return {v.x, v.y};
}
// Each takes effect at the next frame.
inline void Press(const DS_DrawShape& game, engine::Vector2 v) {
  engine::Input::Current().TouchDown(0, Screen(game, v));
}
inline void Move(const DS_DrawShape& game, engine::Vector2 v) {
  engine::Input::Current().TouchMove(0, Screen(game, v));
}
inline void Release(const DS_DrawShape& game, engine::Vector2 v) {
  engine::Input::Current().TouchUp(0, Screen(game, v));
}

// The model's samples, in the order the curve runs; empty while no shape is shown.
inline std::vector<engine::Vector2> ModelSamples(const DS_DrawShape& game) {
  std::vector<engine::Vector2> samples;
  if (const qvLinesMesh* model = game.modelShape())
    for (int i = 0; i < model->GetLineCount(); ++i) {
      const engine::Vector3 p = model->GetLineStartPos(i);
      samples.push_back({p.x, p.y});
    }
  return samples;
}

inline float Distance(engine::Vector2 a, engine::Vector2 b) { return (a - b).Magnitude(); }

// A point of the drawing disc at least fClearance from every sample of the model.
inline std::optional<engine::Vector2> OffModel(const DS_DrawShape& game, float fClearance) {
  const std::vector<engine::Vector2> samples = ModelSamples(game);
  const float fRadius = game.m_fDrawingAreaRange * 0.5f - 40;
  for (float y = -fRadius; y <= fRadius; y += 20)
    for (float x = -fRadius; x <= fRadius; x += 20) {
      if (x * x + y * y > fRadius * fRadius) continue;
      const engine::Vector2 v{std::round(game.m_vAreaCenter.x + x), std::round(game.m_vAreaCenter.y + y)};
      bool bClear = true;
      for (const engine::Vector2& s : samples) bClear = bClear && Distance(s, v) > fClearance;
      if (bClear) return v;
    }
  return std::nullopt;
}

}  // namespace draw_strokes
