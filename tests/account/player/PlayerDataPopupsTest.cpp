/*
 * Checks when PlayerData says that an advert, alert, reminder or popup is due, and that it
 * remembers what was shown. Tests move a simulated clock, play battles and set the current party,
 * event, offer or level, then ask PlayerData. Asking often changes the answer: the Check methods
 * and HasPopupToShow record what they report as shown, so a second call gives the next state.
 * Restart rebuilds PlayerData from the store, which separates remembered values from those held
 * only in memory.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/design/TutorialManager.h"
#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "account/social/FacebookManager.h"
#include "engine/social/SocialSdkStandIn.h"
#include "tests/account/backend/RecordingBackendHost.h"
#include "tests/testing/Testing.h"
#include "toolkit/json/qvJSON.h"

namespace {

constexpr std::int64_t DAY = 86400;
// 2026-03-10 12:00 UTC.
constexpr std::int64_t NOON = 1773144000;

class PlayerDataPopupsTest : public testing_support::DeviceTest {
 protected:
  // m_data is initialised before this body runs, but it is loaded only after the clock stands at
  // NOON, so no test depends on the real time.
  PlayerDataPopupsTest() {
    sim().clock().SetUtcSeconds(NOON);
    m_data->Load();
  }

  PlayerData& data() { return *m_data; }
  // A fresh start of the game on this device: the mirror is read back from the store.
  void Restart() {
    // The singleton is dropped and made anew, and m_data must be pointed at the new one. Only
    // stored values come back: offers and levels must be given again, while the party and event
    // managers are left as they were.
    PlayerData::DestroyInstance();
    m_data = PlayerData::instance();
    m_data->Load();
  }

  // Builds one party in the JSON form the manager is given. sParam goes in unescaped, so it must
  // not contain quotes or backslashes.
  static std::string PartyEntry(int nId, const std::string& sParam, std::int64_t nBegin, std::int64_t nEnd) {
    return R"({"nPartyId":)" + std::to_string(nId) + R"(,"sPartyModelId":"gold","begin":)" + std::to_string(nBegin) +
           R"(,"end":)" + std::to_string(nEnd) + R"(,"sParam":")" + sParam + R"("})";
  }
  // The party runs from 30 days before NOON to 30 days after it, so the clock moves made with a
  // party, at most five days, stay within it.
  void SetParty(int nId, const std::string& sParam = "") {
    PartyManager::instance()->SetupParty(
        qvJSON::Deserialize("[" + PartyEntry(nId, sParam, NOON - 30 * DAY, NOON + 30 * DAY) + "]").AsList());
  }
  // Same window as SetParty, so an event does not run out when a test moves the clock.
  void SetEvent(int nId, const std::string& sModel) {
    EventManager::instance()->SetupEvent(qvJSON::Deserialize(R"([{"nEventId":)" + std::to_string(nId) +
                                                             R"(,"sEventModelId":")" + sModel + R"(","begin":)" +
                                                             std::to_string(NOON - 30 * DAY) + R"(,"end":)" +
                                                             std::to_string(NOON + 30 * DAY) + "}]")
                                             .AsList());
  }
  // Replaces the bundle on offer; an empty string leaves none.
  void Offer(const std::string& sBundle) { data().playerShopData().SetAvailableBundlePack(sBundle); }

  std::shared_ptr<PlayerData> m_data = PlayerData::instance();
};

TEST_F(PlayerDataPopupsTest, AdvertEveryThreeBattlesOrTwelveHours) {
  EXPECT_TRUE(data().IsAdReward());  // a fresh start may offer one at once
  data().UpdateNextAdReward();
  EXPECT_EQ(data().m_adRewardTimer, static_cast<std::uint32_t>(NOON));
  // Battles 1 and 2 after the last advert are too few and the clock has not moved, so neither
  // condition holds. The third battle opens the gate.
  for (int n = 0; n < 2; ++n) {
    data().AddOneBattleStat();
    EXPECT_FALSE(data().IsAdReward()) << n;
  }
  data().AddOneBattleStat();
  EXPECT_TRUE(data().IsAdReward());
  EXPECT_EQ(device().preferences().GetInt("nBattlePlayed", -1), 3);

  // Starts both waits again at three battles. No battle follows, so only time can open the gate:
  // exactly 43200 seconds, 12 hours, is not yet enough, and one second more is.
  data().UpdateNextAdReward();
  sim().clock().SetUtcSeconds(NOON + 43200);
  EXPECT_FALSE(data().IsAdReward());
  sim().clock().SetUtcSeconds(NOON + 43201);
  EXPECT_TRUE(data().IsAdReward());
}

TEST_F(PlayerDataPopupsTest, NoAdvertDuringATutorialStep) {
  TutorialManager::LoadXml(R"(<TUTORIALS><TUTORIAL sId="T1" endTuto="endGame" nextTuto=""/></TUTORIALS>)");
  data().DeserializeDatas("sTutoId:T1");
  // Ten days would satisfy the time condition by far, so the refusal can only come from the
  // running tutorial step.
  sim().clock().SetUtcSeconds(NOON + 10 * DAY);
  EXPECT_FALSE(data().IsAdReward());
}

TEST_F(PlayerDataPopupsTest, AdvertThresholdsSurviveARestartButTheBattleGateReopens) {
  data().UpdateNextAdReward();
  EXPECT_FALSE(data().IsAdReward());
  // The time of the last advert is restored, but the battle threshold is not read back. With no
  // battle played and the clock unmoved, the advert is due again only because of that.
  Restart();
  EXPECT_TRUE(data().IsAdReward());
  EXPECT_EQ(data().m_adRewardTimer, static_cast<std::uint32_t>(NOON));
}

TEST_F(PlayerDataPopupsTest, WelcomeAlertWaitsForItsBattleCount) {
  data().AddOneBattleStat();
  EXPECT_FALSE(data().IsWelcomeAlertAvailable());  // not armed
  // The argument counts from the battles already played: 1 + 2 = 3. The second battle is therefore
  // too early and the third makes the alert due.
  data().SetWelcomePackAlert(2);
  EXPECT_EQ(data().m_nWelcomePackAlert, 3);
  data().AddOneBattleStat();
  EXPECT_FALSE(data().IsWelcomeAlertAvailable());
  data().AddOneBattleStat();
  EXPECT_TRUE(data().IsWelcomeAlertAvailable());
  // Both the battle count and the alert threshold are stored, so the alert is still due in the
  // next run.
  Restart();
  EXPECT_TRUE(data().IsWelcomeAlertAvailable());
  // A bundle on offer holds the welcome alert back even though its battle count has been reached.
  Offer("KidsBundle");
  EXPECT_FALSE(data().IsWelcomeAlertAvailable());
}

TEST_F(PlayerDataPopupsTest, PartyAndEventStartShowOncePerIdAcrossRestarts) {
  EXPECT_FALSE(data().CheckShowPartyStartPopup());  // no party at all
  EXPECT_FALSE(data().CheckShowEventStartPopup());
  SetParty(5);
  SetEvent(8, "winter");
  EXPECT_TRUE(data().CheckShowPartyStartPopup());
  EXPECT_FALSE(data().CheckShowPartyStartPopup());
  EXPECT_TRUE(data().CheckShowEventStartPopup());
  EXPECT_FALSE(data().CheckShowEventStartPopup());
  // The managers still hold party 5 and event 8, so silence after the restart shows that both ids
  // were stored.
  Restart();
  EXPECT_FALSE(data().CheckShowPartyStartPopup());
  EXPECT_FALSE(data().CheckShowEventStartPopup());
  // What is remembered is the id last shown. A new id is announced again, even for the event model
  // already seen.
  SetParty(6);
  SetEvent(9, "winter");
  EXPECT_TRUE(data().CheckShowPartyStartPopup());
  EXPECT_TRUE(data().CheckShowEventStartPopup());
}

TEST_F(PlayerDataPopupsTest, GoldenTicketOncePerLocalDayPerArmedParty) {
  Offer("ChampionPackBundle0");
  SetParty(5, "packBundleId=ChampionPackBundle0");
  EXPECT_FALSE(data().CheckShowPartyGoldenTicketInform());  // not armed
  // Arming works here because the party's packBundleId equals the bundle on offer. It stores the
  // party's id, which the check compares with the running party.
  data().SetPartyGoldenTicketInform();
  EXPECT_EQ(data().m_nPartyHaveToGoldenTicketInformId, 5);
  EXPECT_TRUE(data().CheckShowPartyGoldenTicketInform());
  EXPECT_FALSE(data().CheckShowPartyGoldenTicketInform());
  sim().clock().SetUtcSeconds(NOON + 11 * 3600);  // 23:00 UTC, the same day
  EXPECT_FALSE(data().CheckShowPartyGoldenTicketInform());
  // 23:00 UTC on 10 March becomes 01:00 on 11 March with the two-hour offset, so the day rule
  // follows the device's local date.
  sim().clock().SetLocalOffsetSeconds(2 * 3600);  // but already tomorrow on the device
  EXPECT_TRUE(data().CheckShowPartyGoldenTicketInform());
  // The day is kept as a day of the year: 31 + 28 + 11 = 70 for 11 March 2026.
  EXPECT_EQ(data().m_nPartyGoldenTicketDay, 70);
  Restart();
  Offer("ChampionPackBundle0");  // the login hands the offer again
  EXPECT_FALSE(data().CheckShowPartyGoldenTicketInform());
  // 23:00 UTC on 11 March is 01:00 on 12 March for the device, day 71, so the reminder is due once
  // more.
  sim().clock().SetUtcSeconds(NOON + DAY + 11 * 3600);
  EXPECT_TRUE(data().CheckShowPartyGoldenTicketInform());

  // Another party is not reminded of until it is armed itself.
  sim().clock().SetUtcSeconds(NOON + 5 * DAY);
  // The day is new and the bundle matches, so only the armed id, still 5, can hold the reminder
  // back for party 6.
  SetParty(6, "packBundleId=ChampionPackBundle0");
  EXPECT_FALSE(data().CheckShowPartyGoldenTicketInform());
  data().SetPartyGoldenTicketInform();
  EXPECT_TRUE(data().CheckShowPartyGoldenTicketInform());
}

TEST_F(PlayerDataPopupsTest, GoldenTicketNeedsTheOfferThePartyOrEventPointsAt) {
  SetParty(5, "packBundleId=ChampionPackBundle0");
  // The party points at another bundle than the one on offer, so arming does nothing and the id
  // stays at -1.
  Offer("StarterPackBundle0");
  data().SetPartyGoldenTicketInform();
  EXPECT_EQ(data().m_nPartyHaveToGoldenTicketInformId, -1);
  Offer("");
  SetParty(5);  // neither side names a bundle: no match
  data().SetPartyGoldenTicketInform();
  EXPECT_EQ(data().m_nPartyHaveToGoldenTicketInformId, -1);

  EventManager::LoadXml(R"(<EVENTS>
 <EVENT sId="winter" special="winter" currency="WinterEvent"><PARAM packBundleId="WinterPackBundle0"/></EVENT>
</EVENTS>)");
  SetEvent(8, "winter");
  Offer("WinterPackBundle0");
  // Party 5 still names no bundle, but the event's packBundleId matches the offer. The event only
  // supplies the match; the id armed is the party's.
  data().SetPartyGoldenTicketInform();
  EXPECT_EQ(data().m_nPartyHaveToGoldenTicketInformId, 5);
  EXPECT_TRUE(data().CheckShowPartyGoldenTicketInform());
  // The offer changes: the armed reminder is no longer due.
  sim().clock().SetUtcSeconds(NOON + DAY);
  Offer("StarterPackBundle0");
  // A day has passed, so the once-a-day rule would allow it. The offer is compared again at each
  // check, not only when arming.
  EXPECT_FALSE(data().CheckShowPartyGoldenTicketInform());
}

// Adds a recording backend host and helpers for the popups that HasPopupToShow hands out one at a
// time in a fixed order.
class OneShotPopupTest : public PlayerDataPopupsTest {
 protected:
  OneShotPopupTest() { IBackendClientHost::Register(m_host); }

  // Every popup offered until none is left.
  std::vector<NoMainPlacePopup> Drain() {
    // Each call that returns true also marks its popup as shown, which is what ends the loop. The
    // limit of ten turns a popup that is not remembered into a failed comparison instead of an
    // endless loop.
    std::vector<NoMainPlacePopup> shown;
    NoMainPlacePopup ePopup = NoMainPlacePopup::intro;
    while (shown.size() < 10 && data().HasPopupToShow(ePopup)) shown.push_back(ePopup);
    return shown;
  }
  // The social network's stand-in keeps a session from an earlier run; the manager picks it up.
  void LogInToSocialNetwork() {
    // The kept session must be scripted before InitFB looks for one, and Step then lets the login
    // finish.
    engine::SocialSdkStandIn::InstallOn(device()).ScriptKeptSession({"fb-1", "tok-1"});
    FacebookManager::instance()->InitFB();
    Step();
  }
  void PlayBattles(int nCount) {
    for (int n = 0; n < nCount; ++n) data().AddOneBattleStat();
  }

  std::shared_ptr<backend_testing::RecordingBackendHost> m_host =
      std::make_shared<backend_testing::RecordingBackendHost>();
};

TEST_F(OneShotPopupTest, UnlimitedPackThenRatingThenSocialJoin) {
  Offer("KidsBundle");
  data().levelInfos().SetupLevel(2);
  PlayBattles(5);
  // All three rules are due at once: a bundle on offer, level 2 and five battles. The list fixes
  // their priority.
  EXPECT_EQ(Drain(), (std::vector<NoMainPlacePopup>{NoMainPlacePopup::unlimitedPack, NoMainPlacePopup::RatePopup,
                                                    NoMainPlacePopup::facebookJoin}));
  Restart();
  Offer("KidsBundle");
  // The offer and level are set again so that the conditions hold as before; an empty result then
  // comes from the stored flags.
  data().levelInfos().SetupLevel(2);
  EXPECT_TRUE(Drain().empty());  // each was remembered
}

TEST_F(OneShotPopupTest, ARuleNotDueLetsTheNextOneThrough) {
  data().m_bHasUnlimitedPackPopupShown = true;
  Offer("KidsBundle");
  data().levelInfos().SetupLevel(2);
  // The unlimited pack counts as shown already and no battle has been played, so the rating popup
  // is the only one left.
  EXPECT_EQ(Drain(), std::vector<NoMainPlacePopup>{NoMainPlacePopup::RatePopup});
}

TEST_F(OneShotPopupTest, SocialJoinAfterFiveBattlesUnlessLoggedIn) {
  data().levelInfos().SetupLevel(1);
  PlayBattles(4);
  // Starts from a value that no rule here returns, so a write to it on a false answer would be
  // noticed.
  NoMainPlacePopup ePopup = NoMainPlacePopup::duel;
  EXPECT_FALSE(data().HasPopupToShow(ePopup));
  EXPECT_EQ(ePopup, NoMainPlacePopup::duel);  // untouched
  LogInToSocialNetwork();
  ASSERT_TRUE(FacebookManager::instance()->isLoggin());
  // The fifth battle meets the count, but the session holds the popup back without using it up:
  // after the logout it is still offered.
  PlayBattles(1);
  EXPECT_TRUE(Drain().empty());
  FacebookManager::instance()->LogoutFB();
  EXPECT_EQ(Drain(), std::vector<NoMainPlacePopup>{NoMainPlacePopup::facebookJoin});
  Restart();
  EXPECT_TRUE(Drain().empty());
}

}  // namespace
