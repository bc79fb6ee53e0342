#pragma once

// The frame-cost benchmarks' fixtures of a mini-game, on the game's own controller, configuration,
// objects, HUD and network session:
//  - TwoDevices: the host and its client over the in-memory network, both devices' frames;
//  - VsBot: one device hosting a battle against the bot, which the controller plays every frame.
// Each frame covers the whole device: the game's objects, what falls due, the bot, the score
// synchronisation and the engine's phases. The game's round restarts whenever play ended.
// A game whose player must act for the round to be busy (a finger tracing, climbing, tapping)
// gives a Hand: one per device, with any of Before(Game&) (before the frame, not timed),
// During(Game&) (within the frame's cost) and Reset() (at each new round).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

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

// No player's hand: the bot alone keeps the round busy.
struct NoHand {};

template <class Hand, class Game>
void HandBefore(Hand& hand, Game* game) {
  if constexpr (requires { hand.Before(*game); })
    if (game) hand.Before(*game);
}
template <class Hand, class Game>
void HandDuring(Hand& hand, Game* game) {
  if constexpr (requires { hand.During(*game); })
    if (game) hand.During(*game);
}
template <class Hand>
void HandReset(Hand& hand) {
  if constexpr (requires { hand.Reset(); }) hand.Reset();
}

// The two-device battle fixture, driven outside a test. Objects counts what the game of device
// nCounted (the host by default) has in play.
template <class Game, class Hand = NoHand>
class TwoDevices : public battle_test::TwoDeviceBattle {
 public:
  using GameType = Game;
  TwoDevices(MiniGames game, std::function<int(const Game&)> objects, int nCounted = 0)
      : TwoDeviceBattle(3 * engine::Simulation::kDefaultStep), m_objects(std::move(objects)), m_nCounted(nCounted) {
    for (int n = 0; n < 2; ++n) On(n, [n] { Prepare(n); });
    RunToVersus();
    for (int n = 0; n < 2; ++n) On(n, [game] { BattleContext::instance()->SetSelectedMiniGame(true, game); });
  }
  void TestBody() override {}
  void EnsurePlaying() {
    if (Playing()) return;
    for (int n = 0; n < 2; ++n) On(n, [&] { m_rounds[n].Exit(); });
    Steps(10);
    for (int n = 0; n < 2; ++n) {
      m_games[n] = On(n, [&] { return m_rounds[n].template Enter<Game>(); });
      HandReset(m_hands[n]);
    }
    RunUntil([&] { return Playing(); }, 2000);
  }
  bool Playing() {
    return m_games[0] && m_games[1] && m_games[0]->miniGameState() == State::playing &&
           m_games[1]->miniGameState() == State::playing;
  }
  void Before() {
    if constexpr (!std::is_same_v<Hand, NoHand>)
      for (int n = 0; n < 2; ++n) On(n, [&] { HandBefore(m_hands[n], m_games[n]); });
  }
  void Step() {
    if constexpr (!std::is_same_v<Hand, NoHand>)
      for (int n = 0; n < 2; ++n) On(n, [&] { HandDuring(m_hands[n], m_games[n]); });
    Steps(1);
  }
  const Game* Counted() const { return m_games[m_nCounted]; }
  int Objects() { return Counted() ? m_objects(*Counted()) : 0; }

 private:
  std::function<int(const Game&)> m_objects;
  int m_nCounted;
  probe::MiniGameRound m_rounds[2];
  Game* m_games[2] = {};
  Hand m_hands[2];
};

// One device hosting a battle against the bot.
template <class Game, class Hand = NoHand>
class VsBot {
 public:
  using GameType = Game;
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
    m_game = m_harness.On(0, [&] { return m_round.template Enter<Game>(); });
    HandReset(m_hand);
    m_harness.RunUntil([&] { return m_game && m_game->miniGameState() == State::playing; }, 2000);
  }
  void Before() {
    if constexpr (!std::is_same_v<Hand, NoHand>) m_harness.On(0, [&] { HandBefore(m_hand, m_game); });
  }
  void Step() {
    if constexpr (!std::is_same_v<Hand, NoHand>) m_harness.On(0, [&] { HandDuring(m_hand, m_game); });
    m_harness.Steps(1);
  }
  const Game* Counted() const { return m_game; }
  int Objects() { return m_game ? m_objects(*m_game) : 0; }
  std::unique_ptr<engine::display::SdlDisplay> OpenDisplay(std::string& why) {
    return engine::display::SdlDisplay::OpenOffscreen(m_harness.device(0), 540, 960, why);
  }

 private:
  testing_support::GameHarness m_harness;
  std::function<int(const Game&)> m_objects;
  probe::MiniGameRound m_round;
  Game* m_game = nullptr;
  Hand m_hand;
};

// Besides the mean count of objects, the largest of a measure of the counted game over the frames,
// reported as counter sName.
template <class Game>
struct Best {
  const char* sName;
  std::function<float(const Game&)> measure;
};

// The logic cost of a frame of play, as a share of a 33.3 ms frame; sObjects names what Objects
// counts.
template <class Battle>
void RunFrames(benchmark::State& state, Battle& battle, const char* sObjects,
               std::optional<Best<typename Battle::GameType>> best = std::nullopt) {
  battle.EnsurePlaying();
  double fObjects = 0;
  double fSeconds = 0;
  float fBest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    battle.EnsurePlaying();
    battle.Before();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    battle.Step();
    fSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fObjects += battle.Objects();
    if (best) fBest = std::max(fBest, battle.Counted() ? best->measure(*battle.Counted()) : 0.0f);
  }
  const double fPerFrame = fSeconds / static_cast<double>(state.iterations());
  state.counters[sObjects] = fObjects / static_cast<double>(state.iterations());
  if (best) state.counters[best->sName] = fBest;
  state.counters["percent_of_33ms_frame"] = 100.0 * fPerFrame / kFrameBudget;
}

// One drawn frame of the round against the bot on SDL's software renderer, offscreen, in a
// 540x960 window: the display's share of a busy mini-game.
template <class Game, class Hand>
void RunDrawnFrames(benchmark::State& state, VsBot<Game, Hand>& battle, const char* sObjects) {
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
    battle.Before();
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
