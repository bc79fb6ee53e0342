/*
 * Checks the date arithmetic of PartyInfo, the parsing of the backend's entries and what
 * PartyManager answers from them. The fixture loads one model and marks both tutorial steps done;
 * tests pass lists through SetupParty, the login's way, or UpdateParty, the later reply's way, and
 * change single values through UpdatePartyScore. A party answers from its own overrides first and
 * from its model otherwise, while the manager's banner and skin also require that the party runs
 * for this player.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "tests/account/party/PartyTestSupport.h"
#include "tests/testing/Testing.h"

// The scheduled parties of the backend and what the manager answers from them.
namespace {

using party_testing::JsonList;
using party_testing::PartyEntry;
using party_testing::SetTutorialState;
using SpecialEvent = PartyData::partySpecialEvent;

// The values differ from those the tests send as overrides, "gold" against "silver" or a step at
// 10 against 15, so an answer shows where it came from.
constexpr const char* MODELS = R"(<PARTIES>
 <PARTY sId="champ" type="champion" special="halloween">
  <PARAM sBanName="gold" roundCount="3" botDifficulty="1|2|3" shopBlasons="bls_a|bls_b" shopEmotes="emo_a"/>
  <STEPS><STEP scoreValue="10"></STEP></STEPS>
  <REWARDS><RANKREWARD nEndRank="1"></RANKREWARD></REWARDS>
 </PARTY>
</PARTIES>)";

class PartyManagerTest : public testing_support::DeviceTest {
 protected:
  PartyManagerTest() {
    PartyManager::LoadXml(MODELS);
    SetTutorialState(true, true);
  }

  std::uint32_t Now() { return device().time().UtcNowSeconds(); }
  // Takes 64 bits so that tests can pass dates beyond the signed 32-bit range.
  void SetNow(std::int64_t nSeconds) { sim().clock().SetUtcSeconds(nSeconds); }
  // The login reply's list.
  void Setup(const std::string& sEntries) { m_manager->SetupParty(JsonList("[" + sEntries + "]")); }
  // A single party of the model "champ" around now.
  void SetupRunning(const std::string& sMore = "") { Setup(PartyEntry(7, "champ", Now() - 10, Now() + 10, sMore)); }

  // The same shared instance that GameParams and the inventory would ask, so a list set here is
  // seen by them as well.
  std::shared_ptr<PartyManager> m_manager = PartyManager::instance();
};

// ---- Dates ---------------------------------------------------------------------------------------

TEST_F(PartyManagerTest, BothEndsOfThePartyAreInside) {
  PartyInfo party;
  party.m_dateBegin = 1000;
  party.m_dateEnd = 2000;
  // The dates are unsigned, so a plain subtraction would wrap: at 2001 the time until the start
  // would be 1000 - 2001 = 4294966295 instead of 0. The rows at 0 and UINT32_MAX check the same at
  // both ends of the range.
  const struct {
    std::uint32_t nDate;
    bool bRunning;
    std::uint32_t nUntilStart;
    std::uint32_t nRemain;
  } cases[] = {{999, false, 1, 0},  {1000, true, 0, 1000}, {1500, true, 0, 500},     {2000, true, 0, 0},
               {2001, false, 0, 0}, {0, false, 1000, 0},   {UINT32_MAX, false, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(party.IsPartyRunning(c.nDate), c.bRunning) << c.nDate;
    EXPECT_EQ(party.GetTimeUntilStart(c.nDate), c.nUntilStart) << c.nDate;
    EXPECT_EQ(party.GetRemainTime(c.nDate), c.nRemain) << c.nDate;
  }
}

TEST_F(PartyManagerTest, DatesAfter2038AreReadAndCompared) {
  // Above 2147483647, so a signed 32-bit date would turn negative and seem to have begun long ago.
  constexpr std::uint32_t nBegin = 3000000000u;
  Setup(PartyEntry(1, "champ", nBegin, nBegin + 3600));
  const auto party = m_manager->GetCurrentParty();
  ASSERT_NE(party, nullptr);
  EXPECT_EQ(party->m_dateBegin, nBegin);
  EXPECT_EQ(party->m_dateEnd, nBegin + 3600);
  // The party is already the current one but does not run yet: GetCurrentParty says nothing about
  // dates, so callers must ask IsParty too.
  EXPECT_FALSE(m_manager->IsParty());
  SetNow(nBegin);
  EXPECT_TRUE(m_manager->IsParty());
  // The end itself is still inside, so the first second outside is 3601 after the begin.
  SetNow(nBegin + 3601);
  EXPECT_FALSE(m_manager->IsParty());
}

// ---- Who may take part ---------------------------------------------------------------------------

TEST_F(PartyManagerTest, APartyRunsOnlyAfterTheFirstTimeTutorialAndTheFirstJoker) {
  SetupRunning();
  // All four combinations, since a party needs both flags, unlike an event, which needs only the
  // first.
  const struct {
    bool bFtueEnded;
    bool bFirstJoker;
    bool bParty;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const auto& c : cases) {
    SetTutorialState(c.bFtueEnded, c.bFirstJoker);
    EXPECT_EQ(m_manager->IsParty(), c.bParty) << c.bFtueEnded << c.bFirstJoker;
  }
  // Both flags are restored so that only the begin date can stop the party.
  SetTutorialState(true, true);
  Setup(PartyEntry(7, "champ", Now() + 1, Now() + 10));
  EXPECT_FALSE(m_manager->IsParty()) << "not begun";
}

TEST_F(PartyManagerTest, AnEmptyListAnswersNoPartyEverywhere) {
  // A party is set first, so the empty answers below prove that the list was replaced and did not
  // merely start empty.
  SetupRunning();
  Setup("");
  EXPECT_EQ(m_manager->GetCurrentParty(), nullptr);
  EXPECT_EQ(m_manager->GetResultAciveParty(), nullptr);
  EXPECT_FALSE(m_manager->IsParty());
  // "pink" is the banner given when there is no party to ask.
  EXPECT_EQ(m_manager->GetCurrentBossBanner(), "pink");
  EXPECT_EQ(m_manager->GetCurrentPartySpecialEvent(), SpecialEvent::none);
  m_manager->SetupParty(nullptr);
  EXPECT_TRUE(m_manager->partyList().empty()) << "a missing list is an empty one";
}

TEST_F(PartyManagerTest, TheBannerAndSkinAreTheRunningPartysOnly) {
  SetupRunning();
  EXPECT_EQ(m_manager->GetCurrentBossBanner(), "gold");
  EXPECT_EQ(m_manager->GetCurrentPartySpecialEvent(), SpecialEvent::halloween);
  // The override exists but is empty. It hides the model's "gold", and the manager then falls back
  // to "pink" instead of going on to the model.
  SetupRunning(R"(,"sParam":"sBanName=")");
  EXPECT_EQ(m_manager->GetCurrentBossBanner(), "pink") << "an empty banner name";
  SetTutorialState(true, false);
  // Set again to drop the empty override. The model would now answer "gold", so "pink" can only
  // come from the missing joker flag.
  SetupRunning();
  EXPECT_EQ(m_manager->GetCurrentBossBanner(), "pink") << "no party for this player yet";
  EXPECT_EQ(m_manager->GetCurrentPartySpecialEvent(), SpecialEvent::none);
}

TEST_F(PartyManagerTest, TheResultsShownAreTheRunningPartysElseThePreviousOnes) {
  const std::uint32_t nNow = Now();
  // The list puts the newest party first. Here it runs, so its own results are shown.
  Setup(PartyEntry(2, "champ", nNow - 5, nNow + 5) + "," + PartyEntry(1, "champ", nNow - 50, nNow - 20));
  EXPECT_EQ(m_manager->GetResultAciveParty()->m_nPartyId, 2);
  // The first entry begins in five seconds, so the results come from the one after it, which has
  // ended.
  Setup(PartyEntry(3, "champ", nNow + 5, nNow + 50) + "," + PartyEntry(2, "champ", nNow - 50, nNow - 20));
  EXPECT_EQ(m_manager->GetResultAciveParty()->m_nPartyId, 2) << "the next one has not begun";
  // With no older entry to fall back on the answer is null, so callers have to expect that.
  Setup(PartyEntry(3, "champ", nNow + 5, nNow + 50));
  EXPECT_EQ(m_manager->GetResultAciveParty(), nullptr);
}

// ---- What the backend sends ----------------------------------------------------------------------

TEST_F(PartyManagerTest, AnEntryFillsEveryFieldAndMissingKeysTakeTheirDefaults) {
  // The extra text begins with a comma because PartyEntry puts it inside the entry's object. The
  // dates are long past, which does not matter: an entry is stored whether or not it runs.
  Setup(PartyEntry(9, "champ", 100, 200,
                   R"(,"nScore":40,"nLevel":2,"nRank":5,"bGold":true,"nGamePlayed":3,
                      "aSteps":[{"scoreValue":15,"aItemsGet":[{"eType":1,"nIndex":1,"nValue":300}]}],
                      "aRanks":[{"nEndRank":3,"aItemsGet":[]},{"nEndRank":30}])") +
        ",{}");
  ASSERT_EQ(m_manager->partyList().size(), 2u);
  const PartyInfo& party = *m_manager->partyList()[0];
  EXPECT_EQ(party.m_nPartyId, 9);
  EXPECT_EQ(party.m_sPartyModelId, "champ");
  EXPECT_EQ(party.m_nPlayerScore, 40);
  EXPECT_EQ(party.m_nPlayerStep, 2);
  EXPECT_EQ(party.m_nPlayerRank, 5);
  // A new entry carries no previous ranking, so it starts equal to the rank and no change of rank
  // is implied.
  EXPECT_EQ(party.m_nPreviousRanking, 5);
  EXPECT_TRUE(party.m_bGoldenTicket);
  EXPECT_EQ(party.m_nGamePlayed, 3);
  ASSERT_EQ(party.GetPartySteps()->size(), 1u) << "the backend's steps replace the model's";
  EXPECT_EQ(party.GetPartySteps()->front().m_nScoreValue, 15);
  EXPECT_EQ(party.GetPartySteps()->front().m_itemRewards.at(0).nValue(), 300);
  ASSERT_EQ(party.GetPartyRanks()->size(), 2u);
  // This rank has no aItemsGet at all, which must be accepted like the empty array before it.
  EXPECT_EQ((*party.GetPartyRanks())[1].m_nEndRank, 30);

  // An empty object is a valid entry: numbers become 0, flags false, and the lists stay unset as
  // there is neither an override nor a model.
  const PartyInfo& empty = *m_manager->partyList()[1];
  EXPECT_EQ(empty.m_nPartyId, 0);
  EXPECT_EQ(empty.m_dateBegin, 0u);
  EXPECT_FALSE(empty.m_bGoldenTicket);
  EXPECT_FALSE(empty.m_params.has_value());
  EXPECT_EQ(empty.GetPartySteps(), std::nullopt) << "no model, no steps";
}

TEST_F(PartyManagerTest, WithoutOverridesTheModelAnswers) {
  // The entry carries only id, model and dates, so every answer below is read from the "champ"
  // model.
  SetupRunning();
  const auto party = m_manager->GetCurrentParty();
  EXPECT_EQ(party->GetPartySteps()->front().m_nScoreValue, 10);
  EXPECT_EQ(party->GetPartyRanks()->front().m_nEndRank, 1);
  EXPECT_EQ(party->GetBotDifficulty(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(party->GetBlasonsParty(), (std::vector<std::string>{"bls_a", "bls_b"}));
  EXPECT_EQ(party->GetEmotesParty(), (std::vector<std::string>{"emo_a"}));
}

TEST_F(PartyManagerTest, SParamOverridesSomeParametersAndTheModelAnswersTheOthers) {
  // "#" separates the pairs and "=" the name from its value. "dangling" has no value, so two
  // overrides remain.
  SetupRunning(R"(,"sParam":"sBanName=silver#roundCount=5#dangling")");
  const auto party = m_manager->GetCurrentParty();
  EXPECT_EQ(party->GetParam("sBanName"), "silver");
  EXPECT_EQ(party->GetParam("roundCount"), "5");
  EXPECT_EQ(party->GetParam("botDifficulty"), "1|2|3");
  EXPECT_EQ(party->GetParam("dangling"), std::nullopt) << "a last piece without partner is dropped";
  // m_params holds the overrides alone; the model's parameters are looked up when asked for and
  // never copied into it.
  EXPECT_EQ(party->m_params->size(), 2u);
}

TEST_F(PartyManagerTest, SParamEdgeTexts) {
  const struct {
    // Both signs split alike and the pieces are then taken in pairs: "a=1=b#2" becomes a, 1, b, 2
    // and so a is 1 and b is 2. A repeated name keeps its last value, and a name with nothing
    // after "=" keeps an empty one.
    const char* sParam;
    std::vector<std::pair<std::string, std::string>> expected;
  } cases[] = {
      {"", {}},
      {"a=1", {{"a", "1"}}},
      {"a=1#a=2", {{"a", "2"}}},
      {"a=#b=2", {{"a", ""}, {"b", "2"}}},
      {"a=1=b#2", {{"a", "1"}, {"b", "2"}}},
      {"lonely", {}},
  };
  for (const auto& c : cases) {
    const auto params = PartyParams::FromPacked(c.sParam);
    std::vector<std::pair<std::string, std::string>> got;
    if (params)
      for (const auto& [sName, sValue] : *params) got.emplace_back(sName, sValue.value_or("<null>"));
    EXPECT_EQ(got, c.expected) << c.sParam;
  }
  EXPECT_FALSE(PartyParams::FromPacked("").has_value()) << "an empty text gives no overrides";
}

TEST_F(PartyManagerTest, APartyOfAnUnknownModelAnswersFromItsOverridesAlone) {
  // The party runs although no model is found. What the overrides lack is then simply absent, and
  // the skin is none.
  Setup(PartyEntry(3, "gone", Now() - 1, Now() + 1, R"(,"sParam":"sBanName=blue")"));
  const auto party = m_manager->GetCurrentParty();
  EXPECT_EQ(party->GetParam("sBanName"), "blue");
  EXPECT_EQ(party->GetParam("roundCount"), std::nullopt);
  EXPECT_EQ(party->GetPartySteps(), std::nullopt);
  EXPECT_EQ(party->GetPartyRanks(), std::nullopt);
  EXPECT_EQ(party->GetSpecialEvent(), SpecialEvent::none);
  EXPECT_EQ(m_manager->GetCurrentBossBanner(), "blue");
}

TEST_F(PartyManagerTest, ABotDifficultyThatIsNotAllIntegersIsNone) {
  // One bad piece rejects the whole list: the result is neither {1, 3} nor the model's {1, 2, 3},
  // and a single warning names the parameter.
  SetupRunning(R"(,"sParam":"botDifficulty=1|hard|3")");
  EXPECT_EQ(m_manager->GetCurrentParty()->GetBotDifficulty(), std::nullopt);
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "botDifficulty"), 1u);
  // An empty override also hides the model's list, so there is no difficulty at all.
  SetupRunning(R"(,"sParam":"botDifficulty=")");
  EXPECT_EQ(m_manager->GetCurrentParty()->GetBotDifficulty(), std::nullopt);
}

TEST_F(PartyManagerTest, ABadEntryRaisesAndLeavesTheOldList) {
  SetupRunning();
  // The entry with id 8 is valid and comes before the bad one, so adding entries to the live list
  // while reading would leave it there.
  EXPECT_ANY_THROW(Setup(PartyEntry(8, "champ", 1, 2) + R"(,{"nPartyId":"eight"})"));
  // Dates are unsigned; -5 must raise and not wrap to a date far in the future.
  EXPECT_ANY_THROW(Setup(R"({"nPartyId":1,"begin":-5})"));
  ASSERT_EQ(m_manager->partyList().size(), 1u);
  EXPECT_EQ(m_manager->GetCurrentParty()->m_nPartyId, 7);
}

// ---- Score updates --------------------------------------------------------------------------------

TEST_F(PartyManagerTest, AScoreUpdateTellsThePartyScreenOnlyWhatChanged) {
  SetupRunning(R"(,"nScore":10,"nLevel":1,"nRank":4)");
  // The same object the manager updates, so callbacks set on it here are the ones UpdatePartyScore
  // calls.
  const auto party = m_manager->GetCurrentParty();
  std::vector<std::string> calls;
  party->m_onScoreChangeDlg = [&](int n) { calls.push_back("score " + std::to_string(n)); };
  party->m_onRankChangeDlg = [&](int n) { calls.push_back("rank " + std::to_string(n)); };
  party->m_onStepChangeDlg = [&](int n) { calls.push_back("step " + std::to_string(n)); };

  // The fourth argument is the previous ranking, which is stored without a callback of its own.
  // The others are reported in a fixed order: score, rank, step.
  m_manager->UpdatePartyScore(7, 25, 2, 4, 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"score 25", "rank 2", "step 2"}));
  EXPECT_EQ(party->m_nPreviousRanking, 4);

  calls.clear();
  // Score, rank and step repeat the stored values, so no callback fires, yet the previous ranking
  // still moves from 4 to 9.
  m_manager->UpdatePartyScore(7, 25, 2, 9, 2);
  EXPECT_TRUE(calls.empty()) << "nothing changed but the previous ranking";
  EXPECT_EQ(party->m_nPreviousRanking, 9);

  // 99 matches no party in the list, so the update is dropped and the stored score stays at 25.
  m_manager->UpdatePartyScore(99, 1000, 1, 1, 5);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(party->m_nPlayerScore, 25) << "another party's update";
}

TEST_F(PartyManagerTest, TheListReplyTellsThePartyScreenButTheLoginDoesNot) {
  int nUpdates = 0;
  // SetupParty must not call this, whereas UpdateParty calls it once per reply.
  m_manager->onUpdateParty([&] { ++nUpdates; });
  SetupRunning();
  EXPECT_EQ(nUpdates, 0);
  EXPECT_TRUE(m_manager->bIsPreviouslyAParty()) << "the login's answer is remembered";
  // This party ended long ago, so IsParty would now say no, but the remembered answer stays true
  // until the status check.
  m_manager->UpdateParty(JsonList("[" + PartyEntry(8, "champ", 1, 2) + "]"));
  EXPECT_EQ(nUpdates, 1);
  EXPECT_EQ(m_manager->GetCurrentParty()->m_nPartyId, 8);
  EXPECT_TRUE(m_manager->bIsPreviouslyAParty()) << "only the status check moves it";
}

TEST_F(PartyManagerTest, AHeldPartyOutlivesTheListThatReplacedIt) {
  SetupRunning();
  // The shared pointer keeps the party alive after the list drops it, so a screen may go on
  // reading it; it no longer receives the manager's updates.
  const auto held = m_manager->GetCurrentParty();
  Setup("");
  EXPECT_EQ(held->m_nPartyId, 7);
}

// ---- The golden ticket, as the account's inventory grants it ---------------------------------

TEST_F(PartyManagerTest, TheGoldenTicketGoesToTheCurrentPartyWhileItRuns) {
  const auto player = PlayerData::instance();
  IItemOwner::Register(player);
  // The ticket is an ordinary custom item of kind SuperEnergy; granting it through the inventory
  // is what marks the party.
  const GameItem ticket(GameItem::ItemType::Custom, static_cast<int>(GameItem::CustoType::SuperEnergy), 1,
                        GameItem::ItemSource::PartyEvent, -1, "", "");

  EXPECT_EQ(player->GetCurrentPartyDates(), std::nullopt);
  // With an empty list the grant has no party to mark and must pass without effect.
  player->inventory().GiveRewards(std::span(&ticket, 1), "", "", "", false);
  player->SetCurrentPartyGoldenTicket();  // no party: nothing to hold it

  Setup(PartyEntry(7, "champ", Now() + 10, Now() + 20));
  // The dates are given for the current party even before it begins, so having dates does not mean
  // that it runs.
  EXPECT_EQ(player->GetCurrentPartyDates(), (IItemOwner::PartyDates{Now() + 10, Now() + 20}));
  player->inventory().GiveRewards(std::span(&ticket, 1), "", "", "", false);
  EXPECT_FALSE(m_manager->GetCurrentParty()->m_bGoldenTicket) << "not begun";

  // Replaces the list with a new party whose ticket flag is false, so the true below can only come
  // from the grant that follows.
  SetupRunning();
  player->inventory().GiveRewards(std::span(&ticket, 1), "", "", "", false);
  EXPECT_TRUE(m_manager->GetCurrentParty()->m_bGoldenTicket);
}

}  // namespace
