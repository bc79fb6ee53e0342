#pragma once

#include <functional>

#include "engine/Component.h"

namespace engine {
class GameObject;
}

// The versus intro of an instructor battle: made for one use, it plays once, calls its callback
// and destroys itself.
class VsInstructorHud : public engine::Component {
 public:
  void Setup(std::function<void()> onEndAnimDlg) { m_onEndAnimDlg = std::move(onEndAnimDlg); }
  void OnEndAnim();

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  std::function<void()> m_onEndAnimDlg;
};
