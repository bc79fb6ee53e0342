// The mini-game state over one device hosting alone against a bot, with the placeholder game.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/net/NetworkManager.h"
#include "flow/battle/BattleContext.h"
#include "flow/states/GameMiniGameState.h"
#include "tests/flow/WholeBattle.h"
#include "tests/flow/battle/PlaceholderMiniGame.h"
#include "tests/flow/network/BattleTestSupport.h"

namespace {

using battle_test::PlaceholderMiniGame;
using battle_test::PlaceholderMiniGameManager;

class GameMiniGameStateTest : public battle_test::LocalBattle {
 protected:
  GameMiniGameStateTest() {
    StartLocalHost();
    m_bot = SpawnBot();
    Step(2);
    BattleContext::instance()->SetSelectedMiniGame(true, MiniGames::SnowArena);
    m_manager = PlaceholderMiniGameManager::InstallOn(device());
  }
  std::shared_ptr<GameMiniGameState> Enter() {
    auto state = std::make_shared<GameMiniGameState>();
    state->Enter();
    return state;
  }
  static bool Bound(const MV_NetworkPlayer& p) {
    return p.m_onMinigameRefreshAsk && p.m_onMinigameRefreshAskWithIntArray && p.m_onMinigameBootUpdate;
  }
  static bool Unbound(const MV_NetworkPlayer& p) {
    return !p.m_onMinigameRefreshAsk && !p.m_onMinigameRefreshAskWithIntArray && !p.m_onMinigameBootUpdate;
  }

  MV_NetworkPlayer* m_bot = nullptr;
  std::shared_ptr<PlaceholderMiniGameManager> m_manager;
};

TEST_F(GameMiniGameStateTest, EntryMakesTheRoundsGameBindsEveryPlayerAndStartsIt) {
  ASSERT_EQ(BattleContext::instance()->playerCount(), 2);
  const auto state = Enter();
  EXPECT_EQ(m_manager->instantiated(), std::vector<MiniGames>{MiniGames::SnowArena});
  PlaceholderMiniGame* game = m_manager->latest();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(state->miniGame(), game);
  EXPECT_EQ(game->nInits(), 1);
  for (int n = 0; n < 2; ++n) EXPECT_TRUE(Bound(*Player(n))) << n;
  // Requests reach the game's own overrides.
  Player(1)->m_onMinigameRefreshAsk(4);
  Player(1)->m_onMinigameRefreshAskWithIntArray(5, {1, 2});
  EXPECT_EQ(game->refreshAsks(), (std::vector<int>{4, 5}));
  // The bot's updates of every frame reach the game.
  Step(3);
  EXPECT_GE(game->nBootUpdates(), 3);
  state->Exit();
}

TEST_F(GameMiniGameStateTest, ExitCleansUnbindsAndDestroysTheController) {
  const auto state = Enter();
  PlaceholderMiniGame* game = m_manager->latest();
  ASSERT_NE(game, nullptr);
  // A bot that took over during the game carries the departed player's hooks.
  MV_NetworkPlayer* substitute = SpawnBot();
  ASSERT_NE(substitute, nullptr);
  Step(2);
  substitute->Clone(*m_bot);
  EXPECT_TRUE(Bound(*substitute));
  state->Exit();
  EXPECT_TRUE(game->bCleaned());
  for (int n = 0; n < BattleContext::instance()->playerCount(); ++n) EXPECT_TRUE(Unbound(*Player(n))) << n;
  EXPECT_TRUE(Unbound(*substitute));
  Step(1);
  EXPECT_EQ(m_manager->latest(), nullptr) << "the controller's object is destroyed";
  EXPECT_EQ(state->miniGame(), nullptr);
}

TEST_F(GameMiniGameStateTest, ARequestKeptFromTheGameFindsItGone) {
  const auto state = Enter();
  // A copy of the hook, as a message in flight would still hold it.
  const auto hook = Player(1)->m_onMinigameRefreshAsk;
  ASSERT_TRUE(hook);
  state->Exit();
  Step(1);
  ASSERT_EQ(m_manager->latest(), nullptr);
  hook(7);  // reaches nothing, and nothing breaks
  EXPECT_EQ(Logged(engine::LogType::Exception, ""), 0u);
}

TEST_F(GameMiniGameStateTest, WithoutAManagerTheStateLogsAndStaysHarmless) {
  m_manager.reset();
  const auto state = Enter();
  EXPECT_EQ(state->miniGame(), nullptr);
  EXPECT_EQ(Logged(engine::LogType::Error, "no mini-game controller for SnowArena"), 1u);
  state->Exit();
  EXPECT_TRUE(Unbound(*Player(0)));
}

}  // namespace

namespace {
namespace practice {

using battle_test::PlaceholderMiniGameManager;

// A practice game: the host's launch goes straight to the mini-game state, whose game ends the
// practice at its end transition and leaves for the developer launcher.
TEST(PracticeGameTest, TheLaunchEntersTheMiniGameStateAndItsEndTheLauncher) {
  whole_battle::WholeBattle battle(1);
  std::vector<std::string> trace;
  battle.OnEachFrame([&] {
    const std::string sState = battle.StateName(0);
    if (trace.empty() || trace.back() != sState) trace.push_back(sState);
  });
  battle.On(0, [] {
    auto* manager = engine::net::NetworkManager::Current();
    manager->SetMaxConnections(1);
    ASSERT_TRUE(manager->StartLocalHost());
    BattleContext::instance()->isPracticeGame(true);
  });
  ASSERT_TRUE(
      battle.RunUntil([&] { return battle.On(0, [] { return BattleContext::instance()->playerCount(); }) == 1; }));
  battle.On(0, [] {
    engine::GameObject* bot = BattleContext::instance()->SpawnElement(MV_NetworkPlayer::BOT_TEMPLATE);
    ASSERT_NE(bot, nullptr);
    MV_NetworkPlayer::InitBot(*bot);
  });
  ASSERT_TRUE(battle.RunUntil([&] { return battle.StateName(0) == "GameMainMenuState"; }));
  EXPECT_EQ(trace, (std::vector<std::string>{"GameMainPlaceState", "GameMiniGameState", "GameMainMenuState"}));
  auto& games = dynamic_cast<PlaceholderMiniGameManager&>(*battle.harness().miniGameManager(0));
  EXPECT_EQ(games.instantiated().size(), 1u);
  EXPECT_EQ(battle.harness().CountLogged(0, engine::LogType::Exception), 0u);
}

}  // namespace practice
}  // namespace
