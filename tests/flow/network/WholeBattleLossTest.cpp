// Whole games through whole battles, in which the devices lose each other half-way: each plays
// the rest against a bot in the other's place and comes back to the hub paid.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Scene.h"
#include "tests/flow/WholeBattle.h"

namespace {

using Ready = MV_NetworkPlayer::readyState;
using whole_battle::WholeBattle;

constexpr int kHost = 0;
constexpr int kClient = 1;

class WholeBattleLossTest : public ::testing::Test {
 protected:
  WholeBattleLossTest() : m_battle(2) {}

  void Meet() {
    m_battle.Play(kHost);
    ASSERT_TRUE(m_battle.RunUntil(
        [&] { return m_battle.On(kHost, [] { return engine::net::NetworkSystem::Current().isHosting(); }); }));
    m_battle.Play(kClient);
    m_battle.DismissInOrder({kHost, kClient}, 1.0);
  }
  // Until the client shows the second round's roulette.
  bool RunToSecondRoulette() {
    return m_battle.RunUntil([&] {
      const auto& trace = m_battle.trace(kClient);
      return std::count(trace.begin(), trace.end(), "GameVsState") == 2 && m_battle.On(kClient, [] {
        const MV_NetworkPlayer* me = BattleContext::instance()->GetPlayer(0);
        return me != nullptr && me->currentReadyState() == Ready::rouletteReady;
      });
    });
  }
  int Count(int n, const std::string& sMethod) {
    const auto methods = m_battle.harness().BackendMethods(n);
    return static_cast<int>(std::count(methods.begin(), methods.end(), sMethod));
  }
  std::string OpponentName(int n) {
    return m_battle.On(n, [] { return BattleContext::instance()->battleResult().sNames[1]; });
  }
  std::string OwnName(int n) {
    return m_battle.On(n, [] { return PlayerData::instance()->playerName(); });
  }

  WholeBattle m_battle;
};

TEST_F(WholeBattleLossTest, ALinkCutInTheSecondRoundsRouletteLeavesBothToFinishAgainstABot) {
  Meet();
  ASSERT_TRUE(RunToSecondRoulette());
  const int nCoins[2] = {m_battle.BackendCoins(kHost), m_battle.BackendCoins(kClient)};
  m_battle.harness().network().Kill("device0", "device1");
  ASSERT_TRUE(m_battle.RunBattle()) << m_battle.StateName(kHost) << " / " << m_battle.StateName(kClient);
  m_battle.harness().Steps(60);

  for (int n : {kHost, kClient}) {
    const auto& trace = m_battle.trace(n);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "GameMiniGameState"), 3) << n;
    EXPECT_EQ(trace.back(), "GameMainPlaceState") << n;
    EXPECT_EQ(OpponentName(n), "") << "the battle was reset on the way back";
    EXPECT_EQ(Count(n, "battle.tellBattleEnded"), 1) << n;
    EXPECT_EQ(m_battle.harness().CountLogged(n, engine::LogType::Exception), 0u) << n;
  }
  EXPECT_EQ(Count(kHost, "battle.kickClient"), 1);
  EXPECT_EQ(Count(kClient, "battle.changeServer"), 1);
  EXPECT_EQ(Count(kHost, "battle.changeServer") + Count(kClient, "battle.kickClient"), 0);
  // Each was paid once by the stand-in, for the battle it finished.
  for (int n : {kHost, kClient}) {
    const int nPaid = m_battle.BackendCoins(n) - nCoins[n];
    EXPECT_TRUE(nPaid == 50 || nPaid == 20) << n << ": " << nPaid;
  }
  for (const auto& call : m_battle.harness().backendCalls())
    EXPECT_EQ(call.nError, 0) << call.nDevice << " " << call.sMethod;
}

TEST_F(WholeBattleLossTest, AHostGoneInTheSecondRoundLeavesItsClientToFinishAgainstABotNamedLikeIt) {
  Meet();
  ASSERT_TRUE(RunToSecondRoulette());
  const std::string sHost = OwnName(kHost);
  m_battle.harness().network().Kill("device0", "device1");
  m_battle.On(kHost, [&] { m_battle.harness().device(kHost).scene().Clear(); });
  std::string sOpponent;
  m_battle.OnEachFrame([&] {
    m_battle.On(kClient, [&] {
      const auto& result = BattleContext::instance()->battleResult();
      if (result.bTaken && sOpponent.empty()) sOpponent = result.sNames[1];
    });
  });
  ASSERT_TRUE(m_battle.RunUntil([&] { return m_battle.StateName(kClient) == "GameMainPlaceState"; }, 20000));
  EXPECT_EQ(sOpponent, sHost);
  const auto& trace = m_battle.trace(kClient);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "GameMiniGameState"), 3);
  EXPECT_EQ(Count(kClient, "battle.changeServer"), 1);
  EXPECT_EQ(Count(kClient, "battle.endBattle"), 1);
  EXPECT_EQ(Count(kClient, "battle.tellBattleEnded"), 1);
  EXPECT_EQ(m_battle.harness().CountLogged(kClient, engine::LogType::Exception), 0u);
}

}  // namespace
