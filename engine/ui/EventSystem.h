#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/EventData.h"

namespace engine {
class Context;
}

namespace engine::ui {

class InputField;

// Why a tap from a test or a tool did or did not reach what it aimed at.
struct TapResult {
  enum class Status { Ok, NotFound, Inactive, NotInteractable, Blocked, NotHit, WrongDevice };
  Status status = Status::Ok;
  Ref<GameObject> hit;  // the object the pointer actually met, when it met one
  std::string sWhy;     // a sentence for failure messages
  explicit operator bool() const { return status == Status::Ok; }
};

// The device's pointer dispatch. Each frame's input phase turns touches (by finger id) and the
// mouse (pointer -1) into pointer events; tests and tools call the same dispatch directly. A
// pointer goes down on the front-most object under it (UI graphics in draw order, then what
// world raycasters add, nearest first): the first object up the hierarchy that handles a press
// takes it, and takes the click if the pointer comes up over it again without a drag having
// begun. A drag begins on the first move after the press (beyond the drag threshold, 0 unless
// set) and all its events go to the object that began it, wherever the pointer goes.
class EventSystem {
 public:
  static constexpr int kMousePointerId = -1;
  static constexpr int kTestPointerId = -100;

  EventSystem() = default;
  ~EventSystem();
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // The current device's event system; its frame steps are installed on first use.
  static EventSystem& Current();

  // --- Raycasting ------------------------------------------------------------------------------
  std::vector<RaycastResult> RaycastAll(Vector2 screen) const;
  // World objects (colliders) join the UI's results through a raycaster of their own.
  using Raycaster = std::function<void(Vector2 screen, std::vector<RaycastResult>& results)>;
  EventToken AddRaycaster(Raycaster raycaster);
  void RemoveRaycaster(EventToken token);

  // --- Pointer dispatch ------------------------------------------------------------------------
  void PointerDown(int pointerId, Vector2 screen);
  void PointerMove(int pointerId, Vector2 screen);
  void PointerUp(int pointerId, Vector2 screen);
  // Ends the pointer without a click (a touch the platform cancelled).
  void PointerCancel(int pointerId);
  // The pointer while it is down; null otherwise.
  const PointerEventData* FindPointer(int pointerId) const;

  float dragThreshold() const { return m_fDragThreshold; }
  void SetDragThreshold(float pixels) { m_fDragThreshold = pixels < 0 ? 0 : pixels; }

  // --- Selection and keyboard focus -------------------------------------------------------------
  GameObject* currentSelectedGameObject() const { return m_selected.Get(); }
  void SetSelectedGameObject(GameObject* object);
  InputField* focusedInputField() const { return m_focused.Get(); }
  // The field that takes typed text; the previous one ends its edit.
  void SetFocusedInputField(InputField* field);

  // --- Driving the UI by hand (tests, tools) ---------------------------------------------------
  // A tap (press and release) at a screen point.
  TapResult Tap(Vector2 screen);
  // A tap at the centre of the object's rectangle that must reach the object itself: refused,
  // with the reason, when the object is gone, inactive, not interactable, or covered there.
  TapResult Press(const GameObject& target);
  TapResult Press(const Component& target);
  TapResult Press(const Ref<GameObject>& target);
  // Press at the object's centre, move by `offset` screen pixels in `steps` moves, release.
  TapResult Drag(const GameObject& target, Vector2 offset, int steps = 1);
  // A submit event, as the keyboard's enter key or a tap would send it; false when nothing took it.
  bool Submit(GameObject& target);
  // Focuses the field with a tap, types the text, and with `submit` ends the edit with enter.
  TapResult TypeText(InputField& field, std::string_view text, bool submit = true);

  // The screen point at the centre of the object's rectangle; none when it has no rectangle on a canvas.
  static std::optional<Vector2> ScreenPointOf(const GameObject& object);
  // "Root/Parent/Object", for messages.
  static std::string PathOf(const GameObject& object);

 private:
  struct RaycasterEntry {
    EventToken token;
    Raycaster raycaster;
  };

  void Install(Context& context);
  void OnInputFrame();
  TapResult Check(const GameObject& target, Vector2& screen) const;
  std::shared_ptr<PointerEventData> Update(int pointerId, Vector2 screen);
  void DeselectUnlessUnder(GameObject* hit);

  Context* m_context = nullptr;
  EventToken m_inputToken;
  EventToken m_renderToken;
  std::map<int, std::shared_ptr<PointerEventData>> m_pointers;
  std::vector<RaycasterEntry> m_raycasters;
  std::uint64_t m_nextRaycaster = 0;
  float m_fDragThreshold = 0;
  Ref<GameObject> m_selected;
  Ref<InputField> m_focused;
};

}  // namespace engine::ui
