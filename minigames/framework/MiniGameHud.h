#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

class IMiniGamePlayerPanel;
namespace engine {
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

// Base of every mini-game's HUD, made by MiniGame::Init in the HUD manager's miniGame slot and
// destroyed by MiniGame::Clean: one player panel per battle player, up to its anchors, with the
// player's identity, banner and live round score, and the leader's mark.
class MiniGameHud : public engine::Component {
 public:
  static constexpr int kPlayerSlots = 2;

  MiniGameHud();

  // --- Scene values -----------------------------------------------------------------------------
  // Where the panels go, one anchor per player slot.
  std::vector<engine::Ref<engine::GameObject>> m_playerPos;
  // Template name of a panel.
  std::string m_playerPrefab;

  // Builds the panels and binds them to the player objects.
  void InitPlayer();
  // Destroys the panels and forgets them.
  void Reset();
  // Just before the HUD object is destroyed: the panels go and the players' callbacks with them.
  virtual void Exit();
  void OnChangeLeader(int nLeaderId);

  // The panel of player n; null without one.
  IMiniGamePlayerPanel* Panel(int n) const;
  engine::GameObject* PanelObject(int n) const;
  // Absent before the first set-up and after a reset.
  bool hasPlayerArray() const { return m_playerArray.has_value(); }
  int playerArrayLength() const { return m_playerArray ? static_cast<int>(m_playerArray->size()) : 0; }

  // The layout every game's HUD starts from: two anchors at the top and the default panel.
  static void BuildBase(engine::GameObject& root, MiniGameHud& hud);

 protected:
  // The creation hook: the panels are made as soon as the HUD exists.
  void Awake() override;

 private:
  std::optional<std::vector<engine::Ref<engine::GameObject>>> m_playerArray;
};

// A mini-game HUD with the countdown timer's text.
class MiniGameCommonHud : public MiniGameHud {
 public:
  engine::Ref<engine::ui::Text> m_timer;

  // The time left in whole seconds; -1 empties the timer.
  void UpdateTime(int nTime);

  // The base layout with a timer text at the top centre.
  static void BuildBase(engine::GameObject& root, MiniGameCommonHud& hud);
};

// The timer's text of a mini-game HUD: empty for -1, else the number in decimal.
std::string MiniGameTimeText(int nTime);
