// Whole three-round battles on each of the eight mini-games, as the round flow plays them (the
// real mini-game manager drawing that game every round): from the hub's play button through the
// search, the rounds and the final result back to the hub, between two devices in one process
// (with latency) and against the bot. The players either act every frame through the device's
// input (tracing, climbing, tapping, dragging: bench/MiniGameHands.h) or never touch the screen.
// Reports how much faster than real time a battle runs (game seconds covered per wall second)
// with the frames it took and the host player's points; the setting up of the devices and the
// log-in are not timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/MiniGameHands.h"
#include "engine/Context.h"
#include "tests/minigames/framework/MiniGameWholeBattle.h"

namespace {

namespace mgwb = mini_game_whole_battle;
namespace hands = mini_game_hands;

// No hand: the player never plays.
struct Idle {};

// Device n's hand, on the game it plays in its current round.
template <class Game, class Hand>
class Player {
 public:
  void Act(mgwb::WholeBattle& battle, int n) {
    if constexpr (!std::is_same_v<Hand, Idle>) {
      battle.On(n, [&] {
        if (!m_game) {
          m_game = engine::Ref<Game>(engine::Context::Require().scene().FindObjectOfType<Game>());
          m_hand.Reset();
        }
        if (Game* game = m_game.Get()) m_hand.Before(*game);
      });
    }
  }
  void Leave() { m_game = {}; }

 private:
  engine::Ref<Game> m_game;
  Hand m_hand;
};

template <class Game, class Hand>
void RunBattle(benchmark::State& state, MiniGames eGame, int nDevices) {
  double fGameSeconds = 0;
  double fWallSeconds = 0;
  double fFrames = 0;
  double fPoints = 0;
  bool bAllEnded = true;
  for (auto _ : state) {
    state.PauseTiming();
    auto battle = std::make_unique<mgwb::WholeBattle>(mgwb::RealGames(nDevices));
    mgwb::LoggedInPlayingOnly(eGame)(*battle);
    Player<Game, Hand> players[2];
    int nFrames = 0;
    battle->OnEachFrame([&] {
      ++nFrames;
      for (int n = 0; n < nDevices; ++n) {
        if (battle->StateName(n) == "GameMiniGameState")
          players[n].Act(*battle, n);
        else
          players[n].Leave();
      }
    });
    const double fStart = battle->On(0, [] { return engine::Context::Require().time().realtimeSinceStartup(); });
    state.ResumeTiming();
    const auto wallStart = std::chrono::steady_clock::now();
    if (nDevices == 2)
      mgwb::StartBetweenTwoGames(*battle);
    else
      battle->Play(mgwb::kHost);
    bAllEnded = battle->RunBattle(40000) && bAllEnded;
    fWallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    state.PauseTiming();
    fGameSeconds += battle->On(0, [] { return engine::Context::Require().time().realtimeSinceStartup(); }) - fStart;
    fFrames += nFrames;
    fPoints += battle->result(mgwb::kHost).nOwn;
    battle.reset();
    state.ResumeTiming();
  }
  if (!bAllEnded) state.SkipWithError("a battle did not end");
  const double fIterations = static_cast<double>(state.iterations());
  state.counters["game_seconds"] = fGameSeconds / fIterations;
  state.counters["frames"] = fFrames / fIterations;
  // The host player's points over the battle: what the hand scored.
  state.counters["host_points"] = fPoints / fIterations;
  state.counters["times_real_time"] = fWallSeconds > 0 ? fGameSeconds / fWallSeconds : 0;
}

template <class Game, class Hand>
void RegisterGame(const std::string& sName, MiniGames eGame) {
  for (const int nDevices : {2, 1}) {
    const std::string sAgainst = nDevices == 2 ? "TwoDevices" : "VsBot";
    benchmark::RegisterBenchmark(("BM_WholeBattle/" + sName + "/" + sAgainst + "/Acting").c_str(),
                                 [=](benchmark::State& state) { RunBattle<Game, Hand>(state, eGame, nDevices); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(("BM_WholeBattle/" + sName + "/" + sAgainst + "/Idle").c_str(),
                                 [=](benchmark::State& state) { RunBattle<Game, Idle>(state, eGame, nDevices); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
}

// One row per game, way of playing and opponent.
const bool kRegistered = [] {
  RegisterGame<BD_BalloonDrill, hands::BalloonTapper>("BalloonDrill", MiniGames::BalloonDrill);
  RegisterGame<CB_ConveyorBelt, hands::MealDragger>("ConveyorBelt", MiniGames::ConveyorBelt);
  RegisterGame<DS_DrawShape, hands::Tracer>("DrawShape", MiniGames::DrawShape);
  RegisterGame<EX_Expressions, hands::ExpressionTapper>("Expressions", MiniGames::Expressions);
  RegisterGame<GC_GreatClimbing, hands::Climber>("GreatClimbing", MiniGames::GreatClimbing);
  RegisterGame<PK_Picking, hands::LaneTapper>("Picking", MiniGames::Picking);
  RegisterGame<SA_SnowArena, hands::SnowballThrower>("SnowArena", MiniGames::SnowArena);
  RegisterGame<TT_TrickOrTreat, hands::ToastyWalker>("TrickOrTreat", MiniGames::TrickOrTreat);
  return true;
}();

}  // namespace
