/*
 * Creates UI objects already sized, placed and fitted with components, and returns references that
 * template builders store in their fields. The label and button builders go through Child, so each
 * makes a new object, while Stretch, AddImage and AddAnimator work on the object they are given.
 */
#include "flow/hud/HudWidgets.h"

#include "engine/Scene.h"

namespace hud_widgets {

engine::ui::RectTransform& Stretch(engine::GameObject& object) {
  // Reuses a rectangle the object already has, so a template root can be stretched whether or not
  // it has one.
  auto& rect = object.GetOrAddComponent<engine::ui::RectTransform>();
  rect.SetAnchors({0, 0}, {1, 1});
  // With the anchors on the parent's corners, the size counts as a difference from the parent's,
  // so zero fills it exactly.
  rect.SetSizeDelta({0, 0});
  rect.SetAnchoredPosition({0, 0});
  return rect;
}

engine::GameObject& Child(engine::GameObject& parent, const std::string& sName, engine::Vector2 vPos,
                          engine::Vector2 vSize) {
  engine::GameObject& child = parent.scene().CreateObject(sName, &parent.transform());
  auto& rect = child.AddComponent<engine::ui::RectTransform>();
  rect.SetSizeDelta(vSize);
  rect.SetAnchoredPosition(vPos);
  return child;
}

engine::GameObject& StretchedChild(engine::GameObject& parent, const std::string& sName) {
  engine::GameObject& child = parent.scene().CreateObject(sName, &parent.transform());
  Stretch(child);
  return child;
}

engine::ui::Image& AddImage(engine::GameObject& object, engine::Color color) {
  auto& image = object.AddComponent<engine::ui::Image>();
  image.SetColor(color);
  return image;
}

engine::ui::Text& AddLabel(engine::GameObject& parent, const std::string& sName, engine::Vector2 vPos,
                           engine::Vector2 vSize) {
  auto& label = Child(parent, sName, vPos, vSize).AddComponent<engine::ui::Text>();
  // A label takes no taps, so a text laid over a button does not block it.
  label.SetRaycastTarget(false);
  label.SetAlignment(engine::ui::TextAnchor::MiddleCenter);
  return label;
}

engine::ui::RichTextLabel& AddRichLabel(engine::GameObject& parent, const std::string& sName, engine::Vector2 vPos,
                                        engine::Vector2 vSize) {
  auto& label = Child(parent, sName, vPos, vSize).AddComponent<engine::ui::RichTextLabel>();
  label.SetRaycastTarget(false);
  label.SetAlignment(engine::ui::TextAnchor::MiddleCenter);
  return label;
}

engine::ui::Button& AddButton(engine::GameObject& parent, const std::string& sName, engine::Vector2 vPos,
                              engine::Vector2 vSize) {
  engine::GameObject& object = Child(parent, sName, vPos, vSize);
  // The image is what the button shows and what receives its taps, so its raycast target is left
  // as it is, unlike a label's.
  auto& image = AddImage(object);
  auto& button = object.AddComponent<engine::ui::Button>();
  button.SetTargetGraphic(&image);
  return button;
}

engine::Animator& AddAnimator(engine::GameObject& object,
                              std::shared_ptr<const engine::AnimatorController> controller) {
  // The controller arrives as const, so callers add its states, events and transitions through
  // their own pointer, as the HUD templates do before calling.
  auto& animator = object.AddComponent<engine::Animator>();
  animator.SetController(std::move(controller));
  return animator;
}

}  // namespace hud_widgets
