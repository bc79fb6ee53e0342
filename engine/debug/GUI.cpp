/*
 * Records debug GUI calls as draw commands in the current device's state and answers buttons from
 * the frame's clicks. The calls all go through CurrentState, which resets the state on the first
 * access in a new frame, so no begin or end call is needed.
 */
#include "engine/debug/GUI.h"

#include <algorithm>

#include "engine/Context.h"
#include "engine/debug/DebugInput.h"

namespace engine::debug {

GUIState& GUI::CurrentState() {
  Context& context = Context::Require();
  GUIState& state = context.registry().Get<GUIState>();
  // A new frame starts from a clean sheet and the default skin.
  if (state.m_nFrame != context.time().frameCount()) {
    state.m_nFrame = context.time().frameCount();
    state.m_commands.clear();
    state.m_current = state.m_defaultSkin;
  }
  return state;
}

GUISkin& GUI::skin() { return *CurrentState().m_current; }

void GUI::SetSkin(std::shared_ptr<GUISkin> skin) {
  GUIState& state = CurrentState();
  state.m_current = skin ? std::move(skin) : state.m_defaultSkin;
}

void GUI::Label(const Rect& rect, std::string_view text) { Label(rect, text, skin().label); }

void GUI::Label(const Rect& rect, std::string_view text, const GUIStyle& style) {
  CurrentState().m_commands.push_back({GUIDrawCommand::Kind::Label, rect, std::string(text), style});
}

bool GUI::Button(const Rect& rect, std::string_view text) { return Button(rect, text, skin().button); }

bool GUI::Button(const Rect& rect, std::string_view text, const GUIStyle& style) {
  CurrentState().m_commands.push_back({GUIDrawCommand::Kind::Button, rect, std::string(text), style});
  const auto& clicks = DebugInput::Current().clicks();
  // A click is not used up: two overlapping buttons both return true for it.
  return std::any_of(clicks.begin(), clicks.end(), [&](Vector2 p) { return rect.Contains(p); });
}

// Refers to the live list: later drawing calls append to it, and the first GUI call of the next
// frame empties it.
const std::vector<GUIDrawCommand>& GUI::DrawnThisFrame() { return CurrentState().m_commands; }

}  // namespace engine::debug
