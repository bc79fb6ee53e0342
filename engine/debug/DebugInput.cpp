/*
 * Collects input that arrives between frames in pending buffers, which a step registered in the
 * input phase moves to the buffers that readers see. The step captures this object, so the
 * destructor must unregister it.
 */
#include "engine/debug/DebugInput.h"

#include "engine/Context.h"

namespace engine::debug {

DebugInput::DebugInput() : m_context(&Context::Require()) {
  m_step = m_context->AddFrameStep(
      FramePhase::Input, [this] { BeginFrame(); }, StepRank::DebugInput);
}

DebugInput::~DebugInput() { m_context->RemoveFrameStep(FramePhase::Input, m_step); }

DebugInput& DebugInput::Current() { return Context::Require().registry().Get<DebugInput>(); }

void DebugInput::BeginFrame() {
  m_sText = std::move(m_sPendingText);
  // A moved-from string has an unspecified value, so it is emptied before more characters are
  // appended.
  m_sPendingText.clear();
  m_clicks = std::move(m_pendingClicks);
  m_pendingClicks.clear();
}

std::shared_ptr<TouchScreenKeyboard> DebugInput::OpenKeyboard(std::string text, TouchScreenKeyboardType type,
                                                              bool autocorrection, bool multiline, bool secure) {
  auto keyboard = std::make_shared<TouchScreenKeyboard>(std::move(text), type, autocorrection, multiline, secure);
  // Held weakly: once the callers drop the keyboard, visibleKeyboard returns null even if it was
  // not closed.
  m_keyboard = keyboard;
  ++m_nKeyboardsOpened;
  return keyboard;
}

std::shared_ptr<TouchScreenKeyboard> DebugInput::visibleKeyboard() const {
  auto keyboard = m_keyboard.lock();
  return keyboard && keyboard->active() ? keyboard : nullptr;
}

}  // namespace engine::debug
