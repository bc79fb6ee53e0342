/*
 * Finds interface objects by path and acts on them through the current event system. Press and
 * Type look up their target with Find and hand it on, or answer NotFound with a reason. CanPress
 * and Pressable rest on ReachablePoints, which casts rays at the object's rectangle and looks at
 * what is front-most. Lookups walk the current Context's scene afresh, so the right device must be
 * current before a call.
 */
#include "tests/testing/PlayerHand.h"

#include <functional>

#include "engine/Context.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace testing_support {

namespace {

// The active object whose path from `node` is sPath; a child is followed whenever its name
// matches the path's next part, since names may hold '/' themselves.
engine::GameObject* FindUnder(engine::Transform& node, std::string_view sPath) {
  engine::GameObject& object = node.gameObject();
  if (!object.activeInHierarchy()) return nullptr;
  const std::string& sName = object.name();
  // For the path "Popup/ErrorPopup/Ok", an object named "Popup/ErrorPopup" matches the first 16
  // characters, finds '/' at index 16 and passes "Ok" on to its children.
  if (sPath.substr(0, sName.size()) != sName) return nullptr;
  if (sPath.size() == sName.size()) return &object;
  // Stops "Pop" from matching "Popup". The index is in range, because the path begins with the
  // name and is longer than it.
  if (sPath[sName.size()] != '/') return nullptr;
  // Siblings can share a name, so the search goes on until one of them holds the whole rest of the
  // path.
  for (engine::Transform* child : node.children())
    if (engine::GameObject* found = FindUnder(*child, sPath.substr(sName.size() + 1))) return found;
  return nullptr;
}

void Walk(engine::Transform& node, const std::function<void(engine::GameObject&)>& visit) {
  // An inactive object hides its whole branch, active children included.
  if (!node.gameObject().activeInHierarchy()) return;
  visit(node.gameObject());
  for (engine::Transform* child : node.children()) Walk(*child, visit);
}

void WalkScene(const std::function<void(engine::GameObject&)>& visit) {
  for (engine::GameObject* root : engine::Context::Require().scene().roots()) Walk(root->transform(), visit);
}

// The nearest canvas at the object or above it; null when there is none.
const engine::ui::Canvas* CanvasOf(const engine::GameObject& object) {
  for (const engine::Transform* t = &object.transform(); t != nullptr; t = t->parent())
    if (const auto* canvas = t->gameObject().GetComponent<engine::ui::Canvas>()) return canvas;
  return nullptr;
}

}  // namespace

engine::GameObject* PlayerHand::Find(std::string_view sPath) {
  if (sPath.substr(0, 2) == "*/") {
    const std::string_view sRest = sPath.substr(2);
    engine::GameObject* found = nullptr;
    WalkScene([&](engine::GameObject& object) {
      if (found == nullptr) found = FindUnder(object.transform(), sRest);
    });
    return found;
  }
  for (engine::GameObject* root : engine::Context::Require().scene().roots())
    if (engine::GameObject* found = FindUnder(root->transform(), sPath)) return found;
  return nullptr;
}

std::vector<engine::GameObject*> PlayerHand::FindAllNamed(std::string_view sName) {
  std::vector<engine::GameObject*> found;
  WalkScene([&](engine::GameObject& object) {
    if (object.name() == sName) found.push_back(&object);
  });
  return found;
}

bool PlayerHand::CanPress(std::string_view sPath) {
  const engine::GameObject* object = Find(sPath);
  if (object == nullptr) return false;
  const engine::ui::Selectable* control = object->GetComponent<engine::ui::Selectable>();
  if (control != nullptr && !control->IsInteractable()) return false;
  // A grid of 1 tests just the centre. An object without a Selectable is judged by this alone.
  return ReachablePoints(*object, 1) == 1;
}

engine::ui::TapResult PlayerHand::Press(std::string_view sPath) {
  const engine::GameObject* object = Find(sPath);
  if (object == nullptr) {
    engine::ui::TapResult missing;
    missing.status = engine::ui::TapResult::Status::NotFound;
    missing.sWhy = "nothing active is drawn at " + std::string(sPath);
    return missing;
  }
  return Press(*object);
}

engine::ui::TapResult PlayerHand::Press(const engine::GameObject& object) {
  return engine::ui::EventSystem::Current().Press(object);
}

engine::ui::TapResult PlayerHand::Type(std::string_view sFieldPath, std::string_view sText) {
  engine::GameObject* object = Find(sFieldPath);
  auto* field = object != nullptr ? object->GetComponent<engine::ui::InputField>() : nullptr;
  // A missing object and an object without an input field get the same answer.
  if (field == nullptr) {
    engine::ui::TapResult missing;
    missing.status = engine::ui::TapResult::Status::NotFound;
    missing.sWhy = "no input field is drawn at " + std::string(sFieldPath);
    return missing;
  }
  return engine::ui::EventSystem::Current().TypeText(*field, sText);
}

engine::ui::TapResult PlayerHand::Retype(std::string_view sFieldPath, std::string_view sText) {
  engine::GameObject* object = Find(sFieldPath);
  auto* field = object != nullptr ? object->GetComponent<engine::ui::InputField>() : nullptr;
  // Type finds no field either and so builds the NotFound answer.
  if (field == nullptr) return Type(sFieldPath, sText);
  // Passing false leaves the entry open, so the field can be emptied and filled before Return ends
  // it.
  engine::ui::TapResult tap = engine::ui::EventSystem::Current().TypeText(*field, "", false);
  if (!tap) return tap;
  while (!field->text().empty()) {
    const std::size_t nBefore = field->text().size();
    field->ProcessKey(engine::KeyCode::Backspace);
    // Ends the loop when Backspace removes nothing; otherwise a field that ignores the key would
    // keep it running forever.
    if (field->text().size() == nBefore) break;
  }
  field->ProcessText(sText);
  field->ProcessKey(engine::KeyCode::Return);
  return tap;
}

int PlayerHand::ReachablePoints(const engine::GameObject& object, int nGrid) {
  const auto* rect = engine::ui::RectTransform::Of(object);
  const engine::ui::Canvas* canvas = CanvasOf(object);
  if (rect == nullptr || canvas == nullptr || nGrid < 1) return 0;
  // Brings the layout up to date first, so the corners are those of the current state.
  engine::ui::Canvas::ForceUpdateCanvases();
  const auto corners = rect->GetWorldCorners();  // bottom left, top left, top right, bottom right
  // The two edges are kept as vectors, so the grid also follows a rotated or scaled rectangle.
  const engine::Vector3 vRight = corners[3] - corners[0];
  const engine::Vector3 vUp = corners[1] - corners[0];
  const engine::ui::EventSystem& events = engine::ui::EventSystem::Current();
  int nReached = 0;
  for (int i = 0; i < nGrid; ++i)
    for (int j = 0; j < nGrid; ++j) {
      // Points lie at cell centres, not on the border: a grid of 1 gives 0.5, a grid of 3 gives
      // 1/6, 1/2 and 5/6.
      const float fX = (static_cast<float>(i) + 0.5f) / static_cast<float>(nGrid);
      const float fY = (static_cast<float>(j) + 0.5f) / static_cast<float>(nGrid);
      const engine::Vector3 vWorld = corners[0] + vRight * fX + vUp * fY;
      const auto results = events.RaycastAll(canvas->WorldToScreenPoint(vWorld));
      if (results.empty() || !results.front().gameObject) continue;
      const engine::Transform& top = results.front().gameObject->transform();
      // A hit on something inside the object, such as a button's label, counts as a hit on the
      // object.
      if (&top == &object.transform() || top.IsChildOf(object.transform())) ++nReached;
    }
  return nReached;
}

std::vector<std::string> PlayerHand::Pressable() {
  std::vector<std::string> paths;
  WalkScene([&](engine::GameObject& object) {
    const auto* control = object.GetComponent<engine::ui::Selectable>();
    // Stricter than CanPress: an object without a Selectable is not listed.
    if (control != nullptr && control->IsInteractable() && ReachablePoints(object, 1) == 1)
      paths.push_back(engine::ui::EventSystem::PathOf(object));
  });
  return paths;
}

}  // namespace testing_support
