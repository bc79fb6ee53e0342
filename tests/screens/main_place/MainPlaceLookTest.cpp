/*
 * Checks the parts of the hub that depend on the running party and event: sky, details, castle
 * emotes, and with them the quest lines and the advert widget. The fixture loads one party and one
 * event definition, and Schedule makes either, both or neither of them current. Shown() then
 * displays the main place and returns the active hub, whose child objects are compared by prefab
 * name. Schedules have to be set before the hub is shown, since that is when it takes its look.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "flow/hud/HudManager.h"
#include "screens/main_place/CastleButton.h"
#include "screens/main_place/MainPlaceMenu.h"
#include "screens/main_place/QuestMainPlaceButton.h"
#include "screens/shop/AdReward.h"
#include "tests/account/party/PartyTestSupport.h"
#include "tests/testing/screens/ScreenHarness.h"

namespace {

using Batiment = IMainPlaceMenu::placeBatiment;
using Skin = PartyTypes::partySpecialEvent;
using Type = PartyTypes::PartyType;

// Schedule refers to these definitions by id, so a name it is given must exist here or in kEvents.
constexpr const char* kParties = R"(<PARTIES>
 <PARTY sId="gold" type="gold"></PARTY>
</PARTIES>)";
constexpr const char* kEvents = R"(<EVENTS>
 <EVENT sId="winter" special="winter" currency="WinterEvent"></EVENT>
</EVENTS>)";

// The hub's sky, details, castle emotes and advert widget, as the running party and event say.
class MainPlaceLookTest : public screen_testing::ScreenTest {
 protected:
  MainPlaceLookTest() {
    PartyManager::LoadXml(kParties);
    EventManager::LoadXml(kEvents);
    PlayerData::instance()->bIsNewPlayer(false);
    party_testing::SetTutorialState(true, true);
  }
  // An empty name sends an empty list, which also clears what the previous row scheduled.
  // Otherwise the entry runs from 10 seconds ago to 500 ahead on the device's clock, so it is
  // current at once.
  void Schedule(const std::string& sParty, const std::string& sEvent) {
    const std::uint32_t nNow = device().time().UtcNowSeconds();
    PartyManager::instance()->SetupParty(party_testing::JsonList(
        sParty.empty() ? "[]" : "[" + party_testing::PartyEntry(1, sParty, nNow - 10, nNow + 500) + "]"));
    EventManager::instance()->SetupEvent(party_testing::JsonList(
        sEvent.empty() ? "[]" : "[" + party_testing::EventEntry(2, sEvent, nNow - 10, nNow + 500) + "]"));
  }
  // The day and night hubs are separate HUD objects, and ShowMainPlace activates one of them. The
  // day hub is returned if it is active, otherwise the night one, so callers need not know which
  // was chosen.
  MainPlaceMenu& Shown() {
    Hud().ShowMainPlace();
    auto* day = Hud().GetHud<MainPlaceMenu>(GameHudType::mainPlace);
    auto* night = Hud().GetHud<MainPlaceMenu>(GameHudType::mainPlaceNight);
    return day != nullptr && day->gameObject().activeSelf() ? *day : *night;
  }
  // Gives the prefab name of the first child that is not about to be destroyed. A decoration that
  // has just been replaced can still be attached to the root, and skipping it avoids reporting the
  // old look.
  static std::string Decoration(const engine::GameObject* root) {
    for (int n = 0; n < root->transform().childCount(); ++n) {
      const engine::GameObject& child = root->transform().GetChild(n)->gameObject();
      if (!child.IsPendingDestroy()) return child.prefabName();
    }
    return "";
  }
};

TEST_F(MainPlaceLookTest, TheSkinThenThePartyTypeChooseTheSkyAndTheCastlesCrowd) {
  // No party and no event gives the plain day look. Gold alone gives the night hub with the party
  // type's sky. Gold with winter goes back to day and the winter sky, so the event's skin wins
  // over the party type, while the castle's crowd stays because a party is running.
  struct Case {
    const char* sParty;
    const char* sEvent;
    bool bDay;
    std::string sSky, sDetails;
    bool bFiesta;
  } cases[] = {
      {"", "", true, MainPlaceMenu::SkyTemplateName(Skin::none), MainPlaceMenu::DetailsTemplateName(Skin::none), false},
      {"gold", "", false, MainPlaceMenu::PartyTypeSkyTemplateName(Type::gold),
       MainPlaceMenu::PartyTypeDetailsTemplateName(Type::gold), true},
      {"gold", "winter", true, MainPlaceMenu::SkyTemplateName(Skin::winter),
       MainPlaceMenu::DetailsTemplateName(Skin::winter), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sParty) + "/" + c.sEvent);
    // Hidden before the schedule changes, so that showing it again makes the hub read the new
    // party and event.
    Hud().HideMainPlace();
    Schedule(c.sParty, c.sEvent);
    MainPlaceMenu& hub = Shown();
    EXPECT_EQ(hub.bDay(), c.bDay);
    EXPECT_EQ(Decoration(hub.skyRoot()), c.sSky);
    EXPECT_EQ(Decoration(hub.detailsRoot()), c.sDetails);
    const auto* castle = hub.building(Batiment::castle)->GetComponent<CastleButton>();
    EXPECT_EQ(castle->fiestaEmotes()->activeSelf(), c.bFiesta);
    // A party's own decoration carries its champion and banners.
    const bool bPartyDecoration = c.sDetails.find("party") != std::string::npos;
    // The champion component must be present exactly when the expected details name contains
    // "party", so a decoration left over from an earlier row would fail here.
    const auto* champion = hub.detailsRoot()->GetComponentInChildren<CastlePartyBatiment>();
    EXPECT_EQ(champion != nullptr, bPartyDecoration);
    if (champion != nullptr) {
      EXPECT_TRUE(champion->MissingFields().empty());
    }
    Step();
  }
}

// The quests building carries its lines, one per daily quest slot, made when the hub is.
TEST_F(MainPlaceLookTest, TheQuestsBuildingShowsItsQuestLines) {
  MainPlaceMenu& hub = Shown();
  auto* lines = hub.building(Batiment::quests)->GetComponentInChildren<QuestMainPlaceButton>();
  ASSERT_NE(lines, nullptr);
  EXPECT_TRUE(lines->MissingFields().empty());
  EXPECT_EQ(lines->questItems().size(), static_cast<std::size_t>(QuestMainPlaceButton::kLines));
  // The lines belong to the quests building alone, so a template shared between buildings must not
  // bring them along.
  for (Batiment eOther : {Batiment::castle, Batiment::shop, Batiment::post})
    EXPECT_EQ(hub.building(eOther)->GetComponentInChildren<QuestMainPlaceButton>(), nullptr);
}

TEST_F(MainPlaceLookTest, TheAdvertWidgetShowsWhileAnAdvertRewardIsDue) {
  MainPlaceMenu& hub = Shown();
  // Confirms the starting condition, as the visibility check below means nothing unless a reward
  // is due.
  ASSERT_TRUE(PlayerData::instance()->IsAdReward());
  ASSERT_NE(hub.adReward(), nullptr);
  EXPECT_TRUE(hub.adReward()->gameObject().activeSelf());
  EXPECT_EQ(hub.adReward()->transform().parent(), &hub.transform());
  // Moves the next reward on, so none is due any more. The hub is hidden and shown again to make
  // it look at this afresh.
  PlayerData::instance()->UpdateNextAdReward();
  Hud().HideMainPlace();
  Shown();
  // Reads the reference taken before the hide: with no party both showings use the day hub, and
  // the same object is reused.
  EXPECT_FALSE(hub.adReward()->gameObject().activeSelf());
}

}  // namespace
