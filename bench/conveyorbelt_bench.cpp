// The conveyor belt's logic cost of one frame during play, against the 33.3 ms of a frame at 30
// per second, on the game's own controller, configuration, meals, plates, HUD and network session:
//  - Round: the host and its client over the in-memory network, both devices' frames;
//  - VsBot: one device hosting a battle against the bot, which the controller plays from its
//    curves every frame.
// Each frame covers the whole device: the meals riding, the meals and orders due, the plates'
// slides, the belt's scroll, the bot, the score synchronisation and the engine's phases.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "account/player/PlayerData.h"
#include "engine/net/NetworkManager.h"
#include "flow/battle/BattleContext.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/conveyorbelt/CB_ConveyorBelt.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/framework/MiniGameRound.h"
#include "tests/testing/game/GameHarness.h"

namespace {

using State = MiniGame::MiniGameState;
constexpr double kFrameBudget = 1.0 / 30;

void Prepare(int n) {
  RegisterMiniGamesContent(engine::Context::Require().catalogue());
  MiniGameManager::Install();
  PlayerData::instance()->DeserializeDatas("sTutoId:;xAvailableGame:255;xMiniGameTuto:255;xTutoMask:2");
  PlayerData::instance()->levelInfos().UpdateNewLevelInfosLocaly(n == 0 ? 11 : 3);
}

// The two-device battle fixture, driven outside a test.
class TwoDevices : public battle_test::TwoDeviceBattle {
 public:
  TwoDevices() : TwoDeviceBattle(3 * engine::Simulation::kDefaultStep) {
    for (int n = 0; n < 2; ++n) On(n, [n] { Prepare(n); });
    RunToVersus();
    for (int n = 0; n < 2; ++n)
      On(n, [] { BattleContext::instance()->SetSelectedMiniGame(true, MiniGames::ConveyorBelt); });
  }
  void TestBody() override {}
  // Both devices in play, a new round when the last one ended.
  void EnsurePlaying() {
    if (m_games[0] && m_games[1] && m_games[0]->miniGameState() == State::playing &&
        m_games[1]->miniGameState() == State::playing)
      return;
    for (int n = 0; n < 2; ++n) On(n, [&] { m_rounds[n].Exit(); });
    Steps(10);
    for (int n = 0; n < 2; ++n) m_games[n] = On(n, [&] { return m_rounds[n].Enter<CB_ConveyorBelt>(); });
    RunUntil([&] { return Playing(); }, 2000);
  }
  bool Playing() {
    return m_games[0] && m_games[1] && m_games[0]->miniGameState() == State::playing &&
           m_games[1]->miniGameState() == State::playing;
  }
  void Step() { Steps(1); }
  int Meals() { return m_games[0] ? m_games[0]->mealPool().GetUsedInstanceCount() : 0; }

 private:
  probe::MiniGameRound m_rounds[2];
  CB_ConveyorBelt* m_games[2] = {};
};

// One device hosting a battle against the bot.
class VsBot {
 public:
  VsBot() : m_harness(Options()) {
    m_harness.RunUntilLoggedIn();
    m_harness.On(0, [] {
      Prepare(0);
      auto* network = engine::net::NetworkManager::Current();
      network->SetMaxConnections(1);
      network->StartLocalHost();
    });
    m_harness.RunUntil([&] { return m_harness.On(0, [] { return BattleContext::instance()->playerCount(); }) == 1; });
    m_harness.On(0, [] {
      engine::GameObject* bot = BattleContext::instance()->SpawnElement(MV_NetworkPlayer::BOT_TEMPLATE);
      MV_NetworkPlayer::InitBot(*bot);
      BattleContext::instance()->SetSelectedMiniGame(true, MiniGames::ConveyorBelt);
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
    m_game = m_harness.On(0, [&] { return m_round.Enter<CB_ConveyorBelt>(); });
    m_harness.RunUntil([&] { return m_game && m_game->miniGameState() == State::playing; }, 2000);
  }
  void Step() { m_harness.Steps(1); }
  int Meals() { return m_game ? m_game->mealPool().GetUsedInstanceCount() : 0; }

 private:
  testing_support::GameHarness m_harness;
  probe::MiniGameRound m_round;
  CB_ConveyorBelt* m_game = nullptr;
};

template <class Battle>
void RunFrames(benchmark::State& state, Battle& battle) {
  battle.EnsurePlaying();
  double fMeals = 0;
  double fSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    battle.EnsurePlaying();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    battle.Step();
    fSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fMeals += battle.Meals();
  }
  const double fPerFrame = fSeconds / static_cast<double>(state.iterations());
  state.counters["meals_on_belt"] = fMeals / static_cast<double>(state.iterations());
  state.counters["percent_of_33ms_frame"] = 100.0 * fPerFrame / kFrameBudget;
}

void BM_ConveyorBeltRoundFrame(benchmark::State& state) {
  TwoDevices battle;
  RunFrames(state, battle);
}

void BM_ConveyorBeltVsBotFrame(benchmark::State& state) {
  VsBot battle;
  RunFrames(state, battle);
}

}  // namespace

BENCHMARK(BM_ConveyorBeltRoundFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_ConveyorBeltVsBotFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
