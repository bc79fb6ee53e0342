#pragma once

#include <string>
#include <vector>

#include "account/design/TutorialManager.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "flow/hud/IFTUEPopupHud.h"
#include "screens/popups/MainPlacePopup.h"

class QuestItemPopup;
namespace engine {
class Transform;
namespace ui {
class Button;
class RichTextLabel;
}  // namespace ui
}  // namespace engine

// The quests building's popup: one cell per daily-quest slot of the game (running quests, open
// slots waiting for a quest, slots later levels open), the time left until the quests are
// renewed and, below the level quests need, only a text saying they are locked. The cells are
// built each time it is shown and destroyed when it hides.
class QuestPopup : public MainPlacePopup {
 public:
  static constexpr float kTimeRefreshPeriod = 60;

  void ClosePopup() override { MainPlacePopup::ClosePopup(); }
  void SetupLevelInfos();
  void UpdateRemainTime();
  void InitQuestItems();
  void OnNewQuest(int nNewQuestsCount);
  void OnPopupShown();
  void SetupTutorialInfos();
  std::vector<IFTUEPopupHud::FtueHighlightedObject> ComputeHighlightList(int xHighlightMask) const;
  engine::Vector3 ComputePositionForAnchor(TutorialManager::mainPlaceTutorialAnchor eAnchor,
                                           engine::Vector3 vDefault) const;
  void OnQuestClaim();

  // The cells in slot order; empty while hidden.
  std::vector<QuestItemPopup*> cells() const;
  engine::ui::Button* closeButton() const { return m_closeButton.Get(); }
  const engine::ui::RichTextLabel* lockedText() const { return m_lockedText.Get(); }
  const engine::ui::RichTextLabel* questTimeText() const { return m_questTimeText.Get(); }
  engine::Transform* container() const;

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void DestroyCells();
  QuestItemPopup* AddCell(std::size_t nEntry);

  std::string m_questPrefab;
  engine::Ref<engine::GameObject> m_dailyQuestContainer;
  engine::Ref<engine::ui::Button> m_closeButton;
  engine::Ref<engine::ui::RichTextLabel> m_lockedText;
  engine::Ref<engine::ui::RichTextLabel> m_questTimeText;
  std::vector<engine::Ref<QuestItemPopup>> m_dailyQuest;
  double m_fTimeRefreshTimer = -1;
  engine::EventToken m_newQuestToken{};
  bool m_bNewQuestSubscribed = false;
};
