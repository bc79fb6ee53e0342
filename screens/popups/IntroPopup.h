#pragma once

#include <functional>

#include "engine/Component.h"
#include "flow/hud/IPopups.h"

namespace engine {
class GameObject;
}

// The new player's intro popup: its animation plays when it is shown and its end hands the
// account over as ready, hides the popup and runs the end callback.
class IntroPopup : public engine::Component, public IIntroPopup {
 public:
  void SetEndCallback(std::function<void()> onEndDlg) override { m_onEndDlg = std::move(onEndDlg); }
  void OnEndAnim() override;

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  std::function<void()> m_onEndDlg;
};
