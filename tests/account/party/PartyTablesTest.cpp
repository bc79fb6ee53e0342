/*
 * Loads short XML texts into the model tables of the party and event managers and checks what
 * GetPartyData and GetEventData then return. A successful LoadXml replaces the whole table, while
 * a failing one raises and leaves the former table in place. Inside a model, a missing child
 * element gives an optional without a value, and a repeated one replaces what the earlier one set.
 * The models are kept apart from the scheduled entries that the manager instance holds, so loading
 * one does not clear the other.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "tests/account/design/DesignTableFixture.h"
#include "toolkit/json/qvJSON.h"

// The party and event model tables as the start-up reads them.
namespace {

using design_testing::FailsNaming;
using PartyType = PartyManager::PartyType;
using SpecialEvent = PartyData::partySpecialEvent;
using Currency = GameItem::Currency;

class PartyTablesTest : public design_testing::DesignTableTest {};

// p_champ carries parameters, steps and ranks, among them a rank without items, while p_bare has
// no children at all. The ids are deliberately not in alphabetical order, which lets a test tell
// file order from sorted order.
constexpr const char* CHAMPION_PARTY = R"(<PARTIES>
 <PARTY sId="p_champ" type="champion" special="winter">
  <PARAM sBanName="gold" sTitleId="" roundCount="2"/>
  <STEPS>
   <STEP scoreValue="1"><GET eType="Currency" eIndex="Virtual" nValue="100"/></STEP>
   <STEP scoreValue="5">
    <GET eType="Joker" eIndex="Relaunch" nValue="1"/><GET eType="Currency" eIndex="Real" nValue="3"/>
   </STEP>
  </STEPS>
  <REWARDS>
   <RANKREWARD nEndRank="1"><GET eType="Currency" eIndex="Real" nValue="50"/></RANKREWARD>
   <RANKREWARD nEndRank="10"></RANKREWARD>
  </REWARDS>
 </PARTY>
 <PARTY sId="p_bare"></PARTY>
</PARTIES>)";

TEST_F(PartyTablesTest, APartyModelKeepsItsTypeSkinParametersStepsAndRanksInOrder) {
  PartyManager::LoadXml(CHAMPION_PARTY);
  const auto party = PartyManager::GetPartyData("p_champ");
  ASSERT_NE(party, nullptr);
  EXPECT_EQ(party->m_type, PartyType::champion);
  EXPECT_EQ(party->m_partySpecialEvent, SpecialEvent::winter);
  EXPECT_EQ(party->GetParam("sBanName"), "gold");
  // Parameters stay texts: roundCount comes back as "2", and turning it into a number is left to
  // the caller.
  EXPECT_EQ(party->GetParam("roundCount"), "2");
  EXPECT_EQ(party->GetParam("sTitleId"), std::nullopt) << "an empty PARAM value is no value";
  EXPECT_EQ(party->GetParam("color"), std::nullopt);

  // ASSERT and not EXPECT, because the lines below dereference the optional and index the list,
  // which is undefined when there is nothing in them.
  ASSERT_TRUE(party->m_stepsInfos.has_value());
  ASSERT_EQ(party->m_stepsInfos->size(), 2u);
  EXPECT_EQ((*party->m_stepsInfos)[0].m_nScoreValue, 1);
  // Items keep the order of their GET elements: the Joker is first and the 3 of currency second.
  const auto& step = (*party->m_stepsInfos)[1];
  EXPECT_EQ(step.m_nScoreValue, 5);
  ASSERT_EQ(step.m_itemRewards.size(), 2u);
  EXPECT_EQ(step.m_itemRewards[0].eType(), GameItem::ItemType::Joker);
  EXPECT_EQ(step.m_itemRewards[1].nValue(), 3);

  ASSERT_TRUE(party->m_rewardInfos.has_value());
  ASSERT_EQ(party->m_rewardInfos->size(), 2u);
  EXPECT_EQ((*party->m_rewardInfos)[0].m_nEndRank, 1);
  EXPECT_EQ((*party->m_rewardInfos)[0].m_itemRewards.size(), 1u);
  // A rank without GET elements is kept with an empty item list, not dropped, so the list still
  // has two entries.
  EXPECT_EQ((*party->m_rewardInfos)[1].m_nEndRank, 10);
  EXPECT_TRUE((*party->m_rewardInfos)[1].m_itemRewards.empty());
}

TEST_F(PartyTablesTest, AModelWithoutChildrenHasNoParametersStepsOrRanks) {
  PartyManager::LoadXml(CHAMPION_PARTY);
  const auto bare = PartyManager::GetPartyData("p_bare");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->m_type, PartyType::none);
  EXPECT_EQ(bare->m_partySpecialEvent, SpecialEvent::none);
  // No element means no value, which differs from an element that is present but empty: an empty
  // REWARDS gives a list with nothing in it.
  EXPECT_FALSE(bare->m_params.has_value());
  EXPECT_FALSE(bare->m_stepsInfos.has_value());
  EXPECT_FALSE(bare->m_rewardInfos.has_value());
  // GetParam has to cope with a model that has no parameters at all and answers as it does for an
  // unknown name.
  EXPECT_EQ(bare->GetParam("sBanName"), std::nullopt);
  std::vector<std::string> ids;
  for (const auto& [sId, row] : PartyManager::PARTY_DICTIONARY()) ids.push_back(sId);
  // Sorting by id would put p_bare first, so this fails if the dictionary is exchanged for an
  // ordered map.
  EXPECT_EQ(ids, (std::vector<std::string>{"p_champ", "p_bare"})) << "file order";
}

TEST_F(PartyTablesTest, ALaterParamStepsOrRewardsElementReplacesTheEarlierOne) {
  PartyManager::LoadXml(R"(<PARTIES><PARTY sId="p">
   <PARAM sBanName="gold" color="FF0000"/><PARAM roundCount="4"/>
   <STEPS><STEP scoreValue="1"></STEP><STEP scoreValue="2"></STEP></STEPS>
   <STEPS><STEP scoreValue="7"></STEP></STEPS>
   <REWARDS><RANKREWARD nEndRank="3"></RANKREWARD></REWARDS><REWARDS></REWARDS>
  </PARTY></PARTIES>)");
  const auto party = PartyManager::GetPartyData("p");
  // The second PARAM brings a fresh set and is not merged into the first, so sBanName is gone
  // although the second element never mentions it.
  EXPECT_EQ(party->GetParam("sBanName"), std::nullopt);
  EXPECT_EQ(party->GetParam("roundCount"), "4");
  // The first STEPS had two entries and the second has one; appending would give three.
  ASSERT_EQ(party->m_stepsInfos->size(), 1u);
  EXPECT_EQ(party->m_stepsInfos->front().m_nScoreValue, 7);
  // The empty REWARDS still counts as the later element: it removes the entry for rank 3 but
  // leaves the optional set.
  ASSERT_TRUE(party->m_rewardInfos.has_value());
  EXPECT_TRUE(party->m_rewardInfos->empty());
}

TEST_F(PartyTablesTest, AModelWithoutIdIsSkippedAndAnEmptyTextGivesAnEmptyTable) {
  PartyManager::LoadXml(
      R"(<PARTIES><PARTY type="gold"><PARAM sBanName="x"/></PARTY><PARTY sId="kept"></PARTY></PARTIES>)");
  // The row without sId is passed over without an error, and reading goes on to the row after it.
  EXPECT_EQ(PartyManager::PARTY_DICTIONARY().Count(), 1u);
  EXPECT_NE(PartyManager::GetPartyData("kept"), nullptr);
  // An empty text counts as a successful load and clears the table, unlike the malformed texts of
  // the next test, which leave it as it was.
  PartyManager::LoadXml("");
  EXPECT_TRUE(PartyManager::PARTY_DICTIONARY().Empty());
}

TEST_F(PartyTablesTest, AMalformedPartyTableRaisesAndKeepsTheTableItHad) {
  PartyManager::LoadXml(R"(<PARTIES><PARTY sId="before"></PARTY></PARTIES>)");
  // Pairs a text that must fail with the fragment expected in the error. The rows cover a repeated
  // id, unknown names for type and special, and scores or ranks that are no whole number; the last
  // one leaves its PARAM open, so it fails as XML and not because of a value.
  const struct {
    const char* sXml;
    const char* sWhy;
  } cases[] = {
      {R"(<PARTIES><PARTY sId="a"></PARTY><PARTY sId="a"></PARTY></PARTIES>)", "'a' is used twice"},
      {R"(<PARTIES><PARTY sId="a" type="silver"></PARTY></PARTIES>)", "silver"},
      {R"(<PARTIES><PARTY sId="a" special="easter"></PARTY></PARTIES>)", "easter"},
      {R"(<PARTIES><PARTY sId="a"><STEPS><STEP scoreValue="ten"></STEP></STEPS></PARTY></PARTIES>)", "ten"},
      {R"(<PARTIES><PARTY sId="a"><REWARDS><RANKREWARD nEndRank="1.5"></RANKREWARD></REWARDS></PARTY></PARTIES>)",
       "1.5"},
      {R"(<PARTIES><PARTY sId="a"><PARAM x="1"></PARTY></PARTIES>)", ""},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(FailsNaming([&] { PartyManager::LoadXml(c.sXml); }, PartyManager::RESOURCE_PATH, c.sWhy)) << c.sXml;
    // Looked up after every failure, because a loader that filled the live table row by row would
    // lose "before" even when the error comes late. In the first case, for example, one valid "a"
    // row is read before the duplicate is met.
    EXPECT_NE(PartyManager::GetPartyData("before"), nullptr) << c.sXml;
  }
}

TEST_F(PartyTablesTest, TheTableLivesBesideTheScheduledParties) {
  // Scheduled before the models are loaded, since the point is that LoadXml leaves this list
  // alone. The entry has just an id, which is enough to recognise it afterwards.
  PartyManager::instance()->SetupParty(qvJSON::Deserialize(R"([{"nPartyId":4}])").AsList());
  PartyManager::LoadXml(CHAMPION_PARTY);
  ASSERT_NE(PartyManager::instance()->GetCurrentParty(), nullptr) << "loading the models keeps the backend's list";
  EXPECT_EQ(PartyManager::instance()->GetCurrentParty()->m_nPartyId, 4);
}

// ---- Events -------------------------------------------------------------------------------------

TEST_F(PartyTablesTest, AnEventModelKeepsItsSkinCurrencyParametersAndRewards) {
  EventManager::LoadXml(R"(<EVENTS>
   <EVENT sId="winter" special="winter" currency="WinterEvent">
    <PARAM shopBlasons="bls_w1|bls_w2" shopEmotes="" packBundleId="WinterPackBundle0"/>
    <REWARDS victory="20" bonus="99"/>
   </EVENT>
   <EVENT sId="plain"></EVENT>
  </EVENTS>)");
  const auto winter = EventManager::GetEventData("winter");
  ASSERT_NE(winter, nullptr);
  EXPECT_EQ(winter->m_partySpecialEvent, SpecialEvent::winter);
  EXPECT_EQ(winter->m_eventCurrency, Currency::WinterEvent);
  EXPECT_EQ(winter->GetParam("packBundleId"), "WinterPackBundle0");
  // The list is split at the bar, so "bls_w1|bls_w2" gives two ids in the order written.
  EXPECT_EQ(winter->GetBlasonsEvent(), (std::vector<std::string>{"bls_w1", "bls_w2"}));
  EXPECT_EQ(winter->GetEmotesEvent(), std::nullopt) << "an empty list is none";
  ASSERT_TRUE(winter->m_battleCurrencyRewards.has_value());
  const auto& rewards = *winter->m_battleCurrencyRewards;
  EXPECT_EQ(rewards[BattleResultType::victory], 20);
  // Results that REWARDS does not name read as 0, and the bonus attribute, which matches none of
  // the results checked here, does not make the load fail.
  EXPECT_EQ(rewards[BattleResultType::defeat], 0);
  EXPECT_EQ(rewards[BattleResultType::championDefeat], 0);
  EXPECT_EQ(rewards[BattleResultType::championVictory], 0);

  const auto plain = EventManager::GetEventData("plain");
  ASSERT_NE(plain, nullptr);
  // Count is what a missing currency attribute leaves behind. It cannot be written in the table:
  // currency="Count" is among the malformed cases below.
  EXPECT_EQ(plain->m_eventCurrency, Currency::Count) << "no currency";
  EXPECT_EQ(plain->m_partySpecialEvent, SpecialEvent::none);
  EXPECT_FALSE(plain->m_params.has_value());
  EXPECT_FALSE(plain->m_battleCurrencyRewards.has_value());
  EXPECT_EQ(plain->GetBlasonsEvent(), std::nullopt);
  // An unknown id gives null and does not raise, so callers must test the pointer before using it.
  EXPECT_EQ(EventManager::GetEventData("autumn"), nullptr);
}

TEST_F(PartyTablesTest, ALaterRewardsElementReplacesTheEarlierOne) {
  EventManager::LoadXml(
      R"(<EVENTS><EVENT sId="e"><REWARDS defeat="5" victory="9"/><REWARDS championVictory="40"/></EVENT></EVENTS>)");
  const auto& rewards = *EventManager::GetEventData("e")->m_battleCurrencyRewards;
  // The second REWARDS starts again from zero: the 5 and the 9 are lost and only the 40 remains.
  EXPECT_EQ(rewards[BattleResultType::defeat], 0);
  EXPECT_EQ(rewards[BattleResultType::victory], 0);
  EXPECT_EQ(rewards[BattleResultType::championVictory], 40);
}

TEST_F(PartyTablesTest, AMalformedEventTableRaisesAndKeepsTheTableItHad) {
  EventManager::LoadXml(R"(<EVENTS><EVENT sId="before"></EVENT></EVENTS>)");
  // Names are strict here, in contrast to GameItem, whose XML reading turns an unknown currency
  // name into Count without an error. Both "Candy" and the enumerator name "Count" must raise.
  const struct {
    const char* sXml;
    const char* sWhy;
  } cases[] = {
      {R"(<EVENTS><EVENT sId="a"></EVENT><EVENT sId="a"></EVENT></EVENTS>)", "'a' is used twice"},
      {R"(<EVENTS><EVENT sId="a" special="spring"></EVENT></EVENTS>)", "spring"},
      {R"(<EVENTS><EVENT sId="a" currency="Candy"></EVENT></EVENTS>)", "Candy"},
      {R"(<EVENTS><EVENT sId="a" currency="Count"></EVENT></EVENTS>)", "Count"},
      {R"(<EVENTS><EVENT sId="a"><REWARDS victory="lots"/></EVENT></EVENTS>)", "lots"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(FailsNaming([&] { EventManager::LoadXml(c.sXml); }, EventManager::RESOURCE_PATH, c.sWhy)) << c.sXml;
    EXPECT_NE(EventManager::GetEventData("before"), nullptr) << c.sXml;
  }
}

}  // namespace
