// The round screen on both devices of one battle: what one player does shows on the other's.
#include <gtest/gtest.h>

#include <string>

#include "account/player/PlayerData.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "flow/hud/HudManager.h"
#include "flow/round/HudRoundJokerRoot.h"
#include "flow/round/PlayerHud.h"
#include "flow/round/RoundHud.h"
#include "tests/flow/network/BattleTestSupport.h"

namespace battle_test {
namespace {

// Each device has its own managers and account, reached through instance(). Code that uses them
// therefore runs inside On(n, ...), which makes device n the current one.
class RoundTwoDeviceTest : public TwoDeviceBattle {
 protected:
  RoundTwoDeviceTest() : TwoDeviceBattle(0.05) {}

  RoundHud* Round(int n) {
    return On(n, [] { return HudManager::instance()->GetHud<RoundHud>(GameHudType::round); });
  }
  // Both devices show the round screen for the first round, with emotes equipped.
  void ShowRounds() {
    RunToVersus();
    // Each device equips its own three emotes, which become the three buttons of its own panel.
    for (int n : {kHost, kClient})
      On(n, [] {
        PlayerData::instance()->DeserializeDatas("sTutoId:;sEmoticones:emo_001|emo_002|emo_003");
        // The versus state, not built here, would have left only the round screen shown.
        for (GameHudType eType : qvEnumValueList<GameHudType>) HudManager::instance()->HideHud(eType);
        HudManager::instance()->ShowHud(GameHudType::round);
        HudManager::instance()->GetHud<RoundHud>(GameHudType::round)->Init();
      });
  }
  static int Bubbles(PlayerHud& panel) { return panel.emoticonePlayedContainer()->transform().childCount(); }
};

// On each device panel 0 is the local player and panel 1 the opponent, so the host's emote belongs
// on panel 0 of the host and panel 1 of the client.
TEST_F(RoundTwoDeviceTest, AnEmoteSentOnOneDeviceShowsOnTheSendersPanelOnBoth) {
  ShowRounds();
  PlayerHud& hostSelf = *Round(kHost)->playerHud(0);
  PlayerHud& clientOpponent = *Round(kClient)->playerHud(1);
  ASSERT_EQ(hostSelf.emoticoneList().size(), 3u);
  On(kHost, [&] {
    // Index 1 is the second equipped emote, so the client has to receive emo_002.
    const engine::ui::TapResult tap = engine::ui::EventSystem::Current().Press(*hostSelf.emoticoneList()[1]);
    EXPECT_TRUE(tap) << tap.sWhy;
  });
  // The emote has to travel to the other device, so the client is given up to 120 frames.
  ASSERT_TRUE(RunUntil([&] { return Bubbles(clientOpponent) == 1; }, 120));
  EXPECT_EQ(Bubbles(hostSelf), 1);
  EXPECT_EQ(Bubbles(*Round(kClient)->playerHud(0)), 0);
  EXPECT_EQ(clientOpponent.emoticonePlayedContainer()
                ->transform()
                .GetChild(0)
                ->gameObject()
                .GetComponent<EmoticonePlayed>()
                ->sEmoticoneId(),
            "emo_002");
}

// The client's expected names are the host's in reverse order, so a panel bound to a fixed player
// number would fail on one of the devices.
TEST_F(RoundTwoDeviceTest, EachPanelShowsItsPlayerOnBothDevices) {
  ShowRounds();
  const std::string sHost = PlayerName(kHost);
  const std::string sClient = PlayerName(kClient);
  EXPECT_EQ(Round(kHost)->playerHud(0)->playerName()->text(), sHost);
  EXPECT_EQ(Round(kHost)->playerHud(1)->playerName()->text(), sClient);
  EXPECT_EQ(Round(kClient)->playerHud(0)->playerName()->text(), sClient);
  EXPECT_EQ(Round(kClient)->playerHud(1)->playerName()->text(), sHost);
}

}  // namespace
}  // namespace battle_test
