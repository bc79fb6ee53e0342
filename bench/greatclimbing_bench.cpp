// The great climbing's logic cost of one frame during play, against the 33.3 ms of a frame at 30
// per second, on the game's own controller, configuration, wall, grips, HUD and network session:
//  - Round: the host and its client over the in-memory network, both devices' frames, a scripted
//    climber's finger pulling grips down on each device, so that the view scrolls, the window of
//    cells moves and the wall grows area after area;
//  - VsBot: one device hosting a battle against the bot, which the controller plays from its
//    curve, with the same climber on the device.
// Each frame covers the whole device: the strong hand, the scroll, the cells shown and pooled,
// the bot, the score synchronisation and the engine's phases.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "account/player/PlayerData.h"
#include "engine/net/NetworkManager.h"
#include "flow/battle/BattleContext.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/greatclimbing/GC_GreatClimbing.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/framework/MiniGameRound.h"
#include "tests/minigames/greatclimbing/GripTouches.h"
#include "tests/testing/game/GameHarness.h"

namespace {

using State = MiniGame::MiniGameState;
namespace gt = grip_touches;
constexpr double kFrameBudget = 1.0 / 30;

void Prepare(int n) {
  RegisterMiniGamesContent(engine::Context::Require().catalogue());
  MiniGameManager::Install();
  PlayerData::instance()->DeserializeDatas("sTutoId:;xAvailableGame:255;xMiniGameTuto:255;xTutoMask:2");
  PlayerData::instance()->levelInfos().UpdateNewLevelInfosLocaly(n == 0 ? 11 : 3);
}

// One finger on the current device: it takes the highest free grip on screen, pulls it down and
// to the middle a little every frame, and lets go near the bottom.
class Climber {
 public:
  void Act(GC_GreatClimbing& game) {
    if (!m_bHolding) {
      std::vector<GC_Grip*> grips = gt::Grips(game, [](const GC_Grip& g) { return g.isAvailable(); });
      if (grips.empty()) return;
      m_vFinger = gt::ScreenOf(game, gt::GripPoint(*grips.front()));
      for (GC_Grip* grip : grips) {
        const engine::Vector2 v = gt::ScreenOf(game, gt::GripPoint(*grip));
        if (v.y > m_vFinger.y) m_vFinger = v;
      }
      gt::Down(0, m_vFinger);
      m_bHolding = true;
      return;
    }
    if (m_vFinger.y < 120) {
      gt::Up(0, m_vFinger);
      m_bHolding = false;
      return;
    }
    m_vFinger.y -= 45;
    m_vFinger.x += (540 - m_vFinger.x) * 0.1f;
    gt::Move(0, m_vFinger);
  }
  void Reset() { m_bHolding = false; }

 private:
  bool m_bHolding = false;
  engine::Vector2 m_vFinger;
};

// The two-device battle fixture, driven outside a test.
class TwoDevices : public battle_test::TwoDeviceBattle {
 public:
  TwoDevices() : TwoDeviceBattle(3 * engine::Simulation::kDefaultStep) {
    for (int n = 0; n < 2; ++n) On(n, [n] { Prepare(n); });
    RunToVersus();
    for (int n = 0; n < 2; ++n)
      On(n, [] { BattleContext::instance()->SetSelectedMiniGame(true, MiniGames::GreatClimbing); });
  }
  void TestBody() override {}
  bool Playing() {
    return m_games[0] && m_games[1] && m_games[0]->miniGameState() == State::playing &&
           m_games[1]->miniGameState() == State::playing;
  }
  // Both devices in play, a new round when the last one ended.
  void EnsurePlaying() {
    if (Playing()) return;
    for (int n = 0; n < 2; ++n) On(n, [&] { m_rounds[n].Exit(); });
    Steps(10);
    for (int n = 0; n < 2; ++n) {
      m_games[n] = On(n, [&] { return m_rounds[n].Enter<GC_GreatClimbing>(); });
      m_climbers[n].Reset();
    }
    RunUntil([&] { return Playing(); }, 2000);
  }
  void Act() {
    for (int n = 0; n < 2; ++n) On(n, [&] { m_climbers[n].Act(*m_games[n]); });
  }
  void Step() { Steps(1); }
  int Cells() { return m_games[1] ? static_cast<int>(m_games[1]->networkConfig()->wallEltData().size()) : 0; }
  float Metres() { return m_games[1] ? m_games[1]->nMaxAltitudeReach() / 1000 : 0; }

 private:
  probe::MiniGameRound m_rounds[2];
  GC_GreatClimbing* m_games[2] = {};
  Climber m_climbers[2];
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
      BattleContext::instance()->SetSelectedMiniGame(true, MiniGames::GreatClimbing);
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
    m_game = m_harness.On(0, [&] { return m_round.Enter<GC_GreatClimbing>(); });
    m_climber.Reset();
    m_harness.RunUntil([&] { return m_game && m_game->miniGameState() == State::playing; }, 2000);
  }
  void Act() {
    m_harness.On(0, [&] { m_climber.Act(*m_game); });
  }
  void Step() { m_harness.Steps(1); }
  int Cells() { return m_game ? static_cast<int>(m_game->networkConfig()->wallEltData().size()) : 0; }
  float Metres() { return m_game ? m_game->nMaxAltitudeReach() / 1000 : 0; }

 private:
  testing_support::GameHarness m_harness;
  probe::MiniGameRound m_round;
  GC_GreatClimbing* m_game = nullptr;
  Climber m_climber;
};

template <class Battle>
void RunFrames(benchmark::State& state, Battle& battle) {
  battle.EnsurePlaying();
  double fSeconds = 0;
  double fCells = 0;
  float fMetres = 0;
  for (auto _ : state) {
    state.PauseTiming();
    battle.EnsurePlaying();
    battle.Act();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    battle.Step();
    fSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fCells += battle.Cells();
    fMetres = std::max(fMetres, battle.Metres());
  }
  const double fPerFrame = fSeconds / static_cast<double>(state.iterations());
  state.counters["cells_built"] = fCells / static_cast<double>(state.iterations());
  state.counters["best_metres"] = fMetres;
  state.counters["percent_of_33ms_frame"] = 100.0 * fPerFrame / kFrameBudget;
}

void BM_GreatClimbingRoundFrame(benchmark::State& state) {
  TwoDevices battle;
  RunFrames(state, battle);
}

void BM_GreatClimbingVsBotFrame(benchmark::State& state) {
  VsBot battle;
  RunFrames(state, battle);
}

}  // namespace

BENCHMARK(BM_GreatClimbingRoundFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_GreatClimbingVsBotFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
