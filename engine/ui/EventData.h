#pragma once

#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::ui {

// One object under a pointer. UI graphics come before anything a world raycaster finds; among
// graphics the one drawn last comes first, among world objects the nearest.
struct RaycastResult {
  Ref<GameObject> gameObject;
  Vector3 worldPosition;
  float distance = 0;
  int module = 0;     // higher modules are in front of lower ones (UI canvases: kUiModule)
  int drawOrder = 0;  // within a module, higher is in front
  static constexpr int kUiModule = 1000;
  bool isValid() const { return static_cast<bool>(gameObject); }
};

// What a pointer (a finger, the mouse, a test's tap) is doing, handed to every handler. Screen
// positions are pixels, bottom left, y up.
struct PointerEventData {
  int pointerId = 0;
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  // Objects under the pointer at its current position, front first.
  std::vector<RaycastResult> raycastResults;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Ref<GameObject> pointerPress;     // what takes the press (and the click)
  Ref<GameObject> rawPointerPress;  // what was under the pointer when pressed
  Ref<GameObject> pointerDrag;      // what takes the drag, until it ends
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class ISubmitHandler {
 public:
  virtual ~ISubmitHandler() = default;
  virtual void OnSubmit() = 0;
};

}  // namespace engine::ui
