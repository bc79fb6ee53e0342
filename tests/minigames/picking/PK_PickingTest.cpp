#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/anim/Animator.h"
#include "engine/net/NetworkManager.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/sound/SoundSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudScorePop.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/picking/PK_Picking.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/framework/MiniGameFixtures.h"
#include "tests/minigames/framework/MiniGameRound.h"
#include "tests/testing/game/GameHarness.h"
#include "toolkit/localisation/qvLanguageManager.h"

// The picking game on one device hosting a solo battle against a bot, the round flow's side
// played by hand.
namespace {

using State = MiniGame::MiniGameState;
using Type = PK_ItemType;

class PK_PickingTest : public mini_game_test::SoloBattle<PK_Picking> {
 protected:
  PK_PickingTest() : SoloBattle(MiniGames::Picking) {}

  // The items of the schedule go back to their pool, so that a test places its own.
  static void ClearItems(PK_Picking& game) {
    const auto used = game.itemPool().UsedInstanceArray();
    for (const auto& item : used)
      if (item) game.DeleteItem(*item);
  }
  static PK_Item& Place(PK_Picking& game, int nLane, Type type, float fY, int nRebound = -1) {
    PK_Item* item = game.SpawnItem(nLane, nRebound, type);
    EXPECT_NE(item, nullptr);
    engine::Vector3 v = item->transform().localPosition();
    v.y = fY;
    item->transform().SetLocalPosition(v);
    return *item;
  }
  static std::string LastWinText() {
    const auto& pops = HudManager::instance()->scorePopWin().UsedInstanceArray();
    return pops.empty() ? std::string() : pops.back()->scoreText()->text();
  }
};

TEST_F(PK_PickingTest, PlaysTheScheduleFromTheCountdownToTheEnd) {
  PK_Picking* game = Enter();
  ASSERT_NE(game, nullptr);
  PK_NetworkConfig* config = game->networkConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_TRUE(config->bIsInitialized());
  EXPECT_EQ(game->itemPool().GetPooledInstanceCount(), PK_Picking::ITEM_POOL_SIZE);
  EXPECT_EQ(game->basketPool().GetPooledInstanceCount(), PK_Picking::BASKET_POOL_SIZE);
  EXPECT_EQ(game->hud()->m_timer->text(), "");
  EXPECT_EQ(static_cast<int>(game->hud()->slots().size()), game->nTotalLane());
  EXPECT_GE(game->nTotalLane(), 1);
  EXPECT_FALSE(config->itemSpawnQueue().empty()) << "the host built its schedule at creation";
  // The templates' contract: the item's, basket's and button's animator states and triggers.
  for (const char* s : {"Catch", "Miss", "Flying"}) EXPECT_TRUE(game->m_itemPrefab->m_animator->HasParameter(s)) << s;
  EXPECT_TRUE(game->m_basketPrefab->m_animator->HasState("Basket_on"));
  for (const auto& slot : game->hud()->slots()) {
    EXPECT_TRUE(slot->m_animator->HasParameter("Good"));
    EXPECT_TRUE(slot->m_animator->HasParameter("Bad"));
  }

  // Items fall from the start of the countdown, faster by the warm-up's factor.
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::countdown; }));
  ASSERT_TRUE(RunUntil([&] { return game->itemPool().GetUsedInstanceCount() > 0; }));
  EXPECT_EQ(game->miniGameState(), State::countdown);
  EXPECT_FLOAT_EQ(game->GetMoveMultiplier(), config->fWarmUpSpeedMultiplier());
  const float fWarmUpStart = config->fGameStartTime();
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::playing; }));
  EXPECT_EQ(game->GetMoveMultiplier(), 1);
  // The bot's plan counts on a 3-2-1 of 3 s.
  EXPECT_NEAR(game->fStartTimer() - fWarmUpStart, PK_NetworkConfig::WARMUP_TIME, 0.05);
  const double fStart = On([] { return engine::Context::Require().time().time(); });
  Step();
  EXPECT_EQ(game->hud()->m_timer->text(), std::to_string(game->pickingData().gameTime));
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::ended; }));
  const double fEnd = On([] { return engine::Context::Require().time().time(); });
  EXPECT_NEAR(fEnd - fStart, game->pickingData().gameTime + 1, 0.05);
  EXPECT_FALSE(config->itemSpawnQueue().empty()) << "the schedule outlasts the round";
  EXPECT_EQ(On([] { return engine::Context::Require().log().CountOf(engine::LogType::Error); }), 0u);
}

// The pick window around the line at 360 on the shipped record: what a press on the item's lane
// does, by kind and distance.
TEST_F(PK_PickingTest, ACatchScoresByItsDistanceToThePickLine) {
  PK_Picking* game = Playing();
  ASSERT_NE(game, nullptr);
  const float fTol = game->pickingData().fTolerance;
  const float fPerfect = game->pickingData().fPerfectTolerance;
  const int p = game->m_nGoodPickingPointsWin;
  const int q = game->m_nBadPickingPointsLost;
  ASSERT_EQ(p, On([] { return ComputeGoodActionPoints(MiniGames::Picking); }));
  struct Case {
    Type type;
    float fOffset;
    bool bCaught;
    int nScore;
    const char* sTrigger;
  };
  const Case cases[] = {
      {Type::basic, fTol, false, 0, "Bad"},          // the window's edge is outside it
      {Type::basic, -fTol + 0.5f, true, p, "Good"},  //
      {Type::fast, fPerfect, true, p, "Good"},       // the perfect window's edge is not perfect
      {Type::basic, fPerfect - 0.5f, true, 2 * p, "Good"},
      {Type::doubleTouch, -fPerfect + 1, true, 2 * p, "Good"},
      {Type::bad, 0, true, -q, "Bad"},
  };
  for (const Case& k : cases) {
    const int nBefore = Score();
    const std::vector<int> statsBefore = game->pickingStats();
    PickingSlotHud* slot = game->hud()->slots()[0].Get();
    const bool bEnding = On([&] {
      ClearItems(*game);
      PK_Item& item = Place(*game, 0, k.type, PK_PickingTypes::fPICKZONEY + k.fOffset);
      slot->Press();
      return item.bEnding();
    });
    EXPECT_EQ(bEnding, k.bCaught) << qvEnumName(k.type) << " " << k.fOffset;
    EXPECT_EQ(Score() - nBefore, k.nScore) << qvEnumName(k.type) << " " << k.fOffset;
    EXPECT_EQ(slot->m_animator->history().back(), std::string("SetTrigger ") + k.sTrigger);
    const bool bGoodStat = k.nScore > 0;
    if (k.bCaught) {
      EXPECT_EQ(game->pickingStats()[bGoodStat ? 0 : 1], statsBefore[bGoodStat ? 0 : 1] + 1);
    } else {
      EXPECT_EQ(game->pickingStats(), statsBefore);
    }
    Step();
  }
  // The perfect catch shows its word, a line break and the doubled points, with its own sound.
  const std::string sSound = On([&] {
    ClearItems(*game);
    Place(*game, 1, Type::basic, PK_PickingTypes::fPICKZONEY);
    game->OnSlotPress(1);
    return engine::CurrentSoundSystem().oneShots().back().path;
  });
  EXPECT_EQ(sSound, game->m_itemsSoundPerfect[Type::basic]);
  EXPECT_EQ(On([] { return LastWinText(); }),
            On([] { return qvLanguageManager::instance()->GetString("str_miniGamePerfect"); }) + "\n" +
                std::to_string(2 * p));
  EXPECT_EQ(*game->ComputeStatsDic(), (MiniGame::StatsDic{{0, game->pickingStats()[0]}, {1, game->pickingStats()[1]}}));
}

// One press walks the lane's items in the order they appeared: a bad item ahead of a good one in
// the window is caught, and costs, on the way.
TEST_F(PK_PickingTest, APressCatchesTheBadItemAheadOfTheGoodOne) {
  PK_Picking* game = Playing();
  ASSERT_NE(game, nullptr);
  ASSERT_GE(game->nTotalLane(), 3);
  const int p = game->m_nGoodPickingPointsWin;
  // A score to lose from: scores never go below 0.
  On([&] {
    ClearItems(*game);
    Place(*game, 1, Type::basic, PK_PickingTypes::fPICKZONEY);
    EXPECT_TRUE(game->OnSlotPress(1));
  });
  const int nBefore = Score();
  ASSERT_EQ(nBefore, 2 * p);
  const bool bGood = On([&] {
    ClearItems(*game);
    PK_Item& other = Place(*game, 2, Type::basic, PK_PickingTypes::fPICKZONEY);
    PK_Item& bad = Place(*game, 0, Type::bad, PK_PickingTypes::fPICKZONEY + 60);
    PK_Item& good = Place(*game, 0, Type::basic, PK_PickingTypes::fPICKZONEY - 70);
    const bool bResult = game->OnSlotPress(0);
    EXPECT_TRUE(bad.bEnding());
    EXPECT_TRUE(good.bEnding());
    EXPECT_FALSE(other.bEnding()) << "another lane";
    return bResult;
  });
  EXPECT_TRUE(bGood);
  EXPECT_EQ(Score() - nBefore, p - game->m_nBadPickingPointsLost);
  EXPECT_EQ(game->pickingStats(), (std::vector<int>{2, 1}));
  EXPECT_EQ(game->basketPool().GetUsedInstanceCount(), 3);
  // The caught items end their animation and go back to the pool, as do the baskets.
  Step(40);
  EXPECT_EQ(game->basketPool().GetUsedInstanceCount(), 0);
}

// Items let fall past the window: a good one costs, a bad one scores; outside play they vanish
// without a score.
TEST_F(PK_PickingTest, ItemsLetFallScoreOnlyWhilePlaying) {
  PK_Picking* game = Enter();
  ASSERT_NE(game, nullptr);
  const float fEdge = PK_PickingTypes::fPICKZONEY - game->pickingData().fTolerance;
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::countdown; }));
  PK_Item* early = On([&] { return &Place(*game, 0, Type::bad, fEdge + 1); });
  Step(2);
  EXPECT_FALSE(early->gameObject().activeSelf()) << "back to the pool at once";
  EXPECT_EQ(Score(), 0);

  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::playing; }));
  const int nBefore = Score();
  On([&] {
    ClearItems(*game);
    Place(*game, 0, Type::bad, fEdge + 1);
    Place(*game, 1, Type::fast, fEdge + 1);
  });
  Step(2);
  EXPECT_EQ(Score() - nBefore, game->m_nGoodPickingPointsWin - game->m_nBadPickingPointsLost);
  EXPECT_EQ(game->pickingStats(), (std::vector<int>{1, 1}));
}

// A caught double-touch item flies its other half up into the rebound lane, at the first half's
// speed; caught again, it scores again. Without a free lane there is no second half.
TEST_F(PK_PickingTest, ADoubleTouchItemFliesItsOtherHalfIntoTheReboundLane) {
  PK_Picking* game = Playing();
  ASSERT_NE(game, nullptr);
  ASSERT_GE(game->nTotalLane(), 2);
  const float fY = PK_PickingTypes::fPICKZONEY - 10;
  PK_Item* first = nullptr;
  PK_Item* second = On([&]() -> PK_Item* {
    ClearItems(*game);
    first = &Place(*game, 0, Type::doubleTouch, fY, 1);
    EXPECT_TRUE(game->OnSlotPress(0));
    const auto& used = game->itemPool().UsedInstanceArray();
    return used.back().Get();
  });
  ASSERT_NE(second, first);
  EXPECT_EQ(second->itemType(), Type::doubleTouchOther);
  EXPECT_EQ(second->nLaneId(), 1);
  EXPECT_EQ(second->fSpeed(), first->fSpeed());
  EXPECT_TRUE(second->bFlying());
  EXPECT_FALSE(first->m_sprite[1]->enabled()) << "its other half left";
  const float fFlight = PK_PickingTypes::fSECONDTOUCH_JUMP /
                        (game->pickingData().referenceSpeed * game->m_itemSpeedRatio[Type::doubleTouchOther]);
  m_harness.sim().RunFor(fFlight + 0.05);
  EXPECT_FALSE(second->bFlying());
  EXPECT_GT(second->transform().localPosition().y, fY + PK_PickingTypes::fSECONDTOUCH_JUMP - 60) << "falling again";
  EXPECT_NEAR(second->transform().localPosition().x, PK_PickingTypes::ComputeItemXFromLaneId(1, game->nTotalLane()),
              0.01);
  // Falling back through the window, it is caught on its lane.
  const int nBefore = Score();
  ASSERT_TRUE(
      RunUntil([&] { return std::fabs(second->transform().localPosition().y - PK_PickingTypes::fPICKZONEY) < 30; }));
  On([&] { EXPECT_TRUE(game->OnSlotPress(1)); });
  EXPECT_GE(Score() - nBefore, game->m_nGoodPickingPointsWin);

  const bool bKept = On([&] {
    ClearItems(*game);
    const int nUsed = game->itemPool().GetUsedInstanceCount();
    PK_Item& lone = Place(*game, 0, Type::doubleTouch, PK_PickingTypes::fPICKZONEY, -1);
    game->OnSlotPress(0);
    EXPECT_EQ(game->itemPool().GetUsedInstanceCount(), nUsed + 1) << "no second half";
    return lone.m_sprite[1]->enabled();
  });
  EXPECT_TRUE(bKept);
}

TEST_F(PK_PickingTest, PressesDoNothingOutsidePlay) {
  PK_Picking* game = Enter();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::countdown; }));
  PickingSlotHud* slot = game->hud()->slots()[0].Get();
  const bool bEnding = On([&] {
    PK_Item& item = Place(*game, 0, Type::basic, PK_PickingTypes::fPICKZONEY);
    slot->Press();
    return item.bEnding();
  });
  EXPECT_FALSE(bEnding);
  EXPECT_TRUE(slot->m_animator->history().empty() || slot->m_animator->history().back().rfind("SetTrigger", 0) != 0);
  EXPECT_EQ(Score(), 0);
}

// The lanes spread over the launch width; the buttons' row puts button i under lane i.
TEST_F(PK_PickingTest, FourLanesSitUnderTheirButtons) {
  EXPECT_FLOAT_EQ(PK_PickingTypes::ComputeItemXFromLaneId(0, 4), -390);
  EXPECT_FLOAT_EQ(PK_PickingTypes::ComputeItemXFromLaneId(1, 4), -130);
  EXPECT_FLOAT_EQ(PK_PickingTypes::ComputeItemXFromLaneId(2, 4), 130);
  EXPECT_FLOAT_EQ(PK_PickingTypes::ComputeItemXFromLaneId(3, 4), 390);
  // At level 7 the shipped records give record 2, with 3 lanes, then 4.
  On([] { PlayerData::instance()->levelInfos().UpdateNewLevelInfosLocaly(7); });
  PK_Picking* game = Enter();
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(game->nMiniGameDataSelected(), 2);
  ASSERT_EQ(game->nTotalLane(), 4);
  ASSERT_EQ(game->hud()->slots().size(), 4u);
  Step(2);
  auto centreAndWidth = [](const engine::GameObject& object) {
    const auto corners = object.GetComponent<engine::ui::RectTransform>()->GetWorldCorners();
    return std::pair<float, float>((corners[0].x + corners[2].x) / 2, corners[2].x - corners[0].x);
  };
  const auto [fRowX, fRowWidth] = centreAndWidth(*game->hud()->m_slotRoot);
  ASSERT_GT(fRowWidth, 0);
  for (int i = 0; i < 4; ++i) {
    const float fSlotX = centreAndWidth(game->hud()->slots()[static_cast<std::size_t>(i)]->gameObject()).first;
    EXPECT_NEAR((fSlotX - fRowX) * PK_PickingTypes::fITEM_LAUNCH_WIDTH / fRowWidth,
                PK_PickingTypes::ComputeItemXFromLaneId(i, 4), 0.5)
        << i;
  }
}

// As the game always did: the simple bot's timer starts at 0, so its first press comes with the
// first call of play.
TEST_F(PK_PickingTest, TheSimpleBotPressesInTheFirstFrameOfPlay) {
  PK_Picking* game = Enter();
  ASSERT_NE(game, nullptr);
  ASSERT_FALSE(game->currentBoot().bUseNewBehavior) << "the easy bot presses from its curves";
  MV_NetworkPlayer* bot = Player(1);
  ASSERT_TRUE(bot->isBot());
  // The test calls the bot itself, in place of the bot's player object.
  On([&] { bot->m_onMinigameBootUpdate = nullptr; });
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::countdown; }));
  On([&] { game->UpdatePlayerBoot(*bot); });
  EXPECT_EQ(bot->currentLocalScore(), 0) << "the bot waits for play";
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::playing; }));
  auto& boot = const_cast<PK_PickingTypes::PickingBootData&>(game->currentBoot());
  boot.clickBySecond = engine::AnimationCurve::Constant(0, 1, 2);
  boot.goodClickPercent = engine::AnimationCurve::Constant(0, 1, 1);
  const int nPoints = boot.m_nGoodActionPointWin;
  ASSERT_GT(nPoints, 0);
  std::vector<int> scores;
  for (int i = 0; i <= 34; ++i) {  // frames of 1/32 s
    On([&] { game->UpdatePlayerBoot(*bot); });
    scores.push_back(bot->currentLocalScore());
    Step();
  }
  EXPECT_EQ(scores[0], nPoints) << "the first call of play presses";
  EXPECT_EQ(scores[16], nPoints);
  EXPECT_EQ(scores[17], 2 * nPoints) << "half a second later";
  EXPECT_EQ(scores[34], 3 * nPoints);
}

TEST_F(PK_PickingTest, TheBotScoresOverARound) {
  PK_Picking* game = Enter();
  ASSERT_NE(game, nullptr);
  MV_NetworkPlayer* bot = Player(1);
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::ended; }));
  EXPECT_GT(bot->currentLocalScore(), 0);
  EXPECT_GT(game->currentBoot().m_nGoodActionPointWin, 0);
}

// A harder bot plays a plan drawn from the schedule: nothing before play, then every entry due
// before play at once in the first frame, then each as its time comes.
TEST_F(PK_PickingTest, ThePlanningBotAppliesItsPlanFromTheFirstFrameOfPlay) {
  On([] {
    const std::vector<int> medium{static_cast<int>(BattleContext::MiniGameDifficulty::medium)};
    BattleContext::instance()->InitBotDifficulty(&medium);
  });
  PK_Picking* game = Enter();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(game->currentBoot().bUseNewBehavior);
  MV_NetworkPlayer* bot = Player(1);
  ASSERT_TRUE(RunUntil([&] { return game->botItemInfoList().has_value(); }));
  const std::size_t nPlan = game->botItemInfoList()->size();
  ASSERT_GT(nPlan, 10u);
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::countdown; }));
  Step(20);
  EXPECT_EQ(bot->currentLocalScore(), 0);
  EXPECT_EQ(game->botItemInfoList()->size(), nPlan);
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::playing; }));
  const float fElapsed = On([&] {
    return static_cast<float>(engine::Context::Require().time().time()) - game->networkConfig()->fGameStartTime();
  });
  for (const auto& entry : *game->botItemInfoList()) EXPECT_GE(entry.fIATime, fElapsed - 0.05f);
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::ended; }));
  const float fEnd = On([&] {
    return static_cast<float>(engine::Context::Require().time().time()) - game->networkConfig()->fGameStartTime();
  });
  ASSERT_LT(game->botItemInfoList()->size(), nPlan);
  for (const auto& entry : *game->botItemInfoList()) EXPECT_GE(entry.fIATime, fEnd - 0.05f) << "applied when due";
  EXPECT_GT(bot->currentLocalScore(), 0);
}

}  // namespace
