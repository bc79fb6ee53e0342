/*
 * Passes pause changes on to the scene and listeners, keeps the screen size positive and filters
 * web addresses.
 */
#include "engine/Application.h"

#include "engine/Context.h"

namespace engine {

void Application::SetPaused(bool paused) {
  if (paused == m_paused) return;
  // Set first, so hooks that read isPaused see the new value.
  m_paused = paused;
  if (m_context != nullptr) m_context->scene().BroadcastPause(paused);
  m_onPause.Invoke(paused);
}

void Application::SetScreenSize(int width, int height) {
  m_screenWidth = width > 0 ? width : 1;
  m_screenHeight = height > 0 ? height : 1;
}

bool Application::OpenURL(const std::string& url) {
  // Recorded before the check, so refused addresses are listed too.
  m_openedUrls.push_back(url);
  const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
  if (!web) {
    LogWarning("OpenURL refused a non-web address");
    return false;
  }
  if (m_opener) Guarded("OpenURL", [&] { m_opener(url); });
  return true;
}

}  // namespace engine
