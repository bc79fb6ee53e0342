#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

float CanvasScaler::ComputeScaleFactor(int screenWidth, int screenHeight) const {
  float factor = m_fScaleFactor;
  if (m_eMode == ScaleMode::ScaleWithScreenSize && screenWidth > 0 && screenHeight > 0 && m_referenceResolution.x > 0 &&
      m_referenceResolution.y > 0) {
    // Blending in log space keeps a screen twice as wide and half as high at factor 1 for match 0.5.
    const float logWidth = std::log2(static_cast<float>(screenWidth) / m_referenceResolution.x);
    const float logHeight = std::log2(static_cast<float>(screenHeight) / m_referenceResolution.y);
    const float match = std::clamp(m_fMatch, 0.0f, 1.0f);
    factor = std::exp2(logWidth + (logHeight - logWidth) * match);
  }
  return factor > 0 && std::isfinite(factor) ? factor : 1.0f;
}

}  // namespace engine::ui
