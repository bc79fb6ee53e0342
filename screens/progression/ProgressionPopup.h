#pragma once

#include <string>
#include <vector>

#include "engine/Object.h"
#include "flow/hud/IFTUEPopupHud.h"
#include "screens/popups/MainPlacePopup.h"

class QuestProgressionTab;
namespace engine::ui {
class Button;
}  // namespace engine::ui

// The progression popup: the current level's objectives and the next level's rewards. When the
// level is complete it plays the level-up sequence, and it cannot be closed until that is over.
class ProgressionPopup : public MainPlacePopup {
 public:
  void ClosePopup() override;
  void OnPopupShown();
  void SetupTutorialInfos();
  std::vector<IFTUEPopupHud::FtueHighlightedObject> ComputeHighlightList(int xHighlightMask) const;
  void OnEndNewLevelAnim() { m_bIsInteractable = true; }
  void OnQuestClaim();

  bool bIsInteractable() const { return m_bIsInteractable; }
  QuestProgressionTab* progressionTab() const { return m_progressionTab.Get(); }
  engine::ui::Button* closeButton() const { return m_closeButton.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Ref<engine::ui::Button> m_closeButton;
  engine::Ref<QuestProgressionTab> m_progressionTab;
  bool m_bIsInteractable = true;
};
