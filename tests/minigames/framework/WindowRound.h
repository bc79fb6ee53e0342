#pragma once

// One game against the bot on one real mini-game, its device shown in a 540x960 window on SDL's
// offscreen driver: what the window draws can be read back, and the mouse reaches the game as a
// player's does, through the window's events (a press, drag and release as one touch).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/Context.h"
#include "engine/Scene.h"
#include "engine/Simulation.h"
#include "engine/display/SdlDisplay.h"
#include "engine/input/Camera.h"
#include "flow/battle/BattleContext.h"
#include "flow/network/MV_NetworkPlayer.h"
#include "minigames/framework/MiniGame.h"
#include "tests/minigames/framework/MiniGameWholeBattle.h"

namespace window_round {

constexpr int kWidth = 540, kHeight = 960;

class WindowRound {
 public:
  // A coarser frame step than the default suits a long round whose game allows it.
  explicit WindowRound(MiniGames game, double fStep = engine::Simulation::kDefaultStep) : m_battle(Options(fStep)) {
    m_battle.On(0, [game] { probe::PlayOnly(game); });
    m_display = engine::display::SdlDisplay::OpenOffscreen(m_battle.harness().device(0), kWidth, kHeight, m_sWhy);
  }

  whole_battle::WholeBattle& battle() { return m_battle; }
  engine::display::SdlDisplay* display() { return m_display.get(); }
  const std::string& why() const { return m_sWhy; }

  template <class F>
  decltype(auto) On(F&& fn) {
    return m_battle.On(0, std::forward<F>(fn));
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) m_battle.Step();
  }

  // The round's controller while the device is in its mini-game, else null.
  template <class T = MiniGame>
  T* Game() {
    return On([] { return dynamic_cast<T*>(engine::Context::Require().scene().FindObjectOfType<MiniGame>()); });
  }
  // Presses Play and runs until the round's mini-game plays.
  bool StartPlaying() {
    m_battle.Play(0);
    return m_battle.RunUntil(
        [&] {
          const MiniGame* game = Game();
          return game != nullptr && game->miniGameState() == MiniGame::MiniGameState::playing;
        },
        4000);
  }
  bool Playing() {
    const MiniGame* game = Game();
    return game != nullptr && game->miniGameState() == MiniGame::MiniGameState::playing;
  }
  // The player's score in the round.
  int Score() {
    return On([] { return BattleContext::instance()->GetPlayer(0)->currentLocalScore(); });
  }

  // The window pixel over a world point, through the main camera.
  engine::Vector2 WindowOf(engine::Vector3 world) {
    return On([&] {
      const engine::Camera* camera = engine::Camera::main();
      const engine::Vector3 s = camera != nullptr ? camera->WorldToScreenPoint(world) : world;
      const engine::display::PixelRect band = m_display->band();
      return engine::Vector2{static_cast<float>(band.x) + s.x, static_cast<float>(band.y + band.h) - s.y};
    });
  }

  // The mouse, in window pixels; each takes effect at the next frame, which these run.
  void Press(engine::Vector2 at) {
    m_display->PostMouseMotion(Px(at.x), Px(at.y));
    m_display->PostMouseButton(Px(at.x), Px(at.y), true);
    Steps(1);
  }
  void Move(engine::Vector2 at) {
    m_display->PostMouseMotion(Px(at.x), Px(at.y));
    Steps(1);
  }
  void Release(engine::Vector2 at) {
    m_display->PostMouseButton(Px(at.x), Px(at.y), false);
    Steps(1);
  }
  void Click(engine::Vector2 at) {
    Press(at);
    Release(at);
  }
  // A press, a drag in nSteps frames and a release.
  void Drag(engine::Vector2 from, engine::Vector2 to, int nSteps = 6) {
    Press(from);
    for (int i = 1; i <= nSteps; ++i) Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(nSteps)));
    Release(to);
  }

 private:
  static testing_support::GameHarness::Options Options(double fStep) {
    testing_support::GameHarness::Options options = mini_game_whole_battle::RealGames(1);
    options.fStep = fStep;
    return options;
  }
  static int Px(float v) { return static_cast<int>(std::lround(v)); }

  whole_battle::WholeBattle m_battle;
  std::string m_sWhy;
  std::unique_ptr<engine::display::SdlDisplay> m_display;
};

}  // namespace window_round
