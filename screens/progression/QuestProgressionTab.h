#pragma once

#include <functional>
#include <string>
#include <vector>

#include "account/player/GameItem.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "screens/ScreenContract.h"

class ProgressionObjectiveItem;
class SpecialEventRewardItem;
namespace engine {
class Animator;
class GameObject;
class Transform;
namespace ui {
class Button;
class RichTextLabel;
}  // namespace ui
}  // namespace engine

// The content of the progression popup: the next level's number, the current level's objectives
// with their progress, and what reaching the next level gives. It plays the level-up sequence
// when the level is complete: the objectives slide out, the next-level button waits for the
// player, the level-up popup shows the rewards, and the next level's objectives slide in.
class QuestProgressionTab : public engine::Component, public IScreenContract {
 public:
  static constexpr const char* kReadyBool = "ReadyToLevelUp";

  void Setup();
  void PlayNewLevelAnim(std::function<void()> onEndNewLevelAnim);
  void OnPlayerValidation();
  void OnNewLevel();
  void OnProgressionUpdate();
  void OnItemValueChangedCallback(GameItem::ItemType eType, int nIndex, int nValue, int nOldValue, bool bAdd);

  engine::Transform* rewardRoot() const;
  engine::Transform* objectiveRoot() const;
  const engine::ui::RichTextLabel* goalTxt() const { return m_goalTxt.Get(); }
  const engine::ui::RichTextLabel* objectivesRatio() const { return m_objectivesRatio.Get(); }
  std::vector<SpecialEventRewardItem*> rewardList() const;
  std::vector<ProgressionObjectiveItem*> objectivesList() const;
  engine::GameObject* nextLevelBkgAndButtonRoot() const { return m_NextLevelBkgAndButtonRoot.Get(); }
  engine::ui::Button* nextLevelButton() const { return m_nextLevelButton.Get(); }
  engine::Animator* rewardRootAnimator() const { return m_rewardRootAnimator.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine NewLevelAnim(std::function<void()> onEndNewLevelAnim);
  void WriteRatio();
  void AddRewardCell(const std::function<void(SpecialEventRewardItem&)>& setup);

  engine::Ref<engine::ui::RichTextLabel> m_goalTxt;
  engine::Ref<engine::ui::RichTextLabel> m_objectivesRatio;
  std::string m_rewardItemPrefab;
  engine::Ref<engine::GameObject> m_rewardsRoot;
  std::string m_objectivePrefab;
  engine::Ref<engine::GameObject> m_objectivesRoot;
  engine::Ref<engine::Animator> m_rewardRootAnimator;
  engine::Ref<engine::GameObject> m_NextLevelBkgAndButtonRoot;
  engine::Ref<engine::ui::Button> m_nextLevelButton;
  std::vector<engine::Ref<SpecialEventRewardItem>> m_rewardList;
  std::vector<engine::Ref<ProgressionObjectiveItem>> m_objectivesList;
  bool m_bPlayerValidation = false;
  engine::EventToken m_inventoryToken{};
  bool m_bInventorySubscribed = false;
};
