#pragma once

#include <functional>

#include "engine/Component.h"

class HudRoundJokerRoot;
class MiniGameRoulette;

// The screen between the rounds of a battle (HUD round): the player panels with their totals, the
// round number, the mini-game roulette, the joker bar and, after the last round, the final result.
// The versus state drives it through the calls and callbacks below; its own animator calls the
// animation-event operations.
class RoundHud : public engine::Component {
 public:
  bool bIsAnimationRunning() const { return m_bIsAnimationRunning; }
  void onEndRouletteAction(std::function<void()> cbk) { m_onEndRouletteAction = std::move(cbk); }
  void onRouletteReadyAction(std::function<void()> cbk) { m_onRouletteReadyAction = std::move(cbk); }
  HudRoundJokerRoot* jokerRoot() const;
  MiniGameRoulette* miniGameRoulette() const;

  void Init();
  void SetRoundValue(int nValue);
  void LaunchRoulette();
  void RelaunchRoulette();
  void Exit();

 protected:
  bool m_bIsAnimationRunning = false;
  std::function<void()> m_onEndRouletteAction;
  std::function<void()> m_onRouletteReadyAction;
};
