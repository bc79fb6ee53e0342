#pragma once

#include "engine/Component.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

// Alpha, interactivity and raycast blocking for a whole subtree. Groups multiply down the
// hierarchy until one that ignores its parents; a disabled group component counts for nothing.
class CanvasGroup : public Component {
 public:
  float alpha() const { return m_fAlpha; }
  void SetAlpha(float alpha);
  bool interactable() const { return m_bInteractable; }
  void SetInteractable(bool interactable) { m_bInteractable = interactable; }
  bool blocksRaycasts() const { return m_bBlocksRaycasts; }
  void SetBlocksRaycasts(bool blocks) { m_bBlocksRaycasts = blocks; }
  bool ignoreParentGroups() const { return m_bIgnoreParentGroups; }
  void SetIgnoreParentGroups(bool ignore) { m_bIgnoreParentGroups = ignore; }

  // The groups on the object and above it, as they apply to that object.
  static float EffectiveAlpha(const GameObject& object);
  static bool AllowsInteraction(const GameObject& object);
  static bool AllowsRaycasts(const GameObject& object);

 private:
  float m_fAlpha = 1;
  bool m_bInteractable = true;
  bool m_bBlocksRaycasts = true;
  bool m_bIgnoreParentGroups = false;
};

}  // namespace engine::ui
