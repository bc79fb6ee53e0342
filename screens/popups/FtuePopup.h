#pragma once

#include <functional>

#include "engine/Component.h"
#include "flow/hud/IPopups.h"

namespace engine {
class GameObject;
}

// A mini-game's rules popup. Whoever opens it says with which animation flag and what its
// closing calls.
class FtuePopup : public engine::Component, public IFtuePopup {
 public:
  void Open(bool bUsePopupRootAnimator, std::function<void()> onCloseDlg);
  void Close() override;

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  bool m_bUsePopupRootAnimator = true;
  std::function<void()> m_onCloseDlg;
};
