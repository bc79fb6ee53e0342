#pragma once

#include <functional>

#include "engine/Component.h"
#include "flow/hud/IPopups.h"

namespace engine {
class GameObject;
}

// The screens' stand-in for the rules popup where the mini-games' own is not registered: a panel
// with a close button. Whoever opens it says with which animation flag and what its closing calls.
class FtuePopup : public engine::Component, public IFtuePopup {
 public:
  void Setup(MiniGames miniGame, std::function<void()> onCloseDlg, bool bUsePopupRootAnimator) override;
  void Close() override;

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  bool m_bUsePopupRootAnimator = true;
  std::function<void()> m_onCloseDlg;
};
