#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "screens/ScreenContract.h"

namespace engine {
class GameObject;
}

// The instructor's intro animation on the hub: at its end it reports to whoever made it and
// destroys itself.
class FtueMainPlaceIntro : public engine::Component, public IScreenContract {
 public:
  static constexpr const char* kTemplateName = "MainPlace/FtueIntro";
  static constexpr const char* kEndEvent = "OnEndAnim";

  void onEndAnimDlg(std::function<void()> dlg) { m_onEndAnimDlg = std::move(dlg); }
  void OnEndAnim();

  std::vector<std::string> MissingFields() const override { return {}; }

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  std::function<void()> m_onEndAnimDlg;
};
