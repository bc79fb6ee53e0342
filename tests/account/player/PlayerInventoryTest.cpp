/*
 * Pins down how a PlayerInventory keeps its amounts: per item type and index, split over seventeen
 * sources whose sum is the total. The tests feed it through the save text, through Set, Add and
 * Remove calls, through backend JSON lists and through rewards, then read back totals, single
 * sources, log messages and raised changes. The fixture registers a change callback before each
 * test, so comparing m_changes as a whole also proves that nothing extra was raised. Reward tests
 * install a FakeItemOwner that records the calls for pieces kept outside the inventory, and one
 * test leaves it out to see them refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "account/player/PlayerInventory.h"
#include "tests/account/player/FakeItemOwner.h"
#include "tests/testing/Testing.h"
#include "toolkit/json/qvJSON.h"

namespace {

using ItemType = GameItem::ItemType;
using ItemSource = GameItem::ItemSource;
using CustoType = GameItem::CustoType;

// Item indexes are plain ints, so a CustoType has to be cast before it can name an entry of the
// Custom type.
constexpr int Custo(CustoType e) { return static_cast<int>(e); }

// One raise of the change callback: type, index, new total, old total, bAdd.
using Change = std::tuple<ItemType, int, int, int, bool>;

// GoogleTest builds a new fixture for each test, so both the inventory and the recorded changes
// start empty.
class PlayerInventoryTest : public testing_support::DeviceTest {
 protected:
  PlayerInventoryTest() {
    // The callback is raised at most once per call, and not at all when the caller passes false
    // for the notify argument. Tests use that to prepare amounts without filling m_changes.
    m_inventory.AddCallback([this](ItemType eType, int nIndex, int nValue, int nOldValue, bool bAdd) {
      m_changes.emplace_back(eType, nIndex, nValue, nOldValue, bAdd);
    });
  }

  // eSource is used directly as the position in the per-source amounts, so it must be one of the
  // seventeen. Out of range sources are tested through AddItemValue instead.
  int Get(ItemType eType, int nIndex, ItemSource eSource) {
    return m_inventory.GetItemValuesPerSource(eType, nIndex)[static_cast<std::size_t>(eSource)];
  }

  PlayerInventory m_inventory;
  std::vector<Change> m_changes;
};

// ---- "sInventory" ------------------------------------------------------------------------------

TEST_F(PlayerInventoryTest, ASingleAmountGoesToUnknownAndAListGoesBySourcePosition) {
  // The text reads as type:index_amounts, with ';' between types, '|' between entries and ','
  // between sources. Here Energy 0 gets the lone 7, Currency 0 gets 1 to 17, and Currency 3 gets a
  // list that ends after its third position.
  m_inventory.Deserialize("2:0_7;1:0_1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17|3_0,0,5");
  EXPECT_EQ(Get(ItemType::Energy, 0, ItemSource::Unknown), 7);
  for (int s = 0; s < GameItem::SOURCE_COUNT; ++s)
    EXPECT_EQ(Get(ItemType::Currency, 0, static_cast<ItemSource>(s)), s + 1) << s;
  // 1 + 2 + ... + 17 = 17 * 18 / 2 = 153, so no position was lost or counted twice.
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Currency, 0), 153);
  EXPECT_EQ(Get(ItemType::Currency, 3, ItemSource::QACheat), 5);
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Currency, 3), 5) << "missing positions stay 0";
  EXPECT_TRUE(m_changes.empty()) << "reading the inventory notifies nobody";
}

TEST_F(PlayerInventoryTest, AmountsPastTheSeventeenthAddToUnknown) {
  // Seventeen positions hold 4 and sixteen zeros; the 6 and the 5 after them have no source of
  // their own, so Unknown becomes 4 + 6 + 5 = 15.
  m_inventory.Deserialize("1:1_4,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,6,5");
  EXPECT_EQ(Get(ItemType::Currency, 1, ItemSource::Unknown), 15);
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Currency, 1), 15);
}

TEST_F(PlayerInventoryTest, ANegativeAmountClearsItsSource) {
  // Unknown goes 5 then, with the eighteenth amount, -4: nothing else holds, so the entry goes.
  m_inventory.Deserialize("1:0_5,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,-9|1_-3,4|2_-1");
  // Entry 1 is the one left: its -3 clears Unknown, but the 4 in the second position keeps it
  // alive. Entry 2 had nothing but -1 and leaves no trace.
  EXPECT_EQ(m_inventory.GetCount(ItemType::Currency), 1);
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Currency, 0), 0);
  EXPECT_EQ(Get(ItemType::Currency, 1, ItemSource::Unknown), 0);
  EXPECT_EQ(Get(ItemType::Currency, 1, ItemSource::PlayerCheat), 4);
}

TEST_F(PlayerInventoryTest, AMalformedPartStopsTheReadingAndLogsTheWholeText) {
  // Entry "bad" has no '_' and is followed by more text, so reading ends there: neither 2_3 nor
  // the whole Energy set is reached. "1_x" is well formed enough to pass, as its amount just falls
  // back to 0.
  const std::string sText = "1:0_5|1_x|bad|2_3;2:0_4";
  m_inventory.Deserialize(sText);
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Currency, 0), 5) << "what was read stays";
  EXPECT_EQ(m_inventory.GetCount(ItemType::Currency), 2) << "1_x reads as amount 0";
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Currency, 2), 0);
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Energy, 0), 0) << "nothing after the malformed entry";
  EXPECT_EQ(CountLogged(engine::LogType::Error, "InventoryDeserialize "), 1u);
  // The log carries the complete input rather than the failing part, so a broken save can be
  // examined from the log alone.
  EXPECT_EQ(CountLogged(engine::LogType::Error, "\n\nData-" + sText), 1u);

  // The same rule one level up: "2" lacks its ':' and is not the last set, so the well-formed
  // Energy set behind it is dropped.
  m_inventory.Deserialize("1:0_5;2;2:0_4");
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Energy, 0), 0) << "a set without its type stops too";
  EXPECT_EQ(CountLogged(engine::LogType::Error, "InventoryDeserialize "), 2u);
}

TEST_F(PlayerInventoryTest, AMalformedLastPartIsSkipped) {
  // Position decides the outcome. "bad" is the last entry of its set, so it is passed over
  // silently and the next set is still read. The closing ';' leaves an empty last set, which is no
  // error either.
  m_inventory.Deserialize("1:0_5|bad;2:0_4;");
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Currency, 0), 5);
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Energy, 0), 4);
  m_inventory.Deserialize("1:0_5;2:0_4;junk");
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Energy, 0), 4);
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
}

TEST_F(PlayerInventoryTest, UnknownTypesAreSkippedAndAnEmptyTextChangesNothing) {
  // Types 9 and -1 have no set and are stepped over without ending the read, so 1:0_2 still
  // arrives. "x" becomes type 0, which is None and does have a set.
  m_inventory.Deserialize("9:0_5;-1:0_5;1:0_2;x:4_1");
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Currency, 0), 2);
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::None, 4), 1) << "a type that is not a number reads as 0";
  // An empty save must not wipe an inventory already in memory.
  m_inventory.Deserialize("");
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Currency, 0), 2);
}

TEST_F(PlayerInventoryTest, SerializeIsTheInverseOfDeserialize) {
  m_inventory.SetItemValue(ItemType::Currency, 0, 30, ItemSource::InApp, false);
  m_inventory.SetItemValue(ItemType::Currency, 1, 250, ItemSource::EndBattle, false);
  m_inventory.SetItemValue(ItemType::Currency, 1, 5, ItemSource::Unknown, false);
  m_inventory.SetItemValue(ItemType::Joker, 2, 3, ItemSource::CollectionStep, false);
  m_inventory.SetItemValue(ItemType::Custom, Custo(CustoType::KidPack), 1, ItemSource::InApp, false);
  const std::string sText = m_inventory.Serialize();
  // Sets are written in type order and entries in index order, each with its full seventeen
  // positions. InApp is position 5, EndBattle 11 and CollectionStep 16, so moving a value in
  // ItemSource would misread existing texts. Energy holds nothing and gets no set.
  EXPECT_EQ(sText,
            "1:0_0,0,0,0,0,30,0,0,0,0,0,0,0,0,0,0,0|1_5,0,0,0,0,0,0,0,0,0,0,250,0,0,0,0,0;"
            "3:2_0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,3;4:10_0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0");

  PlayerInventory copy;
  copy.Deserialize(sText);
  EXPECT_EQ(copy.Serialize(), sText);
  // Comparing the texts alone would not show an amount that landed in the wrong source on both
  // ways, so the amounts per source are compared as well.
  for (const auto& [eType, nIndex] : {std::pair{ItemType::Currency, 0}, std::pair{ItemType::Currency, 1},
                                      std::pair{ItemType::Joker, 2}, std::pair{ItemType::Custom, 10}})
    EXPECT_EQ(copy.GetItemValuesPerSource(eType, nIndex), m_inventory.GetItemValuesPerSource(eType, nIndex));
}

TEST_F(PlayerInventoryTest, ZeroEntriesAreNotWrittenButCounted) {
  // Setting 0 creates the entry, unlike a negative amount, which clears. GetCount therefore gives
  // 2 while the text holds index 1 alone, and a saved and reloaded inventory can count fewer
  // entries than before.
  m_inventory.SetItemValue(ItemType::Joker, 0, 0, ItemSource::Unknown, false);
  m_inventory.SetItemValue(ItemType::Joker, 1, 2, ItemSource::Quest, false);
  EXPECT_EQ(m_inventory.GetCount(ItemType::Joker), 2);
  EXPECT_EQ(m_inventory.Serialize(), "3:1_0,0,0,0,0,0,0,0,0,0,0,0,2,0,0,0,0");
}

// ---- Changes -----------------------------------------------------------------------------------

TEST_F(PlayerInventoryTest, RemoveDrainsTheSourcesInTheirFixedOrder) {
  m_inventory.SetItemValue(ItemType::Energy, 0, 3, ItemSource::Time, false);
  m_inventory.SetItemValue(ItemType::Energy, 0, 4, ItemSource::EndBattle, false);
  // Time is emptied first and gives 3, then EndBattle gives the remaining 2 and keeps 4 - 2 = 2.
  // The return value is the new total, 7 - 5 = 2, and a removal raises its change with bAdd true,
  // like an addition.
  EXPECT_EQ(m_inventory.RemoveItemValue(ItemType::Energy, 0, 5, true), 2);
  EXPECT_EQ(Get(ItemType::Energy, 0, ItemSource::Time), 0);
  EXPECT_EQ(Get(ItemType::Energy, 0, ItemSource::EndBattle), 2);
  EXPECT_EQ(m_changes, (std::vector<Change>{{ItemType::Energy, 0, 2, 7, true}}));
}

// Each of the seventeen sources starts with 1, so the amount removed equals the number of sources
// emptied and the order can be read off from what is left.
TEST_F(PlayerInventoryTest, RemoveTakesEverySourceButPlayerCheatInOrder) {
  for (int s = 0; s < GameItem::SOURCE_COUNT; ++s)
    m_inventory.SetItemValue(ItemType::Currency, 1, 1, static_cast<ItemSource>(s), false);
  // Time, Unknown, Tutorial, GivenAtStart, QACheat go first.
  m_inventory.RemoveItemValue(ItemType::Currency, 1, 5, false);
  for (ItemSource e :
       {ItemSource::Time, ItemSource::Unknown, ItemSource::Tutorial, ItemSource::GivenAtStart, ItemSource::QACheat})
    EXPECT_EQ(Get(ItemType::Currency, 1, e), 0) << static_cast<int>(e);
  EXPECT_EQ(Get(ItemType::Currency, 1, ItemSource::EndBattle), 1);
  // InApp, DevGift and CollectionStep are the last to go.
  m_inventory.RemoveItemValue(ItemType::Currency, 1, 8, false);
  // 5 + 8 = 13 of the 17 are gone now. The four left are InApp, DevGift, CollectionStep and
  // PlayerCheat.
  EXPECT_EQ(Get(ItemType::Currency, 1, ItemSource::InApp), 1);
  EXPECT_EQ(Get(ItemType::Currency, 1, ItemSource::LevelUp), 0);
  // The result is plain arithmetic on the total, 4 - 10 = -6, so a negative return tells the
  // caller how much was lacking. Three units are really taken and the cheated one stays.
  EXPECT_EQ(m_inventory.RemoveItemValue(ItemType::Currency, 1, 10, false), -6);
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Currency, 1), 1);
  EXPECT_EQ(Get(ItemType::Currency, 1, ItemSource::PlayerCheat), 1);
}

TEST_F(PlayerInventoryTest, RemoveNeverTakesWhatWasCheatedIn) {
  m_inventory.SetItemValue(ItemType::Currency, 0, 10, ItemSource::PlayerCheat, false);
  // The return value and the change both report 10 - 3 = 7, although the stored total stays 10. A
  // caller that needs the stored amount has to read it again with GetItemValue.
  EXPECT_EQ(m_inventory.RemoveItemValue(ItemType::Currency, 0, 3, true), 7);
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Currency, 0), 10);
  EXPECT_EQ(m_changes, (std::vector<Change>{{ItemType::Currency, 0, 7, 10, true}}));
  m_inventory.RemoveItemValue(ItemType::Currency, 5, 3, false);
  EXPECT_EQ(m_inventory.GetCount(ItemType::Currency), 1) << "removing from nothing creates no entry";
}

TEST_F(PlayerInventoryTest, AddReturnsTheSourceAmountAndNotifiesTheTotal) {
  m_inventory.SetItemValue(ItemType::Currency, 1, 40, ItemSource::Quest, false);
  EXPECT_EQ(m_inventory.AddItemValue(ItemType::Currency, 1, 50, ItemSource::EndBattle, true), 50);
  EXPECT_EQ(m_inventory.AddItemValue(ItemType::Currency, 1, 0, ItemSource::EndBattle, true), 50);
  // EndBattle goes from 50 to -30, which is returned as it is while the source is stored as 0. The
  // change reports 90 - 80 = 10, computed from the old total rather than summed again from the
  // sources.
  EXPECT_EQ(m_inventory.AddItemValue(ItemType::Currency, 1, -80, ItemSource::EndBattle, true), -30);
  EXPECT_EQ(Get(ItemType::Currency, 1, ItemSource::EndBattle), 0) << "a negative result clears the source";
  EXPECT_EQ(m_changes,
            (std::vector<Change>{{ItemType::Currency, 1, 90, 40, true}, {ItemType::Currency, 1, 10, 90, true}}))
      << "an addition of 0 raises nothing";
}

TEST_F(PlayerInventoryTest, EnergyStaysEnergyInUnlimitedModeAsTheBackendBooksIt) {
  auto owner = account_testing::FakeItemOwner::Install();
  // The KidPack entry puts the player in unlimited mode, and the 4 of Currency 0 is there to show
  // that an energy gain is not turned into currency.
  m_inventory.SetItemValue(ItemType::Custom, Custo(CustoType::KidPack), 1, ItemSource::InApp, false);
  m_inventory.SetItemValue(ItemType::Currency, 0, 4, ItemSource::Unknown, false);
  EXPECT_EQ(m_inventory.AddItemValue(ItemType::Energy, 0, 2, ItemSource::Time, true), 2);
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Energy, 0), 2);
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Currency, 0), 4) << "no gems for energy";
  EXPECT_EQ(m_changes, (std::vector<Change>{{ItemType::Energy, 0, 2, 0, true}}));
}

TEST_F(PlayerInventoryTest, SetRaisesOnlyWhenTheSourceChanges) {
  m_inventory.SetItemValue(ItemType::Joker, 0, 3, ItemSource::Quest, true);
  // True means the amount was accepted, not that it changed: writing the same 3 again returns true
  // but raises nothing.
  EXPECT_TRUE(m_inventory.SetItemValue(ItemType::Joker, 0, 3, ItemSource::Quest, true));
  m_inventory.SetItemValue(ItemType::Joker, 0, 1, ItemSource::Ad, false);
  // The negative amount clears Quest, so the total drops from 3 + 1 = 4 to the 1 from Ad. The
  // change is raised even though the call returns false, and Set marks its changes with bAdd
  // false.
  EXPECT_FALSE(m_inventory.SetItemValue(ItemType::Joker, 0, -1, ItemSource::Quest, true));
  EXPECT_EQ(m_changes, (std::vector<Change>{{ItemType::Joker, 0, 3, 0, false}, {ItemType::Joker, 0, 1, 4, false}}));
}

TEST_F(PlayerInventoryTest, ATypeWithoutASetIsLoggedAndRefused) {
  // Count is 6, one past the last type, and has no set. Set then answers false, Add and Get answer
  // 0, and nothing is raised even with notify on.
  EXPECT_EQ(m_inventory.GetItemSet(ItemType::Count), nullptr);
  EXPECT_FALSE(m_inventory.SetItemValue(ItemType::Count, 0, 3, ItemSource::Quest, true));
  EXPECT_EQ(m_inventory.AddItemValue(static_cast<ItemType>(-2), 0, 3, ItemSource::Quest, true), 0);
  EXPECT_EQ(m_inventory.GetItemValue(static_cast<ItemType>(40), 0), 0);
  // One warning in total for type 6: the bare GetItemSet lookup above adds none of its own.
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "Item 6 not anymore managed!"), 1u);
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "Item -2 not anymore managed!"), 1u);
  EXPECT_TRUE(m_changes.empty());
}

TEST_F(PlayerInventoryTest, ASourceOutsideTheSeventeenIsBookedAsUnknown) {
  // 17 is one past the last source and -1 one before the first, so both ends of the range are
  // covered. The amounts are kept under Unknown instead of being lost.
  m_inventory.AddItemValue(ItemType::Currency, 1, 5, static_cast<ItemSource>(17), false);
  m_inventory.AddItemValue(ItemType::Currency, 1, 5, static_cast<ItemSource>(-1), false);
  EXPECT_EQ(Get(ItemType::Currency, 1, ItemSource::Unknown), 10);
}

TEST_F(PlayerInventoryTest, HasItemsComparesEveryTotalWithItsAmount) {
  m_inventory.SetItemValue(ItemType::Currency, 1, 500, ItemSource::EndBattle, false);
  const std::vector<GameItem> price = {GameItem(ItemType::Currency, 1, 500, ItemSource::Unknown, -1, "", "")};
  const std::vector<GameItem> tooMuch = {GameItem(ItemType::Currency, 1, 501, ItemSource::Unknown, -1, "", "")};
  const std::vector<GameItem> advert = {GameItem(ItemType::Currency, 2, 0, ItemSource::Unknown, -1, "", "")};
  // Holding exactly the price is enough, 500 against 500. With 501 the test fails by one, which is
  // the delta GetItemsDelta returns below.
  EXPECT_TRUE(m_inventory.HasItems(price));
  EXPECT_FALSE(m_inventory.HasItems(tooMuch));
  EXPECT_TRUE(m_inventory.HasItems(advert)) << "an advert price of 0 always passes";
  EXPECT_TRUE(m_inventory.HasItems({}));
  EXPECT_EQ(m_inventory.GetItemsDelta(tooMuch[0]), 1);
}

TEST_F(PlayerInventoryTest, BackendListsAddRemoveAndSet) {
  const auto List = [](std::string_view sJson) { return qvJSON::Deserialize(sJson).AsList(); };
  // Source 11 is EndBattle. The second item has no nIndex, which reads as index 0.
  m_inventory.AddItems(List(R"([{"eType":1,"nIndex":1,"nValue":100,"eSource":11},{"eType":3,"nValue":2}])"), false);
  EXPECT_EQ(Get(ItemType::Currency, 1, ItemSource::EndBattle), 100);
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Joker, 0), 2);
  m_inventory.RemoveItems(List(R"([{"eType":1,"nIndex":1,"nValue":30,"eSource":5}])"), false);
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Currency, 1), 70) << "removal ignores the item's source";
  // Source 12 is Quest, and setting it to 9 leaves the 2 added earlier under another source alone,
  // hence 2 + 9 = 11.
  m_inventory.SetItems(List(R"([{"eType":3,"nValue":9,"eSource":12}])"), true);
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Joker, 0), 11);
  // A null list adds nothing and raises nothing, so the one change below comes from SetItems.
  m_inventory.AddItems(qvJsonListPtr(), true);
  EXPECT_EQ(m_changes, (std::vector<Change>{{ItemType::Joker, 0, 11, 2, false}}));
}

// ---- Rewards -----------------------------------------------------------------------------------

GameItem Custom(CustoType e, std::string sId) {
  // For the Custom type the index carries the CustoType, while sId names the single piece to give.
  return GameItem(ItemType::Custom, Custo(e), 1, ItemSource::Quest, -1, std::move(sId), "");
}

TEST_F(PlayerInventoryTest, RewardsGoWhereTheirKindBelongs) {
  auto owner = account_testing::FakeItemOwner::Install();
  const std::vector<GameItem> rewards = {
      Custom(CustoType::BlasonCommon, "bls_1"),
      Custom(CustoType::Emoticone, "emo_1"),
      Custom(CustoType::Title, "tit_1"),
      Custom(CustoType::BlasonBasic, "bls_b"),
      Custom(CustoType::EmoticoneWinter, "emo_w"),
      Custom(CustoType::BlasonWinter, "bls_w"),
      Custom(CustoType::QuestSpot, ""),
      Custom(CustoType::KidPack, ""),
      GameItem(ItemType::Currency, 1, 120, ItemSource::Quest, -1, "", ""),
      GameItem(ItemType::Custom, 22, 1, ItemSource::Quest, -1, "", ""),
  };
  m_inventory.GiveRewards(rewards, "", "", "", true);
  // A basic blason is an owned piece, as the backend books it, not an amount.
  EXPECT_EQ(owner->m_calls, (std::vector<std::string>{"blason bls_1", "emote emo_1", "title tit_1", "blason bls_b",
                                                      "emote emo_w", "blason bls_w", "check emo_1 emo_w"}));
  // A piece handed to the owner must not also be counted here, or it would be held twice.
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Custom, Custo(CustoType::BlasonBasic)), 0);
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Custom, Custo(CustoType::QuestSpot)), 1);
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Custom, Custo(CustoType::KidPack)), 1);
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Custom, 22), 1);
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Currency, 1), 120);
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Custom, Custo(CustoType::BlasonCommon)), 0);
  // QuestSpot, KidPack, Currency 1 and Custom 22 each raise one change; the six pieces passed to
  // the owner raise none.
  EXPECT_EQ(m_changes.size(), 4u) << "rewards booked in the inventory notify";
}

TEST_F(PlayerInventoryTest, AGoldenTicketIsGivenOnlyWhileThePartyRuns) {
  auto owner = account_testing::FakeItemOwner::Install();
  // The dates below are built around a single clock reading, so a window can miss the present by
  // exactly one second on either side.
  const std::uint32_t nNow = device().time().UtcNowSeconds();
  const std::vector<GameItem> ticket = {Custom(CustoType::SuperEnergy, "")};

  // Three refusals in turn: no party dates, a party that starts one second from now, and one that
  // ended a second ago.
  m_inventory.GiveRewards(ticket, "", "", "", false);
  owner->m_partyDates = IItemOwner::PartyDates{nNow + 1, nNow + 100};
  m_inventory.GiveRewards(ticket, "", "", "", false);
  owner->m_partyDates = IItemOwner::PartyDates{nNow - 100, nNow - 1};
  m_inventory.GiveRewards(ticket, "", "", "", false);
  EXPECT_EQ(m_inventory.GetCount(ItemType::Custom), 0) << "not even an inventory entry";
  EXPECT_TRUE(owner->m_calls.empty());

  // The end second still belongs to the party. A ticket that is given is both reported to the
  // owner and booked as an amount.
  owner->m_partyDates = IItemOwner::PartyDates{nNow - 100, nNow};
  m_inventory.GiveRewards(ticket, "", "", "", false);
  EXPECT_EQ(owner->m_calls, (std::vector<std::string>{"golden ticket"}));
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Custom, Custo(CustoType::SuperEnergy)), 1);
}

TEST_F(PlayerInventoryTest, WithoutAnAccountPiecesAreRefusedAndTheRestStillGiven) {
  const std::vector<GameItem> rewards = {Custom(CustoType::Title, "tit_1"),
                                         GameItem(ItemType::Joker, 0, 2, ItemSource::Quest, -1, "", "")};
  // No FakeItemOwner is installed here. The title comes first in the list, so the joker arriving
  // shows that a refused piece does not end the loop.
  m_inventory.GiveRewards(rewards, "", "", "", false);
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "tit_1"), 1u);
  EXPECT_EQ(m_inventory.GetItemValue(ItemType::Joker, 0), 2);
}

}  // namespace
