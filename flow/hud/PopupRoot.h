#pragma once

#include <functional>

#include "engine/Component.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

// The animated parent of the popups: its show animation ends with OnPopupShown, its hide
// animation with OnPopupHide, and the popup mask's button calls OnMaskClick. Each relays to the
// callback set for it.
class PopupRoot : public engine::Component {
 public:
  static constexpr const char* kShowState = "Popup_apparition";
  static constexpr const char* kHideTrigger = "disparition";

  void onPopupShown(std::function<void()> cbk) { m_onPopupShown = std::move(cbk); }
  void onPopupHide(std::function<void()> cbk) { m_onPopupHide = std::move(cbk); }
  void onMaskClick(std::function<void()> cbk) { m_onMaskClick = std::move(cbk); }
  bool HasMaskClick() const { return static_cast<bool>(m_onMaskClick); }

  void OnPopupShown();
  void OnPopupHide();
  void OnMaskClick();

  engine::Animator* animator() const;

  // The root's animator: "Popup_apparition" and the hide animation its trigger "disparition"
  // starts, with their clip lengths from the scene data.
  static void Build(engine::GameObject& object);

 protected:
  void Awake() override;

 private:
  std::function<void()> m_onPopupShown;
  std::function<void()> m_onPopupHide;
  std::function<void()> m_onMaskClick;
};
