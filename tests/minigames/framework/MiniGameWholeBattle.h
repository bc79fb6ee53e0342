#pragma once

// A mini-game as the round flow plays it: the real mini-game manager draws it, in whole battles
// between two games in one process and against the bot. Each game says how its players come to
// draw it alone and what shows its controller at work; the two standard battles are the same for
// every game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "flow/battle/BattleContext.h"
#include "minigames/MiniGamesContent.h"
#include "tests/flow/WholeBattle.h"
#include "tests/minigames/framework/PlayOnly.h"

namespace mini_game_whole_battle {

using testing_support::GameHarness;
using whole_battle::WholeBattle;

constexpr int kHost = 0, kClient = 1;
// A battle is three rounds.
constexpr std::size_t kRounds = 3;

inline GameHarness::Options RealGames(int nDevices) {
  GameHarness::Options options;
  options.nDevices = nDevices;
  options.contentRegistrars = {&RegisterMiniGamesContent};
  return options;
}

// Each device, logged in, draws that game only.
inline std::function<void(WholeBattle&)> LoggedInPlayingOnly(MiniGames game) {
  return [game](WholeBattle& battle) {
    ASSERT_TRUE(battle.harness().RunUntilLoggedIn());
    for (int n = 0; n < battle.harness().deviceCount(); ++n) battle.On(n, [game] { probe::PlayOnly(game); });
  };
}

// Every round's mini-game, as each device saw it when its mini-game state began, and the most a
// measure of the device's Controller gave while it played (by default 1 once a Controller was
// there): the controller at work.
template <class Controller>
class RoundsSeen {
 public:
  using Measure = std::function<int(const Controller&)>;
  static int Present(const Controller&) { return 1; }

  explicit RoundsSeen(WholeBattle& battle, Measure measure = &Present)
      : m_battle(battle), m_measure(std::move(measure)) {
    battle.OnEachFrame([this] {
      for (int n = 0; n < m_battle.harness().deviceCount(); ++n) {
        const bool bPlaying = m_battle.StateName(n) == "GameMiniGameState";
        if (bPlaying && !m_bIn[n])
          m_games[n].push_back(
              m_battle.On(n, [] { return static_cast<int>(BattleContext::instance()->GetMiniGame()); }));
        if (bPlaying)
          m_nMost[n] = std::max(m_nMost[n], m_battle.On(n, [this] {
            const auto* game = engine::Context::Require().scene().FindObjectOfType<Controller>();
            return game != nullptr ? m_measure(*game) : 0;
          }));
        m_bIn[n] = bPlaying;
      }
    });
  }
  const std::vector<int>& games(int n) const { return m_games[n]; }
  int most(int n) const { return m_nMost[n]; }
  bool controllerSeen(int n) const { return m_nMost[n] > 0; }

 private:
  WholeBattle& m_battle;
  Measure m_measure;
  std::vector<int> m_games[2];
  bool m_bIn[2] = {false, false};
  int m_nMost[2] = {0, 0};
};

// Nothing went wrong on device n.
inline void ExpectNothingLogged(WholeBattle& battle, int n) {
  EXPECT_EQ(battle.harness().CountLogged(n, engine::LogType::Exception), 0u) << n;
  EXPECT_EQ(battle.harness().CountLogged(n, engine::LogType::Error), 0u) << n;
}

// Over a link with latency, the host plays first and hosts, then the client plays and finds it;
// each dismisses what the main place shows.
inline void StartBetweenTwoGames(WholeBattle& battle) {
  battle.harness().network().SetLatency(0.1);
  battle.Play(kHost);
  ASSERT_TRUE(battle.RunUntil(
      [&] { return battle.On(kHost, [] { return engine::net::NetworkSystem::Current().isHosting(); }); }));
  battle.Play(kClient);
  battle.DismissInOrder({kHost, kClient}, 1.0);
}

// What a game's standard battles look for besides the round flow's own checks.
template <class Controller>
struct Battles {
  MiniGames game;
  // Leaves each device's player drawing the game alone.
  std::function<void(WholeBattle&)> open;
  typename RoundsSeen<Controller>::Measure measure = &RoundsSeen<Controller>::Present;
  // Told when the controller was not seen at work.
  std::string sAtWork = "";
  // Told when the bot did not score, and when the idle player did not lose.
  std::string sBotScored;
  std::string sIdleLoses;
  // The logs each device ends the battle with.
  std::function<void(WholeBattle&, int)> expectLogs = &ExpectNothingLogged;
  // Whether the battle against the bot also looks for the controller at work.
  bool bAtWorkAgainstTheBot = false;
};

// Both devices took the battle's result, each from its own side.
inline void ExpectOneResultOnBothDevices(WholeBattle& battle) {
  const auto& host = battle.result(kHost);
  const auto& client = battle.result(kClient);
  ASSERT_TRUE(host.bTaken);
  ASSERT_TRUE(client.bTaken);
  EXPECT_EQ(host.nOwn, client.nOpponent);
  EXPECT_EQ(host.nOpponent, client.nOwn);
}

// Two games, the host first, play a whole battle with latency: every round draws the game on
// both devices, the controller works on each, both end on the main place and agree on the scores.
template <class Controller>
void PlayBetweenTwoGames(const Battles<Controller>& battles) {
  WholeBattle battle(RealGames(2));
  battles.open(battle);
  if (::testing::Test::HasFatalFailure()) return;
  RoundsSeen<Controller> seen(battle, battles.measure);
  ASSERT_NO_FATAL_FAILURE(StartBetweenTwoGames(battle));
  ASSERT_TRUE(battle.RunBattle(40000)) << battle.StateName(kHost) << " / " << battle.StateName(kClient);

  const std::vector<int> rounds(kRounds, static_cast<int>(battles.game));
  for (int n : {kHost, kClient}) {
    EXPECT_EQ(std::count(battle.trace(n).begin(), battle.trace(n).end(), "GameMiniGameState"),
              static_cast<std::ptrdiff_t>(kRounds))
        << n;
    EXPECT_EQ(seen.games(n), rounds) << n;
    EXPECT_TRUE(seen.controllerSeen(n)) << n << battles.sAtWork;
    EXPECT_EQ(battle.trace(n).back(), "GameMainPlaceState") << n;
  }
  ExpectOneResultOnBothDevices(battle);
  for (int n : {kHost, kClient}) battles.expectLogs(battle, n);
}

// A game alone finds the bot: every round draws the game, and the bot scores and beats a player
// who never plays.
template <class Controller>
void PlayAgainstTheBot(const Battles<Controller>& battles) {
  WholeBattle battle(RealGames(1));
  battles.open(battle);
  if (::testing::Test::HasFatalFailure()) return;
  RoundsSeen<Controller> seen(battle, battles.measure);
  battle.Play(kHost);
  ASSERT_TRUE(battle.RunBattle(40000)) << battle.StateName(kHost);
  EXPECT_EQ(seen.games(kHost), std::vector<int>(kRounds, static_cast<int>(battles.game)));
  if (battles.bAtWorkAgainstTheBot) {
    EXPECT_TRUE(seen.controllerSeen(kHost)) << battles.sAtWork;
  }
  const auto& result = battle.result(kHost);
  ASSERT_TRUE(result.bTaken);
  EXPECT_GT(result.nOpponent, 0) << battles.sBotScored;
  EXPECT_FALSE(result.bWin) << battles.sIdleLoses;
  battles.expectLogs(battle, kHost);
}

}  // namespace mini_game_whole_battle
