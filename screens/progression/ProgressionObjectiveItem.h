#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "account/progression/LevelUp.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"

namespace engine {
class Animator;
class GameObject;
namespace ui {
class Image;
class RichTextLabel;
}  // namespace ui
}  // namespace engine

// One objective of the current level: its label, its progress and whether it is met. It slides
// out and in during the level-up sequence.
class ProgressionObjectiveItem : public engine::Component, public IScreenContract {
 public:
  static constexpr const char* kTemplateName = "Cells/ProgressionObjectiveItem";
  static constexpr const char* kLevelUpBool = "LevelUp";

  void Setup(int nLevel, const LevelUp::ObjectiveRunning& objective);
  void SetScore(int nScore);
  void GetOut();
  void GetIn();

  // Empty when the level's model has no objective of that id.
  const std::optional<LevelUp::ObjectiveModel>& objModel() const { return m_objModel; }
  bool IsComplete() const { return m_bComplete; }
  const engine::ui::RichTextLabel* label() const { return m_label.Get(); }
  const engine::ui::RichTextLabel* progression() const { return m_progression.Get(); }
  const engine::ui::Image* bkg() const { return m_bkg.Get(); }
  engine::GameObject* stateRoot(std::size_t n) const;
  engine::Color progressionTextColor(std::size_t n) const { return m_progressionTextColors[n]; }
  engine::Color bkgColor(std::size_t n) const { return m_bkgColors[n]; }
  engine::Animator* animator() const { return m_animator.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 private:
  engine::Ref<engine::ui::Image> m_bkg;
  engine::Ref<engine::ui::RichTextLabel> m_label;
  engine::Ref<engine::ui::RichTextLabel> m_progression;
  std::vector<engine::Ref<engine::GameObject>> m_progressionStateRoot;
  std::array<engine::Color, 2> m_progressionTextColors{};
  std::array<engine::Color, 2> m_bkgColors{};
  engine::Ref<engine::Animator> m_animator;
  std::optional<LevelUp::ObjectiveModel> m_objModel;
  bool m_bComplete = false;
};
