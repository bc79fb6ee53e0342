/*
 * Declares the rows of an objectives list and the container that creates and reveals them. The
 * container instantiates rows from a named template and fills them through one of two Setup
 * overloads, which take their source by non-const reference because they clear its fresh-change
 * mark. After that a row runs by itself: its animator calls the three public event methods, and
 * m_sUpdateString carries the pending text between them.
 */
#pragma once

#include <string>
#include <vector>

#include "account/progression/LevelUp.h"
#include "account/quests/Quests.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "flow/round/RoundSceneData.h"
#include "toolkit/qvEnumTraits.h"

namespace engine {
class Animator;
class GameObject;
namespace ui {
class Image;
class RichTextLabel;
}  // namespace ui
}  // namespace engine

// One animated row of the objectives list: a level-up objective or a daily quest.
class ObjectiveItem : public engine::Component {
 public:
  // The numeric values index m_typeDatas, so a new type needs an entry at the same position to get
  // its own banner and colour.
  enum class ObjectiveType : int { progression = 0, daily = 1 };
  struct TypeData {
    RoundSpritePtr m_bkgSprite;
    engine::Color m_valueColor = engine::Color::White();
  };

  static constexpr const char* kTemplate = "Round/ObjectiveItem";

  void Setup(int nLevel, LevelUp::ObjectiveRunning& objective);
  void Setup(Quests::QuestRunning& questData);
  void SetType(ObjectiveType objectiveType);

  // Animation events.
  void OnEndInAnim();
  void OnUpdateScoreAnim();
  void OnEndUpdateScoreAnim();

  const engine::ui::RichTextLabel* label() const { return m_label.Get(); }
  const engine::ui::RichTextLabel* value() const { return m_value.Get(); }
  const std::string& sUpdateString() const { return m_sUpdateString; }
  bool bComplete() const { return m_bComplete; }
  ObjectiveType type() const { return m_eType; }
  const engine::Animator* animator() const { return m_animator.Get(); }

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::ui::Image> m_progressionIcon;
  engine::Ref<engine::ui::Image> m_banner;
  engine::Ref<engine::ui::Image> m_valueBkg;
  std::vector<TypeData> m_typeDatas;
  engine::Ref<engine::ui::RichTextLabel> m_label;
  engine::Ref<engine::ui::RichTextLabel> m_value;
  engine::Ref<engine::Animator> m_animator;
  // Progress text still to be shown; empty means there is no update to play.
  std::string m_sUpdateString;
  // Taken at Setup, so a later change in the objective or quest does not reach the row by itself.
  bool m_bComplete = false;
  ObjectiveType m_eType = ObjectiveType::progression;
};

QV_ENUM_TRAITS(ObjectiveItem::ObjectiveType, QV_ENUM_ENTRY(ObjectiveItem::ObjectiveType, progression),
               QV_ENUM_ENTRY(ObjectiveItem::ObjectiveType, daily));

// The player's level-up objectives and daily quests as rows that appear one after the other.
class ObjectiveContainerHud : public engine::Component {
 public:
  static constexpr const char* kTemplate = "Round/ObjectiveContainer";
  static constexpr float kRevealInterval = 0.8f;

  // bJustUpdate: only what the battle has just advanced (the round screen), else every open one.
  void Setup(bool bJustUpdate);
  // Includes rows that are still hidden, so the count is final as soon as Setup returns.
  int nObjectivesCount() const { return static_cast<int>(m_items.size()); }
  const std::vector<engine::Ref<ObjectiveItem>>& items() const { return m_items; }

  static void Build(engine::GameObject& root);

 private:
  ObjectiveItem* AddRow();
  engine::Routine RevealRoutine();

  std::string m_objectiveItemPrefab = ObjectiveItem::kTemplate;
  engine::Ref<engine::GameObject> m_objectivesRoot;
  // In reveal order: level objectives first, then quests.
  std::vector<engine::Ref<ObjectiveItem>> m_items;
  // Kept so that a new Setup can stop a reveal still under way.
  engine::RoutineHandle m_animationRoutine;
};
