// A whole battle against a bot on one headless device: the hub's play button, the ten-second
// search, three rounds of a placeholder mini-game and the final result back to the hub, on the
// game's own states, HUDs, network session and the backend stand-in. Reports how much faster
// than real time it runs (game seconds covered per wall second), and the logic cost of one
// frame during a round against the 33.3 ms of a frame at 30 per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "account/player/PlayerData.h"
#include "flow/GameSingleton.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "flow/round/RoundHud.h"
#include "flow/states/GameStateMachine.h"
#include "tests/flow/battle/PlaceholderMiniGame.h"
#include "tests/testing/game/GameHarness.h"

namespace {

using testing_support::GameHarness;

constexpr double kFrameBudget = 1.0 / 30;

struct BotBattle {
  explicit BotBattle(double fPlaySeconds) : harness(Options(fPlaySeconds)) {
    harness.RunUntilLoggedIn();
    harness.RunUntil([&] { return State() == "GameMainPlaceState"; });
    harness.On(0, [] {
      PlayerData::instance()->DeserializeDatas("sTutoId:;xMiniGameTuto:255;xTutoMask:2");
      PlayerData::instance()->levelInfos().SetupLevel(15);
    });
  }
  static GameHarness::Options Options(double fPlaySeconds) {
    GameHarness::Options options;
    options.nDevices = 1;
    options.miniGameManager = [fPlaySeconds](int) -> std::shared_ptr<IMiniGameManager> {
      return std::make_shared<battle_test::PlaceholderMiniGameManager>([fPlaySeconds](MiniGames, int) {
        battle_test::MiniGameScript script;
        script.fPlaySeconds = fPlaySeconds;
        return script;
      });
    };
    return options;
  }
  std::string State() {
    return harness.On(0,
                      [] { return std::string(GameSingleton::instance()->stateMachine()->GetTypeOfCurrentState()); });
  }
  double GameTime() {
    return harness.On(0, [] { return engine::Context::Require().time().realtimeSinceStartup(); });
  }
  void Play() {
    harness.On(0, [] { PlayerData::instance()->CheckAndLaunchBattle(BattleType::normal); });
  }
  // One frame; the final result is touched as soon as it waits for it.
  void Step() {
    harness.Steps(1);
    harness.On(0, [] {
      if (!BattleContext::instance()->battleResult().bTaken) return;
      if (auto* round = HudManager::instance()->GetHud<RoundHud>(GameHudType::round)) round->OnBkgPress();
    });
  }

  GameHarness harness;
};

void BM_ThreeRoundBotBattle(benchmark::State& state) {
  double fGameSeconds = 0;
  double fWallSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto battle = std::make_unique<BotBattle>(30.0);
    const double fStart = battle->GameTime();
    state.ResumeTiming();
    const auto wallStart = std::chrono::steady_clock::now();
    battle->Play();
    bool bLeftHub = false;
    for (int i = 0; i < 200000; ++i) {
      battle->Step();
      const std::string sState = battle->State();
      if (sState != "GameMainPlaceState") bLeftHub = true;
      if (bLeftHub && sState == "GameMainPlaceState") break;
    }
    fWallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    fGameSeconds += battle->GameTime() - fStart;
    state.PauseTiming();
    battle.reset();
    state.ResumeTiming();
  }
  state.counters["game_seconds"] = fGameSeconds / static_cast<double>(state.iterations());
  state.counters["times_real_time"] = fWallSeconds > 0 ? fGameSeconds / fWallSeconds : 0;
}
BENCHMARK(BM_ThreeRoundBotBattle)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FrameDuringARound(benchmark::State& state) {
  // A round long enough never to end while measured.
  BotBattle battle(1e6);
  battle.Play();
  for (int i = 0; i < 20000 && battle.State() != "GameMiniGameState"; ++i) battle.Step();
  for (int i = 0; i < 60; ++i) battle.Step();  // past the ready step, into play
  double fWallSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    battle.Step();
    fWallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double fPerFrame = fWallSeconds / static_cast<double>(state.iterations());
  state.counters["percent_of_33ms_frame"] = 100.0 * fPerFrame / kFrameBudget;
  state.counters["in_mini_game"] = battle.State() == "GameMiniGameState" ? 1 : 0;
}
BENCHMARK(BM_FrameDuringARound)->Unit(benchmark::kMicrosecond);

}  // namespace
