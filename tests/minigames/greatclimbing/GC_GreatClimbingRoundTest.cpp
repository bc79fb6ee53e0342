#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/Simulation.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/ui/Text.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/greatclimbing/GC_GreatClimbing.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/framework/MiniGameFixtures.h"
#include "tests/minigames/framework/MiniGameRound.h"
#include "tests/minigames/greatclimbing/GripTouches.h"
#include "tests/minigames/greatclimbing/WallDigest.h"

// The great climbing on two devices over the in-memory network: the host and its client, at
// different levels, play one round while a scripted climber's fingers pull grips on each device;
// the latency is shorter than the countdown's intro (4 frames) or longer (24 frames).
namespace {

using State = MiniGame::MiniGameState;
using Ready = MV_NetworkPlayer::readyState;
using Types = GC_GreatClimbingTypes;
namespace gt = grip_touches;

class GC_GreatClimbingRoundTest : public mini_game_test::TwoDeviceRound<GC_GreatClimbing> {
 protected:
  GC_GreatClimbingRoundTest() : TwoDeviceRound(MiniGames::GreatClimbing) {}

  // The cells both devices built, digested from each.
  static std::pair<std::uint64_t, std::uint64_t> CommonDigests(const GC_NetworkConfig& a, const GC_NetworkConfig& b,
                                                               std::size_t& nCommon) {
    std::map<std::string, Types::WallEltPtr> ca, cb;
    for (const auto& [sKey, cell] : a.wallEltData())
      if (auto it = b.wallEltData().find(sKey); it != b.wallEltData().end()) {
        ca[sKey] = cell;
        cb[sKey] = it->second;
      }
    nCommon = ca.size();
    return {wall_digest::OfCells(ca), wall_digest::OfCells(cb)};
  }

  // A scripted climber: one finger pulls the highest free grip on screen down by fPull pixels
  // and to the middle, then lets go; false when no grip is in reach.
  bool Climb(int n, GC_GreatClimbing& game, float fPull) {
    std::vector<GC_Grip*> grips =
        On(n, [&] { return gt::Grips(game, [](const GC_Grip& g) { return g.isAvailable(); }); });
    if (grips.empty()) return false;
    std::vector<engine::Vector2> points;
    for (GC_Grip* grip : grips) points.push_back(On(n, [&] { return gt::ScreenOf(game, gt::GripPoint(*grip)); }));
    engine::Vector2 v = *std::max_element(points.begin(), points.end(), [](auto p, auto q) { return p.y < q.y; });
    fPull = std::min(fPull, v.y - 10);
    // Down, and towards the middle of the screen, as a climber follows the wall.
    const float fSide = 540 - v.x;
    On(n, [&] { gt::Down(3, v); });
    Steps(1);
    for (int i = 0; i < 4; ++i) {
      v.y -= fPull / 4;
      v.x += fSide / 4;
      On(n, [&] { gt::Move(3, v); });
      Steps(1);
    }
    On(n, [&] { gt::Up(3, v); });
    Steps(1);
    return true;
  }
};

TEST_P(GC_GreatClimbingRoundTest, BothDevicesClimbTheSameWallAndEndTogether) {
  GC_GreatClimbing* host = Enter(kHost);
  GC_GreatClimbing* client = Enter(kClient);
  ASSERT_NE(host, nullptr);
  ASSERT_NE(client, nullptr);
  // Each device chose from its own level; the client plays the host's record.
  EXPECT_NE(host->nMiniGameDataSelected(), 0);
  EXPECT_EQ(client->nMiniGameDataSelected(), 0);
  EXPECT_EQ(client->networkConfig(), nullptr);
  ASSERT_TRUE(RunUntil([&] { return ReadyOf(kClient) == Ready::miniGameReady; }));
  EXPECT_EQ(wire().Count("C>H CMD CmdRefreshAsk"), 1u);
  EXPECT_EQ(wire().Count("H>C RPC RpcRecoverGameData"), 1u);
  GC_NetworkConfig* hc = host->networkConfig();
  GC_NetworkConfig* cc = client->networkConfig();
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(client->nMiniGameDataSelected(), host->nMiniGameDataSelected());
  EXPECT_EQ(cc->nGlobalInitSeed(), hc->nGlobalInitSeed());
  EXPECT_EQ(cc->fWallEltSize(), hc->fWallEltSize());
  // Clients time the round with the host's record.
  EXPECT_EQ(client->greatClimbingData().gameTime, host->greatClimbingData().gameTime);
  EXPECT_EQ(client->greatClimbingData().sequencesArray.size(), host->greatClimbingData().sequencesArray.size());
  // The first area, on both.
  std::size_t nCommon = 0;
  auto [a, b] = CommonDigests(*hc, *cc, nCommon);
  EXPECT_EQ(nCommon, 30u);
  EXPECT_EQ(a, b);

  ASSERT_TRUE(RunUntil([&] { return host->miniGameState() == State::playing; }, 1200));
  ASSERT_TRUE(RunUntil([&] { return client->miniGameState() == State::playing; }, 1200));
  // The two climbers go their own ways: the client climbs high, the host a little.
  for (int i = 0; i < 12 && client->nMaxAltitudeReach() < 3000; ++i) ASSERT_TRUE(Climb(kClient, *client, 1200));
  ASSERT_TRUE(Climb(kHost, *host, 500));
  EXPECT_GE(client->nMaxAltitudeReach(), 3000);
  const int nClientScore = On(kClient, [] { return BattleContext::instance()->GetPlayer(0)->currentLocalScore(); });
  EXPECT_GT(nClientScore, 0);
  ASSERT_TRUE(RunUntil([&] {
    return On(kHost, [] { return BattleContext::instance()->GetPlayer(1)->currentScore(); }) == nClientScore;
  }));
  // Every cell both devices built is the same, though each asked for its own window.
  auto [c, d] = CommonDigests(*hc, *cc, nCommon);
  EXPECT_GT(nCommon, 30u);
  EXPECT_EQ(c, d);
  // Higher up, the host asks later and in another order: still the client's wall.
  On(kHost, [&] {
    for (int y = 40; y >= 0; y -= 4) hc->GetWallElt(-6, 7, y, y + 4);
  });
  auto [e, f] = CommonDigests(*hc, *cc, nCommon);
  EXPECT_GT(nCommon, 100u);
  EXPECT_EQ(e, f);

  ASSERT_TRUE(
      RunUntil([&] { return host->miniGameState() == State::ended && client->miniGameState() == State::ended; }, 2000));
  ASSERT_NO_FATAL_FAILURE(BackToVersus());
  ExpectNoErrorLogged();
}

// A seed outside the generator's live range is refused on receipt: the client stays unready.
TEST_P(GC_GreatClimbingRoundTest, ASeedTheGeneratorCannotLiveOnIsRefused) {
  GC_GreatClimbing* host = Enter(kHost);
  GC_GreatClimbing* client = Enter(kClient);
  ASSERT_TRUE(RunUntil([&] { return client->networkConfig() != nullptr; }));
  ASSERT_TRUE(RunUntil([&] { return ReadyOf(kClient) == Ready::miniGameReady; }));
  const std::uint32_t nNetId = host->networkConfig()->netId();
  const std::uint32_t nSeed = client->networkConfig()->nGlobalInitSeed();
  for (std::uint32_t nBad : {0u, 2147483647u, 4294967295u})
    Inject(kHost, battle_test::CallFrame(false, GC_NetworkConfig::kRpcRpcRecoverGameData, nNetId,
                                         [nBad](engine::net::NetworkWriter& w) {
                                           w.WritePackedUInt32(0);
                                           w.WritePackedUInt32(nBad);
                                         }));
  Steps(GetParam() + 3);
  EXPECT_EQ(Logged(kClient, engine::LogType::Error, "is out of range"), 3u);
  EXPECT_EQ(client->networkConfig()->nGlobalInitSeed(), nSeed);
  for (int n = 0; n < 2; ++n) On(n, [&] { m_rounds[n].Exit(); });
}

INSTANTIATE_TEST_SUITE_P(Latency, GC_GreatClimbingRoundTest, ::testing::Values(4, 24),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Frames";
                         });

}  // namespace
