// The expressions game's logic cost of one frame during play, against the 33.3 ms of a frame at 30
// per second, on the game's own controller, configuration, characters, HUD and network session:
//  - Round: the host and its client over the in-memory network, both devices' frames;
//  - VsBot: one device hosting a battle against the bot, which the controller plays from its
//    plan every frame.
// Each frame covers the whole device: the characters coming in and out, the ones due, the bot,
// the score synchronisation and the engine's phases; every few frames each player taps the slot
// of a wanted face. ExpressionsDrawnFrame is the display's cost of drawing one such frame.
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
#include "minigames/expressions/EX_Expressions.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/framework/MiniGameRound.h"
#include "tests/testing/game/GameHarness.h"

namespace {

using State = MiniGame::MiniGameState;
constexpr double kFrameBudget = 1.0 / 30;
constexpr int kTapFrames = 16;

// Every kTapFrames frames the device's player taps the next wanted face's slot.
void TapSlot(EX_Expressions* game, int nFrame) {
  if (game == nullptr || nFrame % kTapFrames != 0 || game->hud() == nullptr) return;
  const std::vector<ExpressionSlot*> slots = game->hud()->slots();
  if (!slots.empty()) slots[static_cast<std::size_t>(nFrame / kTapFrames) % slots.size()]->OnClick();
}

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
      On(n, [] { BattleContext::instance()->SetSelectedMiniGame(true, MiniGames::Expressions); });
  }
  void TestBody() override {}
  // Both devices in play, a new round when the last one ended.
  void EnsurePlaying() {
    if (m_games[0] && m_games[1] && m_games[0]->miniGameState() == State::playing &&
        m_games[1]->miniGameState() == State::playing)
      return;
    for (int n = 0; n < 2; ++n) On(n, [&] { m_rounds[n].Exit(); });
    Steps(10);
    for (int n = 0; n < 2; ++n) m_games[n] = On(n, [&] { return m_rounds[n].Enter<EX_Expressions>(); });
    RunUntil([&] { return Playing(); }, 2000);
  }
  bool Playing() {
    return m_games[0] && m_games[1] && m_games[0]->miniGameState() == State::playing &&
           m_games[1]->miniGameState() == State::playing;
  }
  void Step() {
    ++m_nFrame;
    for (int n = 0; n < 2; ++n) On(n, [&] { TapSlot(m_games[n], m_nFrame); });
    Steps(1);
  }
  int Characters() { return m_games[0] ? m_games[0]->itemPool().GetUsedInstanceCount() : 0; }

 private:
  probe::MiniGameRound m_rounds[2];
  EX_Expressions* m_games[2] = {};
  int m_nFrame = 0;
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
      BattleContext::instance()->SetSelectedMiniGame(true, MiniGames::Expressions);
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
    m_game = m_harness.On(0, [&] { return m_round.Enter<EX_Expressions>(); });
    m_harness.RunUntil([&] { return m_game && m_game->miniGameState() == State::playing; }, 2000);
  }
  void Step() {
    ++m_nFrame;
    m_harness.On(0, [&] { TapSlot(m_game, m_nFrame); });
    m_harness.Steps(1);
  }
  int Characters() { return m_game ? m_game->itemPool().GetUsedInstanceCount() : 0; }
  std::unique_ptr<engine::display::SdlDisplay> OpenDisplay(std::string& why) {
    return engine::display::SdlDisplay::OpenOffscreen(m_harness.device(0), 540, 960, why);
  }

 private:
  testing_support::GameHarness m_harness;
  probe::MiniGameRound m_round;
  EX_Expressions* m_game = nullptr;
  int m_nFrame = 0;
};

template <class Battle>
void RunFrames(benchmark::State& state, Battle& battle) {
  battle.EnsurePlaying();
  double fCharacters = 0;
  double fSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    battle.EnsurePlaying();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    battle.Step();
    fSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fCharacters += battle.Characters();
  }
  const double fPerFrame = fSeconds / static_cast<double>(state.iterations());
  state.counters["characters_out"] = fCharacters / static_cast<double>(state.iterations());
  state.counters["percent_of_33ms_frame"] = 100.0 * fPerFrame / kFrameBudget;
}

void BM_ExpressionsRoundFrame(benchmark::State& state) {
  TwoDevices battle;
  RunFrames(state, battle);
}

void BM_ExpressionsVsBotFrame(benchmark::State& state) {
  VsBot battle;
  RunFrames(state, battle);
}

// One drawn frame of the round against the bot (the characters and the HUD) on SDL's
// software renderer, offscreen, in a 540x960 window: the display's share of a busy mini-game.
void BM_ExpressionsDrawnFrame(benchmark::State& state) {
  VsBot battle;
  std::string why;
  auto display = battle.OpenDisplay(why);
  if (!display) {
    state.SkipWithError(("no display: " + why).c_str());
    return;
  }
  battle.EnsurePlaying();
  double fCharacters = 0;
  for (auto _ : state) {
    state.PauseTiming();
    battle.EnsurePlaying();
    battle.Step();
    fCharacters += battle.Characters();
    state.ResumeTiming();
    display->DrawFrame();
  }
  state.counters["characters_out"] = fCharacters / static_cast<double>(state.iterations());
  state.counters["graphics"] = display->lastFrame().graphics;
  state.counters["renderers"] = display->lastFrame().renderers;
}

}  // namespace

BENCHMARK(BM_ExpressionsRoundFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_ExpressionsVsBotFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_ExpressionsDrawnFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
