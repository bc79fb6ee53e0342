#include "toolkit/debug/qvFPS.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/Context.h"

using engine::debug::GUI;

void qvFPS::ClearStats() {
  minFps = std::numeric_limits<float>::max();
  maxFps = -std::numeric_limits<float>::max();
}

void qvFPS::OnStart() {
  qvComponent::OnStart();
  m_fLastFpsArray.fill(0);
  m_fCummulFps = 0;
  ClearStats();
  m_timer.Start();
}

void qvFPS::OnFrame() {
  qvComponent::OnFrame();
  const std::int64_t nNow = m_timer.ElapsedTicks();
  const std::int64_t nElapsed = nNow - m_nLastTick;
  m_nLastTick = nNow;
  // No time measured (the starting frame, or two frames on one clock reading): an infinite rate
  // would poison the ring's sum for good, so the frame is not counted.
  if (nElapsed <= 0) return;
  fps = static_cast<float>(engine::Stopwatch::Frequency) / static_cast<float>(nElapsed);
  m_fCummulFps += fps - m_fLastFpsArray[static_cast<std::size_t>(m_nLastFpsNum)];
  smoothFps = m_fCummulFps / LAST_FPS_COUNT;
  m_fLastFpsArray[static_cast<std::size_t>(m_nLastFpsNum)] = fps;
  m_nLastFpsNum = m_nLastFpsNum == LAST_FPS_COUNT - 1 ? 0 : m_nLastFpsNum + 1;
  minFps = std::min(minFps, fps);
  maxFps = std::max(maxFps, fps);
}

void qvFPS::OnGUI() {
  const float fNow = static_cast<float>(context().time().realtimeSinceStartup());
  if (m_fLastRefreshTime == 0 || fNow - m_fLastRefreshTime > refreshDelay) {
    char text[96];
    std::snprintf(text, sizeof text, "i%.2f - a%.2f", fps, smoothFps);
    m_sTextToShow = text;
    m_fLastRefreshTime = fNow;
  }
  if (m_skin) GUI::SetSkin(m_skin);
  GUI::Label(m_rectGui, m_sTextToShow, GUI::skin().box);
}
