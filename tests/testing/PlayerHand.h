#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/EventSystem.h"

namespace testing_support {

// A player's finger on the current device: it finds what is drawn by the path of its objects and
// presses it through the event system at the point where it stands, the way a touch would. A
// press is refused, with the reason, when the object is absent, switched off, not interactable or
// covered by something drawn over it; nothing calls a handler directly.
class PlayerHand {
 public:
  // The active object at "Root/Child/Grandchild" under the scene's roots; a name that holds '/'
  // itself ("Popup/ErrorPopup") is matched whole. A path whose first segment is "*" matches the
  // rest under any object. Null when nothing active stands there.
  static engine::GameObject* Find(std::string_view sPath);
  // Every active object named sName, in hierarchy order.
  static std::vector<engine::GameObject*> FindAllNamed(std::string_view sName);
  // Whether a press on the object at the path would reach it now.
  static bool CanPress(std::string_view sPath);
  // Presses the object at the path (or the object); the result says why it was refused.
  static engine::ui::TapResult Press(std::string_view sPath);
  static engine::ui::TapResult Press(const engine::GameObject& object);
  // Taps the field, types the text and ends the entry with enter.
  static engine::ui::TapResult Type(std::string_view sFieldPath, std::string_view sText);
  // Taps the field, erases what it holds with backspace, types the text and ends with enter.
  static engine::ui::TapResult Retype(std::string_view sFieldPath, std::string_view sText);
  // Of an n x n grid of points over the object's rectangle, how many a tap would bring to the
  // object (it, or something under it, is the front-most thing taking pointers there).
  static int ReachablePoints(const engine::GameObject& object, int nGrid = 9);
  // The paths of the active, interactable objects a press would reach now (for failure messages).
  static std::vector<std::string> Pressable();
};

}  // namespace testing_support
