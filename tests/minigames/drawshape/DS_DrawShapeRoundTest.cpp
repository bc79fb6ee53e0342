#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/Simulation.h"
#include "engine/net/NetworkWriter.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/drawshape/DS_DrawShape.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/drawshape/DrawShapeStrokes.h"
#include "tests/minigames/framework/MiniGameFixtures.h"
#include "tests/minigames/framework/MiniGameRound.h"

// The draw shape on two devices over the in-memory network: the host and its client, at different
// levels (so with different records), play one round with a latency of several frames, shorter
// than the countdown's intro (0.5 s) or longer (0.75 s). Either device may be the first to want
// the next shape, or both in the same frame; both show the same shapes in the same order.
namespace {

using State = MiniGame::MiniGameState;
using Ready = MV_NetworkPlayer::readyState;
using Shape = DS_DrawShapeTypes::Shape;

class DS_DrawShapeRoundTest : public mini_game_test::TwoDeviceRound<DS_DrawShape> {
 protected:
  DS_DrawShapeRoundTest() : TwoDeviceRound(MiniGames::DrawShape) {}

  // Both devices in play.
  void StartPlay() {
    m_games[0] = Enter(kHost);
    m_games[1] = Enter(kClient);
    ASSERT_NE(m_games[0], nullptr);
    ASSERT_NE(m_games[1], nullptr);
    ASSERT_TRUE(RunUntil([&] { return Game(kHost).miniGameState() == State::playing; }, 1200));
    ASSERT_TRUE(RunUntil([&] { return Game(kClient).miniGameState() == State::playing; }, 1200));
  }
  DS_DrawShape& Game(int n) { return *m_games[n]; }
  const DS_NetworkConfig& Config(int n) { return *m_games[n]->networkConfig(); }
  void NextShape(int n) {
    On(n, [&] { Game(n).OnNextShape(); });
  }
  // Until the device shows the shape of that number.
  bool Shows(int n, int nShape) {
    return RunUntil([&] {
      return !Game(n).shownShapes().empty() && Game(n).shownShapes().back() == nShape &&
             Game(n).modelShape() != nullptr;
    });
  }
  // A finger along the device's model, one sample a frame.
  void Trace(int n, int nSamples) {
    const std::vector<engine::Vector2> samples = draw_strokes::ModelSamples(Game(n));
    ASSERT_GE(static_cast<int>(samples.size()), nSamples);
    On(n, [&] { draw_strokes::Press(Game(n), samples[0]); });
    Steps(1);
    for (int i = 1; i < nSamples; ++i) {
      On(n, [&] { draw_strokes::Move(Game(n), samples[static_cast<std::size_t>(i)]); });
      Steps(1);
    }
    On(n, [&] { draw_strokes::Release(Game(n), samples[static_cast<std::size_t>(nSamples - 1)]); });
    Steps(1);
  }
  std::size_t Requests() { return wire().Count("C>H CMD CmdRefreshAsk"); }
  std::size_t Seeds() { return wire().Count("H>C RPC RpcSentShapeDatas"); }
  void ExpectSameShapes() {
    const auto& a = Config(kHost).shapeList();
    const auto& b = Config(kClient).shapeList();
    const std::size_t n = std::min(a.size(), b.size());
    ASSERT_GT(n, 0u);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin()));
  }
  // What each device showed, in order: 0, 1, 2 ... with no shape skipped or shown twice.
  void ExpectEveryShapeShownOnceInOrder(int n) {
    const std::vector<int>& shown = Game(n).shownShapes();
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], static_cast<int>(i)) << "device " << n;
  }

  DS_DrawShape* m_games[2] = {};
};

TEST_P(DS_DrawShapeRoundTest, BothDevicesDrawTheHostsShapesAndEndTogether) {
  DS_DrawShape* host = Enter(kHost);
  DS_DrawShape* client = Enter(kClient);
  ASSERT_NE(host, nullptr);
  ASSERT_NE(client, nullptr);
  m_games[0] = host;
  m_games[1] = client;
  // Each device chose from its own level; the shapes come from the host's record.
  EXPECT_NE(host->nMiniGameDataSelected(), client->nMiniGameDataSelected());
  EXPECT_EQ(client->networkConfig(), nullptr);
  ASSERT_TRUE(
      RunUntil([&] { return client->networkConfig() != nullptr && client->networkConfig()->bIsInitialized(); }));
  const auto& hostRecord = *host->networkConfig()->gameData();
  const auto& clientShapes = *client->networkConfig()->gameData();
  EXPECT_EQ(client->networkConfig()->nGameDataId(), host->nMiniGameDataSelected());
  EXPECT_EQ(clientShapes.pointsCount, hostRecord.pointsCount);
  EXPECT_EQ(clientShapes.nGridColumnCount, hostRecord.nGridColumnCount);
  EXPECT_EQ(clientShapes.nGridRowCount, hostRecord.nGridRowCount);
  // The client draws and times with its own record, which has the host's time.
  EXPECT_NE(client->drawShapeData().fShapeWidth, host->drawShapeData().fShapeWidth);
  EXPECT_EQ(client->drawShapeData().gameTime, host->drawShapeData().gameTime);
  ASSERT_TRUE(RunUntil([&] { return ReadyOf(kClient) == Ready::miniGameReady; }));
  EXPECT_EQ(Requests(), 1u);
  EXPECT_EQ(wire().Count("H>C RPC RpcRecoverGameData"), 1u);

  // Shape 0 once everybody is ready, the same on both; the host made it once.
  ASSERT_TRUE(Shows(kClient, 0));
  EXPECT_EQ(host->shownShapes(), std::vector<int>{0});
  EXPECT_EQ(host->networkConfig()->shapeList().size(), 1u);
  ExpectSameShapes();
  EXPECT_EQ(host->modelShape()->GetLineStartPos(0), client->modelShape()->GetLineStartPos(0));
  const std::vector<std::string> first = wire().With("RpcSentShapeDatas");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_NE(first.front().find("01]"), std::string::npos) << "shown by the client: " << first.front();

  ASSERT_TRUE(RunUntil([&] { return host->miniGameState() == State::playing; }, 1200));
  ASSERT_TRUE(RunUntil([&] { return client->miniGameState() == State::playing; }, 1200));
  // The client's player traces the model; the host learns its score.
  Trace(kClient, 30);
  EXPECT_GT(client->drawShapeStats()[0], 20);
  const int nClientScore = On(kClient, [] { return BattleContext::instance()->GetPlayer(0)->currentLocalScore(); });
  EXPECT_GT(nClientScore, 0);
  ASSERT_TRUE(RunUntil([&] {
    return On(kHost, [] { return BattleContext::instance()->GetPlayer(1)->currentScore(); }) == nClientScore;
  }));

  // The host asks first for shape 1: the client later finds it stored and asks nothing.
  NextShape(kHost);
  ASSERT_TRUE(Shows(kHost, 1));
  ASSERT_TRUE(RunUntil([&] { return client->networkConfig()->shapeList().size() == 2u; }));
  const std::size_t nRequests = Requests();
  NextShape(kClient);
  ASSERT_TRUE(Shows(kClient, 1));
  Steps(GetParam() + 3);
  EXPECT_EQ(Requests(), nRequests);
  // The client asks first for shape 2: the host makes it, keeps it, and shows it when it gets there.
  NextShape(kClient);
  ASSERT_TRUE(Shows(kClient, 2));
  EXPECT_EQ(Requests(), nRequests + 1);
  EXPECT_EQ(host->shownShapes().back(), 1);
  const std::size_t nSeeds = Seeds();
  NextShape(kHost);
  ASSERT_TRUE(Shows(kHost, 2));
  Steps(GetParam() + 3);
  EXPECT_EQ(Seeds(), nSeeds) << "stored, not made again";
  ExpectSameShapes();
  EXPECT_EQ(host->networkConfig()->shapeList().size(), client->networkConfig()->shapeList().size());

  // Until the end, and together.
  ASSERT_TRUE(
      RunUntil([&] { return host->miniGameState() == State::ended && client->miniGameState() == State::ended; }, 2000));
  ExpectEveryShapeShownOnceInOrder(kHost);
  ExpectEveryShapeShownOnceInOrder(kClient);
  ASSERT_NO_FATAL_FAILURE(BackToVersus());
  // Neither device has sound content: the drawing sound's missing parameter is the only error.
  for (int n : {kHost, kClient}) {
    EXPECT_EQ(Logged(n, engine::LogType::Error, ""), 1u) << n;
    EXPECT_EQ(Logged(n, engine::LogType::Error, "bGood parameter not found in drawShapeSound"), 1u) << n;
  }
}

// The client times the round with the host's record, its own copy of the record of the host's
// index, even where that lasts longer or shorter than the record the client chose; it keeps its
// own line width.
TEST_P(DS_DrawShapeRoundTest, TheClientTimesTheRoundWithTheHostsRecord) {
  DS_DrawShape* host = Enter(kHost);
  DS_DrawShape* client = Enter(kClient);
  ASSERT_NE(host, nullptr);
  ASSERT_NE(client, nullptr);
  const float fOwnWidth = client->drawShapeData().fShapeWidth;
  On(kClient, [&] { client->m_drawShapeBalancing->m_datas.at(host->nMiniGameDataSelected()).gameTime = 20; });
  ASSERT_TRUE(RunUntil([&] { return ReadyOf(kClient) == Ready::miniGameReady; }));
  EXPECT_EQ(client->drawShapeData().gameTime, 20);
  EXPECT_EQ(client->drawShapeData().fShapeWidth, fOwnWidth);
  EXPECT_EQ(host->drawShapeData().gameTime, 30);
  for (int n = 0; n < 2; ++n) On(n, [&] { m_rounds[n].Exit(); });
}

// Both players want the next shape in the same frame, again and again: the host's own shape and
// the answer to the client's request cross, and still each device goes through the shapes one by
// one, the same shapes on both.
TEST_P(DS_DrawShapeRoundTest, BothAskingForTheNextShapeInTheSameFrameShowTheSameSequence) {
  StartPlay();
  ASSERT_TRUE(Shows(kClient, 0));
  for (int k = 1; k <= 6; ++k) {
    const std::size_t nRequests = Requests();
    const bool bStored = Config(kHost).shapeList().size() > static_cast<std::size_t>(k);
    NextShape(kHost);
    NextShape(kClient);
    ASSERT_TRUE(Shows(kHost, k)) << k;
    ASSERT_TRUE(Shows(kClient, k)) << k;
    Steps(GetParam() + 3);
    // Nothing more arrives that would replace the shape on the screen.
    EXPECT_EQ(Game(kClient).shownShapes().back(), k);
    EXPECT_EQ(Game(kClient).shownShapes().size(), static_cast<std::size_t>(k + 1));
    if (bStored) {
      EXPECT_EQ(Requests(), nRequests) << "shape " << k << " was stored on both";
    } else {
      // The crossing: the host made shape k for itself and k + 1 for the client's request.
      EXPECT_EQ(Requests(), nRequests + 1) << k;
      EXPECT_EQ(Config(kHost).shapeList().size(), static_cast<std::size_t>(k + 2)) << k;
    }
  }
  ASSERT_TRUE(RunUntil([&] { return Config(kClient).shapeList().size() == Config(kHost).shapeList().size(); }));
  ExpectSameShapes();
  ExpectEveryShapeShownOnceInOrder(kHost);
  ExpectEveryShapeShownOnceInOrder(kClient);
  // The same points on the screen of both.
  EXPECT_EQ(draw_strokes::ModelSamples(Game(kHost)), draw_strokes::ModelSamples(Game(kClient)));
  for (int n = 0; n < 2; ++n) On(n, [&] { m_rounds[n].Exit(); });
}

// A shape message that is short, or that goes the wrong way, is dropped with an error; the lists
// stay as they were and in step.
TEST_P(DS_DrawShapeRoundTest, MisusedShapeMessagesAreLoggedAndDropped) {
  StartPlay();
  ASSERT_TRUE(Shows(kClient, 0));
  const std::uint32_t nNetId = Config(kHost).netId();
  const std::size_t nClientErrors = Logged(kClient, engine::LogType::Error, "");
  // The seed without its flag.
  Inject(kHost, battle_test::CallFrame(false, DS_NetworkConfig::kRpcRpcSentShapeDatas, nNetId,
                                       [](engine::net::NetworkWriter& w) { w.WritePackedUInt32(77); }));
  // A remote call from the client to the host.
  Inject(kClient, battle_test::CallFrame(false, DS_NetworkConfig::kRpcRpcSentShapeDatas, nNetId,
                                         [](engine::net::NetworkWriter& w) {
                                           w.WritePackedUInt32(77);
                                           w.WriteBool(true);
                                         }));
  // And one sent from the client, which never leaves it.
  On(kClient, [&] { Game(kClient).networkConfig()->CallRpcSentShapeDatas(78, true); });
  Steps(GetParam() + 3);
  EXPECT_EQ(Logged(kClient, engine::LogType::Error, ""), nClientErrors + 2);
  EXPECT_EQ(Logged(kClient, engine::LogType::Error, "RpcSentShapeDatas: "), 1u) << "the short one";
  EXPECT_EQ(Logged(kClient, engine::LogType::Error, "RPC Function RpcSentShapeDatas called on client."), 1u);
  EXPECT_EQ(Logged(kHost, engine::LogType::Error, "RPC RpcSentShapeDatas called on server."), 1u);
  EXPECT_EQ(Config(kHost).shapeList().size(), 1u);
  EXPECT_EQ(Config(kClient).shapeList().size(), 1u);
  EXPECT_EQ(Game(kClient).shownShapes(), std::vector<int>{0});
  // The next shape still comes, the same on both.
  NextShape(kClient);
  ASSERT_TRUE(Shows(kClient, 1));
  ExpectSameShapes();
  for (int n = 0; n < 2; ++n) On(n, [&] { m_rounds[n].Exit(); });
}

INSTANTIATE_TEST_SUITE_P(Latency, DS_DrawShapeRoundTest, ::testing::Values(4, 24),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Frames";
                         });

}  // namespace
