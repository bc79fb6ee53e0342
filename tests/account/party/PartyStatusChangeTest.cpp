/*
 * Moves the simulated clock across the begin and end dates of a party or an event, then checks
 * what the status checks return, which backend methods are posted and how often the shop's change
 * callback fires. SetUp loads one model for each manager and logs in before a test schedules its
 * entry with dates relative to Now(). The manager singletons hold the state that a later check is
 * compared with, so the order of setup, clock and check is what each test is about.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "tests/account/backend/BackendClientFixture.h"
#include "tests/account/party/PartyTestSupport.h"

// The hub's periodic check of whether a party or an event has begun or ended, with the backend
// client on the device's manual clock.
namespace {

using party_testing::EventEntry;
using party_testing::JsonList;
using party_testing::PartyEntry;
using party_testing::SetTutorialState;

class PartyStatusChangeTest : public backend_testing::BackendClientTest {
 protected:
  void SetUp() override {
    PartyManager::LoadXml(R"(<PARTIES><PARTY sId="champ" type="champion"></PARTY></PARTIES>)");
    EventManager::LoadXml(R"(<EVENTS><EVENT sId="winter" special="winter"></EVENT></EVENTS>)");
    SetTutorialState(true, true);
    LogIn();
    // Hooked last, so shop changes raised during the login stay out of m_nShopChanges and the
    // tests can expect exact totals.
    m_player->playerShopData().m_onShopChange.Add([this] { ++m_nShopChanges; });
  }

  std::uint32_t Now() { return device().time().UtcNowSeconds(); }
  // A running total for the whole test, not the number since the last call.
  std::size_t CountPosted(const std::string& sMethod) const {
    const auto methods = MethodsPosted();
    return static_cast<std::size_t>(std::count(methods.begin(), methods.end(), sMethod));
  }
  // The hub's check, answered by the backend when it asks for the list.
  bool CheckParty() {
    // The reply is queued before the check, so it is ready when the request goes out; the result
    // is taken before Pump() delivers it.
    Answer("party.updatePartyList", 0, R"({"party":[],"events":[]})");
    const bool bChanged = m_parties->IsPartyStatusChange();
    Pump();
    return bChanged;
  }

  std::shared_ptr<PlayerData> m_player = PlayerData::instance();
  std::shared_ptr<PartyManager> m_parties = PartyManager::instance();
  std::shared_ptr<EventManager> m_events = EventManager::instance();
  int m_nShopChanges = 0;
};

TEST_F(PartyStatusChangeTest, APartyThatBeginsAsksForTheListOnceAndTellsTheShop) {
  m_parties->SetupParty(JsonList("[" + PartyEntry(5, "champ", Now() + 60, Now() + 600) + "]"));
  EXPECT_FALSE(m_parties->IsPartyStatusChange());
  EXPECT_EQ(CountPosted("party.updatePartyList"), 0u);

  // The party begins at 60, so 61 is one second inside it, far from its end at 600.
  sim().RunFor(61);
  EXPECT_TRUE(CheckParty());
  EXPECT_EQ(CountPosted("party.updatePartyList"), 1u);
  EXPECT_EQ(m_nShopChanges, 1);
  EXPECT_TRUE(m_parties->bIsPreviouslyAParty());

  EXPECT_FALSE(m_parties->IsPartyStatusChange()) << "the change is reported once";
  sim().RunFor(30);
  EXPECT_FALSE(m_parties->IsPartyStatusChange());
  Pump();
  EXPECT_EQ(CountPosted("party.updatePartyList"), 1u);
  EXPECT_EQ(m_nShopChanges, 1);
  EXPECT_EQ(CountPosted("party.checkRankPreviousParty"), 0u) << "no party has ended";
}

TEST_F(PartyStatusChangeTest, APartyThatEndsAsksForTheRanksOfItFiveMinutesLater) {
  m_bdd.StartRoutine(m_player->PlayerDataRoutine());
  m_parties->SetupParty(JsonList("[" + PartyEntry(5, "champ", Now() - 60, Now() + 30) + "]"));
  // Setting up a party that is already running marks it as known at once, so only its end counts
  // as a change.
  ASSERT_TRUE(m_parties->bIsPreviouslyAParty()) << "the login's party is no change";

  sim().RunFor(31);
  EXPECT_TRUE(CheckParty());
  EXPECT_EQ(CountPosted("party.updatePartyList"), 1u);
  EXPECT_EQ(m_nShopChanges, 1);

  // The end was noticed at 31, so five minutes later is 331: this run stops at 326, and the next
  // one, to 336, crosses it.
  sim().RunFor(295);
  EXPECT_EQ(CountPosted("party.checkRankPreviousParty"), 0u) << "too early";
  Answer("party.checkRankPreviousParty", 0);
  sim().RunFor(10);
  EXPECT_EQ(CountPosted("party.checkRankPreviousParty"), 1u);
  // Longer than another five minutes, so a request that repeated itself would show up in the
  // count.
  sim().RunFor(400);
  EXPECT_EQ(CountPosted("party.checkRankPreviousParty"), 1u) << "asked once";
  EXPECT_EQ(CountPosted("party.updatePartyList"), 1u);
}

TEST_F(PartyStatusChangeTest, AnEventThatBeginsOrEndsRefreshesTheShopWithoutAskingTheBackend) {
  m_events->SetupEvent(JsonList("[" + EventEntry(2, "winter", Now() + 20, Now() + 40) + "]"));
  // Taken after the login and the setup, so the last comparison covers only what the checks post.
  const std::size_t nPosts = PostCount();
  EXPECT_FALSE(m_events->IsEventStatusChange());

  sim().RunFor(21);
  EXPECT_TRUE(m_events->IsEventStatusChange());
  EXPECT_FALSE(m_events->IsEventStatusChange());
  EXPECT_EQ(m_nShopChanges, 1);

  // The clock is now at 41, one second past the event's end at 40.
  sim().RunFor(20);
  EXPECT_TRUE(m_events->IsEventStatusChange());
  EXPECT_FALSE(m_events->bIsPreviouslyAEvent());
  EXPECT_EQ(m_nShopChanges, 2);
  Pump();
  EXPECT_EQ(PostCount(), nPosts);
}

}  // namespace
