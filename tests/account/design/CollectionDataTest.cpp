/*
 * Feeds small XML documents to CollectionData::LoadXml and checks the step lists that GetSteps
 * then returns for each collection. The loaded lists are static state shared by the tests, so each
 * test loads its own document before reading, and a later load replaces the earlier one. Failing
 * loads are run through FailsNaming, and the last test builds steps straight from backend JSON
 * without touching the tables.
 */
#include <gtest/gtest.h>

#include "account/design/CollectionData.h"
#include "tests/account/design/DesignTableFixture.h"
#include "toolkit/json/qvJSON.h"

namespace {

using design_testing::FailsNaming;
using CollectionType = CollectionData::CollectionType;

class CollectionDataTest : public design_testing::DesignTableTest {
 protected:
  static const CollectionData::StepList& Steps(CollectionType type) { return CollectionData::GetSteps(type); }
};

TEST_F(CollectionDataTest, StepsAndRewardsKeepDocumentOrder) {
  CollectionData::LoadXml(R"(<COLLECTIONS>
    <BLASONS>
      <STEP scoreValue="5"><GET eType="Currency" eIndex="Virtual" nValue="200"/><GET eType="Joker" nValue="1"/></STEP>
      <STEP scoreValue="10"></STEP>
      <STEP><GET eType="Currency" eIndex="Real" nValue="3"/></STEP>
    </BLASONS>
    <TITLES><STEP scoreValue="3"><GET eType="Currency" eIndex="Virtual" nValue="150"/></STEP></TITLES>
    <EMOTICONES></EMOTICONES>
  </COLLECTIONS>)");
  const auto& blasons = Steps(CollectionType::blasons);
  // An assertion rather than an expectation, because the indexing below would run past the end of
  // a shorter list.
  ASSERT_EQ(blasons.size(), 3u);
  EXPECT_EQ(blasons[0].m_nScoreValue, 5);
  ASSERT_EQ(blasons[0].m_itemRewards.size(), 2u);
  EXPECT_EQ(blasons[0].m_itemRewards[0].nValue(), 200);
  EXPECT_EQ(blasons[0].m_itemRewards[1].eType(), GameItem::ItemType::Joker);
  EXPECT_TRUE(blasons[1].m_itemRewards.empty());
  // The third step has no scoreValue attribute, which reads as 0 and is not an error.
  EXPECT_EQ(blasons[2].m_nScoreValue, 0);
  EXPECT_EQ(Steps(CollectionType::titles).size(), 1u);
  EXPECT_TRUE(Steps(CollectionType::emotes).empty());
}

TEST_F(CollectionDataTest, AMissingCollectionHasNoStepsAndASecondOneReplacesTheFirst) {
  CollectionData::LoadXml(R"(<COLLECTIONS>
    <BLASONS><STEP scoreValue="1"></STEP><STEP scoreValue="2"></STEP></BLASONS>
    <EMOTICONES><STEP scoreValue="4"></STEP></EMOTICONES>
    <BLASONS><STEP scoreValue="7"></STEP></BLASONS>
  </COLLECTIONS>)");
  // The second BLASONS element discards the steps scored 1 and 2, leaving one step scored 7 rather
  // than three in all.
  ASSERT_EQ(Steps(CollectionType::blasons).size(), 1u);
  EXPECT_EQ(Steps(CollectionType::blasons)[0].m_nScoreValue, 7);
  EXPECT_TRUE(Steps(CollectionType::titles).empty());
  EXPECT_EQ(Steps(CollectionType::emotes).size(), 1u);
  // A value outside the named collections gets an empty list, not a failure.
  EXPECT_TRUE(Steps(static_cast<CollectionType>(5)).empty());
}

// Reading stops at the closing COLLECTIONS tag, so the EMOTICONES element behind it leaves no
// step.
TEST_F(CollectionDataTest, NothingAfterTheEndTagIsRead) {
  CollectionData::LoadXml(R"(<COLLECTIONS><TITLES><STEP scoreValue="1"></STEP></TITLES></COLLECTIONS>
    <EMOTICONES><STEP scoreValue="2"></STEP></EMOTICONES>)");
  EXPECT_EQ(Steps(CollectionType::titles).size(), 1u);
  EXPECT_TRUE(Steps(CollectionType::emotes).empty());
}

// A container written as an empty-element tag has no end tag: its reading runs on into what
// follows, up to the next end tag of its name.
TEST_F(CollectionDataTest, AnEmptyElementContainerRunsOnIntoTheFollowingElements) {
  CollectionData::LoadXml(R"(<COLLECTIONS>
    <BLASONS/>
    <TITLES><STEP scoreValue="3"></STEP></TITLES>
    <EMOTICONES><STEP scoreValue="4"></STEP></EMOTICONES>
    <BLASONS><STEP scoreValue="9"></STEP></BLASONS>
  </COLLECTIONS>)");
  const auto& blasons = Steps(CollectionType::blasons);
  ASSERT_EQ(blasons.size(), 3u);  // the titles' and emotes' steps, and its own
  EXPECT_EQ(blasons[0].m_nScoreValue, 3);
  EXPECT_EQ(blasons[2].m_nScoreValue, 9);
  // The TITLES step was already taken as a blason step, so nothing is left for its own collection.
  EXPECT_TRUE(Steps(CollectionType::titles).empty());

  // The same rule one level down: the first STEP reads on to the second one's end tag, so the
  // reward of 5 lands under score 1 and score 2 is lost.
  CollectionData::LoadXml(R"(<COLLECTIONS><BLASONS>
    <STEP scoreValue="1"/>
    <STEP scoreValue="2"><GET eType="Currency" eIndex="Virtual" nValue="5"/></STEP>
  </BLASONS></COLLECTIONS>)");
  ASSERT_EQ(Steps(CollectionType::blasons).size(), 1u);  // the first step swallowed the second
  EXPECT_EQ(Steps(CollectionType::blasons)[0].m_nScoreValue, 1);
  EXPECT_EQ(Steps(CollectionType::blasons)[0].m_itemRewards.size(), 1u);
}

TEST_F(CollectionDataTest, ANonIntegerScoreIsALoadErrorNamingTheTable) {
  EXPECT_TRUE(FailsNaming(
      [] { CollectionData::LoadXml(R"(<COLLECTIONS><TITLES><STEP scoreValue="ten"></STEP></TITLES></COLLECTIONS>)"); },
      CollectionData::RESOURCE_PATH, "ten"));
  // Here TITLES is closed by the wrong end tag, so the XML itself is malformed, and the failure
  // must still name the table.
  EXPECT_TRUE(FailsNaming([] { CollectionData::LoadXml(R"(<COLLECTIONS><TITLES></COLLECTIONS>)"); },
                          CollectionData::RESOURCE_PATH, ""));
}

TEST_F(CollectionDataTest, AStepFromTheBackendReadsItsScoreAndItems) {
  // The backend form gives its item types as numbers and lists the rewards in aItemsGet, where the
  // XML has GET children.
  const qvJsonObjectPtr dico =
      qvJSON::Deserialize(R"({"scoreValue":12,"aItemsGet":[{"eType":1,"nIndex":1,"nValue":300}]})").AsObject();
  const CollectionData::StepModel step(dico);
  EXPECT_EQ(step.m_nScoreValue, 12);
  ASSERT_EQ(step.m_itemRewards.size(), 1u);
  EXPECT_EQ(step.m_itemRewards[0].nValue(), 300);
  // A null object is accepted and gives a step with score 0 and no rewards.
  const CollectionData::StepModel empty(nullptr);
  EXPECT_EQ(empty.m_nScoreValue, 0);
  EXPECT_TRUE(empty.m_itemRewards.empty());
}

}  // namespace
