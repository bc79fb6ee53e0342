#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/Simulation.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/conveyorbelt/CB_ConveyorBelt.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/framework/MiniGameFixtures.h"
#include "tests/minigames/framework/MiniGameRound.h"

// The conveyor belt on two devices over the in-memory network: the host and its client, at
// different levels, play one round with a latency shorter than the countdown's intro (4 frames)
// or longer (24 frames); the client's player serves a meal with a finger.
namespace {

using State = MiniGame::MiniGameState;
using Ready = MV_NetworkPlayer::readyState;
using Order = CB_NetworkConfig::OrderSpawn;
using MealSpawn = CB_NetworkConfig::MealSpawn;

class CB_ConveyorBeltRoundTest : public mini_game_test::TwoDeviceRound<CB_ConveyorBelt> {
 protected:
  CB_ConveyorBeltRoundTest() : TwoDeviceRound(MiniGames::ConveyorBelt) {}

  static std::vector<Order> Queue(const CB_ConveyorBelt& game) {
    const auto& queue = game.networkConfig()->orderSpawnQueue();
    return {queue.begin(), queue.end()};
  }
  // Every order a device has taken from its queue, in order, then the queue.
  static std::vector<Order> OrdersSeen(const CB_ConveyorBelt& game, std::size_t nShownBefore,
                                       const std::vector<Order>& taken) {
    std::vector<Order> seen;
    for (std::size_t i = 0; i < game.orderList().size(); ++i) {
      if (i == nShownBefore) seen.insert(seen.end(), taken.begin(), taken.end());
      const CB_Order& o = game.orderList()[i];
      seen.push_back({o.eltId(), o.colorId(), o.isElt()});
    }
    if (nShownBefore >= game.orderList().size()) seen.insert(seen.end(), taken.begin(), taken.end());
    const std::vector<Order> queue = Queue(game);
    seen.insert(seen.end(), queue.begin(), queue.end());
    return seen;
  }
  // Takes orders from the device's queue as if served at once, until it runs low.
  static std::vector<Order> TakeUntilLow(CB_ConveyorBelt& game) {
    std::vector<Order> taken;
    CB_NetworkConfig& config = *game.networkConfig();
    while (config.orderSpawnQueue().size() > 1) {
      while (!config.currentOrderList().empty()) {
        const Order o = config.currentOrderList().front();
        config.ReleaseOrder(o.nItemId, o.nColorId, o.bIsElement);
      }
      const std::optional<Order> o = config.CheckIfOrderToSpawn();
      if (!o) break;
      taken.push_back(*o);
    }
    return taken;
  }
  engine::Vector2 Screen(engine::Vector3 vWorld) {
    const engine::Vector3 v = engine::Camera::main()->WorldToScreenPoint(vWorld);
    return {v.x, v.y};
  }
};

TEST_P(CB_ConveyorBeltRoundTest, BothDevicesPlayTheHostsOrdersAndMealsAndEndTogether) {
  CB_ConveyorBelt* host = Enter(kHost);
  ASSERT_NE(host, nullptr);
  const std::vector<Order> hostOrders = Queue(*host);
  const std::deque<MealSpawn> hostMeals = host->networkConfig()->mealSpawnQueue();
  CB_ConveyorBelt* client = Enter(kClient);
  ASSERT_NE(client, nullptr);
  // Each device chose from its own level; the configuration plays the host's record.
  EXPECT_NE(host->nMiniGameDataSelected(), 0);
  EXPECT_EQ(client->nMiniGameDataSelected(), 0);
  EXPECT_EQ(client->networkConfig(), nullptr);
  ASSERT_TRUE(
      RunUntil([&] { return client->networkConfig() != nullptr && client->networkConfig()->bIsInitialized(); }));
  const CB_NetworkConfig& c = *client->networkConfig();
  const CB_NetworkConfig& h = *host->networkConfig();
  EXPECT_EQ(c.nGameDataId(), host->nMiniGameDataSelected());
  EXPECT_EQ(c.gameData()->sequencesArray.size(), h.gameData()->sequencesArray.size());
  EXPECT_EQ(c.gameData()->nElementsCount, h.gameData()->nElementsCount);
  // The client times the round with the host's record, not the one its own level chose.
  EXPECT_EQ(client->conveyorBeltData().nElementsCount, host->conveyorBeltData().nElementsCount);
  EXPECT_EQ(client->conveyorBeltData().sequencesArray.size(), host->conveyorBeltData().sequencesArray.size());
  EXPECT_EQ(client->conveyorBeltData().gameTime, host->conveyorBeltData().gameTime);
  // The same pictures, the same 100 orders and the same 50 meals at the same times: the times
  // come from the host's schedule, not from when the host's answer reached the client.
  EXPECT_EQ(c.reorderEltId(), h.reorderEltId());
  EXPECT_EQ(Queue(*client), hostOrders);
  ASSERT_EQ(c.mealSpawnQueue().size(), hostMeals.size());
  for (std::size_t i = 0; i < hostMeals.size(); ++i) {
    EXPECT_EQ(c.mealSpawnQueue()[i].bGood, hostMeals[i].bGood) << i;
    EXPECT_FLOAT_EQ(c.mealSpawnQueue()[i].fSpawnTime, hostMeals[i].fSpawnTime) << i;
  }
  EXPECT_EQ(client->fConveyorSpeed(), h.gameData()->sequencesArray.front().conveyorSpeed);
  ASSERT_TRUE(RunUntil([&] { return ReadyOf(kClient) == Ready::miniGameReady; }));
  EXPECT_EQ(wire().Count("C>H CMD CmdRefreshAsk"), 1u);
  EXPECT_EQ(wire().Count("H>C RPC RpcRecoverGameData"), 1u);

  // Play: the client's player drags a meal onto an empty plate.
  ASSERT_TRUE(RunUntil([&] { return client->miniGameState() == State::playing; }, 1200));
  CB_Meal* meal = nullptr;
  CB_OrderView* plate = nullptr;
  ASSERT_TRUE(RunUntil([&] {
    for (const auto& ref : client->mealPool().UsedInstanceArray()) {
      const engine::Vector3 v = ref->transform().position();
      if (ref->mealElt() != nullptr && !ref->bIsDragged() && v.y > 500 && v.y < 1300 && ref->vLaunchedSpeed().x == 0)
        meal = ref.Get();
    }
    plate = nullptr;
    for (const auto& view : client->orderViews())
      if (view->bIsShown() && view->bIsEmpty() && view->transform().position() == view->vSlotPosition())
        plate = view.Get();
    return meal != nullptr && plate != nullptr;
  }));
  const bool bValid = plate->GetOrder().IsMealValid(meal->itemId(), meal->colorId());
  On(kClient, [&] { engine::Input::Current().TouchDown(0, Screen(meal->transform().position())); });
  Steps(1);
  On(kClient, [&] {
    engine::Input::Current().TouchMove(0, Screen(meal->transform().position() + engine::Vector3{5, 0, 0}));
  });
  Steps(1);
  ASSERT_TRUE(meal->bIsDragged());
  On(kClient, [&] { engine::Input::Current().TouchMove(0, Screen(plate->transform().position())); });
  Steps(1);
  EXPECT_EQ(meal->overOrderView(), plate);
  On(kClient, [&] { engine::Input::Current().TouchUp(0, Screen(plate->transform().position())); });
  Steps(1);
  EXPECT_EQ(plate->placedMeal(), meal);
  EXPECT_EQ(client->conveyorBeltStats(), bValid ? (std::vector<int>{1, 0}) : (std::vector<int>{0, 1}));
  const int nClientScore = bValid ? client->m_nGoodPointsWin : 0;
  EXPECT_EQ(On(kClient, [] { return BattleContext::instance()->GetPlayer(0)->currentLocalScore(); }), nClientScore);
  if (bValid) {
    ASSERT_TRUE(RunUntil([&] {
      return On(kHost, [] { return BattleContext::instance()->GetPlayer(1)->currentScore(); }) == nClientScore;
    }));
  }

  ASSERT_TRUE(
      RunUntil([&] { return host->miniGameState() == State::ended && client->miniGameState() == State::ended; }, 2000));
  ASSERT_NO_FATAL_FAILURE(BackToVersus());
  ExpectNoErrorLogged();
}

// Past the first 100 orders: the host's queue running low adds a batch, the client's asks for
// one (again at each order it takes while the answer is on its way). Every batch reaches both
// queues in the host's order, so the devices keep the same orders. The meals' second batch, which
// the host asks of itself when its queue runs out, reaches both devices too, with the same times.
TEST_P(CB_ConveyorBeltRoundTest, BatchesPastTheFirstAreTheSameOnBothDevices) {
  CB_ConveyorBelt* host = Enter(kHost);
  CB_ConveyorBelt* client = Enter(kClient);
  ASSERT_TRUE(RunUntil(
      [&] { return host->miniGameState() == State::playing && client->miniGameState() == State::playing; }, 1200));
  // The first batch's meals fall due at the host's times on the client too, whenever its data came.
  EXPECT_FLOAT_EQ(host->networkConfig()->mealSpawnQueue().back().fSpawnTime,
                  client->networkConfig()->mealSpawnQueue().back().fSpawnTime);
  const std::size_t nHostShown = host->orderList().size();
  const std::vector<Order> hostTaken = On(kHost, [&] { return TakeUntilLow(*host); });
  Steps(GetParam() + 4);
  EXPECT_EQ(wire().Count("H>C RPC RpcSentOrderSeed"), 1u) << "the host's own batch";
  EXPECT_EQ(wire().Count("C>H CMD CmdRefreshAsk"), 1u) << "only the first data request";
  const std::size_t nClientShown = client->orderList().size();
  const std::vector<Order> clientTaken = On(kClient, [&] { return TakeUntilLow(*client); });
  EXPECT_GT(clientTaken.size(), 150u) << "the host's batch had reached the client";
  Steps(2 * GetParam() + 6);
  // The client asked when its queue fell to one order, and again when the game showed the last
  // one before the answer came.
  const std::size_t nAsks = wire().Count("C>H CMD CmdRefreshAsk") - 1;
  EXPECT_EQ(nAsks, 2u);
  EXPECT_EQ(wire().Count("H>C RPC RpcSentOrderSeed"), 1 + nAsks) << "one batch an ask";

  const std::vector<Order> hostSeen = OrdersSeen(*host, nHostShown, hostTaken);
  const std::vector<Order> clientSeen = OrdersSeen(*client, nClientShown, clientTaken);
  ASSERT_EQ(hostSeen.size(), 100 * (2 + nAsks));
  ASSERT_EQ(clientSeen.size(), hostSeen.size());
  for (std::size_t i = 0; i < hostSeen.size(); ++i)
    if (!(hostSeen[i] == clientSeen[i])) {
      ADD_FAILURE() << "the orders part at " << i;
      break;
    }

  // Every meal of the first batch falls due at once, on the host's clock and the client's alike:
  // each schedule is moved to just past its last meal.
  EXPECT_EQ(wire().Count("RpcSendRefillDataSeed"), 0u);
  for (int n = 0; n < 2; ++n)
    On(n, [&] {
      CB_NetworkConfig* config = (n == kHost ? host : client)->networkConfig();
      config->fGameStartTime(static_cast<float>(engine::Context::Require().time().time()) -
                             config->mealSpawnQueue().back().fSpawnTime - 0.01f);
    });
  ASSERT_TRUE(RunUntil([&] { return host->networkConfig()->mealSpawnQueue().size() == 50; }));
  const std::deque<MealSpawn> hostMeals = host->networkConfig()->mealSpawnQueue();
  ASSERT_TRUE(RunUntil([&] { return wire().Count("H>C RPC RpcSendRefillDataSeed") == 1u; }));
  Steps(GetParam() + 2);
  // The client may have played the batch's first meals already: its queue is the host's tail.
  const std::deque<MealSpawn> clientMeals = client->networkConfig()->mealSpawnQueue();
  ASSERT_GT(clientMeals.size(), 40u);
  ASSERT_LE(clientMeals.size(), 50u);
  const std::size_t nPlayed = 50 - clientMeals.size();
  for (std::size_t i = 0; i < clientMeals.size(); ++i) {
    EXPECT_EQ(hostMeals[nPlayed + i].bGood, clientMeals[i].bGood) << i;
    // From the host's schedule, not from each device's clock at the batch's receipt.
    EXPECT_FLOAT_EQ(hostMeals[nPlayed + i].fSpawnTime, clientMeals[i].fSpawnTime) << i;
  }
  for (int n = 0; n < 2; ++n) On(n, [&] { m_rounds[n].Exit(); });
}

INSTANTIATE_TEST_SUITE_P(Latency, CB_ConveyorBeltRoundTest, ::testing::Values(4, 24),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Frames";
                         });

}  // namespace
