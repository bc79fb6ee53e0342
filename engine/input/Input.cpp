/*
 * Turns queued raw device events into per-frame touch, mouse and key state. The report methods
 * only append to one queue; BeginFrame clears the last frame's edges and then applies events from
 * the front until one must wait. Apply allows a finger, button or key one change per frame, except
 * that further moves merge. The polling methods read the resulting state, and the simulated mouse
 * is worked out from the touch list at query time rather than stored.
 */
#include "engine/input/Input.h"

#include <algorithm>

#include "engine/Context.h"

namespace engine {

namespace {
bool ValidButton(int button) { return button >= 0 && button < Input::kMouseButtons; }
bool IsFinished(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }
}  // namespace

Input::~Input() {
  // The frame step captures this, so it has to be gone before the object is.
  if (m_context != nullptr) m_context->RemoveFrameStep(FramePhase::Input, m_stepToken);
}

Input& Input::Current() {
  Context& context = Context::Require();
  Input& input = context.registry().Get<Input>();
  if (input.m_context == nullptr) input.Install(context);
  return input;
}

void Input::Install(Context& context) {
  m_context = &context;
  // State is brought up to date before m_onFrame is raised, so its listeners read the new frame
  // and not the previous one.
  m_stepToken = context.AddFrameStep(
      FramePhase::Input,
      [this] {
        BeginFrame();
        m_onFrame.Invoke();
      },
      StepRank::DeviceInput);
}

void Input::TouchDown(int fingerId, Vector2 position) { Queue({RawKind::TouchDown, fingerId, position, {}}); }
void Input::TouchMove(int fingerId, Vector2 position) { Queue({RawKind::TouchMove, fingerId, position, {}}); }
void Input::TouchUp(int fingerId, Vector2 position) { Queue({RawKind::TouchUp, fingerId, position, {}}); }
void Input::TouchCancel(int fingerId) { Queue({RawKind::TouchCancel, fingerId, {}, {}}); }
void Input::MouseDown(int button, Vector2 position) { Queue({RawKind::MouseDown, button, position, {}}); }
void Input::MouseUp(int button, Vector2 position) { Queue({RawKind::MouseUp, button, position, {}}); }
void Input::MouseMove(Vector2 position) { Queue({RawKind::MouseMove, 0, position, {}}); }
void Input::KeyDown(KeyCode key) { Queue({RawKind::KeyDown, static_cast<int>(key), {}, {}}); }
void Input::KeyUp(KeyCode key) { Queue({RawKind::KeyUp, static_cast<int>(key), {}, {}}); }
void Input::TypeText(std::string text) { Queue({RawKind::Text, 0, {}, std::move(text)}); }

// Only what lasts one frame is reset here; held flags and the mouse position carry over.
void Input::ClearEdges() {
  // Finished touches leave the list; the others stand still until a move says otherwise.
  std::erase_if(m_touches, [](const Touch& t) { return IsFinished(t.phase); });
  for (Touch& t : m_touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  m_changedFingers.clear();
  for (auto& b : m_mouse) b.down = b.up = false;
  m_mouseChanged.fill(false);
  for (auto& k : m_keys) k.down = k.up = false;
  m_keysChanged.fill(false);
  m_bMouseMoved = false;
  m_inputString.clear();
}

// Stops at the first event that has to wait, and everything behind it waits too, which keeps the
// reported order. With press, release and a key queued in that order, frame one shows the press,
// and frame two the release and the key.
void Input::BeginFrame() {
  ClearEdges();
  while (!m_queue.empty() && Apply(m_queue.front())) m_queue.pop_front();
}

Touch* Input::FindTouch(int fingerId) {
  auto it = std::find_if(m_touches.begin(), m_touches.end(), [&](const Touch& t) { return t.fingerId == fingerId; });
  return it == m_touches.end() ? nullptr : &*it;
}

bool Input::ApplyTouch(const RawEvent& e) {
  const bool changed = std::find(m_changedFingers.begin(), m_changedFingers.end(), e.id) != m_changedFingers.end();
  Touch* touch = FindTouch(e.id);
  // This comes before the changed check because a moved finger is already marked as changed. Moves
  // from x 10 to 14 and then 19 give a delta of 4 + 5 = 9.
  if (e.kind == RawKind::TouchMove && touch != nullptr && touch->phase == TouchPhase::Moved) {
    // Several moves in one frame add up to one.
    touch->deltaPosition = touch->deltaPosition + (e.position - touch->position);
    touch->position = e.position;
    return true;
  }
  // A finger that began this frame therefore stays in Began, and its first move shows in the next
  // frame.
  if (changed) return false;
  switch (e.kind) {
    case RawKind::TouchDown:
      if (touch != nullptr) return true;  // a second press of a finger already down means nothing
      m_touches.push_back(Touch{e.id, e.position, {}, TouchPhase::Began});
      break;
    case RawKind::TouchMove:
      // An event for an unknown finger counts as consumed; returning false would leave it blocking
      // the front of the queue.
      if (touch == nullptr) return true;
      touch->deltaPosition = e.position - touch->position;
      touch->position = e.position;
      touch->phase = TouchPhase::Moved;
      break;
    case RawKind::TouchUp:
    case RawKind::TouchCancel:
      if (touch == nullptr) return true;
      if (e.kind == RawKind::TouchUp) {
        // A release may bring a last movement, whereas a cancel has no position and leaves the
        // touch where it was.
        touch->deltaPosition = e.position - touch->position;
        touch->position = e.position;
      }
      touch->phase = e.kind == RawKind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
      break;
    default:
      break;
  }
  // Reached only when the touch really changed, so ignored events do not use up the finger's
  // change for this frame.
  m_changedFingers.push_back(e.id);
  return true;
}

bool Input::Apply(const RawEvent& e) {
  switch (e.kind) {
    case RawKind::TouchDown:
    case RawKind::TouchMove:
    case RawKind::TouchUp:
    case RawKind::TouchCancel:
      return ApplyTouch(e);
    case RawKind::MouseDown:
    case RawKind::MouseUp: {
      if (!ValidButton(e.id)) return true;
      const auto b = static_cast<std::size_t>(e.id);
      if (m_mouseChanged[b]) return false;
      const bool press = e.kind == RawKind::MouseDown;
      // A repeated press or a release of a button already up is dropped whole, its position
      // included.
      if (m_mouse[b].held == press) return true;
      // Must compare before the position is overwritten; once set, the flag stays until the next
      // ClearEdges.
      m_bMouseMoved = m_bMouseMoved || !(m_mousePosition == e.position);
      m_mousePosition = e.position;
      m_mouse[b].held = press;
      (press ? m_mouse[b].down : m_mouse[b].up) = true;
      m_mouseChanged[b] = true;
      return true;
    }
    case RawKind::MouseMove:
      m_bMouseMoved = m_bMouseMoved || !(m_mousePosition == e.position);
      m_mousePosition = e.position;
      return true;
    case RawKind::KeyDown:
    case RawKind::KeyUp: {
      const auto k = static_cast<std::size_t>(e.id);
      if (m_keysChanged[k]) return false;
      const bool press = e.kind == RawKind::KeyDown;
      // Repeated key-down reports for a held key end here, so they raise no second down edge.
      if (m_keys[k].held == press) return true;
      m_keys[k].held = press;
      (press ? m_keys[k].down : m_keys[k].up) = true;
      m_keysChanged[k] = true;
      return true;
    }
    case RawKind::Text:
      m_inputString += e.text;
      return true;
  }
  return true;
}

const Touch& Input::GetTouch(int index) const {
  // Static, because the method returns a reference that has to outlive the call.
  static const Touch kNone{-1, {}, {}, TouchPhase::Canceled};
  if (index < 0 || index >= touchCount()) return kNone;
  return m_touches[static_cast<std::size_t>(index)];
}

const Touch* Input::PrimaryTouch() const {
  if (!m_bSimulateMouse || m_touches.empty()) return nullptr;
  // New touches go to the back and erasing keeps the order, so the front is the earliest one left.
  // When it ends while another finger is down, that finger takes over in the next frame without a
  // new down edge.
  return &m_touches.front();
}

bool Input::realMouseHeld(int button) const {
  return ValidButton(button) && m_mouse[static_cast<std::size_t>(button)].held;
}
bool Input::realMouseDown(int button) const {
  return ValidButton(button) && m_mouse[static_cast<std::size_t>(button)].down;
}
bool Input::realMouseUp(int button) const {
  return ValidButton(button) && m_mouse[static_cast<std::size_t>(button)].up;
}

bool Input::GetMouseButton(int button) const {
  const Touch* t = PrimaryTouch();
  // A finished touch is still listed for one frame; it reads as not held there, while
  // GetMouseButtonUp reports true.
  return realMouseHeld(button) || (button == 0 && t != nullptr && !IsFinished(t->phase));
}

bool Input::GetMouseButtonDown(int button) const {
  const Touch* t = PrimaryTouch();
  return realMouseDown(button) || (button == 0 && t != nullptr && t->phase == TouchPhase::Began);
}

bool Input::GetMouseButtonUp(int button) const {
  const Touch* t = PrimaryTouch();
  return realMouseUp(button) || (button == 0 && t != nullptr && IsFinished(t->phase));
}

Vector2 Input::mousePosition() const {
  const Touch* t = PrimaryTouch();
  // Once the last touch leaves the list, the answer falls back to where the real mouse was last
  // reported.
  return t != nullptr ? t->position : m_mousePosition;
}

bool Input::anyKey() const {
  for (const auto& k : m_keys)
    if (k.held) return true;
  // Going through GetMouseButton lets a simulated press count as well.
  for (int b = 0; b < kMouseButtons; ++b)
    if (GetMouseButton(b)) return true;
  return false;
}

bool Input::anyKeyDown() const {
  for (const auto& k : m_keys)
    if (k.down) return true;
  for (int b = 0; b < kMouseButtons; ++b)
    if (GetMouseButtonDown(b)) return true;
  return false;
}

}  // namespace engine
