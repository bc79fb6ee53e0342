#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/anim/AnimationCurve.h"
#include "flow/hud/IFTUEPopupHud.h"
#include "screens/ScreenContract.h"

namespace engine {
class Animator;
class GameObject;
namespace ui {
class Button;
class InputField;
class Image;
class Text;
}  // namespace ui
}  // namespace engine

// The tutorial bubble: a localised text, typed out or shown whole, with a bobbing tip pointing
// at its target; it may block the rest of the screen while lifting chosen objects above its dark
// background, may carry the first visit's name field, and a tap on it validates the current
// tutorial step.
class FTUEPopupHud : public engine::Component, public IFTUEPopupHud, public IScreenContract {
 public:
  static constexpr int kMinNameLength = 3;

  void Setup(const std::string& sTxtId, engine::Vector3 vPos, TutorialManager::popupTipPosition tipPosition,
             bool bInput) override;
  void Setup(const TutorialManager::TutorialData& tutoData, engine::Vector3 vPos,
             std::vector<FtueHighlightedObject> ftueHighlightList, std::function<void()> onTutoValidationDlg) override;
  void HideHiglight() override;
  void OnTutoValidation() override;
  void ValidateTuto();
  void CheckSetReadyToPress();
  void OnInstructorPress();
  void OnNameChange(const std::string& sName);
  void OnValid();
  void OnEndUpdateNameCbk();
  // A refused name: the mask goes and the entry is the player's again.
  void OnUpdateNameFailCbk();

  const engine::ui::Text* label() const { return m_label.Get(); }
  const engine::ui::Text* inputLabel() const { return m_Inputlabel.Get(); }
  bool IsBlocking() const;
  bool bReadyToPress() const { return m_bReadyToPress; }
  bool IsTyping() const { return m_bTyping; }
  const engine::GameObject* tip() const { return m_tip.Get(); }
  const engine::GameObject* popupRoot() const { return m_popupRoot.Get(); }
  const engine::GameObject* inputRoot() const { return m_inputRoot.Get(); }
  engine::ui::InputField* nameInput() const { return m_nameInput.Get(); }
  engine::ui::Button* validButton() const { return m_validButton.Get(); }
  const engine::GameObject* pressToContinue() const { return m_pressToContinueObject.Get(); }
  std::size_t highlightCount() const { return m_ftueHighlightList.size(); }
  float fMoveMinY() const { return m_fMoveMinY; }
  float fMoveMaxY() const { return m_fMoveMaxY; }
  bool IsBobbing() const { return m_fAnimationTimer != -1; }
  void bProgressiveText(bool bProgressive) { m_bProgressiveText = bProgressive; }
  float charBySecond() const { return m_charBySecond; }

  std::vector<std::string> MissingFields() const override;

  // The tip bubble (without the instructor) and the instructor's bubble.
  static void Build(engine::GameObject& root);
  static void BuildInstructor(engine::GameObject& root);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void ForgetNameCallbacks();
  static void BuildBubble(engine::GameObject& root, bool bInstructor);
  void StopTyping();
  engine::Routine ProgressiveText(bool bInput);
  void SetNameEntryShown(bool bShown);

  engine::Ref<engine::ui::Text> m_label;
  engine::Ref<engine::ui::Text> m_Inputlabel;
  engine::Ref<engine::GameObject> m_popupRoot;
  engine::Ref<engine::GameObject> m_tip;
  float m_fMinY = 40;
  float m_fMaxY = 80;
  float m_fTipAnimationCycleTime = 1;
  engine::AnimationCurve m_tipAnimationCurve;
  engine::Ref<engine::ui::Image> m_popupBkg;
  engine::Ref<engine::GameObject> m_inputRoot;
  engine::Ref<engine::ui::InputField> m_nameInput;
  engine::Ref<engine::ui::Button> m_validButton;
  engine::Ref<engine::GameObject> m_pressToContinueObject;
  bool m_bProgressiveText = false;
  float m_charBySecond = 10;
  engine::Ref<engine::Animator> m_instructorAnimator;
  float m_fAnimationTimer = -1;
  float m_fMoveMinY = 0;
  float m_fMoveMaxY = 0;
  std::function<void()> m_onTutoValidationDlg;
  bool m_bReadyToPress = true;
  engine::RoutineHandle m_progressiveTextRoutine;
  bool m_bTyping = false;
  std::vector<FtueHighlightedObject> m_ftueHighlightList;
};
