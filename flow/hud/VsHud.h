#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

class PlayerHud;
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

  // "str_menu_round" with its "%VALUE%" replaced by the round number; the round screen's title too.
  static std::string RoundTitle(int nValue);
  void SetRoundValue(int nValue);
  void OnIntermediateAction();
  void OnFightApparitionAction();
  void EndAnimation();
  // Each registered player's identity, banner and battle total on its panel (0 the local
  // player, 1 the opponent), kept up to date through the player's name, blason, title and total
  // hooks.
  void InitPlayer();
  // Unbinds those of the four hooks that still point at this screen's panels (the round screen
  // binds its own under the end of the intro).
  void Exit();

  const engine::ui::Text* roundTxt() const { return m_roundTxt.Get(); }
  PlayerHud* playerHud(int nPanel) const { return m_playerArray.at(static_cast<std::size_t>(nPanel)).Get(); }

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  static constexpr int kPanelCount = 2;
  engine::Ref<engine::ui::Text> m_roundTxt;
  std::array<engine::Ref<PlayerHud>, kPanelCount> m_playerArray;
  std::function<void()> m_intermediateAction;
  std::function<void()> m_onFightApparitionAction;
  std::function<void()> m_endAction;
};
