/*
 * Prepares what the collection tests share: a small level table, a player with six open
 * mini-games, and short ways to set coins, open the popup and press a component. The constructor
 * loads this state, a test adjusts it through Player and SetCoins, and Open then shows the popup
 * and returns it. The helpers work on the PlayerData singleton, so a change lasts until something
 * sets it again.
 */
#pragma once

#include <string>

#include "account/design/MiniGameLevels.h"
#include "account/player/PlayerData.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "flow/hud/HudManager.h"
#include "screens/collection/CollectionPopup.h"
#include "tests/testing/screens/ScreenHarness.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvDicTools.h"

namespace collection_testing {

// The balloon drill has four levels (the third one free), the other mini-games one: at the top.
inline constexpr const char* kMiniGameLevelsXml = R"(<MINIGAMELEVELS>
 <MINIGAME gameId="BalloonDrill"><LEVEL nPoints="10"/><LEVEL nPoints="12" nPrice="100"/><LEVEL nPoints="15" nPrice="0"/><LEVEL nPoints="20" nPrice="300"/></MINIGAME>
 <MINIGAME gameId="ConveyorBelt"><LEVEL nPoints="8"/></MINIGAME>
 <MINIGAME gameId="GreatClimbing"><LEVEL nPoints="10"/><LEVEL nPoints="11" nPrice="50"/></MINIGAME>
 <MINIGAME gameId="DrawShape"><LEVEL nPoints="10"/></MINIGAME>
 <MINIGAME gameId="Picking"><LEVEL nPoints="10"/></MINIGAME>
 <MINIGAME gameId="Expressions"><LEVEL nPoints="10"/></MINIGAME>
 <MINIGAME gameId="TrickOrTreat"><LEVEL nPoints="10"/><LEVEL nPoints="11" nPrice="50"/></MINIGAME>
 <MINIGAME gameId="SnowArena"><LEVEL nPoints="10"/></MINIGAME>
</MINIGAMELEVELS>)";

// The harness with those levels, the first six mini-games open and the backend client.
class CollectionScreenTest : public screen_testing::ScreenTest {
 protected:
  using Batiment = IMainPlaceMenu::placeBatiment;

  CollectionScreenTest() {
    // A level's nPrice is the cost of reaching it, so a balloon drill at level 0 pays the 100
    // written on its second entry. First levels have no price.
    MiniGameLevels::LoadXml(kMiniGameLevelsXml);
    PlayerData::instance()->Load();
    PlayerData::instance()->DeserializeDatas("xAvailableGame:63");
    Backend();
  }

  static PlayerData& Player() { return *PlayerData::instance(); }
  static int Coins() {
    return Player().inventory().GetItemValue(GameItem::ItemType::Currency,
                                             static_cast<int>(GameItem::Currency::Virtual));
  }
  // The inventory only adds and removes, so the present total is taken out before the new one goes
  // in: from 500 to 99 it removes 500, then adds 99.
  static void SetCoins(int nCoins) {
    PlayerInventory& inventory = Player().inventory();
    const int nIndex = static_cast<int>(GameItem::Currency::Virtual);
    inventory.RemoveItemValue(GameItem::ItemType::Currency, nIndex, Coins(), true);
    inventory.AddItemValue(GameItem::ItemType::Currency, nIndex, nCoins, GameItem::ItemSource::Unknown, true);
  }
  static std::string Text(const std::string& sKey) { return qvLanguageManager::instance()->GetString(sKey); }

  // One frame passes before the popup is fetched, and its opening animation may still be running.
  // Tests that press or drag call FinishAnimations first.
  CollectionPopup* Open() {
    Hud().ShowPopup(Batiment::collection);
    Step();
    return Hud().GetPopup<CollectionPopup>(Batiment::collection);
  }

  // A null component gives a NotFound result instead of a crash, so ASSERT_TRUE(Press(...)) fails
  // cleanly when a button is missing.
  template <class T>
  engine::ui::TapResult Press(T* component) {
    if (component == nullptr) {
      engine::ui::TapResult missing;
      missing.status = engine::ui::TapResult::Status::NotFound;
      return missing;
    }
    return engine::ui::EventSystem::Current().Press(component->gameObject());
  }
  // The "<absent>" default tells a missing parameter from one sent as an empty string.
  std::string PostedParam(std::size_t nPost, const char* sKey) const {
    return qvDicTools::GetValueString(qvDicTools::GetValueDictionary(PostedRequest(nPost), "oParams"), sKey,
                                      "<absent>");
  }
};

}  // namespace collection_testing
