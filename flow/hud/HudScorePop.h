#pragma once

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
namespace ui {
class RichTextLabel;
}
}  // namespace engine

// A floating score text spawned by the mini-games through the HUD manager. It plays its
// animation each time it is switched on and, at the animation's end, goes back to whoever gave it
// out (the HUD manager's pool), or is destroyed when nobody did.
class HudScorePop : public engine::Component {
 public:
  using DeleteAction = std::function<void(HudScorePop&)>;

  void Setup(int nScore, DeleteAction deleteAction, const std::string& sPrefix, const std::string& sSuffix);
  void OnEndAnimation();

  const engine::ui::RichTextLabel* scoreText() const { return m_scoreText.Get(); }

  // Templates "Hud/ScorePopWin" and "Hud/ScorePopLose" share this tree.
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::ui::RichTextLabel> m_scoreText;
  DeleteAction m_deleteAction;
};
