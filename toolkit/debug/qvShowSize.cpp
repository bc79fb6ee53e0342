#include "toolkit/debug/qvShowSize.h"

#include <string>

#include "engine/Context.h"

using engine::debug::GUI;

namespace {

float ScreenWidth() {
  engine::Context* context = engine::Context::Current();
  return context != nullptr ? static_cast<float>(context->application().screenWidth()) : 0.0f;
}

}  // namespace

qvShowSize::qvShowSize() : m_rectGui(ScreenWidth() * 0.5f - 300, 5, 600, 30) {}

void qvShowSize::OnGUI() {
  // The style is the current skin's, taken before this overlay's own skin replaces it.
  engine::debug::GUIStyle& style = GUI::skin().box;
  style.fontSize = 20;
  if (m_skin) GUI::SetSkin(m_skin);
  const auto& app = context().application();
  GUI::Label(m_rectGui, "Screen size = " + std::to_string(app.screenWidth()) + "x" + std::to_string(app.screenHeight()),
             style);
}
