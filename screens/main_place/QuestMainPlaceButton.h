#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"

namespace engine {
class Animator;
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

// One line of the quests building: a daily quest's progress, its completion, or nothing.
class QuestMainPlaceItem : public engine::Component, public IScreenContract {
 public:
  static constexpr const char* kTemplateName = "MainPlace/QuestLine";
  static constexpr const char* kNoneBool = "QuestInfo_none";
  static constexpr const char* kCompleteTrigger = "QuestInfo_complete";

  void Hide();
  void SetInProgress(const std::string& sLabel);
  void SetComplete(const std::string& sLabel);

  const engine::ui::Text* label() const { return m_label.Get(); }
  const engine::Animator* animator() const { return m_animator.Get(); }

  std::vector<std::string> MissingFields() const override;

  static void Build(engine::GameObject& root);

 private:
  engine::Ref<engine::Animator> m_animator;
  engine::Ref<engine::ui::Text> m_label;
};

// The quests building's lines, one per daily quest slot, rebuilt whenever the building is enabled
// and whenever new quests arrive. Below level index 2 every line is hidden.
class QuestMainPlaceButton : public engine::Component, public IScreenContract {
 public:
  static constexpr const char* kTemplateName = "MainPlace/QuestLines";
  static constexpr int kMinLevel = 2;
  static constexpr int kLines = 3;

  void CleanQuestItems();
  void InitQuestItems();
  void OnNewQuest(int nNewQuestsCount);

  const std::vector<engine::Ref<QuestMainPlaceItem>>& questItems() const { return m_QuestItems; }

  std::vector<std::string> MissingFields() const override;

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  std::string m_QuestMainPlaceItemPrefab = QuestMainPlaceItem::kTemplateName;
  std::array<engine::Ref<engine::GameObject>, kLines> m_questsRoot;
  std::vector<engine::Ref<QuestMainPlaceItem>> m_QuestItems;
  engine::EventToken m_newQuestToken;
};
