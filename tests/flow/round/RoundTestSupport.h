#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudScorePop.h"
#include "flow/round/RoundHud.h"
#include "tests/flow/battle/BattleTestHelpers.h"
#include "tests/flow/network/BattleTestSupport.h"

namespace round_test {

// A solo battle on one device (the local player hosts, player 1 is a bot) with the HUD canvas and
// the round screen's templates.
class RoundTest : public battle_test::LocalBattle {
 protected:
  void SetUp() override {
    RegisterRoundTemplates(device().catalogue());
    device().catalogue().RegisterPrefab(HudManager::kScorePopWinTemplate, &HudScorePop::Build);
    device().catalogue().RegisterPrefab(HudManager::kScorePopLoseTemplate, &HudScorePop::Build);
    m_hudManager = &HudManager::BuildCanvas(device().scene());
    // The battle is set up when the bot joins, with the mini-games both have open.
    battle_helpers::SetAccount("", LocalGames(), 0xFF);
    BeforeBattle();
    StartLocalHost();
    m_bot = SpawnBot();
    ASSERT_NE(m_bot, nullptr);
    Step(2);
    ASSERT_EQ(BattleContext::instance()->playerCount(), 2);
  }

  // What runs before the battle is set up (a party, an event).
  virtual void BeforeBattle() {}
  // The local player's open mini-games.
  virtual int LocalGames() const { return 0b0111; }
  HudManager& Hud() { return *m_hudManager; }
  MV_NetworkPlayer& Bot() { return *m_bot; }
  // Both players' names and totals, as their objects would hold them.
  void SetPlayers(int nLocalTotal = 0, int nBotTotal = 0) {
    battle_helpers::SetIdentity(*Player(0), {"Me", LocalGames(), nLocalTotal, 0, true});
    battle_helpers::SetIdentity(*Player(1), {"Bot", LocalGames(), nBotTotal, 0, true});
    m_bot->isBot(true);
  }
  RoundHud& ShowRound() {
    Hud().ShowHud(GameHudType::round);
    RoundHud* round = Hud().GetHud<RoundHud>(GameHudType::round);
    EXPECT_NE(round, nullptr);
    return *round;
  }
  bool Until(const std::function<bool()>& done, int nMaxFrames = 2000) { return sim().RunUntil(done, nMaxFrames); }
  double Now() { return device().time().time(); }

 private:
  HudManager* m_hudManager = nullptr;
  MV_NetworkPlayer* m_bot = nullptr;
};

}  // namespace round_test
