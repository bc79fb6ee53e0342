#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "flow/hud/IFTUEPopupHud.h"

namespace engine {
class GameObject;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace engine

// The tutorial bubble: a localised text with a tip pointing at its target; it may block the
// rest of the screen while lifting chosen objects above its dark background, and a tap on it
// validates the current tutorial step. The text shows whole at once.
class FTUEPopupHud : public engine::Component, public IFTUEPopupHud {
 public:
  void Setup(const std::string& sTxtId, engine::Vector3 vPos, TutorialManager::popupTipPosition tipPosition,
             bool bInput) override;
  void Setup(const TutorialManager::TutorialData& tutoData, engine::Vector3 vPos,
             std::vector<FtueHighlightedObject> ftueHighlightList, std::function<void()> onTutoValidationDlg) override;
  void HideHiglight() override;
  void OnTutoValidation() override;
  void ValidateTuto();

  const engine::ui::Text* label() const { return m_label.Get(); }
  bool IsBlocking() const;
  bool bReadyToPress() const { return m_bReadyToPress; }
  const engine::GameObject* tip() const { return m_tip.Get(); }
  const engine::GameObject* popupRoot() const { return m_popupRoot.Get(); }
  std::size_t highlightCount() const { return m_ftueHighlightList.size(); }

  // The tip bubble and the instructor's bubble share this tree.
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::ui::Text> m_label;
  engine::Ref<engine::GameObject> m_popupRoot;
  engine::Ref<engine::GameObject> m_tip;
  float m_fMinY = 40;
  float m_fMaxY = 80;
  engine::Ref<engine::ui::Image> m_popupBkg;
  std::function<void()> m_onTutoValidationDlg;
  bool m_bReadyToPress = true;
  std::vector<FtueHighlightedObject> m_ftueHighlightList;
};
