#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/debug/TouchScreenKeyboard.h"

namespace engine {
class Context;
}

namespace engine::debug {

// A finger on the screen, in screen pixels with y counted from the bottom.
struct Touch {
  int fingerId = 0;
  Vector2 position;
};

// The little input the developer tools read: held touches, the characters typed in a frame, clicks
// for the debug GUI and the on-screen keyboard. One per device, in its registry. Per-frame input
// (typed characters, clicks) given between frames belongs to the next frame: the device's input
// phase makes it current and drops the previous frame's.
class DebugInput {
 public:
  DebugInput();
  ~DebugInput();
  DebugInput(const DebugInput&) = delete;
  DebugInput& operator=(const DebugInput&) = delete;

  // The current device's input.
  static DebugInput& Current();

  // Touches are held until changed.
  void SetTouches(std::vector<Touch> touches) { m_touches = std::move(touches); }
  const std::vector<Touch>& touches() const { return m_touches; }
  int touchCount() const { return static_cast<int>(m_touches.size()); }

  // Characters typed during the next frame (a key counts as held in that frame).
  void Type(const std::string& characters) { m_sPendingText += characters; }
  // A key held down without typing a character, until released.
  void SetKeyHeld(bool held) { m_bKeyHeld = held; }
  const std::string& inputString() const { return m_sText; }
  bool anyKey() const { return m_bKeyHeld || !m_sText.empty(); }

  // A click of the debug GUI during the next frame, in GUI coordinates (origin top left, y down).
  void Click(Vector2 guiPosition) { m_pendingClicks.push_back(guiPosition); }
  const std::vector<Vector2>& clicks() const { return m_clicks; }

  std::shared_ptr<TouchScreenKeyboard> OpenKeyboard(std::string text, TouchScreenKeyboardType type, bool autocorrection,
                                                    bool multiline, bool secure);
  // The keyboard opened last, while it is still open; how the player (or a test) reaches it.
  std::shared_ptr<TouchScreenKeyboard> visibleKeyboard() const;
  int keyboardsOpened() const { return m_nKeyboardsOpened; }

 private:
  void BeginFrame();

  Context* m_context;
  EventToken m_step;
  std::vector<Touch> m_touches;
  std::string m_sPendingText;
  std::string m_sText;
  bool m_bKeyHeld = false;
  std::vector<Vector2> m_pendingClicks;
  std::vector<Vector2> m_clicks;
  std::weak_ptr<TouchScreenKeyboard> m_keyboard;
  int m_nKeyboardsOpened = 0;
};

}  // namespace engine::debug
