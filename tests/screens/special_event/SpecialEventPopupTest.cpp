/*
 * Drives the special event popup over a simulated clock and backend, and checks its header, its
 * steps, rewards and ranking tabs, and its steps panel. A test describes parties as JSON, gives
 * them to PartyManager with SetParties, and only then opens the popup. Later changes go through
 * PartyManager or a backend reply, and most are followed by a Step before the popup is read again.
 * Ranks and leaderboard levels count from 0 in the data and from 1 on screen, and a rank of -1
 * means not ranked. Cells and rows are read as raw pointers owned elsewhere, so they are fetched
 * again after a rebuild.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/design/Customisation.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/rewards/SpecialEventRewardItem.h"
#include "screens/special_event/SpecialEventInfoItem.h"
#include "screens/special_event/SpecialEventPopup.h"
#include "screens/special_event/SpecialEventRankLine.h"
#include "screens/special_event/SpecialEventRankedPlayer.h"
#include "screens/special_event/SpecialEventStepsList.h"
#include "tests/testing/screens/ScreenHarness.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace {

using Batiment = IMainPlaceMenu::placeBatiment;
using Tab = SpecialEventPopup::specialEventTabs;
using RankingTab = SpecialEventPopup::rankingTabs;
using PartyType = SpecialEventPopup::PartyType;
using Highlight = SpecialEventInfoHighlight;

// The constructor sets the simulated clock to this, and the parties' dates are offsets from it, so
// the expected durations don't depend on the day the tests run.
constexpr std::uint32_t NOW = 1'800'000'000;
constexpr std::uint32_t DAY = 86400;

// The two models differ in their number of steps (5 and 4) and of rank rewards (5 and 2), so a
// count alone tells which party a tab was built from. A RANKREWARD gives only its last rank, and
// its range starts just after the previous one: 10 after 3 covers ranks 4 to 10.
constexpr const char* kParties = R"(<PARTIES>
 <PARTY sId="champ" type="champion" special="winter">
  <PARAM color="FF0000" sEmoticoneId="e1" sNameTxtId="str_title_001" sTitleId="t1"/>
  <STEPS>
   <STEP scoreValue="1"><GET eType="Currency" eIndex="Virtual" nValue="100"/></STEP>
   <STEP scoreValue="2"><GET eType="Currency" eIndex="Virtual" nValue="200"/></STEP>
   <STEP scoreValue="3"><GET eType="Currency" eIndex="Virtual" nValue="300"/></STEP>
   <STEP scoreValue="4"><GET eType="Currency" eIndex="Virtual" nValue="400"/></STEP>
   <STEP scoreValue="5"><GET eType="Currency" eIndex="Real" nValue="50"/><GET eType="Energy" nValue="5"/></STEP>
  </STEPS>
  <REWARDS>
   <RANKREWARD nEndRank="1"><GET eType="Currency" eIndex="Real" nValue="100"/></RANKREWARD>
   <RANKREWARD nEndRank="2"><GET eType="Currency" eIndex="Real" nValue="50"/></RANKREWARD>
   <RANKREWARD nEndRank="3"><GET eType="Currency" eIndex="Real" nValue="25"/></RANKREWARD>
   <RANKREWARD nEndRank="10"><GET eType="Currency" eIndex="Virtual" nValue="500"/><GET eType="Energy" nValue="5"/></RANKREWARD>
   <RANKREWARD nEndRank="50"><GET eType="Currency" eIndex="Virtual" nValue="100"/></RANKREWARD>
  </REWARDS>
 </PARTY>
 <PARTY sId="gold" type="gold">
  <PARAM color="00FF00"/>
  <STEPS><STEP scoreValue="10"></STEP><STEP scoreValue="20"></STEP><STEP scoreValue="30"></STEP><STEP scoreValue="40"></STEP></STEPS>
  <REWARDS><RANKREWARD nEndRank="1"></RANKREWARD><RANKREWARD nEndRank="10"></RANKREWARD></REWARDS>
 </PARTY>
</PARTIES>)";

// sMore is pasted inside the object as it is, so it must be empty or start with a comma.
std::string Party(int nId, const char* sModel, std::uint32_t nBegin, std::uint32_t nEnd, const std::string& sMore) {
  return R"({"nPartyId":)" + std::to_string(nId) + R"(,"sPartyModelId":")" + sModel + R"(","begin":)" +
         std::to_string(nBegin) + R"(,"end":)" + std::to_string(nEnd) + sMore + "}";
}

class SpecialEventPopupTest : public screen_testing::ScreenTest {
 protected:
  // The clock and the two catalogues are set before the player data is loaded. The requests are
  // counted last, so those made while starting up are left out of ScreenPosts.
  SpecialEventPopupTest() {
    sim().clock().SetUtcSeconds(NOW);
    PartyManager::LoadXml(kParties);
    Customisation::LoadXml(
        R"(<CUSTOMISATIONS><BLASON sId="b1" sFileName="B1" custoType="BlasonRare" sparklesColor="16711680"/>
           <TITLE sId="t1" sTxtId="str_title_002"/><TITLE sId="t2" sTxtId="str_title_003"/></CUSTOMISATIONS>)");
    PlayerData::instance()->Load();
    Backend();
    Step();
    m_nPosts = PostedMethods().size();
  }

  // A lone "[" has size 1, so the first party gets no comma before it. With no parties the text is
  // "[]", a valid empty list.
  static void SetParties(const std::vector<std::string>& parties) {
    std::string sList = "[";
    for (const std::string& sParty : parties) sList += (sList.size() > 1 ? "," : "") + sParty;
    PartyManager::instance()->SetupParty(qvJSON::Deserialize(sList + "]").AsList());
  }
  // The champion party running for one more day and a half, the player at step p and rank r.
  static std::string RunningChampion(int nStep, int nRank, int nScore = 12) {
    // The end is 129600 seconds after NOW, which the header shows as 1 day and 12 hours. nRank
    // counts from 0, so a rank of 4 is the fifth place.
    return Party(7, "champ", NOW - DAY, NOW + DAY + DAY / 2,
                 R"(,"nLevel":)" + std::to_string(nStep) + R"(,"nRank":)" + std::to_string(nRank) + R"(,"nScore":)" +
                     std::to_string(nScore));
  }
  // Runs the opening animations to their end before the popup is handed over. The result may be
  // null, so callers assert on it first.
  SpecialEventPopup* Open() {
    Hud().ShowPopup(Batiment::castle);
    FinishAnimations();
    return Hud().GetPopup<SpecialEventPopup>(Batiment::castle);
  }
  std::vector<std::string> ScreenPosts() { return PostedMethods(m_nPosts); }
  // nPost counts from the very first request, not from m_nPosts. The default text keeps a missing
  // parameter apart from an empty one.
  std::string PostedParam(std::size_t nPost, const char* sKey) const {
    return qvDicTools::GetValueString(qvDicTools::GetValueDictionary(PostedRequest(nPost), "oParams"), sKey,
                                      "<absent>");
  }
  static engine::ui::TapResult Press(engine::ui::Button* button) {
    EXPECT_NE(button, nullptr);
    return engine::ui::EventSystem::Current().Press(button->gameObject());
  }
  // Runs whole frames until the device's real-time clock has passed the end, so it can overshoot
  // by up to a frame.
  void WaitReal(double fSeconds) {
    const double fEnd = device().time().realtimeSinceStartup() + fSeconds;
    while (device().time().realtimeSinceStartup() < fEnd) Step();
  }
  // The two values that say which step a cell shows and in which state, so a whole list can be
  // compared at once.
  struct StepCell {
    int nScore;
    bool bReached;
    bool operator==(const StepCell&) const = default;
  };
  static std::vector<StepCell> StepCells(const std::vector<SpecialEventInfoItem*>& cells) {
    std::vector<StepCell> out;
    for (const SpecialEventInfoItem* cell : cells) out.push_back({cell->nScoreValue(), cell->bIsReach()});
    return out;
  }

  std::size_t m_nPosts = 0;
};

TEST_F(SpecialEventPopupTest, ARunningChampionPartyShowsItsHeaderChampionAndTwoSteps) {
  SetParties({RunningChampion(2, 4)});
  SpecialEventPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->partyRoot()->activeSelf());
  EXPECT_FALSE(popup->noPartyRoot()->activeSelf());
  EXPECT_TRUE(popup->partyTabRoot()->activeSelf());
  EXPECT_FALSE(popup->noPartyTabRoot()->activeSelf());
  EXPECT_EQ(popup->currentTab(), Tab::infos);
  EXPECT_EQ(popup->partyDescTxt()->text(), "Champion party");
  EXPECT_EQ(popup->currentScoreTxt()->text(), "Victories over the champion: 12");
  // The minutes are exactly zero and leave no text, but the space after the hours stays.
  EXPECT_EQ(popup->remainTimeTxt()->text(), "Ends in 1d  12h ");
  EXPECT_EQ(popup->remainTimeTxt()->color(), popup->remainTimeFontColor(PartyType::champion));
  EXPECT_EQ(popup->partyLongDescTxt()->text(), "Beat the champion as often as you can: every victory counts.");
  EXPECT_EQ(popup->championName()->text(), "Villager");
  // FF0000 in the party's PARAM, turned into components from 0 to 1.
  EXPECT_EQ(popup->championName()->color(), (engine::Color{1, 0, 0, 1})) << "the party's colour";
  // The party names title t1, whose text comes from the customisations loaded by the constructor.
  EXPECT_EQ(popup->championTitle()->text(), "Balloon Popper");
  for (const auto& sword : popup->championSwords()) EXPECT_EQ(sword->color(), (engine::Color{1, 0, 0, 1}));
  // Goes through every party type, so it also proves that the pictures of the other types are
  // hidden.
  for (PartyType e : qvEnumValueList<PartyType>) {
    EXPECT_EQ(popup->partyInfoCastleImage(e)->activeSelf(), e == PartyType::champion);
    EXPECT_EQ(popup->infoPartyTabGameObject(e)->activeSelf(), e == PartyType::champion);
  }
  // Chosen by the model's special attribute, here winter, and not by its type.
  EXPECT_EQ(popup->bannerImg()->sprite(), popup->bannerSprite(PartyTypes::partySpecialEvent::winter));
  // Five steps, player at step 2: the last one, then the third, both still to reach.
  const std::vector<SpecialEventInfoItem*> steps = popup->Cells<SpecialEventInfoItem>(Tab::infos);
  EXPECT_EQ(StepCells(steps), (std::vector<StepCell>{{5, false}, {3, false}}));
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0]->infoText()->text(), "Win 5 times");
  EXPECT_EQ(steps[0]->rewards().size(), 2u);
  EXPECT_EQ(steps[0]->highlight(), Highlight::none);
  // The top-10 ranking of the party is asked at once.
  ASSERT_EQ(ScreenPosts(), std::vector<std::string>{"party.getRanking"});
  // The party's nPartyId, not its model's id. Ranking mode 0 goes with the tab shown at opening,
  // mode 1 with the world tab.
  EXPECT_EQ(PostedParam(m_nPosts, "partyId"), "7");
  EXPECT_EQ(PostedParam(m_nPosts, "rankingMode"), "0");
  // The first request shows no wait icon even though no reply has come. Pressing another ranking
  // tab does show it.
  EXPECT_FALSE(popup->rankingWaitIcon()->activeSelf());
}

TEST_F(SpecialEventPopupTest, TheScoreAndStepsFollowTheParty) {
  SetParties({RunningChampion(2, 4)});
  SpecialEventPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  // The score becomes 15 and the step, the last argument, becomes 5. With the last step reached
  // there is no next one to show, so the second cell falls back to the step before it, 4, also
  // reached.
  PartyManager::instance()->UpdatePartyScore(7, 15, 4, 4, 5);
  Step();
  EXPECT_EQ(popup->currentScoreTxt()->text(), "Victories over the champion: 15");
  EXPECT_EQ(StepCells(popup->Cells<SpecialEventInfoItem>(Tab::infos)), (std::vector<StepCell>{{5, true}, {4, true}}));
}

TEST_F(SpecialEventPopupTest, TheRewardsTabHasAPodiumAndRangesAndHighlightsThePlayersRange) {
  SetParties({RunningChampion(2, 4)});
  SpecialEventPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  using Mode = SpecialEventRankLine::rankMode;
  // What a reward line shows, cut down to comparable values.
  struct Line {
    std::string sText;
    bool bPodium;
    bool bInRange;
    bool operator==(const Line&) const = default;
  };
  // Fetches the cells anew at each call, because a change of rank rebuilds the lines and pointers
  // kept from before must not be used. Each line has two labels, and the loop also checks that
  // only the one for its mode is active.
  const auto lines = [&popup] {
    std::vector<Line> out;
    for (const SpecialEventRankLine* line : popup->Cells<SpecialEventRankLine>(Tab::rewards)) {
      const Mode eMode = line->bPodium() ? Mode::podium : Mode::borderRank;
      EXPECT_TRUE(line->label(eMode)->gameObject().activeSelf());
      EXPECT_FALSE(line->label(line->bPodium() ? Mode::borderRank : Mode::podium)->gameObject().activeSelf());
      out.push_back({line->label(eMode)->text(), line->bPodium(), line->bInRange()});
    }
    return out;
  };
  // Rank 4 counts from 0, so the player is fifth and falls in "4 - 10". Comparing it without
  // adding one would still pass here, but not for rank 3.
  EXPECT_EQ(lines(), (std::vector<Line>{{"1st", true, false},
                                        {"2nd", true, false},
                                        {"3rd", true, false},
                                        {"4 - 10", false, true},
                                        {"11 - 50", false, false}}));
  const std::vector<SpecialEventRankLine*> all = popup->Cells<SpecialEventRankLine>(Tab::rewards);
  ASSERT_EQ(all.size(), 5u);
  // Podium sprites and materials are asked for by place, counted from 1, unlike the player's rank.
  EXPECT_EQ(all[0]->bkg(Mode::podium)->sprite(), all[0]->podiumSprite(1));
  EXPECT_EQ(all[0]->label(Mode::podium)->material(), all[0]->podiumTextMaterial(1));
  EXPECT_EQ(all[3]->globalAreaSprite()->color(), all[3]->globalArea(SpecialEventBkgState::own));
  EXPECT_EQ(all[4]->globalAreaSprite()->color(), all[4]->globalArea(SpecialEventBkgState::normal));
  ASSERT_EQ(all[3]->rewards().size(), 2u);
  // Text colour 1 belongs to the player's own range and 0 to the others.
  EXPECT_EQ(all[3]->rewards()[0]->rewardText()->color(), all[3]->textColor(1));
  EXPECT_EQ(all[4]->rewards()[0]->rewardText()->color(), all[4]->textColor(0));

  // A new rank rebuilds the lines; not ranked highlights none.
  PartyManager::instance()->UpdatePartyScore(7, 12, -1, 4, 2);
  Step();
  // Rank -1 must not match a line, not even the first. Rank 0 below is the real first place.
  for (const Line& line : lines()) EXPECT_FALSE(line.bInRange) << line.sText;
  PartyManager::instance()->UpdatePartyScore(7, 12, 0, -1, 2);
  Step();
  EXPECT_TRUE(lines().at(0).bInRange);
}

TEST_F(SpecialEventPopupTest, TheLeaderboardRowsShowTheReplyAndTheGridMovesToThePlayer) {
  // Not logged in, the backend client's user id is -1: the row of that id is the player's own.
  ASSERT_EQ(Backend().nUserId(), -1);
  SetParties({RunningChampion(2, 4)});
  SpecialEventPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  // The last entry's rank is a text and not a number, so it is dropped with one warning while the
  // three others are kept. The position 25 is independent of how many entries come.
  Reply("party.getRanking", 0, R"({"boardPos":25,"leaderBoard":[
     {"sPlayerName":"Ann","nLevel":4,"nScore":30,"sTitleId":"t1","sBlasonId":"b1","rank":0,"nUserId":5},
     {"sPlayerName":"<sprite=1><b>Bob","nLevel":0,"nScore":9,"sTitleId":"t2","sBlasonId":"zz","rank":7},
     {"sPlayerName":"Me","nLevel":2,"nScore":12,"sTitleId":"","sBlasonId":"","rank":8,"nUserId":-1},
     {"sPlayerName":"Odd","rank":"first"}]})");
  const std::vector<SpecialEventRankedPlayer*> rows = popup->leaderBoard();
  ASSERT_EQ(rows.size(), 3u) << "an entry of the wrong shape is left out";
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "Leaderboard: an entry is left out"), 1u);
  const SpecialEventRankedPlayer& first = *rows[0];
  // Rank 0 shows as 1, and level 4 as 5 below.
  EXPECT_EQ(first.rankText()->text(), "1");
  EXPECT_EQ(first.rankText()->material(), first.podiumTextMaterial()[0]);
  EXPECT_EQ(first.playerLevel()->text(), "5");
  EXPECT_EQ(first.playerScore()->text(), "30");
  EXPECT_EQ(first.playerTitle()->text(), "Balloon Popper");
  // Colour 0 is for the podium and 1 for the places after it. The picture's type changes as well,
  // from Simple to Sliced.
  EXPECT_EQ(first.rankImage()->color(), first.podiumAndOtherColor(0));
  EXPECT_EQ(first.rankImage()->type(), engine::ui::Image::Type::Simple);
  // Blason b1 is given a sparkle colour in the customisations loaded by the constructor.
  EXPECT_NE(first.sparkles(), nullptr) << "a sparkling blason sparkles in the row too";
  EXPECT_FALSE(first.bIsOwn());
  const SpecialEventRankedPlayer& second = *rows[1];
  EXPECT_EQ(second.rankText()->text(), "8");
  EXPECT_EQ(second.rankText()->material(), second.nopodiumTextMaterial());
  EXPECT_EQ(second.rankImage()->color(), second.podiumAndOtherColor(1));
  EXPECT_EQ(second.rankImage()->type(), engine::ui::Image::Type::Sliced);
  // Rank 7 lies beyond the sprites available, so the last one is used instead of indexing past the
  // end.
  EXPECT_EQ(second.rankImage()->sprite(), second.rankSprites().back()) << "past the last rank sprite";
  // Player names come from other people, so the tags must appear as plain characters and not be
  // applied to the text.
  EXPECT_EQ(second.playerName()->displayedText(), "<sprite=1><b>Bob") << "another player's markup shows as written";
  EXPECT_EQ(second.transform().localScale().x, 1.0f);
  const SpecialEventRankedPlayer& own = *rows[2];
  EXPECT_TRUE(own.bIsOwn());
  // The player's own row is enlarged by 6 percent, while the others keep a scale of 1.
  EXPECT_FLOAT_EQ(own.transform().localScale().x, 1.06f);
  EXPECT_FLOAT_EQ(own.transform().localScale().z, 1.06f);
  EXPECT_EQ(own.bkgImage()->sprite(), own.bkgSprite(SpecialEventBkgState::own));
  EXPECT_EQ(own.playerName()->color(), own.selectedTextColor(0));
  EXPECT_EQ(second.playerName()->color(), second.classicTextColor(0));
  EXPECT_EQ(own.playerTitle()->color(), own.selectedTextColor(1));
  const engine::ui::GridLayoutGroup& grid = *popup->rankingGrid();
  // The grid moves by one cell and one gap per place, 25 times, following boardPos and not the
  // three rows received.
  EXPECT_FLOAT_EQ(grid.transform().localPosition().y, (grid.cellSize().y + grid.spacing().y) * 25);
}

TEST_F(SpecialEventPopupTest, ALongNameIsCutToTheRowsLength) {
  SetParties({RunningChampion(2, 4)});
  SpecialEventPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  // Four times seven letters make 28. The cut keeps 7 + 7 + 6 = 20 characters, and the accented
  // letters tell a count of characters from a count of bytes, as É takes two bytes in UTF-8.
  Reply("party.getRanking", 0,
        R"({"boardPos":0,"leaderBoard":[{"sPlayerName":"ÉtienneÉtienneÉtienneÉtienne","rank":3}]})");
  ASSERT_EQ(popup->leaderBoard().size(), 1u);
  EXPECT_EQ(popup->leaderBoard()[0]->playerName()->displayedText(), "ÉtienneÉtienneÉtienn") << "twenty characters";
}

TEST_F(SpecialEventPopupTest, TheRankingTabsAskTheirLeaderboardAndAnErrorKeepsTheWait) {
  SetParties({RunningChampion(2, 4)});
  SpecialEventPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  // Leaves one row in the leaderboard, which the error further down must not remove.
  Reply("party.getRanking", 0, R"({"boardPos":0,"leaderBoard":[{"sPlayerName":"Ann","rank":0}]})");
  ASSERT_TRUE(Press(popup->tabButton(Tab::ranking)));
  EXPECT_EQ(popup->currentTab(), Tab::ranking);
  EXPECT_TRUE(popup->tabPage(Tab::ranking)->activeSelf());
  EXPECT_FALSE(popup->tabPage(Tab::infos)->activeSelf());
  EXPECT_EQ(SoundsPlayed(SpecialEventPopup::kSwitchTabSound), 1u);
  // Taken after the first ranking request, so only those caused by the tab buttons are counted.
  const std::size_t nBefore = PostedMethods().size();
  ASSERT_TRUE(Press(popup->rankingButton(RankingTab::world)));
  EXPECT_TRUE(popup->rankingWaitIcon()->activeSelf());
  EXPECT_EQ(popup->currentRankingTab(), RankingTab::world);
  // The wait icon and the current tab change on the press itself, while the request is looked for
  // after a frame.
  Step();
  ASSERT_EQ(PostedMethods(nBefore), std::vector<std::string>{"party.getRanking"});
  EXPECT_EQ(PostedParam(nBefore, "rankingMode"), "1");
  // The error leaves the popup waiting on the world tab. As that tab is already current, pressing
  // it again posts nothing and the count stays at 1.
  Reply("party.getRanking", static_cast<int>(NetworkBDDManager::RequestError::OperationDenied));
  EXPECT_TRUE(popup->rankingWaitIcon()->activeSelf()) << "an error answers nothing";
  EXPECT_EQ(popup->leaderBoard().size(), 1u) << "the previous rows stay";
  ASSERT_TRUE(Press(popup->rankingButton(RankingTab::world)));
  Step();
  EXPECT_EQ(PostedMethods(nBefore).size(), 1u) << "the tab shown asks nothing again";
}

TEST_F(SpecialEventPopupTest, WithoutAnyPartyOnlyTheNoPartyStateShows) {
  SetParties({});
  SpecialEventPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->partyRoot()->activeSelf());
  EXPECT_TRUE(popup->noPartyRoot()->activeSelf());
  EXPECT_TRUE(popup->noPartyTabRoot()->activeSelf());
  // With no party to come there is no countdown to write, so the text is empty.
  EXPECT_EQ(popup->nextPartyRemainTimeTxt()->text(), "");
  EXPECT_TRUE(popup->Cells<SpecialEventRankLine>(Tab::rewards).empty());
  Step();
  EXPECT_TRUE(ScreenPosts().empty()) << "no ranking to ask";
}

TEST_F(SpecialEventPopupTest, AFirstPartyNotBegunWithNoPreviousOneShowsTheTimeUntilItBegins) {
  SetParties({Party(8, "gold", NOW + DAY + 3600 + 60, NOW + 3 * DAY, "")});
  SpecialEventPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->noPartyRoot()->activeSelf());
  // The party begins 86400 + 3600 + 60 seconds after NOW: one day, one hour and one minute, the
  // last two written with two digits.
  EXPECT_EQ(popup->nextPartyRemainTimeTxt()->text(), "Next party in 1d  01h 01m");
  EXPECT_FALSE(popup->lastPartyResultRoot()->activeSelf());
  EXPECT_EQ(popup->goalLastParty()->text(), "");
  EXPECT_TRUE(popup->Cells<SpecialEventRankLine>(Tab::rewards).empty());
  Step();
  // The only party has not begun and none came before it, so there is no ranking to ask for.
  EXPECT_TRUE(ScreenPosts().empty());
}

TEST_F(SpecialEventPopupTest, BetweenPartiesThePreviousPartysResultShows) {
  // Ranks count from 0: 0 gives 1st and 11 gives 12th. With -1 the player was not ranked and the
  // result is hidden, so that case's text is not compared.
  struct Case {
    int nRank;
    bool bResult;
    std::string sResult;
  } cases[] = {{0, true, "You finished 1st with 7 <sprite=0>"},
               {11, true, "You finished 12th with 7 <sprite=0>"},
               {-1, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nRank);
    // A champion party still to come and a gold one that ended yesterday. They differ in type, so
    // each check below shows which of the two was used.
    SetParties(
        {Party(8, "champ", NOW + DAY, NOW + 3 * DAY, ""),
         Party(6, "gold", NOW - 3 * DAY, NOW - DAY, R"(,"nRank":)" + std::to_string(c.nRank) + R"(,"nScore":7)")});
    SpecialEventPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    popup->OnUpdateParty();
    EXPECT_TRUE(popup->noPartyTabRoot()->activeSelf());
    EXPECT_EQ(popup->goalLastParty()->text(), "Gold party");
    EXPECT_EQ(popup->goalLastParty()->color(), (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(popup->championEmoLastParty()->sprite(), popup->partyTypeSprite(PartyType::gold));
    EXPECT_EQ(popup->lastPartyResultRoot()->activeSelf(), c.bResult);
    if (c.bResult) {
      EXPECT_EQ(popup->lastPartyResult()->text(), c.sResult);
    }
    // The gold model has two rank rewards, where the coming champion party would give five lines.
    EXPECT_EQ(popup->Cells<SpecialEventRankLine>(Tab::rewards).size(), 2u) << "the previous party's rewards";
    Step();
    // Looks at the latest request only, since earlier passes of the loop have posted theirs too.
    EXPECT_EQ(PostedParam(PostedMethods().size() - 1, "partyId"), "6") << "the previous party's ranking";
    // Closes the popup fully, so that the next pass opens it again with its own parties.
    popup->ClosePopup();
    FinishAnimations();
  }
}

TEST_F(SpecialEventPopupTest, TheTimesAreRefreshedOnTheFirstFrameThenEveryMinute) {
  SetParties({RunningChampion(2, 4)});
  SpecialEventPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->remainTimeTxt()->text(), "Ends in 1d  12h ");
  // Half a day is now left, but the text must stay as it was until the minute is up: unchanged at
  // 20 seconds, refreshed by 65.
  sim().clock().SetUtcSeconds(NOW + DAY);
  WaitReal(20);
  EXPECT_EQ(popup->remainTimeTxt()->text(), "Ends in 1d  12h ");
  WaitReal(45);
  // Twelve hours less the time waited gives 11 hours and fifty-odd minutes. Only the start is
  // compared, as the exact minute depends on the frames run; rfind from position 0 tests for a
  // prefix.
  EXPECT_EQ(popup->remainTimeTxt()->text().rfind("Ends in 11h 5", 0), 0u) << popup->remainTimeTxt()->text();
}

TEST_F(SpecialEventPopupTest, TheStepsPanelListsEveryStepFromTheLast) {
  SetParties({Party(9, "gold", NOW - DAY, NOW + DAY, R"(,"nLevel":1)")});
  SpecialEventPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(Press(popup->stepListButton()));
  SpecialEventStepsList* panel = popup->stepListPopup();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->gameObject().activeInHierarchy());
  EXPECT_EQ(panel->descLabel()->text(), "The rewards for the coins you win");
  const std::vector<SpecialEventInfoItem*> cells = panel->cells();
  // One step of four is reached, so only the lowest, 10, is marked.
  EXPECT_EQ(StepCells(cells), (std::vector<StepCell>{{40, false}, {30, false}, {20, false}, {10, true}}));
  std::vector<Highlight> highlights;
  for (const SpecialEventInfoItem* cell : cells) highlights.push_back(cell->highlight());
  // The last step is the best one, and the first step not reached, 20, is the next one. The
  // reached step and the one in between have no highlight.
  EXPECT_EQ(highlights, (std::vector<Highlight>{Highlight::best, Highlight::none, Highlight::next, Highlight::none}));
  ASSERT_EQ(cells.size(), 4u);
  // In a highlighted cell only the normal picture's drawing is turned off and its object stays
  // active. In a plain cell the highlight picture's whole object is inactive.
  EXPECT_FALSE(cells[0]->highlightImage(SpecialEventInfoItem::InfoHighlightImage::normal)->enabled());
  EXPECT_TRUE(cells[0]->highlightImage(SpecialEventInfoItem::InfoHighlightImage::normal)->gameObject().activeSelf());
  EXPECT_TRUE(cells[0]->highlightImage(SpecialEventInfoItem::InfoHighlightImage::highlight)->gameObject().activeSelf());
  EXPECT_EQ(cells[0]->highlightPatternImage()->sprite(), cells[0]->highlightData(Highlight::best).sprite);
  EXPECT_EQ(cells[0]->infoText()->material(), cells[0]->highlightData(Highlight::best).textMaterial);
  EXPECT_TRUE(cells[1]->highlightImage(SpecialEventInfoItem::InfoHighlightImage::normal)->enabled());
  EXPECT_FALSE(
      cells[1]->highlightImage(SpecialEventInfoItem::InfoHighlightImage::highlight)->gameObject().activeSelf());
  Tap(engine::ui::EventSystem::PathOf(panel->gameObject()) + "/Panel/CloseButton");
  EXPECT_FALSE(panel->gameObject().activeSelf());
  // Shown again, it is made again from the party, not added to.
  ASSERT_TRUE(Press(popup->stepListButton()));
  Step();
  // The same panel is used again, so cells left from the first time would make 8 instead of 4.
  EXPECT_EQ(popup->stepListPopup(), panel);
  EXPECT_EQ(panel->cells().size(), 4u);
}

TEST_F(SpecialEventPopupTest, ANewPartyListRebuildsTheTabs) {
  SetParties({RunningChampion(2, 4)});
  SpecialEventPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  // The list changes while the popup is open, without closing it. The new party has another type,
  // so its description, score text, steps and rewards all have to change.
  PartyManager::instance()->UpdateParty(
      qvJSON::Deserialize("[" + Party(9, "gold", NOW - DAY, NOW + DAY, R"(,"nLevel":4,"nScore":80)") + "]").AsList());
  Step();
  EXPECT_EQ(popup->partyDescTxt()->text(), "Gold party");
  EXPECT_EQ(popup->currentScoreTxt()->text(), "Coins won: 80");
  // All four steps are reached, so the last two are shown, as for the champion party at its last
  // step.
  EXPECT_EQ(StepCells(popup->Cells<SpecialEventInfoItem>(Tab::infos)), (std::vector<StepCell>{{40, true}, {30, true}}));
  EXPECT_EQ(popup->Cells<SpecialEventRankLine>(Tab::rewards).size(), 2u);
}

}  // namespace
