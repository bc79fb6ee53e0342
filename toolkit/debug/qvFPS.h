#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/debug/GUI.h"
#include "engine/debug/Stopwatch.h"
#include "toolkit/qvComponent.h"

// Developer overlay: the instant frame rate and its average over the last LAST_FPS_COUNT frames,
// measured with the high-resolution stopwatch, refreshed on screen every refreshDelay seconds.
class qvFPS : public qvComponent {
 public:
  static constexpr int LAST_FPS_COUNT = 50;

  float fps = 0;
  float refreshDelay = 1;
  float smoothFps = 0;
  float minFps = 0;
  float maxFps = 0;

  void SetRect(const engine::debug::Rect& rect) { m_rectGui = rect; }
  void SetSkin(std::shared_ptr<engine::debug::GUISkin> skin) { m_skin = std::move(skin); }
  void ClearStats();
  const std::string& textToShow() const { return m_sTextToShow; }

 protected:
  void OnStart() override;
  void OnFrame() override;
  void OnGUI() override;

 private:
  engine::debug::Rect m_rectGui{5, 5, 100, 20};
  std::shared_ptr<engine::debug::GUISkin> m_skin;
  int m_nLastFpsNum = 0;
  std::array<float, LAST_FPS_COUNT> m_fLastFpsArray{};
  float m_fCummulFps = 0;
  engine::Stopwatch m_timer;
  std::int64_t m_nLastTick = 0;
  float m_fLastRefreshTime = 0;
  std::string m_sTextToShow;
};
