/*
 * Builds GameItem values from XML elements, backend dictionaries, strings and plain arguments, and
 * checks the resulting fields. The XML reader looks enumerators up by name and falls back to
 * defaults, while the dictionary reader takes them as numbers and raises on a value it cannot
 * convert. The later tests cover the kid mode conversion, the blason and emote checks and
 * equality. The conversion depends on the account owner registered on the current device, which a
 * test supplies by installing a FakeItemOwner first.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/player/GameItem.h"
#include "tests/account/player/FakeItemOwner.h"
#include "tests/testing/Testing.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

using ItemType = GameItem::ItemType;
using ItemSource = GameItem::ItemSource;
using CustoType = GameItem::CustoType;

class GameItemTest : public testing_support::DeviceTest {};

// The item of the first element of the text, as a table reader hands it over.
GameItem ReadItem(const std::string& sXml) {
  qvXmlReader xr;
  EXPECT_TRUE(xr.Init(sXml));
  // Steps over whatever precedes the first element, because the constructor reads the attributes
  // of the node the reader stands on. The loop also ends when the text runs out.
  while (xr.Read() && !xr.IsNodeElement()) {
  }
  return GameItem(xr);
}

// One element and the fields it must give. The index is a plain int because its meaning depends on
// the type: 2 is BlasonRare for Custom but Equals for Joker.
struct XmlCase {
  const char* sXml;
  ItemType eType;
  int nIndex;
  int nValue;
  ItemSource eSource;
  int nSpriteId;
};

TEST_F(GameItemTest, ReadsTheAttributesOfADesignElement) {
  // The fallbacks are not uniform, so the rows pin each one down. An unknown index name gives 4
  // for Currency but 0 for Joker and Custom. A missing nSpriteId gives -1, whereas one that is
  // present but unreadable, such as "x", gives 0. For nValue, "1,000" is read as 1000 with its
  // separator, but "12abc" gives 0 and not 12. A source must be a known name: neither "Bank" nor
  // the number "17" is accepted, and both give Unknown.
  const XmlCase cases[] = {
      {R"(<SPEND eType="Currency" eIndex="Virtual" nValue="500"/>)", ItemType::Currency, 1, 500, ItemSource::Unknown,
       -1},
      {R"(<GET eType="Custom" eIndex="BlasonRare" nValue="1" eSource="Quest" nSpriteId="3"/>)", ItemType::Custom, 2, 1,
       ItemSource::Quest, 3},
      {R"(<GET eType="Custom" eIndex="SuperEnergy" nValue="1"/>)", ItemType::Custom, 8, 1, ItemSource::Unknown, -1},
      {R"(<GET eType="Joker" eIndex="Equals" nValue="2"/>)", ItemType::Joker, 2, 2, ItemSource::Unknown, -1},
      // A currency name that is no currency gives Count, which no inventory entry holds.
      {R"(<GET eType="Currency" eIndex="Gold" nValue="5"/>)", ItemType::Currency, 4, 5, ItemSource::Unknown, -1},
      {R"(<GET eType="Joker" eIndex="Triple" nValue="1"/>)", ItemType::Joker, 0, 1, ItemSource::Unknown, -1},
      {R"(<GET eType="Custom" eIndex="custom" nValue="1"/>)", ItemType::Custom, 0, 1, ItemSource::Unknown, -1},
      // Other types take a number as the index; an empty eIndex falls back to nIndex.
      {R"(<GET eType="UniquePurchase" eIndex="8" nValue="1"/>)", ItemType::UniquePurchase, 8, 1, ItemSource::Unknown,
       -1},
      {R"(<GET eType="Energy" eIndex="" nIndex="7" nValue="10"/>)", ItemType::Energy, 7, 10, ItemSource::Unknown, -1},
      {R"(<GET eType="Energy" nValue="10"/>)", ItemType::Energy, 0, 10, ItemSource::Unknown, -1},
      // What is unreadable takes its default, never an error.
      {R"(<GET eType="Gems" nValue="12abc" eSource="Bank" nSpriteId="x"/>)", ItemType::None, 0, 0, ItemSource::Unknown,
       0},
      {R"(<GET eType="Currency" eIndex="Real" nValue="1,000" eSource="17"/>)", ItemType::Currency, 0, 1000,
       ItemSource::Unknown, -1},
      {R"(<GET eType="Currency" eIndex="9" nValue="1"/>)", ItemType::Currency, 4, 1, ItemSource::Unknown, -1},
  };
  for (const XmlCase& c : cases) {
    const GameItem item = ReadItem(c.sXml);
    EXPECT_EQ(item.eType(), c.eType) << c.sXml;
    EXPECT_EQ(item.nIndex(), c.nIndex) << c.sXml;
    EXPECT_EQ(item.nValue(), c.nValue) << c.sXml;
    EXPECT_EQ(item.eSource(), c.eSource) << c.sXml;
    EXPECT_EQ(item.nSpriteId(), c.nSpriteId) << c.sXml;
  }
}

TEST_F(GameItemTest, XmlTextsAreKeptAsWritten) {
  const GameItem blason = ReadItem(R"(<GET eType="Custom" eIndex="BlasonRare" nValue="1" sAdditionalData="bls_030"/>)");
  EXPECT_EQ(blason.sAdditionalData(), "bls_030");
  const GameItem title = ReadItem(R"(<GET eType="Custom" eIndex="Title" nValue="1" sAdditionalData="tit_01"/>)");
  EXPECT_EQ(title.sTxtId(), "") << "only the backend form gets the default title label";
  const GameItem labelled = ReadItem(R"(<GET eType="Currency" eIndex="Real" nValue="1" sTxtId="str_gems"/>)");
  EXPECT_EQ(labelled.sTxtId(), "str_gems");
}

qvJsonObjectPtr Dic(std::string_view sJson) { return qvJSON::Deserialize(sJson).AsObject(); }

TEST_F(GameItemTest, ReadsABackendDictionary) {
  // The backend sends enumerators as numbers, here 4 for Custom and 12 for Quest, so renumbering
  // those enums would change how its replies are read.
  const GameItem item(Dic(R"({"eType":4,"nIndex":2,"nValue":"3","eSource":12,"nSpriteId":5,)"
                          R"("sAdditionalData":"bls_030","sTxtId":"str_rare"})"));
  EXPECT_EQ(item.eType(), ItemType::Custom);
  EXPECT_EQ(item.nIndex(), 2);
  EXPECT_EQ(item.nValue(), 3) << "numeric texts convert";
  EXPECT_EQ(item.eSource(), ItemSource::Quest);
  EXPECT_EQ(item.nSpriteId(), 5);
  EXPECT_EQ(item.sAdditionalData(), "bls_030");
  EXPECT_EQ(item.sTxtId(), "str_rare");
}

TEST_F(GameItemTest, DictionaryDefaultsDifferFromTheXmlOnes) {
  const GameItem fromDic(Dic(R"({"eType":1,"nValue":2.5})"));
  const GameItem fromXml = ReadItem(R"(<GET eType="Currency" nValue="2"/>)");
  EXPECT_EQ(fromDic.nSpriteId(), 0);
  EXPECT_EQ(fromXml.nSpriteId(), -1);
  // 2.5 goes to its even neighbour 2; by the same rule 3.5 would give 4.
  EXPECT_EQ(fromDic.nValue(), 2) << "halves round to even";
  EXPECT_EQ(fromDic.eSource(), ItemSource::Unknown);
  // The two count as equal although their sprites are 0 and -1, because Equals leaves the sprite
  // out.
  EXPECT_TRUE(GameItem::Equals(&fromDic, &fromXml));

  // Braces are needed: with parentheses this line would declare a function. A null dictionary
  // gives a default item and does not raise.
  const GameItem missing{qvJsonObjectPtr()};
  EXPECT_EQ(missing.eType(), ItemType::None);
  EXPECT_EQ(missing.nValue(), 0);
  EXPECT_EQ(missing.nSpriteId(), 0);
}

TEST_F(GameItemTest, ABackendTitleWithoutLabelGetsTheTitleLabel) {
  // A label is filled in only where the backend sent none: nIndex 7 without sTxtId gets the
  // default, a label that was sent is kept, and nIndex 1 of the same type stays without one.
  EXPECT_EQ(GameItem(Dic(R"({"eType":4,"nIndex":7,"sAdditionalData":"tit_1"})")).sTxtId(), "str_titleItem");
  EXPECT_EQ(GameItem(Dic(R"({"eType":4,"nIndex":7,"sTxtId":"str_own"})")).sTxtId(), "str_own");
  EXPECT_EQ(GameItem(Dic(R"({"eType":4,"nIndex":1})")).sTxtId(), "");
}

TEST_F(GameItemTest, ABackendSourceOutsideTheSeventeenReadsAsUnknown) {
  // The valid numbers run from 0 to 16, so 17 is the first one past the end and 16 the last that
  // is kept. A number out of range is no error, unlike a value that cannot be converted.
  EXPECT_EQ(GameItem(Dic(R"({"eType":1,"eSource":17})")).eSource(), ItemSource::Unknown);
  EXPECT_EQ(GameItem(Dic(R"({"eType":1,"eSource":-3})")).eSource(), ItemSource::Unknown);
  EXPECT_EQ(GameItem(Dic(R"({"eType":1,"eSource":16})")).eSource(), ItemSource::CollectionStep);
}

TEST_F(GameItemTest, AnUnconvertibleBackendValueRaisesAsTheGettersDo) {
  // The constructor itself throws, so no half-read item is left. The XML reader gives 0 for such a
  // number, so code that builds items from backend data has to expect the exception.
  EXPECT_THROW(GameItem(Dic(R"({"eType":1,"nValue":"lots"})")), std::invalid_argument);
  EXPECT_THROW(GameItem(Dic(R"({"eType":[1]})")), std::invalid_argument);
}

TEST_F(GameItemTest, DictionaryListsGiveOneItemPerElement) {
  // A null list gives no value, which lets callers tell it from a list that is there.
  EXPECT_FALSE(GameItem::FromDictionaryList(nullptr).has_value());
  // The 5 and the null still produce items, so positions in the result match positions in the
  // backend's list.
  const auto items = GameItem::FromDictionaryList(qvJSON::Deserialize(R"([{"eType":3,"nValue":2},5,null])").AsList());
  ASSERT_TRUE(items.has_value());
  ASSERT_EQ(items->size(), 3u);
  EXPECT_EQ((*items)[0].eType(), ItemType::Joker);
  EXPECT_EQ((*items)[1].eType(), ItemType::None) << "an element that is no dictionary gives defaults";
  EXPECT_EQ((*items)[2].nValue(), 0);
}

TEST_F(GameItemTest, FromStringsReadsNamesAndNumbers) {
  GameItem item;
  // The second argument is the index as a number here; FromStringsWithEnum takes an enumerator
  // name instead and looks it up under the type named first.
  item.FromStringsWithIndex("Joker", "2", "3", "", "", "x", "y");
  EXPECT_EQ(item.eType(), ItemType::Joker);
  EXPECT_EQ(item.nIndex(), 2);
  EXPECT_EQ(item.eSource(), ItemSource::Unknown);
  EXPECT_EQ(item.nSpriteId(), 0);
  // Reuses the same item to show that a second call overwrites the earlier fields: the source goes
  // from Unknown to InApp and the sprite from 0 to 4.
  item.FromStringsWithEnum("Custom", "KidPack", "1", "InApp", "4", "", "");
  EXPECT_EQ(item.nIndex(), static_cast<int>(CustoType::KidPack));
  EXPECT_EQ(item.eSource(), ItemSource::InApp);
  EXPECT_EQ(item.nSpriteId(), 4);
}

TEST_F(GameItemTest, KidModeTurnsEnergyIntoGemsOnlyAfterTheTutorial) {
  auto owner = account_testing::FakeItemOwner::Install();
  GameItem energy(ItemType::Energy, 0, 2, ItemSource::Ad, 1, "", "");
  owner->m_bFTUEEnded = false;
  // A refused conversion returns false and leaves the item as it was, so the same item can be
  // tried again once the tutorial is over.
  EXPECT_FALSE(energy.ConvertToKidMode());
  EXPECT_EQ(energy.eType(), ItemType::Energy);
  EXPECT_EQ(energy.nValue(), 2);

  owner->m_bFTUEEnded = true;
  EXPECT_TRUE(energy.ConvertToKidMode());
  EXPECT_EQ(energy.eType(), ItemType::Currency);
  EXPECT_EQ(energy.nIndex(), static_cast<int>(GameItem::Currency::Real));
  // The item is changed in place at 8 gems for each energy, so 2 become 16, while the source stays
  // Ad.
  EXPECT_EQ(energy.nValue(), 16);
  EXPECT_EQ(energy.eSource(), ItemSource::Ad);

  GameItem coins(ItemType::Currency, 1, 2, ItemSource::Ad, 1, "", "");
  // An item that is already currency is refused even after the tutorial, so its 2 are not
  // multiplied.
  EXPECT_FALSE(coins.ConvertToKidMode());
  EXPECT_EQ(coins.nValue(), 2);
}

TEST_F(GameItemTest, KidModeWithoutAnAccountConvertsNothing) {
  // No owner is installed in this test, so there is no tutorial state to ask for, and the
  // conversion must refuse instead of relying on an owner being there.
  GameItem energy(ItemType::Energy, 0, 2, ItemSource::Ad, 1, "", "");
  EXPECT_FALSE(energy.ConvertToKidMode());
  EXPECT_EQ(energy.eType(), ItemType::Energy);
}

TEST_F(GameItemTest, BlasonAndEmoteKindsFollowTheirMasks) {
  // The loop visits every CustoType entry, so a new blason or emote kind has to be added to its
  // text here as well. The lookup is a substring search, which means a name also counts as listed
  // when it is part of a longer one.
  const std::string sBlasons =
      "BlasonRandom BlasonCommon BlasonRare BlasonHero BlasonBasic BlasonMiniGame "
      "BlasonExtra BlasonWinter";
  const std::string sEmotes = "Emoticone EmoticoneHero EmoticoneExtra EmoticoneWinter";
  for (const auto& entry : qvEnumEntries<CustoType>()) {
    const GameItem item(ItemType::Custom, static_cast<int>(entry.value), 1, ItemSource::Unknown, -1, "", "");
    const std::string sName(entry.name);
    EXPECT_EQ(item.IsBlason(), sBlasons.find(sName) != std::string::npos) << sName;
    EXPECT_EQ(item.IsEmote(), sEmotes.find(sName) != std::string::npos) << sName;
  }
  // Indexes that name no kind must give false. If the index serves as a shift count, -1 is
  // undefined in C++ and so is 40 on a 32-bit mask, so the range has to be tested before any
  // shift.
  for (const int nIndex : {-1, 16, 40, 1000}) {
    const GameItem item(ItemType::Custom, nIndex, 1, ItemSource::Unknown, -1, "", "");
    EXPECT_FALSE(item.IsBlason()) << nIndex;
    EXPECT_FALSE(item.IsEmote()) << nIndex;
  }
  // The type is checked as well as the index: a Currency item is no blason, whatever its index.
  EXPECT_FALSE(GameItem(ItemType::Currency, 1, 1, ItemSource::Unknown, -1, "", "").IsBlason());
}

TEST_F(GameItemTest, EqualsIgnoresSpriteAndLabel) {
  // Each of the others differs from a in a chosen way: b in sprite and label, which are ignored, c
  // only in the additional data and d only in the source, which both count.
  const GameItem a(ItemType::Custom, 1, 1, ItemSource::Unknown, 3, "bls_1", "str_a");
  const GameItem b(ItemType::Custom, 1, 1, ItemSource::Unknown, 9, "bls_1", "str_b");
  const GameItem c(ItemType::Custom, 1, 1, ItemSource::Unknown, 3, "bls_2", "str_a");
  const GameItem d(ItemType::Custom, 1, 1, ItemSource::Quest, 3, "bls_1", "str_a");
  EXPECT_TRUE(GameItem::Equals(&a, &b));
  EXPECT_FALSE(GameItem::Equals(&a, &c));
  EXPECT_FALSE(GameItem::Equals(&a, &d));
  // Two null pointers are equal and a single null is not, whichever side it is on, so callers may
  // pass a missing item without testing it first.
  EXPECT_TRUE(GameItem::Equals(nullptr, nullptr));
  EXPECT_FALSE(GameItem::Equals(&a, nullptr));
  EXPECT_FALSE(GameItem::Equals(nullptr, &a));
}

}  // namespace
