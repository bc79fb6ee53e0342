/*
 * Checks the date arithmetic of EventInfo and what EventManager answers from the backend's list.
 * The fixture loads three models and marks the first tutorial done; tests then pass lists to the
 * shared manager through SetupEvent, the login's way, or UpdateEvent, the later reply's way. An
 * answer about money needs a running event, then a known model, then a currency and rewards in it,
 * and a gap in that chain yields Count or 0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "account/party/EventManager.h"
#include "tests/account/party/PartyTestSupport.h"
#include "tests/testing/Testing.h"

// The scheduled special events of the backend and what the manager answers from them.
namespace {

using party_testing::EventEntry;
using party_testing::JsonList;
using party_testing::SetTutorialState;
using Currency = GameItem::Currency;

// "winter" is complete, "halloween" has a skin but no currency, and "unpaid" has a currency but no
// rewards, so each gap can be tested alone.
constexpr const char* MODELS = R"(<EVENTS>
 <EVENT sId="winter" special="winter" currency="WinterEvent">
  <REWARDS defeat="10" victory="30" championDefeat="15" championVictory="50"/>
 </EVENT>
 <EVENT sId="halloween" special="halloween"></EVENT>
 <EVENT sId="unpaid" currency="WinterEvent"></EVENT>
</EVENTS>)";

class EventManagerTest : public testing_support::DeviceTest {
 protected:
  // The joker flag stays false on purpose: unlike a party, an event does not wait for it.
  EventManagerTest() {
    EventManager::LoadXml(MODELS);
    SetTutorialState(true, false);
  }

  std::uint32_t Now() { return device().time().UtcNowSeconds(); }
  void Setup(const std::string& sEntries) { m_manager->SetupEvent(JsonList("[" + sEntries + "]")); }
  // The window is ten seconds either way, so moving the clock further than that ends the event. Id
  // 3 is what the bad-entry test looks for afterwards.
  void SetupRunning(std::string_view sModel) { Setup(EventEntry(3, sModel, Now() - 10, Now() + 10)); }

  // Initialised after the DeviceTest base and before the constructor body, so the manager is
  // obtained before the models are loaded.
  std::shared_ptr<EventManager> m_manager = EventManager::instance();
};

TEST_F(EventManagerTest, BothEndsOfTheEventAreInside) {
  EventInfo event;
  event.m_dateBegin = 1000;
  event.m_dateEnd = 2000;
  // A remaining time of 0 does not mean the event is over: it is 0 at 2000, when the event still
  // runs, and also at 999, before it begins.
  const struct {
    std::uint32_t nDate;
    bool bRunning;
    std::uint32_t nUntilStart;
    std::uint32_t nRemain;
  } cases[] = {{999, false, 1, 0}, {1000, true, 0, 1000}, {2000, true, 0, 0}, {2001, false, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(event.IsEventRunning(c.nDate), c.bRunning) << c.nDate;
    EXPECT_EQ(event.GetTimeUntilStart(c.nDate), c.nUntilStart) << c.nDate;
    EXPECT_EQ(event.GetRemainTime(c.nDate), c.nRemain) << c.nDate;
  }
}

TEST_F(EventManagerTest, AnEntryIsReadWithDatesAfter2038) {
  // Both dates exceed the signed 32-bit maximum of 2147483647 but fit an unsigned one. The empty
  // object after them must still become an entry, with id 0.
  Setup(EventEntry(12, "winter", 3000000000u, 4000000000u) + ",{}");
  ASSERT_EQ(m_manager->eventList().size(), 2u);
  const EventInfo& event = *m_manager->GetCurrentEvent();
  EXPECT_EQ(event.m_nEventId, 12);
  EXPECT_EQ(event.m_sEventModelId, "winter");
  EXPECT_EQ(event.m_dateBegin, 3000000000u);
  EXPECT_EQ(event.m_dateEnd, 4000000000u);
  EXPECT_EQ(m_manager->eventList()[1]->m_nEventId, 0);
  // Halfway between the two dates, so a comparison in signed 32 bits would go wrong here.
  sim().clock().SetUtcSeconds(3500000000);
  EXPECT_TRUE(m_manager->IsEvent());
}

TEST_F(EventManagerTest, TheEndDateIsDayAndMonthInUtc) {
  // The pairs sit on midnight: one second less turns 01/03 into 28/02, as 2027 is no leap year.
  // 2100 is not one either, so a plain every-four-years rule would print 29/02 for that row.
  const struct {
    std::uint32_t nEnd;
    const char* sText;
  } cases[] = {{1803859200u, "01/03"},                                                  // 2027-03-01 00:00:00
               {1803859199u, "28/02"}, {1798761599u, "31/12"}, {1835438400u, "29/02"},  // a leap day
               {4107542400u, "01/03"},  // 2100, past the signed 32-bit range
               {0u, "01/01"}};
  for (const auto& c : cases) {
    EventInfo event;
    event.m_dateEnd = c.nEnd;
    EXPECT_EQ(event.GetEndDateString(), c.sText) << c.nEnd;
  }
  // Five hours west, the same instant is still 28 February at 19:00, so a conversion to local time
  // would show.
  sim().clock().SetLocalOffsetSeconds(-5 * 3600);
  EventInfo event;
  event.m_dateEnd = 1803859200u;
  EXPECT_EQ(event.GetEndDateString(), "01/03") << "the device's time zone does not count";
}

TEST_F(EventManagerTest, AnEventRunsOnlyAfterTheFirstTimeTutorial) {
  SetupRunning("winter");
  EXPECT_TRUE(m_manager->IsEvent()) << "no joker tutorial needed";
  // The flags are swapped: a finished joker tutorial cannot stand in for the first one.
  SetTutorialState(false, true);
  EXPECT_FALSE(m_manager->IsEvent());
  EXPECT_EQ(m_manager->GetCurrentSpecialCurrency(), Currency::Count);
  // The first flag is restored so that only the begin date, one second ahead, keeps the event from
  // running.
  SetTutorialState(true, false);
  Setup(EventEntry(3, "winter", Now() + 1, Now() + 10));
  EXPECT_FALSE(m_manager->IsEvent());
}

TEST_F(EventManagerTest, TheRunningEventPaysItsCurrencyPerResult) {
  SetupRunning("winter");
  EXPECT_EQ(m_manager->GetCurrentSpecialCurrency(), Currency::WinterEvent);
  const std::pair<BattleResultType, int> rewards[] = {{BattleResultType::defeat, 10},
                                                      {BattleResultType::victory, 30},
                                                      {BattleResultType::championDefeat, 15},
                                                      {BattleResultType::championVictory, 50}};
  for (const auto& [result, nAdd] : rewards) EXPECT_EQ(m_manager->GetCurrentCurrencyAdd(result), nAdd);
  // 9 lies outside the four results, so the reward lookup has to check its range before it reads.
  EXPECT_EQ(m_manager->GetCurrentCurrencyAdd(static_cast<BattleResultType>(9)), 0) << "no such result";
}

TEST_F(EventManagerTest, NoEventNoModelOrNoRewardsPayNothing) {
  // A null list counts as an empty one.
  m_manager->SetupEvent(nullptr);
  EXPECT_EQ(m_manager->GetCurrentEvent(), nullptr);
  EXPECT_EQ(m_manager->GetCurrentSpecialCurrency(), Currency::Count);
  EXPECT_EQ(m_manager->GetCurrentCurrencyAdd(BattleResultType::victory), 0);

  // All three run, yet pay nothing: no currency, no rewards, no model. Only "unpaid" still names
  // its currency.
  const struct {
    const char* sModel;
    Currency eCurrency;
  } cases[] = {{"halloween", Currency::Count}, {"unpaid", Currency::WinterEvent}, {"gone", Currency::Count}};
  for (const auto& c : cases) {
    SetupRunning(c.sModel);
    EXPECT_TRUE(m_manager->IsEvent()) << c.sModel;
    EXPECT_EQ(m_manager->GetCurrentSpecialCurrency(), c.eCurrency) << c.sModel;
    EXPECT_EQ(m_manager->GetCurrentCurrencyAdd(BattleResultType::victory), 0) << c.sModel;
  }
}

// SetupEvent records at once that an event is running. UpdateEvent replaces the list but leaves
// that record, so the two disagree until the status check.
TEST_F(EventManagerTest, TheLoginIsNoChangeButTheListReplyIs) {
  SetupRunning("winter");
  EXPECT_TRUE(m_manager->bIsPreviouslyAEvent());
  m_manager->UpdateEvent(JsonList("[]"));
  EXPECT_TRUE(m_manager->bIsPreviouslyAEvent()) << "only the status check moves it";
  EXPECT_EQ(m_manager->GetCurrentEvent(), nullptr);
}

TEST_F(EventManagerTest, ABadEntryRaisesAndLeavesTheOldList) {
  SetupRunning("winter");
  // The first date is not a number. The second is above 4294967295 and must raise; cut to 32 bits
  // it would pass as 705032704.
  EXPECT_ANY_THROW(Setup(R"({"nEventId":1,"end":"tomorrow"})"));
  EXPECT_ANY_THROW(Setup(R"({"nEventId":1,"end":5000000000})"));
  // The old entry survives, so the list may be replaced only after the whole reply has been read.
  ASSERT_EQ(m_manager->eventList().size(), 1u);
  EXPECT_EQ(m_manager->GetCurrentEvent()->m_nEventId, 3);
}

}  // namespace
