/*
 * Drives the whole game on one simulated device to check the rules popup reached from the
 * collection. The test waits for the hub and its greeting, then for each of two games opens the
 * collection, selects the game, presses the rules button, compares the popup's animation and text
 * with that game's, and presses OK. Game singletons are reached only inside harness.On(0, ...),
 * and frames are run between those calls so that each press can take effect before it is checked.
 * Both passes share one harness, so each must leave the collection closed for the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/game/MiniGames.h"
#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "flow/GameSingleton.h"
#include "flow/hud/HudManager.h"
#include "flow/states/GameStateMachine.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/framework/MiniGameRulesPopup.h"
#include "screens/ScreensContent.h"
#include "screens/collection/CollectionPopup.h"
#include "tests/testing/PlayerHand.h"
#include "tests/testing/game/GameHarness.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using Batiment = IMainPlaceMenu::placeBatiment;
using testing_support::GameHarness;
using testing_support::PlayerHand;

// The collection's rules button, in the game as the app assembles it (the mini-games' rules
// popup beside the screens): it shows the selected game's rules, in words, and its OK closes the
// rules alone.
TEST(CollectionRulesTest, TheRulesButtonShowsTheSelectedGamesRulesAndItsOkClosesOnlyThem) {
  GameHarness::Options options;
  options.nDevices = 1;
  options.contentRegistrars = {&RegisterScreensContent, &RegisterMiniGamesContent};
  GameHarness harness(options);
  ASSERT_TRUE(harness.RunUntil(
      [&] {
        return harness.On(0, [] {
          return std::string(GameSingleton::instance()->gameStateMachine().GetTypeOfCurrentState()) ==
                 "GameMainPlaceState";
        });
      },
      600));
  // The new account's greeting comes once the hub has fallen into place.
  ASSERT_TRUE(harness.RunUntil([&] {
    // Waiting for the greeting here gives the HideFTUEPopupV2 call below a bubble to hide.
    return harness.On(0, [] {
      auto* bubble = dynamic_cast<engine::Component*>(HudManager::instance()->ftuePopupHudV2());
      return bubble != nullptr && bubble->gameObject().activeInHierarchy();
    });
  }));
  // A second game shows that the rules follow the selection: a popup stuck on the first game's
  // content would fail the second pass.
  for (MiniGames eGame : {MiniGames::BalloonDrill, MiniGames::ConveyorBelt}) {
    SCOPED_TRACE(std::string(MiniGameCatalogue::GetMiniGameName(eGame)));
    CollectionPopup* collection = harness.On(0, [&] {
      // Past the tutorial, whose greeting would cover everything: this is about the collection.
      PlayerData::instance()->DeserializeDatas("sTutoId:");
      HudManager::instance()->HideFTUEPopupV2();
      // The argument is a bit mask indexed by the enum's value: a game numbered 3 would give 1 <<
      // 3 = 8.
      PlayerData::instance()->UpdateAvailableGame(1 << static_cast<int>(eGame));
      HudManager::instance()->ShowPopup(Batiment::collection);
      auto* popup = HudManager::instance()->GetPopup<CollectionPopup>(Batiment::collection);
      if (popup != nullptr) popup->SelectMiniGame(static_cast<int>(eGame));
      return popup;
    });
    // Checked out here because a fatal gtest assertion returns void and cannot sit in a lambda
    // that returns the popup.
    ASSERT_NE(collection, nullptr);
    harness.RunFor(2);
    const auto rulesTap = harness.On(0, [&] { return PlayerHand::Press(collection->tutoButton()->gameObject()); });
    ASSERT_TRUE(rulesTap) << rulesTap.sWhy << " in " << harness.On(0, [] {
      return std::string(GameSingleton::instance()->gameStateMachine().GetTypeOfCurrentState());
    });
    harness.RunFor(2);
    harness.On(0, [&] {
      HudManager* hud = HudManager::instance();
      // A fatal assertion in this lambda leaves only the lambda; the test body carries on after
      // it.
      ASSERT_TRUE(hud->IsNoMainPlacePopupShown(NoMainPlacePopup::FtuePopup));
      auto* rules = hud->GetNoMainPlacePopupObject(NoMainPlacePopup::FtuePopup)->GetComponent<MiniGameRulesPopup>();
      ASSERT_NE(rules, nullptr);
      ASSERT_NE(rules->miniGameAnimation(), nullptr);
      EXPECT_EQ(rules->miniGameAnimation()->prefabName(), MiniGameRulesPopup::RulesAnimationTemplateName(eGame));
      const auto* text = rules->miniGameAnimation()->GetComponentInChildren<engine::ui::TextGraphic>();
      ASSERT_NE(text, nullptr);
      const std::string sKey = "str_collection_" + std::string(MiniGameCatalogue::GetMiniGameName(eGame)) + "_rules";
      EXPECT_EQ(text->text(), qvLanguageManager::instance()->GetString(sKey));
      // A lookup that handed back the key itself could satisfy the comparison above, so the text
      // must also differ from the key.
      EXPECT_NE(text->text(), sKey);
      const auto okTap = PlayerHand::Press(*rules->m_validButton);
      ASSERT_TRUE(okTap) << okTap.sWhy;
    });
    harness.RunFor(2);
    harness.On(0, [&] {
      HudManager* hud = HudManager::instance();
      EXPECT_FALSE(hud->IsNoMainPlacePopupShown(NoMainPlacePopup::FtuePopup));
      EXPECT_TRUE(hud->GetPopupObject(Batiment::collection)->activeSelf()) << "the collection stays open";
      EXPECT_TRUE(hud->IsPopupShown());
      collection->ClosePopup();
    });
    harness.RunFor(2);
  }
  // Counted once at the end, so an error logged in either pass fails the test.
  EXPECT_EQ(harness.CountLogged(0, engine::LogType::Error), 0u);
}

}  // namespace
