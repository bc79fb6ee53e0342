/*
 * Blocks closing while the level-up sequence plays and shows the tutorial steps tied to the popup.
 * OnEnable reads whether the level is complete, gives the HUD a handler for the moment the popup
 * is shown, and hands the tab a callback that lifts the block. That handler goes through the
 * end-of-tutorial checks to SetupTutorialInfos, which shows the current step and may disable the
 * close button.
 */
#include "screens/progression/ProgressionPopup.h"

#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "screens/progression/QuestProgressionTab.h"

namespace {

using EndType = TutorialManager::endTutorialType;

bool CheckEndTutorial(EndType eType) { return PlayerData::instance()->CheckEndTutorial(eType); }

}  // namespace

void ProgressionPopup::Awake() {
  MainPlacePopup::Awake();
  m_placeBatimentPopup = IMainPlaceMenu::placeBatiment::progression;
}

void ProgressionPopup::OnEnable() {
  const bool bLevelComplete = PlayerData::instance()->levelInfos().bLevelComplete();
  m_bIsInteractable = !bLevelComplete;
  const engine::Ref<ProgressionPopup> self(this);
  // The HUD keeps this handler after OnEnable returns, so it holds a handle and tests it before
  // the call.
  HudManager::instance()->onPopupShown([self] {
    if (self) self->OnPopupShown();
  });
  if (bLevelComplete && m_progressionTab)
    m_progressionTab->PlayNewLevelAnim([self] {
      if (self) self->OnEndNewLevelAnim();
    });
}

void ProgressionPopup::OnDisable() {
  if (PlayerData::IsInstanceValid()) CheckEndTutorial(EndType::quitQuest);
  // SearchInstance may give null, hence the test; passing nullptr takes off the handler that
  // OnEnable set.
  if (HudManager* hud = HudManager::SearchInstance()) hud->onPopupShown(nullptr);
}

void ProgressionPopup::ClosePopup() {
  if (!m_bIsInteractable) return;
  MainPlacePopup::ClosePopup();
}

void ProgressionPopup::OnPopupShown() {
  // The levelWin check runs only when goQuest has returned false, and then only for a complete
  // level.
  if (CheckEndTutorial(EndType::goQuest) ||
      (PlayerData::instance()->levelInfos().bLevelComplete() && CheckEndTutorial(EndType::levelWin)))
    SetupTutorialInfos();
}

// Runs again through the callback given to the HUD. Each pass rereads the current step, so the
// chain ends when there is no step id or no data for it.
void ProgressionPopup::SetupTutorialInfos() {
  const std::string& sStep = PlayerData::instance()->sCurrentTutorial();
  if (sStep.empty()) return;
  const TutorialManager::TutoDataPtr step = TutorialManager::GetTutoData(sStep, false);
  if (!step) return;
  if (!step->m_sPopupTxt.empty()) {
    const engine::Ref<ProgressionPopup> self(this);
    HudManager::instance()->ShowFTUEPopup(*step, step->m_vPos, ComputeHighlightList(step->m_xHighlightMask), [self] {
      if (self) self->SetupTutorialInfos();
    });
  }
  // A claimQuest step holds the player in the popup until OnQuestClaim enables the button again.
  if (m_closeButton) m_closeButton->SetInteractable(step->m_endTutorialType != EndType::claimQuest);
}

std::vector<IFTUEPopupHud::FtueHighlightedObject> ProgressionPopup::ComputeHighlightList(int xHighlightMask) const {
  std::vector<IFTUEPopupHud::FtueHighlightedObject> highlights;
  // The enumerator is a bit position: a value of 2 would give 1 << 2 = 4, which a mask of 6
  // contains and a mask of 3 does not.
  const int xObjectives = 1 << static_cast<int>(TutorialManager::tutorialHighlight::progressionObjectives);
  if ((xHighlightMask & xObjectives) == 0 || !m_progressionTab) return highlights;
  for (engine::Transform* area : {m_progressionTab->rewardRoot(), m_progressionTab->objectiveRoot()})
    if (area != nullptr) highlights.push_back({area, area->parent(), area->GetSiblingIndex()});
  return highlights;
}

void ProgressionPopup::OnQuestClaim() {
  if (CheckEndTutorial(EndType::claimQuest) && m_closeButton) m_closeButton->SetInteractable(true);
}

std::vector<std::string> ProgressionPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_closeButton", m_closeButton);
  RequireField(missing, "m_progressionTab", m_progressionTab);
  return missing;
}

void ProgressionPopup::Build(engine::GameObject& root) {
  // Must come first: the Panel and CloseButton looked up below are dereferenced without a test.
  MainPlacePopup::BuildPanel(root, IMainPlaceMenu::placeBatiment::progression);
  auto& popup = root.AddComponent<ProgressionPopup>();
  popup.m_placeBatimentPopup = IMainPlaceMenu::placeBatiment::progression;
  engine::GameObject& panel = root.transform().Find("Panel")->gameObject();
  popup.m_closeButton = panel.transform().Find("CloseButton")->gameObject().GetComponent<engine::ui::Button>();
  engine::GameObject& tab = hud_widgets::StretchedChild(panel, "Tab");
  QuestProgressionTab::Build(tab);
  popup.m_progressionTab = tab.GetComponent<QuestProgressionTab>();
  // The close button stays above the tab's next-level background.
  panel.transform().Find("CloseButton")->SetAsLastSibling();
}
