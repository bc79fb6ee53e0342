#pragma once

#include <functional>

#include "toolkit/qvEnumTraits.h"

// The hub screen (subsystem 5), as the flow calls it: one component on each of the hub's two
// HUD templates, mainPlace (day) and mainPlaceNight (night). The screens library implements it.
class IMainPlaceMenu {
 public:
  // The hub's buildings; each value also names a building popup of the HUD manager and is a bit
  // of the tutorial's button masks.
  enum class placeBatiment : int {
    castle = 0,
    quests = 1,
    post = 2,
    home = 3,
    collection = 4,
    shop = 5,
    options = 6,
    friends = 7,
    progression = 8,
  };
  static constexpr int kBatimentCount = 9;

  virtual ~IMainPlaceMenu() = default;

  // Shows and enables the buildings and buttons the current tutorial step allows.
  virtual void CheckTutorialBatiments() = 0;
  virtual void SetNewPlayer() = 0;
  virtual void HideConstructionFx() = 0;
  // The callback runs once, at the end of the fall animation.
  virtual void PlayFallAnimation(std::function<void()> onEndFallAnimationDlg) = 0;
  // Opens the current step's bubble, hand, instructor popup or intro; true when it opened one.
  // bAllowMessage gets the step's message flag (true without a step).
  virtual bool CheckTutorialPopup(bool& bAllowMessage) = 0;
  virtual void SetNotificationsAndMessages() = 0;
  virtual void SetHeaderCallback() = 0;
  // The castle popup opens when the current popup has closed.
  virtual void AskCastle() = 0;
  // Every popup has closed: decides what opens next.
  virtual void OnComeBackAfterPopupHide() = 0;
};

QV_ENUM_TRAITS(IMainPlaceMenu::placeBatiment, QV_ENUM_ENTRY(IMainPlaceMenu::placeBatiment, castle),
               QV_ENUM_ENTRY(IMainPlaceMenu::placeBatiment, quests), QV_ENUM_ENTRY(IMainPlaceMenu::placeBatiment, post),
               QV_ENUM_ENTRY(IMainPlaceMenu::placeBatiment, home),
               QV_ENUM_ENTRY(IMainPlaceMenu::placeBatiment, collection),
               QV_ENUM_ENTRY(IMainPlaceMenu::placeBatiment, shop),
               QV_ENUM_ENTRY(IMainPlaceMenu::placeBatiment, options),
               QV_ENUM_ENTRY(IMainPlaceMenu::placeBatiment, friends),
               QV_ENUM_ENTRY(IMainPlaceMenu::placeBatiment, progression));
