/*
 * Provides the common ground for tests of the profile screens: two small design tables and a
 * fixture that loads them, fills in the player and offers shortcuts to open the popup, tap a
 * component and read posted requests. The constructor loads the tables before the player is given
 * pieces that refer to them. Expected totals in the tests are worked out from these tables, so
 * adding a piece or changing a step score changes them.
 */
#pragma once

#include <string>
#include <vector>

#include "account/design/CollectionData.h"
#include "account/design/Customisation.h"
#include "account/player/PlayerData.h"
#include "engine/ui/EventSystem.h"
#include "flow/hud/HudManager.h"
#include "screens/profile/ProfilPopup.h"
#include "tests/testing/screens/ScreenHarness.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvDicTools.h"

namespace profil_testing {

// Ten blasons, eight titles (the last two never worn by bots) and five emotes.
inline constexpr const char* kCustomisationsXml = R"(<CUSTOMISATIONS>
 <BLASON sId="b0" sFileName="B0"/><BLASON sId="b1" sFileName="B1"/><BLASON sId="b2" sFileName="B2"/>
 <BLASON sId="b3" sFileName="B3"/><BLASON sId="b4" sFileName="B4"/><BLASON sId="b5" sFileName="B5"/>
 <BLASON sId="b6" sFileName="B6"/><BLASON sId="b7" sFileName="B7"/><BLASON sId="b8" sFileName="B8"/>
 <BLASON sId="b9" sFileName="B9"/>
 <TITLE sId="t0" sTxtId="str_title_000"/><TITLE sId="t1" sTxtId="str_title_001"/>
 <TITLE sId="t2" sTxtId="str_title_002"/><TITLE sId="t3" sTxtId="str_title_003"/>
 <TITLE sId="t4" sTxtId="str_title_004"/><TITLE sId="t5" sTxtId="str_title_005"/>
 <TITLE sId="t6" sTxtId="str_title_champion_00" canBeIA="false"/><TITLE sId="t7" sTxtId="str_title_champion_01" canBeIA="false"/>
 <EMOTICONE sId="e0" sFileName="S"/><EMOTICONE sId="e1" sFileName="S" nTileId="1"/>
 <EMOTICONE sId="e2" sFileName="S" nTileId="2"/><EMOTICONE sId="e3" sFileName="S" nTileId="3"/>
 <EMOTICONE sId="e4" sFileName="S" nTileId="4"/>
</CUSTOMISATIONS>)";

// A scoreValue is the number of owned pieces at which the step is reached: with three blasons, the
// first step at 5 is two pieces away. Titles and emotes have one step each, so step index 0 is
// already their last.
inline constexpr const char* kCollectionsXml = R"(<COLLECTIONS>
 <BLASONS>
  <STEP scoreValue="5"><GET eType="Currency" eIndex="Virtual" nValue="200" nSpriteId="1"/></STEP>
  <STEP scoreValue="8"><GET eType="Currency" eIndex="Real" nValue="5" nSpriteId="0"/></STEP>
 </BLASONS>
 <TITLES><STEP scoreValue="3"><GET eType="Currency" eIndex="Virtual" nValue="150" nSpriteId="1"/></STEP></TITLES>
 <EMOTICONES><STEP scoreValue="2"><GET eType="Currency" eIndex="Real" nValue="10" nSpriteId="0"/></STEP></EMOTICONES>
</COLLECTIONS>)";

// The screen harness with those tables and a named player who owns a few pieces of each kind.
class ProfilScreenTest : public screen_testing::ScreenTest {
 protected:
  using Tab = ProfilPopup::profilTabs;
  using Batiment = IMainPlaceMenu::placeBatiment;

  // The setters come after Load(), so their values are the ones a test starts from. The worn
  // pieces are chosen among the owned ones, and two emote slots stay empty so that a new emote has
  // somewhere to go.
  ProfilScreenTest() {
    Customisation::LoadXml(kCustomisationsXml);
    CollectionData::LoadXml(kCollectionsXml);
    PlayerData& player = *PlayerData::instance();
    player.Load();
    player.SetName("Robin");
    OwnedCustomisation& custo = player.customisation();
    custo.SetOwnedLists({"b0", "b3", "b5"}, {"t0", "t1"}, {"e2"});
    custo.SetBlasonId("b3");
    custo.SetTitleId("t1");
    custo.SetEmoticoneSlots({std::string("e2"), std::string(""), std::string("")});
    player.bIsShopAvailable(true);
    Backend();
  }

  // PlayerData is reached through one global instance, so a change made here is seen by the open
  // popup as well.
  static PlayerData& Player() { return *PlayerData::instance(); }
  // Gems are the Real currency; the Virtual one is a separate count.
  static int Gems() {
    return Player().inventory().GetItemValue(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Real));
  }
  static void GiveGems(int nGems) {
    Player().inventory().AddItemValue(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Real), nGems,
                                      GameItem::ItemSource::Unknown, true);
  }

  // Steps a single frame, so the popup is filled but its opening animation may still be running. A
  // test that depends on the end of it calls FinishAnimations() itself.
  ProfilPopup* Open() {
    Hud().ShowPopup(Batiment::home);
    Step();
    return Hud().GetPopup<ProfilPopup>(Batiment::home);
  }

  // Sends the tap through the event system instead of calling the button's handler, so a disabled
  // or covered button refuses it as it would in play. A null component gives the status NotFound,
  // which lets the result of a failed lookup be passed straight in.
  template <class T>
  engine::ui::TapResult Press(T* component) {
    if (component == nullptr) {
      engine::ui::TapResult missing;
      missing.status = engine::ui::TapResult::Status::NotFound;
      return missing;
    }
    return engine::ui::EventSystem::Current().Press(component->gameObject());
  }

  // The "<absent>" default tells a parameter that was never sent from one sent as an empty string.
  // nPost counts from the first request of the test.
  std::string PostedParam(std::size_t nPost, const char* sKey) const {
    return qvDicTools::GetValueString(qvDicTools::GetValueDictionary(PostedRequest(nPost), "oParams"), sKey,
                                      "<absent>");
  }
  // Matches the full method name over the posts made since the test began, setup included.
  std::size_t Count(const std::string& sMethod) const {
    std::size_t n = 0;
    for (const std::string& s : PostedMethods())
      if (s == sMethod) ++n;
    return n;
  }
};

}  // namespace profil_testing
