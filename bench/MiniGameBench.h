#pragma once

// The frame-cost benchmarks' fixtures of a mini-game, on the game's own controller, configuration,
// objects, HUD and network session:
//  - TwoDevices: the host and its client over the in-memory network, both devices' frames;
//  - VsBot: one device hosting a battle against the bot, which the controller plays every frame.
// Each frame covers the whole device: the game's objects, what falls due, the bot, the score
// synchronisation and the engine's phases. The game's round restarts whenever play ended.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "account/player/PlayerData.h"
#include "engine/display/SdlDisplay.h"
#include "engine/net/NetworkManager.h"
#include "flow/battle/BattleContext.h"
#include "minigames/MiniGamesContent.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/framework/MiniGameRound.h"
#include "tests/testing/game/GameHarness.h"

namespace mini_game_bench {

using State = MiniGame::MiniGameState;
constexpr double kFrameBudget = 1.0 / 30;

inline void Prepare(int n) {
  RegisterMiniGamesContent(engine::Context::Require().catalogue());
  MiniGameManager::Install();
  PlayerData::instance()->DeserializeDatas("sTutoId:;xAvailableGame:255;xMiniGameTuto:255;xTutoMask:2");
  PlayerData::instance()->levelInfos().UpdateNewLevelInfosLocaly(n == 0 ? 11 : 3);
}

// The two-device battle fixture, driven outside a test. Objects counts what the host's game has
// in play.
template <class Game>
class TwoDevices : public battle_test::TwoDeviceBattle {
 public:
  TwoDevices(MiniGames game, std::function<int(const Game&)> objects)
      : TwoDeviceBattle(3 * engine::Simulation::kDefaultStep), m_objects(std::move(objects)) {
    for (int n = 0; n < 2; ++n) On(n, [n] { Prepare(n); });
    RunToVersus();
    for (int n = 0; n < 2; ++n) On(n, [game] { BattleContext::instance()->SetSelectedMiniGame(true, game); });
  }
  void TestBody() override {}
  void EnsurePlaying() {
    if (Playing()) return;
    for (int n = 0; n < 2; ++n) On(n, [&] { m_rounds[n].Exit(); });
    Steps(10);
    for (int n = 0; n < 2; ++n) m_games[n] = On(n, [&] { return m_rounds[n].template Enter<Game>(); });
    RunUntil([&] { return Playing(); }, 2000);
  }
  bool Playing() {
    return m_games[0] && m_games[1] && m_games[0]->miniGameState() == State::playing &&
           m_games[1]->miniGameState() == State::playing;
  }
  void Step() { Steps(1); }
  int Objects() { return m_games[0] ? m_objects(*m_games[0]) : 0; }

 private:
  std::function<int(const Game&)> m_objects;
  probe::MiniGameRound m_rounds[2];
  Game* m_games[2] = {};
};

// One device hosting a battle against the bot.
template <class Game>
class VsBot {
 public:
  VsBot(MiniGames game, std::function<int(const Game&)> objects) : m_harness(Options()), m_objects(std::move(objects)) {
    m_harness.RunUntilLoggedIn();
    m_harness.On(0, [] {
      Prepare(0);
      auto* network = engine::net::NetworkManager::Current();
      network->SetMaxConnections(1);
      network->StartLocalHost();
    });
    m_harness.RunUntil([&] { return m_harness.On(0, [] { return BattleContext::instance()->playerCount(); }) == 1; });
    m_harness.On(0, [game] {
      engine::GameObject* bot = BattleContext::instance()->SpawnElement(MV_NetworkPlayer::BOT_TEMPLATE);
      MV_NetworkPlayer::InitBot(*bot);
      BattleContext::instance()->SetSelectedMiniGame(true, game);
      BattleContext::instance()->m_onGoToVsState = [] {};
    });
    m_harness.Steps(30);
  }
  static testing_support::GameHarness::Options Options() {
    testing_support::GameHarness::Options options;
    options.nDevices = 1;
    return options;
  }
  void EnsurePlaying() {
    if (m_game && m_game->miniGameState() == State::playing) return;
    m_harness.On(0, [&] { m_round.Exit(); });
    m_harness.Steps(10);
    m_game = m_harness.On(0, [&] { return m_round.Enter<Game>(); });
    m_harness.RunUntil([&] { return m_game && m_game->miniGameState() == State::playing; }, 2000);
  }
  void Step() { m_harness.Steps(1); }
  int Objects() { return m_game ? m_objects(*m_game) : 0; }
  std::unique_ptr<engine::display::SdlDisplay> OpenDisplay(std::string& why) {
    return engine::display::SdlDisplay::OpenOffscreen(m_harness.device(0), 540, 960, why);
  }

 private:
  testing_support::GameHarness m_harness;
  std::function<int(const Game&)> m_objects;
  probe::MiniGameRound m_round;
  Game* m_game = nullptr;
};

// The logic cost of a frame of play, as a share of a 33.3 ms frame; sObjects names what Objects
// counts.
template <class Battle>
void RunFrames(benchmark::State& state, Battle& battle, const char* sObjects) {
  battle.EnsurePlaying();
  double fObjects = 0;
  double fSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    battle.EnsurePlaying();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    battle.Step();
    fSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fObjects += battle.Objects();
  }
  const double fPerFrame = fSeconds / static_cast<double>(state.iterations());
  state.counters[sObjects] = fObjects / static_cast<double>(state.iterations());
  state.counters["percent_of_33ms_frame"] = 100.0 * fPerFrame / kFrameBudget;
}

// One drawn frame of the round against the bot on SDL's software renderer, offscreen, in a
// 540x960 window: the display's share of a busy mini-game.
template <class Game>
void RunDrawnFrames(benchmark::State& state, VsBot<Game>& battle, const char* sObjects) {
  std::string why;
  auto display = battle.OpenDisplay(why);
  if (!display) {
    state.SkipWithError(("no display: " + why).c_str());
    return;
  }
  battle.EnsurePlaying();
  double fObjects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    battle.EnsurePlaying();
    battle.Step();
    fObjects += battle.Objects();
    state.ResumeTiming();
    display->DrawFrame();
  }
  state.counters[sObjects] = fObjects / static_cast<double>(state.iterations());
  state.counters["graphics"] = display->lastFrame().graphics;
  state.counters["renderers"] = display->lastFrame().renderers;
}

}  // namespace mini_game_bench
