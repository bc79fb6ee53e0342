/*
 * Tests the player's shop data in two settings: alone, fed with JSON texts, and inside the
 * player's account, where it lists the blasons and emotes the shop shows. The first group attaches
 * a listener to both change callbacks, so a test can tell a silent setup from an update that
 * notifies. The second group loads a small catalogue, event table and rotation, then adds an
 * event, a party or owned pieces and compares the computed list with that rotation. End times and
 * event windows are built from the test device's clock, the same one the expectations read.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "account/shop/PlayerShopData.h"
#include "account/shop/ShopManager.h"
#include "tests/testing/Testing.h"
#include "toolkit/json/qvJSON.h"

namespace {

using Ids = std::vector<std::string>;

qvJsonObjectPtr Json(const std::string& sJson) { return qvJSON::Deserialize(sJson).AsObject(); }

class PlayerShopDataTest : public testing_support::DeviceTest {
 protected:
  PlayerShopDataTest() {
    // Attached before any test body runs, so the counters start at zero and record what the test
    // itself causes.
    m_shop.m_onShopChange.Add([this] { ++m_nShopChanges; });
    m_shop.m_onAvailablePackChange.Add([this](const std::string& sId) { m_packChanges.push_back(sId); });
    // With the clock past zero, an end computed as now plus the remaining time differs from the
    // bare remaining time; at zero a mix-up of the two would go unnoticed.
    Step(40);  // real time has run since start-up
  }
  float Now() { return static_cast<float>(device().time().realtimeSinceStartup()); }

  PlayerShopData m_shop;
  int m_nShopChanges = 0;
  // Ids in the order they were told; an empty id is an offer being withdrawn.
  Ids m_packChanges;
};

TEST_F(PlayerShopDataTest, ANewMirrorProposesTheStarterPackWithoutEnd) {
  EXPECT_EQ(m_shop.sAvailableBundlePack(), "StarterPackBundle0");
  // -1 is the end time of an offer without end, not a moment on the clock.
  EXPECT_EQ(m_shop.sBundlePackEndTime(), -1.0f);
  // The weekly lists are optionals: no value means no selection, which is not the same as a list
  // that has become empty.
  EXPECT_FALSE(m_shop.m_sWeeklyBlasonsIds);
  EXPECT_FALSE(m_shop.m_sWeeklyEmoticonesIds);
}

TEST_F(PlayerShopDataTest, SetupSplitsTheRotationAndTheWeeklySelection) {
  m_shop.Setup(
      Json(R"({"sBlasonsId":"b1|b2|b3","sEmoticonesId":"e1","sWeekBlasonsId":"w1|w2","sWeekEmoticonesId":""})"));
  EXPECT_EQ(m_shop.m_sBlasonsIds, (Ids{"b1", "b2", "b3"}));
  EXPECT_EQ(m_shop.m_sEmoticonesIds, Ids{"e1"});
  EXPECT_EQ(m_shop.m_sWeeklyBlasonsIds, (Ids{"w1", "w2"}));
  EXPECT_FALSE(m_shop.m_sWeeklyEmoticonesIds) << "empty: no weekly selection";
  // Setup is silent, whereas Update raises the shop change callback.
  EXPECT_EQ(m_nShopChanges, 0);

  // A second Setup replaces all four lists. The empty part in "e1||e2" is dropped, which leaves
  // two ids, and w1 and w2 do not survive from the first call.
  m_shop.Setup(Json(R"({"sBlasonsId":"","sEmoticonesId":"e1||e2"})"));
  EXPECT_TRUE(m_shop.m_sBlasonsIds.empty()) << "an empty text names no piece";
  EXPECT_EQ(m_shop.m_sEmoticonesIds, (Ids{"e1", "e2"}));
  EXPECT_FALSE(m_shop.m_sWeeklyBlasonsIds) << "absent: no weekly selection";
}

TEST_F(PlayerShopDataTest, AMissingShopEmptiesTheRotation) {
  m_shop.Setup(Json(R"({"sBlasonsId":"b1","sEmoticonesId":"e1","sWeekBlasonsId":"w1"})"));
  // A null object is accepted and clears what was there, instead of keeping the old rotation.
  m_shop.Setup(nullptr);
  EXPECT_TRUE(m_shop.m_sBlasonsIds.empty());
  EXPECT_TRUE(m_shop.m_sEmoticonesIds.empty());
  EXPECT_FALSE(m_shop.m_sWeeklyBlasonsIds);
}

TEST_F(PlayerShopDataTest, UpdateAndRefreshTellTheShop) {
  // Update stores the lists as Setup does and then notifies once. RefreshShop notifies again with
  // no new data, so the count goes from 1 to 2, and the pack callback stays quiet in both.
  m_shop.Update(Json(R"({"sBlasonsId":"b9","sEmoticonesId":"e9","bNew":true})"));
  EXPECT_EQ(m_shop.m_sBlasonsIds, Ids{"b9"});
  EXPECT_EQ(m_nShopChanges, 1);
  m_shop.RefreshShop();
  EXPECT_EQ(m_nShopChanges, 2);
  EXPECT_TRUE(m_packChanges.empty());
}

TEST_F(PlayerShopDataTest, TheSpecialOfferEndsAfterItsRemainingTime) {
  // The remaining time becomes an absolute end: 120 gives now + 120. A remaining time of -1 is
  // kept as it is, a missing one counts as 0 and so ends now, and a missing id gives an empty id
  // while its time is still read.
  const struct {
    const char* sJson;
    const char* sId;
    float fEndFromNow;
    bool bNoEnd;
  } cases[] = {
      {R"({"sBundleId":"KidsBundle","RemainTime":120})", "KidsBundle", 120.0f, false},
      {R"({"sBundleId":"KidsBundle","RemainTime":-1})", "KidsBundle", 0.0f, true},
      {R"({"sBundleId":"KidsBundle"})", "KidsBundle", 0.0f, false},
      {R"({"RemainTime":50})", "", 50.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sJson);
    m_shop.SetupSpecialOffer(Json(c.sJson));
    EXPECT_EQ(m_shop.sAvailableBundlePack(), c.sId);
    EXPECT_FLOAT_EQ(m_shop.sBundlePackEndTime(), c.bNoEnd ? -1.0f : Now() + c.fEndFromNow);
  }
  EXPECT_TRUE(m_packChanges.empty()) << "setting up raises nothing";
}

TEST_F(PlayerShopDataTest, APollWithTheSameOfferKeepsItsEnd) {
  m_shop.SetupSpecialOffer(Json(R"({"sBundleId":"WinterPackBundle0","RemainTime":600})"));
  const float fEnd = m_shop.sBundlePackEndTime();
  // Time moves on so that an end recomputed from the second answer, 10 from now, could not equal
  // the first, 600 from the start.
  Step(64);
  m_shop.UpdateSpecialOffer(Json(R"({"sBundleId":"WinterPackBundle0","RemainTime":10})"));
  // The id decides: with the same id the new remaining time is ignored, hence the exact
  // comparison.
  EXPECT_EQ(m_shop.sBundlePackEndTime(), fEnd);
  EXPECT_TRUE(m_packChanges.empty());
}

TEST_F(PlayerShopDataTest, APollWithAnotherOfferReplacesItAndTells) {
  // A new mirror holds the starter pack, so this id is a change: id and end are both taken from
  // the poll, and the callback carries the new id.
  m_shop.UpdateSpecialOffer(Json(R"({"sBundleId":"KidsBundle","RemainTime":-1})"));
  EXPECT_EQ(m_shop.sAvailableBundlePack(), "KidsBundle");
  EXPECT_EQ(m_shop.sBundlePackEndTime(), -1.0f);
  EXPECT_EQ(m_packChanges, Ids{"KidsBundle"});
}

TEST_F(PlayerShopDataTest, APollWithoutAnOfferWithdrawsIt) {
  m_shop.UpdateSpecialOffer(nullptr);
  EXPECT_EQ(m_shop.sAvailableBundlePack(), "");
  EXPECT_FLOAT_EQ(m_shop.sBundlePackEndTime(), Now()) << "ends now";
  EXPECT_EQ(m_packChanges, Ids{""});
  // An object without an id reads as the empty id, which is already the current one, so no second
  // notification follows.
  m_shop.UpdateSpecialOffer(Json("{}"));
  EXPECT_EQ(m_packChanges.size(), 1u) << "no offer is still no offer";
}

TEST_F(PlayerShopDataTest, SetAvailableBundlePackTellsOnlyAChangeAndKeepsTheEnd) {
  m_shop.SetupSpecialOffer(Json(R"({"sBundleId":"KidsBundle","RemainTime":30})"));
  const float fEnd = m_shop.sBundlePackEndTime();
  m_shop.SetAvailableBundlePack("KidsBundle");
  EXPECT_TRUE(m_packChanges.empty());
  // Clearing the id leaves the end at 30 from the setup, so the end time alone does not tell
  // whether an offer exists.
  m_shop.SetAvailableBundlePack("");
  EXPECT_EQ(m_shop.sAvailableBundlePack(), "");
  EXPECT_EQ(m_shop.sBundlePackEndTime(), fEnd);
  EXPECT_EQ(m_packChanges, Ids{""});
}

// What the shop banner lists: with the event, party and rotation of the player's account.
class ShopPiecesTest : public testing_support::DeviceTest {
 protected:
  ShopPiecesTest() {
    // An empty CustoPacks context is enough for pieces to be listed; without that context the
    // lists come back empty.
    ShopManager::LoadXml(R"(<SHOP><CONTEXT sContextId="CustoPacks"></CONTEXT></SHOP>)");
    EventManager::LoadXml(R"(<EVENTS>
 <EVENT sId="winter"><PARAM shopBlasons="ev1|ev2" shopEmotes="eve1"/></EVENT>
 <EVENT sId="plain"></EVENT>
</EVENTS>)");
    // Tutorial over, first joker done: events and parties can run.
    player().DeserializeDatas("sTutoId:;xTutoMask:2");
    // The rotation is longer than what the winter event offers, two blasons and one emote, so a
    // test can see where the list is cut.
    shopData().Setup(qvJSON::Deserialize(R"({"sBlasonsId":"r1|r2|r3|r4","sEmoticonesId":"re1|re2"})").AsObject());
  }

  PlayerData& player() { return *PlayerData::instance(); }
  PlayerShopData& shopData() { return player().playerShopData(); }
  std::uint32_t UtcNow() { return device().time().UtcNowSeconds(); }
  // A window of ten seconds on each side of now, which makes the event or party current. The
  // leading comma lets it follow other fields in the same JSON object.
  std::string Dates() {
    return ",\"begin\":" + std::to_string(UtcNow() - 10) + ",\"end\":" + std::to_string(UtcNow() + 10);
  }
  // sModel is the sId of an EVENT loaded in the constructor; the pieces come from that model's
  // PARAM.
  void RunEvent(const std::string& sModel) {
    EventManager::instance()->SetupEvent(
        qvJSON::Deserialize("[{\"nEventId\":1,\"sEventModelId\":\"" + sModel + "\"" + Dates() + "}]").AsList());
  }
  // A party carries its pieces in its own text, as names and values separated by '#', with '|'
  // between the ids of one value.
  void RunParty(const std::string& sParam) {
    PartyManager::instance()->SetupParty(
        qvJSON::Deserialize("[{\"nPartyId\":4,\"sParam\":\"" + sParam + "\"" + Dates() + "}]").AsList());
  }
  // Ownership adds up within a test: a second call leaves the pieces of the first one owned.
  void Own(const Ids& blasons, const Ids& emotes = {}) {
    for (const auto& sId : blasons) player().UnlockBlason(sId);
    for (const auto& sId : emotes) player().UnlockEmoticone(sId);
  }
};

TEST_F(ShopPiecesTest, WithoutEventOrPartyTheRotationLessWhatIsOwned) {
  Own({"r2"}, {"re1"});
  const auto pieces = shopData().ComputeBlasonAndEmoteInShop();
  EXPECT_EQ(pieces.sBlasons, (Ids{"r1", "r3", "r4"}));
  EXPECT_EQ(pieces.sEmotes, Ids{"re2"});
}

TEST_F(ShopPiecesTest, ARotationAllOwnedListsNothing) {
  Own({"r1", "r2", "r3", "r4"});
  EXPECT_TRUE(shopData().ComputeBlasonAndEmoteInShop().sBlasons.empty());
}

// As many pieces as the event offers; rotation pieces take the places of owned event ones.
TEST_F(ShopPiecesTest, TheEventsPiecesComeFirstAndRotationOnesFillTheOwnedPlaces) {
  RunEvent("winter");
  // Two blasons are offered and ev1 is owned: ev2 comes first and r1 takes the free place. Emotes
  // are counted apart, so eve1 fills their single place.
  Own({"ev1"});
  const auto pieces = shopData().ComputeBlasonAndEmoteInShop();
  EXPECT_EQ(pieces.sBlasons, (Ids{"ev2", "r1"}));
  EXPECT_EQ(pieces.sEmotes, Ids{"eve1"});

  // Now ev1, ev2 and r1 are owned, so both places go to the rotation, which skips r1 and gives r2
  // and r3; r4 is beyond the two places. The one emote place passes over re1 to re2.
  Own({"ev2", "r1"}, {"eve1", "re1"});
  const auto later = shopData().ComputeBlasonAndEmoteInShop();
  EXPECT_EQ(later.sBlasons, (Ids{"r2", "r3"}));
  EXPECT_EQ(later.sEmotes, Ids{"re2"});
}

TEST_F(ShopPiecesTest, AnEventWithoutShopPiecesLeavesTheRotation) {
  RunEvent("plain");
  EXPECT_EQ(shopData().ComputeBlasonAndEmoteInShop().sBlasons, (Ids{"r1", "r2", "r3", "r4"}));
}

TEST_F(ShopPiecesTest, APartysPiecesWhenNoEventRuns) {
  RunParty("shopBlasons#pa1|pa2|pa3#shopEmotes#pe1");
  // Three places: pa1 and pa3 remain, and r1 fills the one left by pa2.
  Own({"pa2"});
  auto pieces = shopData().ComputeBlasonAndEmoteInShop();
  EXPECT_EQ(pieces.sBlasons, (Ids{"pa1", "pa3", "r1"}));
  EXPECT_EQ(pieces.sEmotes, Ids{"pe1"});

  RunEvent("winter");
  pieces = shopData().ComputeBlasonAndEmoteInShop();
  EXPECT_EQ(pieces.sBlasons, (Ids{"ev1", "ev2"})) << "a running event wins over the party";
}

TEST_F(ShopPiecesTest, TheWeeklySelectionLessWhatIsOwned) {
  EXPECT_TRUE(shopData().ComputeBlasonAndEmoteInShop().sWeeklyBlasons.empty()) << "no weekly selection";
  shopData().Setup(
      qvJSON::Deserialize(
          R"({"sBlasonsId":"r1","sEmoticonesId":"re1","sWeekBlasonsId":"w1|w2","sWeekEmoticonesId":"we1|we2"})")
          .AsObject());
  Own({"w1"}, {"we2"});
  // The form with output parameters; the "stale" entry shows that the vectors are replaced and not
  // appended to. Owned weekly pieces leave no place to fill: with w1 owned the list is just w2,
  // without r1.
  std::vector<std::string> sBlasons, sEmotes, sWeeklyBlasons, sWeeklyEmotes{"stale"};
  shopData().ComputeBlasonAndEmoteInShop(sBlasons, sEmotes, sWeeklyBlasons, sWeeklyEmotes);
  EXPECT_EQ(sBlasons, Ids{"r1"});
  EXPECT_EQ(sEmotes, Ids{"re1"});
  EXPECT_EQ(sWeeklyBlasons, Ids{"w2"});
  EXPECT_EQ(sWeeklyEmotes, Ids{"we1"});
}

TEST_F(ShopPiecesTest, WithoutTheCustomisationShopNothingIsListed) {
  shopData().Setup(
      qvJSON::Deserialize(R"({"sBlasonsId":"r1","sEmoticonesId":"re1","sWeekBlasonsId":"w1"})").AsObject());
  RunEvent("winter");
  // The rotation, the weekly selection and the event all have pieces to give, so the missing
  // CustoPacks context alone accounts for the empty lists.
  ShopManager::LoadXml(R"(<SHOP><CONTEXT sContextId="Bundles"></CONTEXT></SHOP>)");
  const auto pieces = shopData().ComputeBlasonAndEmoteInShop();
  EXPECT_TRUE(pieces.sBlasons.empty() && pieces.sEmotes.empty() && pieces.sWeeklyBlasons.empty() &&
              pieces.sWeeklyEmotes.empty());
}

}  // namespace
