#pragma once

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"

namespace engine {

class Context;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen during this frame. Positions are screen pixels, origin at the bottom
// left, y up.
struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

// The keys the game and the UI care about; the platform maps everything else to Other.
enum class KeyCode { Return, Backspace, Escape, Space, Other, Count };

// The device's touches, mouse and keys as of the current frame. The platform (or a test) reports
// raw events at any time; they take effect at the start of the next frame, in the order they came,
// so a press and a release reported together still give a frame with the press and one with the
// release. Polling answers stay constant within a frame.
class Input {
 public:
  static constexpr int kMouseButtons = 3;

  Input() = default;
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The current device's input; its frame step is installed on first use.
  static Input& Current();

  // --- Raw events from the platform or a test --------------------------------------------------
  void TouchDown(int fingerId, Vector2 position);
  void TouchMove(int fingerId, Vector2 position);
  void TouchUp(int fingerId, Vector2 position);
  void TouchCancel(int fingerId);
  void MouseDown(int button, Vector2 position);
  void MouseUp(int button, Vector2 position);
  void MouseMove(Vector2 position);
  void KeyDown(KeyCode key);
  void KeyUp(KeyCode key);
  // Text typed on the keyboard (UTF-8), delivered to the focused input field.
  void TypeText(std::string text);

  // --- Frame state -----------------------------------------------------------------------------
  const std::vector<Touch>& touches() const { return m_touches; }
  int touchCount() const { return static_cast<int>(m_touches.size()); }
  // The touch at an index of this frame's list; index out of range gives a cancelled dummy.
  const Touch& GetTouch(int index) const;

  // Phones report the first finger as the mouse too, so code that polls the mouse works with
  // touches; only the real mouse produces mouse pointer events in the UI.
  bool simulateMouseWithTouches() const { return m_bSimulateMouse; }
  void SetSimulateMouseWithTouches(bool simulate) { m_bSimulateMouse = simulate; }
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vector2 mousePosition() const;

  // The real mouse alone, without touches (what the UI dispatch reads).
  bool realMouseHeld(int button) const;
  bool realMouseDown(int button) const;
  bool realMouseUp(int button) const;
  Vector2 realMousePosition() const { return m_mousePosition; }
  bool realMouseMoved() const { return m_bMouseMoved; }

  bool GetKey(KeyCode key) const { return m_keys[Index(key)].held; }
  bool GetKeyDown(KeyCode key) const { return m_keys[Index(key)].down; }
  bool GetKeyUp(KeyCode key) const { return m_keys[Index(key)].up; }
  // Any key or mouse button held, a finger on the screen included.
  bool anyKey() const;
  bool anyKeyDown() const;
  // The text typed this frame.
  const std::string& inputString() const { return m_inputString; }

  // Raised in the input phase, once this frame's state stands (the UI dispatch listens here).
  Event<>& onFrame() { return m_onFrame; }

  // Applies the waiting raw events; the frame step calls it. Public for tools that step by hand.
  void BeginFrame();

 private:
  enum class RawKind {
    TouchDown,
    TouchMove,
    TouchUp,
    TouchCancel,
    MouseDown,
    MouseUp,
    MouseMove,
    KeyDown,
    KeyUp,
    Text
  };
  struct RawEvent {
    RawKind kind;
    int id = 0;  // finger, button or key
    Vector2 position;
    std::string text;
  };
  struct ButtonState {
    bool held = false, down = false, up = false;
  };

  static std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }
  void Install(Context& context);
  void ClearEdges();
  // False when the event must wait for the next frame (its finger or button already changed).
  bool Apply(const RawEvent& event);
  bool ApplyTouch(const RawEvent& event);
  Touch* FindTouch(int fingerId);
  const Touch* PrimaryTouch() const;
  void Queue(RawEvent event) { m_queue.push_back(std::move(event)); }

  Context* m_context = nullptr;
  EventToken m_stepToken;
  std::deque<RawEvent> m_queue;
  std::vector<Touch> m_touches;
  std::vector<int> m_changedFingers;
  std::array<ButtonState, kMouseButtons> m_mouse{};
  std::array<bool, kMouseButtons> m_mouseChanged{};
  std::array<ButtonState, static_cast<std::size_t>(KeyCode::Count)> m_keys{};
  std::array<bool, static_cast<std::size_t>(KeyCode::Count)> m_keysChanged{};
  Vector2 m_mousePosition;
  bool m_bMouseMoved = false;
  bool m_bSimulateMouse = true;
  std::string m_inputString;
  Event<> m_onFrame;
};

}  // namespace engine
