/*
 * Turns touches, the mouse and scripted gestures into pointer events on game objects. Each press
 * opens a record for its pointer id; moves and the release look that record up, cast the point
 * again and call the handlers, and without an open record they do nothing. Scripted presses and
 * drags go down the same path, after a check that says in words why a target cannot be reached.
 * Hits depend on current rectangles, so layout is brought up to date before pointers are handled.
 * The focused input field is shared state: presses can take focus away, and typed text goes to
 * whichever field holds it.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/Context.h"
#include "engine/DeviceCheck.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

namespace {

// Each key counts only when the ones before it tie: a UI hit (module 1000) at draw order 2
// precedes one at draw order 1, and both precede a module 0 hit however near it is.
bool InFront(const RaycastResult& a, const RaycastResult& b) {
  if (a.module != b.module) return a.module > b.module;
  if (a.drawOrder != b.drawOrder) return a.drawOrder > b.drawOrder;
  return a.distance < b.distance;
}

// What a tap on the object is meant for: the control that takes its click, else its press, else
// the object itself.
const GameObject* Receiver(const GameObject* object) {
  // Check compares receivers rather than objects, so two objects that lead to the same control
  // count as one target.
  if (GameObject* click = ExecuteEvents::GetEventHandler<IPointerClickHandler>(object)) return click;
  if (GameObject* down = ExecuteEvents::GetEventHandler<IPointerDownHandler>(object)) return down;
  return object;
}

const GameObject* FirstInactive(const GameObject& object) {
  const GameObject* inactive = nullptr;
  // The walk goes on to the root and overwrites its find, so the outermost switched-off object is
  // returned. With both a panel and the button in it off, the panel is named. Null means that
  // everything up to the root is active.
  for (const Transform* t = &object.transform(); t != nullptr; t = t->parent())
    if (!t->gameObject().activeSelf()) inactive = &t->gameObject();
  return inactive;
}

TapResult Refusal(TapResult::Status status, std::string why, GameObject* hit = nullptr) {
  return TapResult{status, Ref<GameObject>(hit), std::move(why)};
}

// The object's path in quotes, for the refusals' texts; built by appending, since GCC 12 at -O3
// takes a literal put before a temporary text for an overlapping copy.
std::string Quoted(const GameObject& object) {
  std::string sQuoted = "'";
  sQuoted += EventSystem::PathOf(object);
  sQuoted += '\'';
  return sQuoted;
}

}  // namespace

EventSystem::~EventSystem() {
  // A null context means Current() never registered this instance, so there is nothing to take
  // back.
  if (m_context == nullptr) return;
  m_context->RemoveFrameStep(FramePhase::Render, m_renderToken);
  // The input callback holds a reference to this object and must be gone before it is. Find can
  // give null, in which case there is no callback list to leave.
  if (Input* input = m_context->registry().Find<Input>()) input->onFrame().Remove(m_inputToken);
}

EventSystem& EventSystem::Current() {
  Context& context = Context::Require();
  // Input first, so that it outlives the event system when the device's singletons go.
  Input& input = Input::Current();
  EventSystem& events = context.registry().Get<EventSystem>();
  // The context doubles as the "already registered" mark: later calls skip this block, so the
  // callbacks are added once per instance.
  if (events.m_context == nullptr) {
    events.m_context = &context;
    events.m_inputToken = input.onFrame().Add([&events] { events.OnInputFrame(); });
    // Layout also runs in the render phase, so that it stays current in frames without pointer
    // input.
    events.m_renderToken = context.AddFrameStep(
        FramePhase::Render, [] { Canvas::ForceUpdateCanvases(); }, StepRank::Layout);
  }
  return events;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screen) const {
  std::vector<RaycastResult> results;
  const std::vector<Graphic*> drawn = Canvas::DrawOrder();
  // Graphics come in runs of one canvas: the point in its space is worked out once per run.
  const Canvas* pointCanvas = nullptr;
  Vector3 world;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    Graphic* graphic = drawn[i];
    const Canvas* canvas = graphic->canvas();
    if (canvas == nullptr) continue;
    // Starts as null, so the first graphic with a canvas works the point out. Returning to an
    // earlier canvas after another one computes it again.
    if (canvas != pointCanvas) {
      world = canvas->ScreenToWorldPoint(screen);
      pointCanvas = canvas;
    }
    // The index in the draw list becomes the draw order, so a graphic drawn later gets the higher
    // number and sorts in front.
    if (graphic->Raycast(world))
      results.push_back(
          {Ref<GameObject>(graphic->gameObject()), world, 0, RaycastResult::kUiModule, static_cast<int>(i)});
  }
  // Iterates over a copy, because a raycaster may add or remove raycasters while it runs, which
  // would invalidate a loop over the member.
  const std::vector<RaycasterEntry> raycasters = m_raycasters;
  for (const RaycasterEntry& entry : raycasters) Guarded("Raycaster", [&] { entry.raycaster(screen, results); });
  // A stable sort keeps full ties in the order they were found, for instance equally distant hits
  // from two raycasters in order of registration.
  std::stable_sort(results.begin(), results.end(), InFront);
  return results;
}

EventToken EventSystem::AddRaycaster(Raycaster raycaster) {
  const EventToken token{++m_nextRaycaster};
  m_raycasters.push_back({token, std::move(raycaster)});
  return token;
}

void EventSystem::RemoveRaycaster(EventToken token) {
  // Matching by token leaves the other entries in order; an unknown or already removed token
  // changes nothing.
  std::erase_if(m_raycasters, [&](const RaycasterEntry& e) { return e.token == token; });
}

// The result is borrowed from the pointer's record: null when that id is not pressed, and not to
// be kept past its release or cancel.
const PointerEventData* EventSystem::FindPointer(int pointerId) const {
  auto it = m_pointers.find(pointerId);
  return it == m_pointers.end() ? nullptr : it->second.get();
}

std::shared_ptr<PointerEventData> EventSystem::Update(int pointerId, Vector2 screen) {
  auto it = m_pointers.find(pointerId);
  if (it == m_pointers.end()) return nullptr;
  // The shared pointer keeps the record alive for the caller even if a handler cancels this
  // pointer and so erases the map entry.
  std::shared_ptr<PointerEventData> p = it->second;
  // Must come before the position is overwritten: going from x 10 to x 14 gives a delta of 4.
  p->delta = screen - p->position;
  p->position = screen;
  p->raycastResults = RaycastAll(screen);
  p->pointerCurrentRaycast = p->raycastResults.empty() ? RaycastResult{} : p->raycastResults.front();
  return p;
}

void EventSystem::DeselectUnlessUnder(GameObject* hit) {
  InputField* focused = m_focused.Get();
  if (focused == nullptr) return;
  // A press on empty space has no hit and so takes the focus away too; only a hit under the field
  // keeps it.
  if (hit != nullptr && hit->transform().IsChildOf(focused->transform())) return;
  focused->DeactivateInputField();
}

void EventSystem::PointerDown(int pointerId, Vector2 screen) {
  // A press still open under this id first gets its pointer-up and end-drag, so no control is left
  // pressed when its record is replaced.
  PointerCancel(pointerId);
  auto p = std::make_shared<PointerEventData>();
  p->pointerId = pointerId;
  p->position = p->pressPosition = screen;
  // Stored before any handler runs, so that handlers can already find or cancel this pointer.
  m_pointers[pointerId] = p;
  p->raycastResults = RaycastAll(screen);
  p->pointerCurrentRaycast = p->pointerPressRaycast =
      p->raycastResults.empty() ? RaycastResult{} : p->raycastResults.front();
  p->eligibleForClick = true;
  GameObject* hit = p->pointerCurrentRaycast.gameObject.Get();
  // Runs ahead of the press handlers, so a field that takes focus in its handler does so after the
  // old one has been let go.
  DeselectUnlessUnder(hit);
  GameObject* press =
      ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(*p); });
  // A control that handles clicks but not presses is still remembered here, because PointerUp
  // clicks only the object stored as pointerPress.
  if (press == nullptr) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
  p->pointerPress = press;
  p->rawPointerPress = hit;
  // The drag target is settled at the press; passing over other objects later does not change it.
  p->pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
}

void EventSystem::PointerMove(int pointerId, Vector2 screen) {
  std::shared_ptr<PointerEventData> p = Update(pointerId, screen);
  if (!p) return;
  GameObject* drag = p->pointerDrag.Get();
  if (drag != nullptr && !p->dragging) {
    const Vector2 travel = screen - p->pressPosition;
    // Travel is measured from the press position, not from the last move: with a threshold of 10,
    // steps of 4 pixels in one direction start the drag on the third, at 12.
    if (!p->useDragThreshold || travel.Magnitude() >= m_fDragThreshold) {
      ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(*p); });
      // Set after the begin handlers, which therefore still see dragging as false.
      p->dragging = true;
      // A drag taken by something else than the pressed control cancels that control's click.
      if (p->pointerPress.Get() != drag) {
        // The pressed control gets its pointer-up now, since clearing pointerPress below means the
        // release will no longer reach it.
        ExecuteEvents::Execute<IPointerUpHandler>(p->pointerPress.Get(),
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(*p); });
        p->eligibleForClick = false;
        p->pointerPress.Reset();
        p->rawPointerPress.Reset();
      }
    }
  }
  // The move that starts a drag also delivers its first OnDrag. The target is read again because
  // the handlers above may have replaced or destroyed it.
  if (p->dragging) ExecuteEvents::Execute<IDragHandler>(p->pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(*p); });
}

void EventSystem::PointerUp(int pointerId, Vector2 screen) {
  std::shared_ptr<PointerEventData> p = Update(pointerId, screen);
  if (!p) return;
  // Erased before the handlers run, so one that presses this id again opens a fresh record instead
  // of having it erased afterwards. The local pointer keeps the old record alive.
  m_pointers.erase(pointerId);
  GameObject* press = p->pointerPress.Get();
  ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(*p); });
  GameObject* clickHandler =
      ExecuteEvents::GetEventHandler<IPointerClickHandler>(p->pointerCurrentRaycast.gameObject.Get());
  // A click needs the press and the release to lead to the same object: pressing one button and
  // letting go over another clicks neither. The order is pointer-up, click, then end-drag.
  if (press != nullptr && press == clickHandler && p->eligibleForClick)
    ExecuteEvents::Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(*p); });
  if (p->dragging)
    ExecuteEvents::Execute<IEndDragHandler>(p->pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(*p); });
}

// Ends a press without a click and without a new raycast, so handlers see the last known position.
void EventSystem::PointerCancel(int pointerId) {
  auto it = m_pointers.find(pointerId);
  if (it == m_pointers.end()) return;
  std::shared_ptr<PointerEventData> p = it->second;
  m_pointers.erase(it);
  ExecuteEvents::Execute<IPointerUpHandler>(p->pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(*p); });
  if (p->dragging)
    ExecuteEvents::Execute<IEndDragHandler>(p->pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(*p); });
}

void EventSystem::SetSelectedGameObject(GameObject* object) { m_selected = object; }

void EventSystem::SetFocusedInputField(InputField* field) {
  InputField* previous = m_focused.Get();
  // Stored before the previous field is deactivated, so whatever that triggers already sees the
  // new focus. Null clears the focus.
  m_focused = field;
  if (previous != nullptr && previous != field) previous->DeactivateInputField();
}

void EventSystem::OnInputFrame() {
  const Input& input = Input::Current();
  // A held button that has not moved is left out, as it would send no event.
  const bool mouse =
      input.realMouseDown(0) || input.realMouseUp(0) || (input.realMouseHeld(0) && input.realMouseMoved());
  // Objects may have moved since the last layout, and the raycasts below would otherwise test old
  // rectangles. Frames without pointer activity skip the cost.
  if (!input.touches().empty() || mouse) Canvas::ForceUpdateCanvases();
  for (const Touch& touch : input.touches()) {
    switch (touch.phase) {
      case TouchPhase::Began:
        PointerDown(touch.fingerId, touch.position);
        break;
      case TouchPhase::Moved:
        PointerMove(touch.fingerId, touch.position);
        break;
      case TouchPhase::Stationary:
        break;
      case TouchPhase::Ended:
        // A finger can cover distance in the same frame it lifts. Sending that as a move first
        // lets it start or continue a drag, which PointerUp alone would not do.
        if (!(touch.deltaPosition == Vector2{})) PointerMove(touch.fingerId, touch.position);
        PointerUp(touch.fingerId, touch.position);
        break;
      case TouchPhase::Canceled:
        PointerCancel(touch.fingerId);
        break;
    }
  }
  const Vector2 at = input.realMousePosition();
  // A press takes precedence over a move in the same frame, while the release is tested
  // separately, so a quick click that goes down and up within one frame sends both.
  if (input.realMouseDown(0)) {
    PointerDown(kMousePointerId, at);
  } else if (input.realMouseHeld(0) && input.realMouseMoved()) {
    PointerMove(kMousePointerId, at);
  }
  if (input.realMouseUp(0)) PointerUp(kMousePointerId, at);
  // Read after the pointers, so text typed in the frame of a press goes to the field that press
  // left focused. Characters go in before Return, so they are part of what is submitted.
  if (InputField* field = m_focused.Get()) {
    if (!input.inputString().empty()) field->ProcessText(input.inputString());
    if (input.GetKeyDown(KeyCode::Backspace)) field->ProcessKey(KeyCode::Backspace);
    if (input.GetKeyDown(KeyCode::Return)) field->ProcessKey(KeyCode::Return);
  }
}

std::optional<Vector2> EventSystem::ScreenPointOf(const GameObject& object) {
  const RectTransform* rect = RectTransform::Of(object);
  const Canvas* canvas = nullptr;
  // Starts at the object itself and stops at the nearest canvas, which converts through its root.
  // On a 1080x1920 screen at scale 1 with the root at the origin, a centre at (0, 100) becomes
  // (540, 1060).
  for (const Transform* t = &object.transform(); t != nullptr && canvas == nullptr; t = t->parent())
    canvas = t->gameObject().GetComponent<Canvas>();
  if (rect == nullptr || canvas == nullptr) return std::nullopt;
  return canvas->WorldToScreenPoint(rect->worldCenter());
}

std::string EventSystem::PathOf(const GameObject& object) {
  std::string path = object.name();
  // Walks upwards and puts each parent in front, giving "Root/Panel/Ok" for Ok.
  for (const Transform* t = object.transform().parent(); t != nullptr; t = t->parent())
    path = t->gameObject().name() + "/" + path;
  return path;
}

// Tests run from the plainest cause to the raycast, so the first refusal names the reason nearest
// the root of the problem. The screen point is for use only when the result is Ok.
TapResult EventSystem::Check(const GameObject& target, Vector2& screen) const {
  if (&target.context() != m_context) {
    const std::string why =
        Quoted(target) + " belongs to " + target.context().name() + ", not to this event system's " + m_context->name();
    CheckCurrentDevice(target.context(), "Press", PathOf(target));
    LogError("UI: " + why);
    return Refusal(TapResult::Status::WrongDevice, why);
  }
  if (target.IsPendingDestroy()) return Refusal(TapResult::Status::NotFound, Quoted(target) + " is being destroyed");
  if (const GameObject* off = FirstInactive(target))
    return Refusal(TapResult::Status::Inactive, Quoted(target) + " is inactive (" + Quoted(*off) + " is switched off)");
  const GameObject* receiver = Receiver(&target);
  // The control's own flag can be on while IsInteractable() refuses; the text then blames a canvas
  // group.
  if (const Selectable* control = receiver->GetComponent<Selectable>();
      control != nullptr && !control->IsInteractable())
    return Refusal(TapResult::Status::NotInteractable,
                   Quoted(*receiver) + " is not interactable" +
                       (control->interactable() ? " (a canvas group above it refuses interaction)" : ""));
  const std::optional<Vector2> point = ScreenPointOf(target);
  if (!point) return Refusal(TapResult::Status::NotHit, Quoted(target) + " has no rectangle on a canvas");
  screen = *point;
  // Only the centre is tried: a target covered there is refused even if its edges are free.
  const std::vector<RaycastResult> results = RaycastAll(screen);
  if (results.empty())
    return Refusal(TapResult::Status::NotHit,
                   std::string("nothing takes pointers at the centre of ")
                       .append(Quoted(target))
                       .append(" (no raycast target there, a canvas group that lets pointers through, or a mask)"));
  GameObject* top = results.front().gameObject.Get();
  if (Receiver(top) != receiver)
    return Refusal(TapResult::Status::Blocked, Quoted(target) + " is covered by " + Quoted(*top), top);
  return TapResult{TapResult::Status::Ok, Ref<GameObject>(top), {}};
}

TapResult EventSystem::Tap(Vector2 screen) {
  Canvas::ForceUpdateCanvases();
  // Taken before the events are sent, because the handlers may move or remove what was under the
  // point.
  const std::vector<RaycastResult> results = RaycastAll(screen);
  PointerDown(kTestPointerId, screen);
  PointerUp(kTestPointerId, screen);
  if (results.empty()) return Refusal(TapResult::Status::NotHit, "nothing takes pointers at that point");
  GameObject* top = results.front().gameObject.Get();
  // The tap itself may have destroyed the object, hence the null test.
  const Selectable* control = top != nullptr ? Receiver(top)->GetComponent<Selectable>() : nullptr;
  if (control != nullptr && !control->IsInteractable())
    return Refusal(TapResult::Status::NotInteractable, Quoted(control->gameObject()) + " is not interactable", top);
  return TapResult{TapResult::Status::Ok, Ref<GameObject>(top), {}};
}

TapResult EventSystem::Press(const GameObject& target) {
  Canvas::ForceUpdateCanvases();
  Vector2 screen;
  // Unlike Tap, nothing is sent when the check refuses. The result describes the state before the
  // press, not what the handlers did.
  TapResult result = Check(target, screen);
  if (!result) return result;
  PointerDown(kTestPointerId, screen);
  PointerUp(kTestPointerId, screen);
  return result;
}

TapResult EventSystem::Press(const Component& target) { return Press(target.gameObject()); }

TapResult EventSystem::Press(const Ref<GameObject>& target) {
  if (!target) return Refusal(TapResult::Status::NotFound, "the object is absent (never set, or destroyed)");
  return Press(*target);
}

TapResult EventSystem::Drag(const GameObject& target, Vector2 offset, int steps) {
  Canvas::ForceUpdateCanvases();
  Vector2 screen;
  TapResult result = Check(target, screen);
  if (!result) return result;
  // At least one step, which also keeps the division below from dividing by zero. An offset of
  // (100, 0) in 4 steps moves to 25, 50, 75 and 100.
  steps = std::max(steps, 1);
  PointerDown(kTestPointerId, screen);
  for (int i = 1; i <= steps; ++i)
    PointerMove(kTestPointerId, screen + offset * (static_cast<float>(i) / static_cast<float>(steps)));
  // Released where the last move ended. If the offset stays under the drag threshold, no drag
  // begins and the gesture can end as a click.
  PointerUp(kTestPointerId, screen + offset);
  return result;
}

bool EventSystem::Submit(GameObject& target) {
  CheckCurrentDevice(target.context(), "Submit", PathOf(target));
  // Goes straight to the target's handlers with no raycast, so a covered control still receives
  // it; refusing is up to the handler, as Button does when not interactable.
  return ExecuteEvents::Execute<ISubmitHandler>(&target, [](ISubmitHandler& h) { h.OnSubmit(); });
}

TapResult EventSystem::TypeText(InputField& field, std::string_view text, bool submit) {
  TapResult result = Press(field);
  if (!result) return result;
  // The text goes directly to this field rather than through the focused one; the press before it
  // makes sure that the field can be reached.
  field.ProcessText(text);
  if (submit) field.ProcessKey(KeyCode::Return);
  return result;
}

}  // namespace engine::ui
