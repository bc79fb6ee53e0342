#pragma once

#include <functional>
#include <string>
#include <vector>

#include "account/design/TutorialManager.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Transform.h"

// The tutorial bubble (subsystem 5) as the HUD manager sets it up. The manager keeps two, made
// from two templates: the tip and the instructor's bubble.
class IFTUEPopupHud {
 public:
  // One object lifted above the bubble's dark background, and where it goes back.
  struct FtueHighlightedObject {
    engine::Transform* m_root = nullptr;
    engine::Transform* m_normalParent = nullptr;
    int m_nParentChildId = 0;
  };

  virtual ~IFTUEPopupHud() = default;
  virtual void Setup(const std::string& sTxtId, engine::Vector3 vPos, TutorialManager::popupTipPosition tipPosition,
                     bool bInput) = 0;
  virtual void Setup(const TutorialManager::TutorialData& tutoData, engine::Vector3 vPos,
                     std::vector<FtueHighlightedObject> ftueHighlightList,
                     std::function<void()> onTutoValidationDlg) = 0;
  // Puts the highlighted objects back under their own parents.
  virtual void HideHiglight() = 0;
  // A tap on the bubble.
  virtual void OnTutoValidation() = 0;
};
