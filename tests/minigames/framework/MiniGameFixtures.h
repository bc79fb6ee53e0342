#pragma once

// The fixtures a mini-game's tests play one round in, on the game's own controller:
//  - SoloBattle: one device hosting a battle against the bot, the round flow's side played by
//    hand, the versus state reached;
//  - TwoDeviceRound: the host and its client over the in-memory network at different levels, at
//    the test's latency in frames, the versus state reached and the wire cleared.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "account/player/PlayerData.h"
#include "engine/Simulation.h"
#include "engine/net/NetworkManager.h"
#include "flow/battle/BattleContext.h"
#include "minigames/MiniGamesContent.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/framework/MiniGameRound.h"
#include "tests/testing/game/GameHarness.h"

namespace mini_game_test {

// Past the tutorial, every game open.
inline constexpr const char* kSeasonedPlayer = "sTutoId:;xAvailableGame:255;xMiniGameTuto:255;xTutoMask:2";

inline testing_support::GameHarness::Options SoloOptions() {
  testing_support::GameHarness::Options options;
  options.nDevices = 1;
  options.contentRegistrars = {&RegisterMiniGamesContent};
  return options;
}

template <class Game>
class SoloBattle : public ::testing::Test {
 protected:
  explicit SoloBattle(MiniGames game) : m_harness(SoloOptions()) {
    EXPECT_TRUE(m_harness.RunUntilLoggedIn());
    On([&] {
      PlayerData::instance()->DeserializeDatas(kSeasonedPlayer);
      battle_test::CountFlowHooks(m_hooks);
      auto* network = engine::net::NetworkManager::Current();
      network->SetMaxConnections(1);
      ASSERT_TRUE(network->StartLocalHost());
    });
    EXPECT_TRUE(RunUntil([&] { return On([] { return BattleContext::instance()->playerCount(); }) == 1; }));
    On([game] {
      engine::GameObject* bot = BattleContext::instance()->SpawnElement(MV_NetworkPlayer::BOT_TEMPLATE);
      ASSERT_NE(bot, nullptr);
      MV_NetworkPlayer::InitBot(*bot);
      BattleContext::instance()->SetSelectedMiniGame(true, game);
    });
    EXPECT_TRUE(RunUntil([&] { return On([] { return BattleContext::instance()->playerCount(); }) == 2; }));
    EXPECT_TRUE(RunUntil([&] { return m_hooks.nGoToVsState == 1; }));
  }

  template <class F>
  decltype(auto) On(F&& fn) {
    return m_harness.On(0, std::forward<F>(fn));
  }
  void Step(int n = 1) { m_harness.Steps(n); }
  bool RunUntil(const std::function<bool()>& done, int nMax = 3000) { return m_harness.RunUntil(done, nMax); }
  void RunFor(double fSeconds) {
    const double fEnd = Now() + fSeconds;
    RunUntil([&] { return Now() >= fEnd; });
  }
  double Now() {
    return On([] { return engine::Context::Require().time().time(); });
  }
  Game* Enter() {
    return On([&] { return m_round.Enter<Game>(); });
  }
  // Enters and runs to play.
  Game* Playing() {
    Game* game = Enter();
    EXPECT_NE(game, nullptr);
    if (game == nullptr) return nullptr;
    EXPECT_TRUE(RunUntil([&] { return game->miniGameState() == MiniGame::MiniGameState::playing; }));
    return game;
  }
  MV_NetworkPlayer* Player(int n) {
    return On([n] { return BattleContext::instance()->GetPlayer(n); });
  }
  int Score(int n = 0) { return Player(n)->currentLocalScore(); }

  battle_test::FlowHookCounts m_hooks;
  testing_support::GameHarness m_harness;
  probe::MiniGameRound m_round;
};

// The test's parameter is the latency, in frames.
template <class Game>
class TwoDeviceRound : public battle_test::TwoDeviceBattle, public ::testing::WithParamInterface<int> {
 protected:
  static constexpr int kHostLevel = 11;
  static constexpr int kClientLevel = 0;

  explicit TwoDeviceRound(MiniGames game) : TwoDeviceBattle(GetParam() * engine::Simulation::kDefaultStep) {
    for (int n = 0; n < 2; ++n)
      On(n, [n] {
        RegisterMiniGamesContent(engine::Context::Require().catalogue());
        MiniGameManager::Install();
        PlayerData::instance()->DeserializeDatas(kSeasonedPlayer);
        PlayerData::instance()->levelInfos().UpdateNewLevelInfosLocaly(n == kHost ? kHostLevel : kClientLevel);
      });
    RunToVersus();
    for (int n = 0; n < 2; ++n) On(n, [game] { BattleContext::instance()->SetSelectedMiniGame(true, game); });
    wire().Clear();
  }

  Game* Enter(int n) {
    return On(n, [&] { return m_rounds[n].template Enter<Game>(); });
  }
  MV_NetworkPlayer::readyState ReadyOf(int n) {
    return On(n, [] {
      MV_NetworkPlayer* local = BattleContext::instance()->GetPlayer(0);
      return local != nullptr ? local->currentReadyState() : MV_NetworkPlayer::readyState::none;
    });
  }
  double Now(int n) {
    return On(n, [] { return engine::Context::Require().time().time(); });
  }
  // After the round, both devices back in the versus state for the next one, the round's state
  // left and the last messages through.
  void BackToVersus() {
    ASSERT_TRUE(RunUntil([&] { return hooks(kHost).nGoToVsState == 2 && hooks(kClient).nGoToVsState == 2; }, 2000));
    for (int n = 0; n < 2; ++n) On(n, [&] { m_rounds[n].Exit(); });
    Steps(GetParam() + 3);
  }
  void ExpectNoErrorLogged() {
    EXPECT_EQ(Logged(kHost, engine::LogType::Error, ""), 0u);
    EXPECT_EQ(Logged(kClient, engine::LogType::Error, ""), 0u);
  }

  probe::MiniGameRound m_rounds[2];
};

}  // namespace mini_game_test
