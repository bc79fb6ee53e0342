#pragma once

#include <array>
#include <functional>

#include "account/design/TutorialManager.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "flow/hud/IMainPlaceMenu.h"
#include "screens/ScreenContract.h"

namespace engine {
class Animator;
class GameObject;
namespace ui {
class Button;
class Image;
}  // namespace ui
}  // namespace engine

// The hub screen: eight buildings that open their building popups, the play button, the config,
// friends and progression buttons, and the hub's part of the first-time tutorial (which buildings
// show and respond, the bubble and the hand of the current step, the fall animation of a new
// player). Each time every popup has closed it decides what opens next.
class MainPlaceMenu : public engine::Component, public IMainPlaceMenu, public IScreenContract {
 public:
  static constexpr int kBuildingSlots = 8;  // castle to friends; progression has no building
  static constexpr engine::Vector3 kInstructorBubblePos{0, -62, 0};

  void CheckTutorialBatiments() override;
  void SetNewPlayer() override;
  void HideConstructionFx() override;
  void PlayFallAnimation(std::function<void()> onEndFallAnimationDlg) override;
  bool CheckTutorialPopup(bool& bAllowMessage) override;
  void SetNotificationsAndMessages() override {}
  void SetHeaderCallback() override;
  void AskCastle() override { m_bOpenCastle = true; }
  void OnComeBackAfterPopupHide() override;

  void OnEndFallAnimation();
  void OnBatimentPress(int nBatimentId);
  // Starts a battle when the energy covers it.
  void Play();
  void ShowAndSetInteractableBatiment(int xShownMask, int xInteractableMask);
  engine::Vector3 ComputePositionForBatiment(placeBatiment batiment) const;
  engine::Vector3 ComputePositionForAnchor(TutorialManager::mainPlaceTutorialAnchor anchor,
                                           engine::Vector3 vDefault) const;
  engine::Vector3 ComputeHandPositionForAnchor(TutorialManager::mainPlaceTutorialAnchor anchor,
                                               engine::Vector3 vDefault) const;

  engine::GameObject* building(placeBatiment batiment) const;
  engine::GameObject* constructionFx(placeBatiment batiment) const;
  engine::ui::Button* playButton() const { return m_playButton.Get(); }
  engine::GameObject* detailsRoot() const { return m_detailsRoot.Get(); }
  bool bOpenCastle() const { return m_bOpenCastle; }

  std::vector<std::string> MissingFields() const override;

  // The day hub and the night hub share this tree; the night one is darker.
  static void Build(engine::GameObject& root, bool bDay);

 protected:
  void Awake() override;

 private:
  void SetPlayButtonVisible(bool bVisible);

  std::array<engine::Ref<engine::GameObject>, kBuildingSlots> m_batimentsArray;
  std::array<engine::Ref<engine::GameObject>, kBuildingSlots> m_fxConstructionArray;
  engine::Ref<engine::ui::Button> m_playButton;
  engine::Ref<engine::ui::Button> m_configButton;
  engine::Ref<engine::ui::Button> m_friendButton;
  engine::Ref<engine::ui::Button> m_progressionButton;
  engine::Ref<engine::Animator> m_animator;
  engine::Ref<engine::GameObject> m_detailsRoot;
  engine::Ref<engine::ui::Image> m_InstructorImage;
  std::function<void()> m_onEndFallAnimationDlg;
  bool m_bOpenCastle = false;
};
