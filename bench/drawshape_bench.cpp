// The draw shape's logic cost of one frame during play, against the 33.3 ms of a frame at 30 per
// second, on the game's own controller, configuration, meshes, HUD and network session:
//  - Round: the host and its client over the in-memory network, both devices' frames, both players
//    tracing their model a sample a frame and taking the next shape after each loop;
//  - VsBot: one device hosting a battle against the bot, its player tracing the same way while the
//    controller plays the bot from its curves every frame.
// Each frame covers the whole device: the point tests along the stroke, the line's mesh rebuilt
// with its collider, the next shapes asked and made, the bot, the score synchronisation and the
// engine's phases.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/net/NetworkManager.h"
#include "flow/battle/BattleContext.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/drawshape/DS_DrawShape.h"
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

// A finger on the current device going round the model, one sample a frame; after a whole loop it
// lifts and asks for the next shape.
class Tracer {
 public:
  void Before(DS_DrawShape& game) {
    const qvLinesMesh* model = game.modelShape();
    if (model == nullptr || model->GetLineCount() == 0) return;
    const engine::Vector3 p = model->GetLineStartPos(m_nSample % model->GetLineCount());
    const engine::Vector3 v = game.m_camera->WorldToScreenPoint(p);
    engine::Input& input = engine::Input::Current();
    if (m_nSample == 0)
      input.TouchDown(0, {v.x, v.y});
    else
      input.TouchMove(0, {v.x, v.y});
    if (++m_nSample > model->GetLineCount()) {
      input.TouchUp(0, {v.x, v.y});
      game.OnNextShape();
      m_nSample = 0;
    }
  }
  int nPieces(const DS_DrawShape& game) const { return game.playerShape().GetLineCount(); }

 private:
  int m_nSample = 0;
};

// The two-device battle fixture, driven outside a test.
class TwoDevices : public battle_test::TwoDeviceBattle {
 public:
  TwoDevices() : TwoDeviceBattle(3 * engine::Simulation::kDefaultStep) {
    for (int n = 0; n < 2; ++n) On(n, [n] { Prepare(n); });
    RunToVersus();
    for (int n = 0; n < 2; ++n)
      On(n, [] { BattleContext::instance()->SetSelectedMiniGame(true, MiniGames::DrawShape); });
  }
  void TestBody() override {}
  // Both devices in play, a new round when the last one ended.
  void EnsurePlaying() {
    if (Playing()) return;
    for (int n = 0; n < 2; ++n) On(n, [&] { m_rounds[n].Exit(); });
    Steps(10);
    for (int n = 0; n < 2; ++n) {
      m_tracers[n] = Tracer();
      m_games[n] = On(n, [&] { return m_rounds[n].Enter<DS_DrawShape>(); });
    }
    RunUntil([&] { return Playing(); }, 2000);
  }
  bool Playing() {
    return m_games[0] && m_games[1] && m_games[0]->miniGameState() == State::playing &&
           m_games[1]->miniGameState() == State::playing;
  }
  void Input() {
    for (int n = 0; n < 2; ++n) On(n, [&] { m_tracers[n].Before(*m_games[n]); });
  }
  void Step() { Steps(1); }
  int Pieces() { return m_games[0] ? m_tracers[0].nPieces(*m_games[0]) : 0; }

 private:
  probe::MiniGameRound m_rounds[2];
  DS_DrawShape* m_games[2] = {};
  Tracer m_tracers[2];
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
      BattleContext::instance()->SetSelectedMiniGame(true, MiniGames::DrawShape);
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
    m_tracer = Tracer();
    m_game = m_harness.On(0, [&] { return m_round.Enter<DS_DrawShape>(); });
    m_harness.RunUntil([&] { return m_game && m_game->miniGameState() == State::playing; }, 2000);
  }
  void Input() {
    m_harness.On(0, [&] { m_tracer.Before(*m_game); });
  }
  void Step() { m_harness.Steps(1); }
  int Pieces() { return m_game ? m_tracer.nPieces(*m_game) : 0; }

 private:
  testing_support::GameHarness m_harness;
  probe::MiniGameRound m_round;
  DS_DrawShape* m_game = nullptr;
  Tracer m_tracer;
};

template <class Battle>
void RunFrames(benchmark::State& state, Battle& battle) {
  battle.EnsurePlaying();
  double fPieces = 0;
  double fSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    battle.EnsurePlaying();
    battle.Input();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    battle.Step();
    fSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fPieces += battle.Pieces();
  }
  const double fPerFrame = fSeconds / static_cast<double>(state.iterations());
  state.counters["line_pieces"] = fPieces / static_cast<double>(state.iterations());
  state.counters["percent_of_33ms_frame"] = 100.0 * fPerFrame / kFrameBudget;
}

void BM_DrawShapeRoundFrame(benchmark::State& state) {
  TwoDevices battle;
  RunFrames(state, battle);
}

void BM_DrawShapeVsBotFrame(benchmark::State& state) {
  VsBot battle;
  RunFrames(state, battle);
}

}  // namespace

BENCHMARK(BM_DrawShapeRoundFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_DrawShapeVsBotFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
