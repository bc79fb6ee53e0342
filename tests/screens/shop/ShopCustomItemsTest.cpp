/*
 * Checks how shop_custom::Layout turns lists of piece ids into the titled rows of the
 * customisation tab. The fixture owns a context of two offers and a Sources that points to it,
 * along with two lambdas that give each id its kind. A test fills the id lists of the Sources,
 * calls Layout and compares the cells, mostly as text through Rows. An id goes from a list to its
 * kind and from the kind to an offer, and a break at either step still leaves a place in the row.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "screens/shop/ShopCustomItems.h"

namespace {

using shop_custom::IdList;
using Custo = GameItem::CustoType;

// Besides the id, only the kind differs between the offers made here; it travels as the integer
// index of the single item.
ShopManager::ShopInfoPtr CustoOffer(const char* sId, Custo eKind) {
  return std::make_shared<const ShopInfo>(
      sId, "",
      std::vector<GameItem>{GameItem(GameItem::ItemType::Custom, static_cast<int>(eKind), 1,
                                     GameItem::ItemSource::VirtualCurrency, -1, "", "")},
      std::nullopt, "", GameItem::UniquePurchase::None, 0, "", std::nullopt);
}

// Rows written as text: "b1*" a cell with the special banner, "b1" one without, "b1?" an empty place.
std::vector<std::string> Rows(const shop_custom::Section& section) {
  std::vector<std::string> rows;
  for (const auto& row : section.rows) {
    std::string sRow;
    for (const auto& slot : row) {
      // The space goes in front of every cell but the first, so b4, e1 and e2 read "b4 e1 e2" with
      // nothing trailing to upset the comparison.
      if (!sRow.empty()) sRow += ' ';
      // The missing offer is tested first: a place without one prints "?" even if it is special,
      // so its banner does not show in the text.
      sRow += slot.sId + (slot.offer ? (slot.bSpecial ? "*" : "") : "?");
    }
    rows.push_back(sRow);
  }
  return rows;
}

class ShopCustomItemsTest : public ::testing::Test {
 protected:
  ShopCustomItemsTest() {
    m_custoPacks.sContextId = "CustoPacks";
    m_custoPacks.shopInfos = {CustoOffer("BlasonRare", Custo::BlasonRare), CustoOffer("Emoticone", Custo::Emoticone)};
    // This points at a member of the same fixture, so the context must stay where it is for as
    // long as m_sources is used.
    m_sources.custoPacks = &m_custoPacks;
    // The first letter alone picks the kind, so a test can invent ids such as "b9" freely. An
    // empty id reads the terminating null character and ends as not in the table.
    m_sources.blasonKind = [](const std::string& sId) -> std::optional<Custo> {
      if (sId[0] == 'b') return Custo::BlasonRare;
      if (sId[0] == 'c') return Custo::BlasonCommon;  // no offer for its kind
      return std::nullopt;                            // not in the table
    };
    m_sources.emoteKind = [](const std::string& sId) -> std::optional<Custo> {
      return sId[0] == 'e' ? std::optional(Custo::Emoticone) : std::nullopt;
    };
  }

  // Declared before m_sources, which points to it, and therefore destroyed after it.
  ShopManager::ShopContext m_custoPacks;
  shop_custom::Sources m_sources;
};

TEST_F(ShopCustomItemsTest, TheTabFillsFromTheSpecialListTheRotationAndTheWeekSkippingWhatIsOwned) {
  // For the special and weekly lists nullopt means there is no such list. A special list sets how
  // many pieces of its sort are shown: with {b8, b9} and b8 owned, two places are due, b9 takes
  // one with its banner, and the rotation gives the other to b2 because b1 is owned too. With {e5}
  // only one emote is shown, though the rotation holds two.
  struct Case {
    const char* sName;
    std::optional<IdList> specialBlasons;
    std::optional<IdList> specialEmotes;
    IdList dailyBlasons;
    IdList dailyEmotes;
    std::optional<IdList> weeklyBlasons;
    std::optional<IdList> weeklyEmotes;
    IdList ownedBlasons;
    IdList ownedEmotes;
    std::vector<std::string> daily;
    std::vector<std::string> weekly;
  } cases[] = {
      {"an event of two blasons, one owned: the other with its banner, then the first rotation one",
       IdList{"b8", "b9"},
       std::nullopt,
       {"b1", "b2"},
       {},
       std::nullopt,
       std::nullopt,
       {"b8", "b1"},
       {},
       {"b9* b2"},
       {}},
      {"no event nor party: every unowned piece of the day, no banner",
       std::nullopt,
       std::nullopt,
       {"b1", "b2", "b3"},
       {"e1", "e2"},
       std::nullopt,
       std::nullopt,
       {"b2"},
       {"e2"},
       {"b1 b3 e1"},
       {}},
      {"four blasons and two emotes: the emotes complete the second row",
       std::nullopt,
       std::nullopt,
       {"b1", "b2", "b3", "b4"},
       {"e1", "e2"},
       std::nullopt,
       std::nullopt,
       {},
       {},
       {"b1 b2 b3", "b4 e1 e2"},
       {}},
      {"special emotes replace the rotation's count",
       std::nullopt,
       IdList{"e5"},
       {"b1"},
       {"e1", "e2"},
       std::nullopt,
       std::nullopt,
       {},
       {},
       {"b1 e5*"},
       {}},
      {"an owned special emote gives its place to the rotation",
       std::nullopt,
       IdList{"e5"},
       {},
       {"e1", "e2"},
       std::nullopt,
       std::nullopt,
       {},
       {"e5"},
       {"e1"},
       {}},
      {"the week starts its own rows, blasons then emotes, every unowned one",
       std::nullopt,
       std::nullopt,
       {"b1"},
       {},
       IdList{"b2", "b3", "b4", "b5"},
       IdList{"e1"},
       {"b3"},
       {},
       {"b1"},
       {"b2 b4 b5", "e1"}},
      {"a piece without table entry or offer keeps an empty place",
       std::nullopt,
       std::nullopt,
       {"x1", "c1", "b1"},
       {"z9"},
       std::nullopt,
       std::nullopt,
       {},
       {},
       {"x1? c1? b1", "z9?"},
       {}},
      {"everything owned: the titles alone",
       std::nullopt,
       std::nullopt,
       {"b1"},
       {"e1"},
       IdList{"b1"},
       std::nullopt,
       {"b1"},
       {"e1"},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sName);
    // All eight lists are written for each case, so nothing is carried over from the case before;
    // the context and the two lambdas stay as the fixture set them.
    m_sources.specialBlasons = c.specialBlasons;
    m_sources.specialEmotes = c.specialEmotes;
    m_sources.dailyBlasons = c.dailyBlasons;
    m_sources.dailyEmotes = c.dailyEmotes;
    m_sources.weeklyBlasons = c.weeklyBlasons;
    m_sources.weeklyEmotes = c.weeklyEmotes;
    m_sources.ownedBlasons = c.ownedBlasons;
    m_sources.ownedEmotes = c.ownedEmotes;
    const auto sections = shop_custom::Layout(m_sources);
    // Both sections are expected even when no piece is left to show. The check stops the test
    // before the indexing below could run past the end.
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].sTitleId, "str_shop_dailyOffer");
    EXPECT_EQ(sections[1].sTitleId, "str_shop_weeklyOffer");
    // A row holds three cells and the emotes carry on in the row the blasons left open: four
    // blasons and two emotes give "b1 b2 b3" and "b4 e1 e2".
    EXPECT_EQ(Rows(sections[0]), c.daily);
    EXPECT_EQ(Rows(sections[1]), c.weekly);
  }
}

TEST_F(ShopCustomItemsTest, ACellCarriesTheOfferOfItsKindAndWithoutCustoPacksThereIsNothing) {
  m_sources.dailyBlasons = {"b1"};
  m_sources.dailyEmotes = {"e1"};
  auto sections = shop_custom::Layout(m_sources);
  // The counts are asserted first because the checks below index into the row: one blason and one
  // emote share a single row of two.
  ASSERT_EQ(sections[0].rows.size(), 1u);
  ASSERT_EQ(sections[0].rows[0].size(), 2u);
  EXPECT_EQ(sections[0].rows[0][0].offer->sItemId(), "BlasonRare");
  EXPECT_TRUE(sections[0].rows[0][0].bBlason);
  EXPECT_EQ(sections[0].rows[0][1].offer->sItemId(), "Emoticone");
  EXPECT_FALSE(sections[0].rows[0][1].bBlason);
  // A missing context gives no section at all, unlike the case where everything is owned, which
  // keeps its two titles.
  m_sources.custoPacks = nullptr;
  EXPECT_TRUE(shop_custom::Layout(m_sources).empty()) << "no titles and no cells";
}

}  // namespace
