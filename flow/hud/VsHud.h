#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

// The versus intro (HUD vs): its animation plays each time the HUD is switched on and calls, in
// this order, the intermediate action, the fight-apparition action and the end action.
class VsHud : public engine::Component {
 public:
  void intermediateAction(std::function<void()> cbk) { m_intermediateAction = std::move(cbk); }
  void onFightApparitionAction(std::function<void()> cbk) { m_onFightApparitionAction = std::move(cbk); }
  void endAction(std::function<void()> cbk) { m_endAction = std::move(cbk); }

  // "str_menu_round" with its "%VALUE%" replaced by the round number.
  void SetRoundValue(int nValue);
  void OnIntermediateAction();
  void OnFightApparitionAction();
  void EndAnimation();

  const engine::ui::Text* roundTxt() const { return m_roundTxt.Get(); }

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::ui::Text> m_roundTxt;
  std::function<void()> m_intermediateAction;
  std::function<void()> m_onFightApparitionAction;
  std::function<void()> m_endAction;
};
