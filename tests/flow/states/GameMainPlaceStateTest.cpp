/*
 * Checks the hub state: which screen, sound and popup it brings up on entry, what its periodic
 * check does, and what it leaves behind. FakeHub stands in for the hub screen, notes its calls in
 * HubScript and keeps the fall's callback for the test to run, while RecordingPopup counts its
 * setups. The fixture loads the first scene, answers the login through Serve() and then sets an
 * account with nothing due. A party, event or level set before EnterHub() is handled on entry; a
 * party set after it is left to the periodic check, and new duels reach the hub as soon as they
 * are set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/game/GameParams.h"
#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "engine/http/FakeHttpClient.h"
#include "engine/sound/SoundSystem.h"
#include "flow/FlowContent.h"
#include "flow/GameSingleton.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/GenericTransitionHud.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/IPopups.h"
#include "flow/states/GameMainPlaceState.h"
#include "flow/states/GameStateMachine.h"
#include "flow/states/GameWaitState.h"
#include "tests/flow/hud/HudTestSupport.h"
#include "toolkit/json/qvJSON.h"

namespace {

using Batiment = IMainPlaceMenu::placeBatiment;

// Takes the method name from the JSON in the sRequest field. A request without a readable name
// gives "", which Serve() refuses like the others that are not a login.
std::string MethodOf(const engine::HttpFormRequest& post) {
  for (const auto& field : post.fields)
    if (field.name == "sRequest") {
      const qvJsonObjectPtr envelope = qvJSON::Deserialize(field.value).AsObject();
      const qvJsonValue* method = envelope ? envelope->Find("sMethod") : nullptr;
      return method != nullptr && method->AsString() != nullptr ? *method->AsString() : "";
    }
  return "";
}

// What the hub screen answers, per device, and what it was asked.
struct HubScript {
  // True plays a hub that has opened a tutorial popup itself, which has to stop the state's own
  // popup chain.
  bool bTutorialPopup = false;
  bool bAllowMessage = true;
  std::vector<std::string> calls;
};
// The script lives in the current device's registry, so the day and night screens write to one
// list and a new device starts with an empty one.
HubScript& Script() { return engine::Context::Require().registry().Get<HubScript>(); }

// The hub screen as the state sees it: it records its calls; the fall animation ends when the
// test says.
class FakeHub : public engine::Component, public IMainPlaceMenu {
 public:
  // Put in front of each recorded call, as in "day:AskCastle", to tell which of the two screens
  // was asked.
  std::string sLook;
  std::function<void()> fall;
  void CheckTutorialBatiments() override { Record("CheckTutorialBatiments"); }
  void SetNewPlayer() override { Record("SetNewPlayer"); }
  void HideConstructionFx() override { Record("HideConstructionFx"); }
  // Keeps the callback instead of running it, so a test can look at the state in the middle of the
  // fall and end it by calling fall().
  void PlayFallAnimation(std::function<void()> cbk) override {
    Record("PlayFallAnimation");
    fall = std::move(cbk);
  }
  // Gives two answers: the return value says whether a popup was opened, and the reference whether
  // a message may follow.
  bool CheckTutorialPopup(bool& bAllowMessage) override {
    Record("CheckTutorialPopup");
    bAllowMessage = Script().bAllowMessage;
    return Script().bTutorialPopup;
  }
  void SetNotificationsAndMessages() override { Record("SetNotificationsAndMessages"); }
  void SetHeaderCallback() override { Record("SetHeaderCallback"); }
  void AskCastle() override { Record("AskCastle"); }
  void OnComeBackAfterPopupHide() override { Record("OnComeBackAfterPopupHide"); }

 private:
  void Record(const std::string& sCall) { Script().calls.push_back(sLook + ":" + sCall); }
};

// One component implements both popup interfaces, so the same template serves for the popups
// whatever interface the state asks for.
class RecordingPopup : public engine::Component, public ISpecialCurrencyPopup, public IGoldenTicketPopup {
 public:
  int nSetup = 0;
  std::string sItemId;
  void Setup() override { ++nSetup; }
  // Keeps the item id, by which a test can tell that the golden ticket popup was given the party's
  // pack.
  void Setup(const ShopInfo& shopInfo) override {
    ++nSetup;
    sItemId = shopInfo.sItemId();
  }
};

// One device with the game's first scene, the hub screen above, popups that record, and a
// backend that logs in and refuses everything else (so that nothing the hub asks changes the
// account under the test).
class GameMainPlaceStateTest : public testing_support::DeviceTest {
 protected:
  // The order matters: the fakes are registered after the real content, which has templates for
  // the same screens, and the reply hook is in place before the scene loads and the first login
  // goes out.
  GameMainPlaceStateTest() {
    auto& catalogue = device().catalogue();
    RegisterFlowContent(catalogue);
    for (const auto& [eType, sLook] :
         {std::pair{GameHudType::mainPlace, "day"}, {GameHudType::mainPlaceNight, "night"}})
      catalogue.RegisterPrefab(HudManager::HudTemplateName(eType),
                               [sLook = std::string(sLook)](engine::GameObject& root) {
                                 hud_widgets::Stretch(root);
                                 root.AddComponent<FakeHub>().sLook = sLook;
                               });
    for (NoMainPlacePopup ePopup :
         {NoMainPlacePopup::specialCurrency, NoMainPlacePopup::specialEventStart, NoMainPlacePopup::GoldenTicketPopup,
          NoMainPlacePopup::RatePopup, NoMainPlacePopup::duel, NoMainPlacePopup::InfoPopup,
          NoMainPlacePopup::unlimitedPack})
      catalogue.RegisterPrefab(HudManager::PopupTemplateName(ePopup), [](engine::GameObject& root) {
        hud_widgets::Stretch(root);
        root.AddComponent<RecordingPopup>();
      });
    catalogue.RegisterPrefab(HudManager::PopupTemplateName(Batiment::progression), hud_testing::ProbeTemplate("p"));
    catalogue.RegisterPrefab(HudManager::PopupTemplateName(Batiment::shop), hud_testing::ProbeTemplate("s"));
    m_hook = sim().AddStepHook([this] { Serve(); });
    scene().LoadScene(kFirstSceneName);
    // Stops once the account is ready, so the values set next are not overwritten by the login's
    // data.
    sim().RunUntil([] { return PlayerData::instance()->isReady(); }, 200);
    // An account past the first-time tutorial and its first joker, at level 0 of nothing due.
    PlayerData::instance()->DeserializeDatas("sTutoId:;xTutoMask:2");
    PlayerData::instance()->bIsNewPlayer(false);
    // The base for the party and event times. It stays fixed, so offsets count from here and not
    // from the moment a test uses them.
    m_now = device().time().UtcNowSeconds();
  }
  // The hook holds a pointer to this fixture, so it has to go before the fixture does.
  ~GameMainPlaceStateTest() override { sim().RemoveStepHook(m_hook); }

  // The login gets an account; every other request is refused, which changes nothing.
  void Serve() {
    // m_nAnswered is the index of the next post without a reply. Replies are queued in the order
    // of the posts, one for each, so a reply cannot reach the wrong request.
    while (m_nAnswered < m_fake.posts().size()) {
      const std::string sMethod = MethodOf(m_fake.posts()[m_nAnswered]);
      m_fake.QueueBody(sMethod == "user.login"
                           ? R"({"sMethod":"user.login","nError":0,"oParams":{"PHPSESSID":"s","nUserId":7,"sPlayerName":"Ann","sUserDatas":""}})"
                           : R"({"sMethod":")" + sMethod + R"(","nError":5,"oParams":{}})");
      ++m_nAnswered;
    }
  }

  HudManager& Hud() { return *HudManager::instance(); }
  GameStateMachine& Machine() { return GameSingleton::instance()->gameStateMachine(); }
  // Enters the hub with a fresh state and an empty call list, so what a test reads belongs to this
  // entry. The returned state lets a test question it later.
  std::shared_ptr<GameMainPlaceState> EnterHub() {
    Script().calls.clear();
    auto hub = std::make_shared<GameMainPlaceState>();
    Machine().ChangeState(hub);
    return hub;
  }
  RecordingPopup* Popup(NoMainPlacePopup ePopup) {
    engine::GameObject* popup = Hud().GetNoMainPlacePopupObject(ePopup);
    // A popup that was built but is closed counts as absent, so callers get null for it.
    return popup != nullptr && popup->activeSelf() ? popup->GetComponent<RecordingPopup>() : nullptr;
  }
  // Names the open popups, those outside the buildings first. Comparing the whole list also
  // catches a popup that nobody expected.
  std::vector<std::string> OpenPopups() {
    std::vector<std::string> open;
    for (auto ePopup : qvEnumValueList<NoMainPlacePopup>)
      if (Hud().IsNoMainPlacePopupShown(ePopup)) open.emplace_back(qvEnumName(ePopup));
    for (auto eBatiment : qvEnumValueList<Batiment>)
      if (engine::GameObject* p = Hud().GetPopupObject(eBatiment); p != nullptr && p->activeSelf())
        open.emplace_back(qvEnumName(eBatiment));
    return open;
  }
  // Builds the begin and end fields as offsets from m_now: Range(5, 60) begins 5 s after it and
  // ends 60 s after it.
  std::string Range(std::int64_t nFrom, std::int64_t nTo) {
    return R"("begin":)" + std::to_string(m_now + nFrom) + R"(,"end":)" + std::to_string(m_now + nTo);
  }
  // By default the party began 100 s ago and has 86400 s, one day, left. SetParty(5) gives one
  // that is known but has not begun.
  void SetParty(std::int64_t nFrom = -100, std::int64_t nTo = 86400) {
    PartyManager::instance()->SetupParty(qvJSON::Deserialize(R"([{"nPartyId":4,"sPartyModelId":"party_gold_00",)" +
                                                             Range(nFrom, nTo) +
                                                             R"(,"sParam":"packBundleId=ChampionPackBundle0"}])")
                                             .AsList());
  }
  void SetEvent() {
    EventManager::instance()->SetupEvent(
        qvJSON::Deserialize(R"([{"nEventId":6,"sEventModelId":"event_winter_00",)" + Range(-100, 86400) + "}]")
            .AsList());
  }
  // SetLevel(2, true) gives {"level":2,"bLevelComplete":true}.
  void SetLevel(int nLevel, bool bComplete) {
    PlayerData::instance()->levelInfos().SetupLevel(qvJSON::Deserialize(R"({"level":)" + std::to_string(nLevel) +
                                                                        R"(,"bLevelComplete":)" +
                                                                        (bComplete ? "true" : "false") + "}")
                                                        .AsObject());
  }

  engine::FakeHttpClient& m_fake = engine::FakeHttpClient::InstallOn(device());
  std::size_t m_nAnswered = 0;
  engine::EventToken m_hook;
  std::int64_t m_now = 0;
};

TEST_F(GameMainPlaceStateTest, TheStartUpEndsInTheHub) {
  // The fixture stopped at the ready account, perhaps still behind the splash, so the hub gets up
  // to 200 more frames to open.
  EXPECT_TRUE(sim().RunUntil([&] { return Machine().IsCurrentStateOfType<GameMainPlaceState>(); }, 200));
  EXPECT_TRUE(Hud().IsHudShown(GameHudType::mainPlace));
  EXPECT_TRUE(GameParams::IsPersistentSoundPlaying(GameMainPlaceState::kMainAmb));
}

// Each row makes one or more popups due, enters the hub and compares all open popups with the
// expected list. Rows with two causes show the order, since only the first may open.
TEST_F(GameMainPlaceStateTest, ThePopupChainOpensAtMostOneDuePopupInItsOrder) {
  struct Row {
    const char* sWhat;
    std::function<void()> given;
    std::vector<std::string> open;        // what is open after the hub's entry
    std::vector<std::string> hubCallsIn;  // calls the hub screen must have had
  } rows[] = {
      {"nothing due", [] {}, {}, {}},
      {"level complete", [this] { SetLevel(0, true); }, {"progression"}, {}},
      {"level complete wins over an event start",
       [this] {
         SetLevel(0, true);
         SetEvent();
       },
       {"progression"},
       {}},
      {"an event starts", [this] { SetEvent(); }, {"specialCurrency"}, {}},
      {"a party starts", [this] { SetParty(); }, {"specialEventStart"}, {"AskCastle"}},
      {"the party's golden ticket",
       [this] {
         // The ticket comes after the party's start popup in the chain. The start is therefore
         // marked as announced first, or it would open instead.
         SetParty();
         PlayerData::instance()->CheckShowPartyStartPopup();  // its start was announced before
         PlayerData::instance()->playerShopData().SetAvailableBundlePack("ChampionPackBundle0");
         PlayerData::instance()->SetPartyGoldenTicketInform();
       },
       {"GoldenTicketPopup"},
       {}},
      {"a pending popup", [this] { SetLevel(2, false); }, {"RatePopup"}, {}},
      {"a tutorial popup opened by the hub stops the chain",
       [this] {
         // The complete level alone would open the progression popup, so the empty list shows that
         // the hub's answer stopped the chain.
         SetLevel(0, true);
         Script().bTutorialPopup = true;
       },
       {},
       {}},
      {"a popup already open: nothing else opens",
       [this] {
         // Here both the completed level and the pending popup are due, and neither may open over
         // the one already shown.
         SetLevel(2, true);
         Hud().ShowNoMainPlacePopup(NoMainPlacePopup::InfoPopup, false);
       },
       {"InfoPopup"},
       {}},
  };
  for (const Row& row : rows) {
    // The one-shot checks remember what they announced: each row starts from nothing announced.
    Script() = {};
    // These fields remember what was already announced, with -1 for nothing. Without the reset, a
    // party or event with the same id as in an earlier row would stay silent.
    PlayerData::instance()->m_bHasRatePopupShown = false;
    PlayerData::instance()->m_nLastEventInformId = -1;
    PlayerData::instance()->m_nLastPartyStartInformId = -1;
    PlayerData::instance()->m_nPartyHaveToGoldenTicketInformId = -1;
    PlayerData::instance()->m_nLastPartyGoldenTicketInformId = -1;
    PlayerData::instance()->m_nPartyGoldenTicketDay = -1;
    // Empty lists end the party and the event of the row before.
    PartyManager::instance()->SetupParty(qvJSON::Deserialize("[]").AsList());
    EventManager::instance()->SetupEvent(qvJSON::Deserialize("[]").AsList());
    SetLevel(0, false);
    row.given();
    EnterHub();
    EXPECT_EQ(OpenPopups(), row.open) << row.sWhat;
    for (const auto& sCall : row.hubCallsIn) {
      bool bSeen = false;
      // Compares only the end, because the prefix depends on the look: a running party has the
      // night screen, so its call is "night:AskCastle".
      for (const auto& c : Script().calls) bSeen = bSeen || c.ends_with(":" + sCall);
      EXPECT_TRUE(bSeen) << row.sWhat << ": " << sCall;
    }
    // Null in the rows where this popup is not open, so the check applies just where it is. The
    // count of 1 shows that it was filled once.
    if (RecordingPopup* popup = Popup(NoMainPlacePopup::specialCurrency)) {
      EXPECT_EQ(popup->nSetup, 1) << row.sWhat;
    }
    if (RecordingPopup* popup = Popup(NoMainPlacePopup::GoldenTicketPopup)) {
      EXPECT_EQ(popup->sItemId, "ChampionPackBundle0") << row.sWhat;
    }
    // Everything closed again for the next row.
    for (auto ePopup : qvEnumValueList<NoMainPlacePopup>) Hud().HideNoMainPlacePopup(ePopup, false);
    for (auto eBatiment : qvEnumValueList<Batiment>) Hud().HideDirectlyPopup(eBatiment);
    // One frame between the rows, so the next entry starts after the closing.
    Step();
  }
}

TEST_F(GameMainPlaceStateTest, ANewPlayersHubFallsFirstAndIsReadyOnlyAtTheEndOfTheFall) {
  // The battle's sound is playing when the hub is entered, so the test can see when it is
  // replaced.
  GameParams::PlayPersistentSoundStatic(GameMainPlaceState::kVersusAmb);
  PlayerData::instance()->bIsNewPlayer(true);
  EnterHub();
  // The whole list is compared: after the start of the fall nothing more may be asked of the hub
  // until the fall ends.
  EXPECT_EQ(Script().calls, (std::vector<std::string>{"day:CheckTutorialBatiments", "day:SetNewPlayer",
                                                      "day:HideConstructionFx", "day:PlayFallAnimation"}));
  // Cleared on entry already, so the next entry does not play the fall again.
  EXPECT_FALSE(PlayerData::instance()->bIsNewPlayer());
  EXPECT_FALSE(GameParams::IsPersistentSoundPlaying(GameMainPlaceState::kMainAmb)) << "not before the fall ends";
  auto* hub = Hud().GetHud<FakeHub>(GameHudType::mainPlace);
  ASSERT_TRUE(hub->fall);
  // Ends the fall by hand. This has to swap the sounds and finish the setup, whose last call is
  // SetHeaderCallback.
  hub->fall();
  EXPECT_FALSE(GameParams::IsPersistentSoundPlaying(GameMainPlaceState::kVersusAmb));
  EXPECT_TRUE(GameParams::IsPersistentSoundPlaying(GameMainPlaceState::kMainAmb));
  EXPECT_EQ(Script().calls.back(), "day:SetHeaderCallback");
}

TEST_F(GameMainPlaceStateTest, APartyStartingInTheHubSwapsTheLookBehindTheCurtain) {
  EnterHub();
  ASSERT_TRUE(Hud().IsHudShown(GameHudType::mainPlace));
  // The party begins after 5 s, but the hub notices it only at its check after 10 s.
  SetParty(5);  // the list arrives before the party begins
  sim().RunFor(9.5);
  EXPECT_FALSE(Hud().IsHudShown(GameHudType::genericTransition)) << "checked every 10 s";
  // 9.5 s and 0.6 s make 10.1 s, just past the check.
  sim().RunFor(0.6);
  ASSERT_TRUE(Hud().IsHudShown(GameHudType::genericTransition));
  EXPECT_TRUE(Hud().IsHudShown(GameHudType::mainPlace)) << "the hub changes behind a closed curtain";
  // Two seconds let the curtain close, the screens change and the curtain open again.
  sim().RunFor(2);
  EXPECT_FALSE(Hud().IsHudShown(GameHudType::mainPlace));
  EXPECT_TRUE(Hud().IsHudShown(GameHudType::mainPlaceNight));
  EXPECT_FALSE(Hud().IsHudShown(GameHudType::genericTransition));
  // The party's popup follows the swap, as it would after a new entry.
  EXPECT_EQ(OpenPopups(), std::vector<std::string>{"specialEventStart"});
}

TEST_F(GameMainPlaceStateTest, ThePeriodicCheckWaitsWhileAPopupIsOpenAndRunsOnTheFirstFreeFrame) {
  EnterHub();
  Hud().ShowNoMainPlacePopup(NoMainPlacePopup::InfoPopup, false);
  SetParty(5);
  // 14 s is past the check at 10 s and past the party's start, so only the open popup can be
  // holding the curtain back.
  sim().RunFor(14);
  EXPECT_FALSE(Hud().IsHudShown(GameHudType::genericTransition));
  Hud().HideNoMainPlacePopup(NoMainPlacePopup::InfoPopup, false);
  Step();
  EXPECT_TRUE(Hud().IsHudShown(GameHudType::genericTransition)) << "its time has passed: the first free frame runs it";
}

TEST_F(GameMainPlaceStateTest, AtMostOneDuelInvitationPerStay) {
  // Builds a list with one pending duel; the different ids make each call a new invitation.
  auto duels = [](int nId) {
    return qvJSON::Deserialize(R"([{"nDuelId":)" + std::to_string(nId) + R"(,"nHostId":12}])").AsList();
  };
  auto hub = EnterHub();
  Hud().ShowPopup(Batiment::shop);
  PlayerData::instance()->SetDuels(duels(1));
  // The invitation is held back while a building's popup is open. This does not use up the one of
  // this stay, since duel 2 still shows below.
  EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::duel)) << "not over the shop";
  Hud().HideDirectlyPopup(Batiment::shop);
  // An empty list reaches the hub as a change too, and must open nothing.
  PlayerData::instance()->SetDuels(qvJSON::Deserialize("[]").AsList());
  EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::duel));
  PlayerData::instance()->SetDuels(duels(2));
  EXPECT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::duel));
  EXPECT_TRUE(hub->bIsShowingDuel());
  Hud().HideNoMainPlacePopup(NoMainPlacePopup::duel, false);
  // The popup is closed and a new duel is there, so only the limit of the stay keeps it from
  // showing.
  PlayerData::instance()->SetDuels(duels(3));
  EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::duel)) << "one per stay";
  // A new stay may show one again; the old stay no longer listens.
  EnterHub();
  PlayerData::instance()->SetDuels(duels(4));
  EXPECT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::duel));
}

// The duel popup fills itself from the battle context, and its answer names that duel: the
// invitation records the first pending duel, as the guest, before the popup opens.
TEST_F(GameMainPlaceStateTest, TheInvitationRecordsTheFirstPendingDuelAsGuest) {
  EnterHub();
  const auto battle = BattleContext::instance();
  PlayerData::instance()->SetDuels(
      qvJSON::Deserialize(R"([{"nDuelId":7,"nHostId":12},{"nDuelId":8,"nHostId":13}])").AsList());
  // No step in between: the popup opens while SetDuels() runs.
  ASSERT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::duel));
  EXPECT_TRUE(battle->isFriendDuel());
  EXPECT_FALSE(battle->isFriendDuelHost());
  // The values of the first entry, 7 and 12; the second duel, 8 from 13, is left alone.
  EXPECT_EQ(battle->nFriendDuelId(), 7);
  EXPECT_EQ(battle->nFriendDuelOpponentId(), 12);
}

TEST_F(GameMainPlaceStateTest, ALeftHubIgnoresItsCurtainAndItsCallbacks) {
  auto hub = EnterHub();
  SetParty(5);
  // Just past the check at 10 s, while the curtain is still closing and the change of screens is
  // yet to come.
  sim().RunFor(10.1);
  ASSERT_TRUE(Hud().IsHudShown(GameHudType::genericTransition));
  // The game leaves the hub while the curtain closes (without resetting it).
  Hud().bHideMainPlace(false);
  // The curtain itself goes on, so its callback will find a state that is no longer the current
  // one.
  Machine().ChangeState(std::make_shared<GameWaitState>());
  // Emptied after the change of state, so that what is recorded from here on would come from the
  // state that was left.
  Script().calls.clear();
  sim().RunFor(2);
  EXPECT_FALSE(Hud().IsHudShown(GameHudType::mainPlaceNight)) << "the left state changes no HUD";
  EXPECT_TRUE(Script().calls.empty());
  // Sets off by hand what the closing of a popup does; a hook that was still set would call the
  // hub screen and leave an entry in the list.
  Hud().OnPopupHide();
  EXPECT_TRUE(Script().calls.empty()) << "its popup hook was cleared";
}

TEST_F(GameMainPlaceStateTest, LeavingForABattleKeepsTheHubBehindTheMatchMakingScreen) {
  EnterHub();
  ASSERT_TRUE(Hud().IsHudShown(GameHudType::mainPlace));
  // Tells the state to leave the hub screen visible on its way out; the sound stops regardless.
  Hud().bHideMainPlace(false);
  Machine().ChangeState(std::make_shared<GameWaitState>());
  EXPECT_TRUE(Hud().IsHudShown(GameHudType::mainPlace));
  EXPECT_FALSE(GameParams::IsPersistentSoundPlaying(GameMainPlaceState::kMainAmb));
  EnterHub();  // sets the flag again
  // The same change with the flag back at its default hides the screen, which shows that the flag
  // lasts for one departure only.
  Machine().ChangeState(std::make_shared<GameWaitState>());
  EXPECT_FALSE(Hud().IsHudShown(GameHudType::mainPlace));
}

}  // namespace
