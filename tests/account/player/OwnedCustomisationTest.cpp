/*
 * Drives OwnedCustomisation through its setters, change calls and unlocks, and watches what leaves
 * it: events, saves and sends. The fixture loads small design tables, then records every callback
 * as text in one list, so a test checks the content and the order of events together. Plain
 * setters stand for account data and stay silent, while changes by the player and unlocks are
 * announced or saved under the rules tested here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/design/CollectionData.h"
#include "account/design/Customisation.h"
#include "account/player/OwnedCustomisation.h"
#include "tests/testing/Testing.h"

namespace {

using CollectionType = CollectionData::CollectionType;
using CustoType = GameItem::CustoType;

class OwnedCustomisationTest : public testing_support::DeviceTest {
 protected:
  void SetUp() override {
    // The scoreValue of a step is the number of owned pieces that reaches it: 2 and 3 for blasons,
    // 1, 3 and 6 for titles, 1 for emotes.
    CollectionData::LoadXml(R"(<COLLECTIONS>
      <BLASONS><STEP scoreValue="2"></STEP><STEP scoreValue="3"></STEP></BLASONS>
      <TITLES><STEP scoreValue="1"></STEP><STEP scoreValue="3"></STEP><STEP scoreValue="6"></STEP></TITLES>
      <EMOTICONES><STEP scoreValue="1"></STEP></EMOTICONES>
    </COLLECTIONS>)");
    // Only these two pieces have an entry, so any other blason or emote tests the fallback kind.
    Customisation::LoadXml(
        R"(<BLASON sId="rare" custoType="BlasonRare"/><EMOTICONE sId="hero" custoType="EmoticoneHero"/>)");
    m_custom.m_onBlasonChange.Add([this](const std::string& sId) { m_events.push_back("blason " + sId); });
    m_custom.m_onTitleChange.Add([this](const std::string& sId) { m_events.push_back("title " + sId); });
    m_custom.m_onEmotesChange.Add([this](const std::vector<std::string>& sIds) {
      std::string sEvent = "emotes";
      for (const std::string& sId : sIds) sEvent += " " + sId;
      m_events.push_back(sEvent);
    });
    m_custom.AddCustomAcquisitionCallback([this](CustoType custoType, const std::string& sId) {
      m_events.push_back("acquired " + std::to_string(static_cast<int>(custoType)) + " " + sId);
    });
  }

  void Own(std::vector<std::string> blasons, std::vector<std::string> titles, std::vector<std::string> emotes) {
    m_custom.SetOwnedLists(std::move(blasons), std::move(titles), std::move(emotes));
  }

  int m_nSaves = 0;
  int m_nSends = 0;
  std::vector<std::string> m_events;
  // The hooks and the listeners write to the members above, so this one is declared last: it is
  // built after them and destroyed before them.
  OwnedCustomisation m_custom{{[this] { ++m_nSaves; }, [this] { ++m_nSends; }}};
};

TEST_F(OwnedCustomisationTest, ChangingWhatIsWornNeedsAnOwnedPieceThatIsNotWornYet) {
  Own({"b1", "b2"}, {"t1"}, {});
  m_custom.SetBlasonId("b1");
  // Wearing b1 again and asking for the unowned b9 are both refused without a save or an event.
  m_custom.ChangeBlason("b1");
  m_custom.ChangeBlason("b9");
  EXPECT_EQ(m_nSaves, 0);
  EXPECT_TRUE(m_events.empty());
  m_custom.ChangeBlason("b2");
  m_custom.ChangeTitle("t1");
  m_custom.ChangeTitle("t2");
  EXPECT_EQ(m_custom.blasonId(), "b2");
  EXPECT_EQ(m_custom.titleId(), "t1");
  EXPECT_EQ(m_events, (std::vector<std::string>{"blason b2", "title t1"}));
  EXPECT_EQ(m_nSaves, 2);
  EXPECT_EQ(m_nSends, 0);  // the profile sends the worn pieces when it closes
}

TEST_F(OwnedCustomisationTest, EmoteSlotsTakeOwnedEmotesOrEmptinessWithoutEvents) {
  Own({}, {}, {"e1", "e2"});
  m_custom.SetEmoticoneSlots({"e1", "e2", ""});
  // Of these five calls only the first changes anything: e9 is not owned, slots 3 and -1 do not
  // exist, and slot 0 already holds e1. That is why one save is expected.
  m_custom.ChangeEmoticone(1, "");
  m_custom.ChangeEmoticone(2, "e9");
  m_custom.ChangeEmoticone(3, "e1");
  m_custom.ChangeEmoticone(-1, "e1");
  m_custom.ChangeEmoticone(0, "e1");
  EXPECT_EQ(m_custom.emoticonesId(), (OwnedCustomisation::EmoticoneSlots{"e1", "", ""}));
  EXPECT_EQ(m_nSaves, 1);
  m_custom.ChangeEmoticone(2, "e2");
  // The valid list leaves out the empty slot 1 and closes the gap.
  EXPECT_EQ(m_custom.validEmoticonesId(), (std::vector<std::string>{"e1", "e2"}));
  EXPECT_TRUE(m_events.empty());
}

TEST_F(OwnedCustomisationTest, NewEmotesFillTheEmptySlotsOnlyAndLeaveTheList) {
  m_custom.SetEmoticoneSlots({"e1", "", ""});
  std::vector<std::string> sNew = {"e2", "e3", "e4"};
  // CheckEmotes edits the list it is given. Two slots are free for three emotes, so e2 and e3 are
  // placed and taken out, and e4 stays. The whole batch makes one event, one save and one send.
  m_custom.CheckEmotes(sNew);
  EXPECT_EQ(m_custom.emoticonesId(), (OwnedCustomisation::EmoticoneSlots{"e1", "e2", "e3"}));
  EXPECT_EQ(sNew, (std::vector<std::string>{"e4"}));
  EXPECT_EQ(m_events, (std::vector<std::string>{"emotes e2 e3"}));
  EXPECT_EQ(m_nSaves, 1);
  EXPECT_EQ(m_nSends, 1);

  m_custom.CheckEmotes(sNew);  // every slot is filled: nothing happens
  EXPECT_EQ(m_nSends, 1);
  EXPECT_EQ(sNew.size(), 1u);
}

TEST_F(OwnedCustomisationTest, UnsetSlotsArePassedOver) {
  std::vector<std::string> sNew = {"e2"};
  m_custom.CheckEmotes(sNew);  // before the account gave its slots
  EXPECT_EQ(sNew.size(), 1u);
  // An unset slot differs from an empty one: only "" may be filled, so e2 goes to slot 1.
  m_custom.SetEmoticoneSlots({std::nullopt, "", std::nullopt});
  m_custom.CheckEmotes(sNew);
  EXPECT_EQ(m_custom.emoticonesId(), (OwnedCustomisation::EmoticoneSlots{std::nullopt, "e2", std::nullopt}));
  EXPECT_EQ(m_custom.validEmoticonesId(), (std::vector<std::string>{"e2"}));
}

TEST_F(OwnedCustomisationTest, UnlocksAdvanceOnlyTheirOwnCollection) {
  // The stored value is the index of the last step reached and GetCollectionStep returns it plus
  // one, so 0 here means one step reached.
  m_custom.SetCollectionStep(CollectionType::titles, 0);
  Own({}, {"t1", "t2"}, {});
  // The third title meets the thresholds 1 and 3 but not 6, so the stored index moves from 0 to 1.
  m_custom.UnlockTitle("t3");
  EXPECT_EQ(m_custom.GetCollectionStep(CollectionType::titles), 2);  // steps at 1, 3 and 6: the second reached
  EXPECT_EQ(m_custom.GetCollectionStep(CollectionType::blasons), 0);
  EXPECT_EQ(m_custom.GetCollectionStep(CollectionType::emotes), 0);
  EXPECT_EQ(m_events, (std::vector<std::string>{"acquired 7 t3"}));
}

TEST_F(OwnedCustomisationTest, AcquisitionsCarryTheKindFromTheTable) {
  // A piece missing from the table is still added to the collection and announced, with kind 0.
  m_custom.UnlockBlason("rare");
  m_custom.UnlockBlason("unknown");
  m_custom.UnlockEmoticone("hero");
  m_custom.UnlockEmoticone("stray");
  EXPECT_EQ(m_events,
            (std::vector<std::string>{"acquired 2 rare", "acquired 0 unknown", "acquired 6 hero", "acquired 0 stray"}));
  EXPECT_EQ(m_custom.blasonList(), (std::vector<std::string>{"rare", "unknown"}));
  // Two blasons meet the first threshold of 2, and the first emote already meets its threshold of
  // 1.
  EXPECT_EQ(m_custom.GetCollectionStep(CollectionType::blasons), 1);
  EXPECT_EQ(m_custom.GetCollectionStep(CollectionType::emotes), 1);
  EXPECT_EQ(m_nSaves, 0);  // the backend owns the collection; nothing is kept on the device
}

// A piece owned twice would be listed and counted twice toward the steps.
TEST_F(OwnedCustomisationTest, APieceAlreadyOwnedIsIgnored) {
  Own({"b1"}, {}, {});
  m_custom.UnlockBlason("b1");
  EXPECT_EQ(m_custom.blasonList().size(), 1u);
  // Counting b1 again would make two pieces and reach the first blason step, so 0 shows that it
  // was not counted.
  EXPECT_EQ(m_custom.GetCollectionStep(CollectionType::blasons), 0);
  EXPECT_TRUE(m_events.empty());
}

TEST_F(OwnedCustomisationTest, TheCounterStopsAtTheLastStepAndNeverGoesBack) {
  // Five blasons are more than the last threshold of 3, yet only two steps exist.
  for (const char* sId : {"b1", "b2", "b3", "b4", "b5"}) m_custom.UnlockBlason(sId);
  EXPECT_EQ(m_custom.GetCollectionStep(CollectionType::blasons), 2);
  // A count of 0 meets no threshold, but steps already reached are kept.
  m_custom.UpdateCollectionItemSteps(0, CollectionType::blasons);
  EXPECT_EQ(m_custom.GetCollectionStep(CollectionType::blasons), 2);
  // A counter from the backend outside the list moves no further and reads nothing past it.
  m_custom.SetCollectionStep(CollectionType::emotes, 7);
  m_custom.UpdateCollectionItemSteps(99, CollectionType::emotes);
  // The stored 7 is unchanged and reads as 7 + 1 = 8.
  EXPECT_EQ(m_custom.GetCollectionStep(CollectionType::emotes), 8);
  m_custom.SetCollectionStep(CollectionType::titles, -9);
  m_custom.UpdateCollectionItemSteps(99, CollectionType::titles);
  // The raw array is read here to show that the negative value itself was left alone.
  EXPECT_EQ(m_custom.collectionsSteps()[1], -9);
  // The value 3 matches none of the three collections: the update is ignored and the getter
  // answers 0.
  m_custom.UpdateCollectionItemSteps(99, static_cast<CollectionType>(3));
  EXPECT_EQ(m_custom.GetCollectionStep(static_cast<CollectionType>(3)), 0);
}

TEST_F(OwnedCustomisationTest, UnsubscribedListenersHearNoMore) {
  // A separate object built without hooks, unlike the one in the fixture.
  OwnedCustomisation custom;
  int nHeard = 0;
  const engine::EventToken token =
      custom.AddCustomAcquisitionCallback([&](CustoType, const std::string&) { ++nHeard; });
  // Only t1 is heard, because the token is removed before t2 is unlocked.
  custom.UnlockTitle("t1");
  custom.RemoveCustomAcquisitionCallback(token);
  custom.UnlockTitle("t2");
  EXPECT_EQ(nHeard, 1);
  std::vector<std::string> sNew = {"e1"};
  custom.SetEmoticoneSlots({"", "", ""});
  custom.CheckEmotes(sNew);  // without hooks nothing is saved or sent, and nothing fails
  EXPECT_EQ(custom.validEmoticonesId(), (std::vector<std::string>{"e1"}));
}

}  // namespace
