/*
 * Checks the tutorial table: how a step's attributes are read, what their defaults are, and how
 * steps are found by id or by condition. Lookups depend on the registered player as well as on the
 * table, so the fixture registers a fake whose new-player state and finished flags the tests can
 * change. Single names and numbers are strict and fail the load, whereas unknown words inside
 * lists fall back to a fixed value. A load that fails must leave the earlier table in use.
 */
#include <gtest/gtest.h>

#include <memory>

#include "account/design/ITutorialPlayer.h"
#include "account/design/TutorialManager.h"
#include "tests/account/design/DesignTableFixture.h"

namespace {

using design_testing::FailsNaming;
using MiniGames = MiniGames;
using TutorialData = TutorialManager::TutorialData;

class FakeTutorialPlayer : public ITutorialPlayer {
 public:
  bool bIsNewPlayer() const override { return m_bIsNewPlayer; }
  // Flags are bit positions, so flag 2 tests the value 4. Masking with 31 keeps the shift within
  // the width of the type, since a larger shift would be undefined.
  bool IsTutoFlagDone(int xFlag) const override { return (m_xTutoDoneFlag & (1u << (xFlag & 31))) != 0; }

  bool m_bIsNewPlayer = false;
  unsigned m_xTutoDoneFlag = 0;
};

class TutorialManagerTest : public design_testing::DesignTableTest {
 protected:
  // Registered before the test body runs, because the lookups ask the current player. The fixture
  // keeps its own pointer so that tests can change the answers later.
  void SetUp() override { ITutorialPlayer::Register(m_player); }

  // Passes true to the lookup so that the result doesn't depend on whether the player is new.
  static TutorialManager::TutoDataPtr Step(std::string_view sXml, std::string_view sId = "S") {
    TutorialManager::LoadXml(sXml);
    return TutorialManager::GetTutoData(sId, true);
  }

  std::shared_ptr<FakeTutorialPlayer> m_player = std::make_shared<FakeTutorialPlayer>();
};

TEST_F(TutorialManagerTest, AStepWithOnlyAnIdTakesEveryDefault) {
  const auto step = Step(R"(<TUTORIALS><TUTORIAL sId="S"/></TUTORIALS>)");
  ASSERT_TRUE(step);
  // -1 has all bits set, so a step that says nothing about the buttons restricts none of them.
  // Highlights work the other way round and start with no bits set.
  EXPECT_EQ(step->m_xMainPlaceButtonMask, -1);
  EXPECT_EQ(step->m_xMainPlaceButtonInteractableMask, -1);
  EXPECT_EQ(step->m_xHighlightMask, 0);
  EXPECT_EQ(step->m_popupAnchor, TutorialManager::mainPlaceTutorialAnchor::ButtonPlay);
  EXPECT_EQ(step->m_handAnchor, TutorialManager::mainPlaceTutorialAnchor::None);
  EXPECT_EQ(step->m_tipPosition, TutorialManager::popupTipPosition::Down);
  EXPECT_EQ(step->m_endTutorialType, TutorialManager::endTutorialType::endGame);
  EXPECT_EQ(step->m_tutoCondition, TutorialManager::tutoCondition::none);
  EXPECT_EQ(step->m_validationAction, TutorialManager::validationAction::none);
  EXPECT_TRUE(step->m_sPopupTxt.empty());
  EXPECT_TRUE(step->m_sNextTutorial.empty());
  // These lists are optional values: absent is a state of its own, distinct from a list that was
  // given.
  EXPECT_FALSE(step->m_miniGames || step->m_miniGamesUnlock || step->m_nBotDifficulty);
  EXPECT_TRUE(step->m_bIsInstructorBattle && step->m_bUpdateProgression && step->m_bAllowMessage);
  EXPECT_TRUE(step->m_bPlayButtonEnable && step->m_bPlayButtonVisible && step->m_bPopupBlockInput &&
              step->m_bShowConfigBtn);
  EXPECT_FALSE(step->m_bSave || step->m_bHasInstructor || step->m_bMiniGameTuto || step->m_bMainPlaceFtueIntro ||
               step->m_bSpecialVsIntro || step->m_bShowObjectiveEndGame || step->m_bForcePopupShown);
  EXPECT_EQ(step->m_nRoundCount, 3);
  EXPECT_EQ(step->m_nWelcomePackAlert, -1);
  EXPECT_EQ(step->m_vPos, (engine::Vector3{0, 0, 0}));
}

TEST_F(TutorialManagerTest, EveryAttributeIsRead) {
  // The values are chosen to differ from the defaults, so an attribute that is ignored shows up.
  // The flags also go through the accepted spellings: yes and no, on and off, 1 and 0, in mixed
  // case.
  const auto step = Step(R"(<TUTORIAL sId="S" mainPlaceButton="shop|castle" mainPlaceInteractableButton="none"
    highlight="jokers|upgradeButton" mainPlacePopupAnchor="Quests" handAnchor="Castle" condition="firstParty"
    tutoEndFlag="firstJoker" mainPlacePopupText="str_t" forcedQuest="Q1" x="1.5" y="-2" z="3"
    bAllowMessage="no" popupTipPosition="StayInPlace" botDifficulty="0|2|1" bMiniGameTuto="yes" bSave="1"
    bHasInstructor="On" endTuto="goHome" validationAction="nameEnter" nextTuto="T" bEnablePlayButton="false"
    bPlayButtonVisible="off" bMainPlaceFtueIntro="true" bIsInstructorBattle="false" bUpdateProgression="0"
    specialVsIntro="-1" bShowObjectiveEndGame="TRUE" roundCount="2" bPopupBlockInput="false"
    bForcePopupShown="true" bShowConfigBtn="false" welcomePackAlert="4" miniGames="Picking|SnowArena"
    miniGameUnlock="ConveyorBelt"/>)");
  ASSERT_TRUE(step);
  // shop is bit value 1 and castle is 32, together 33.
  EXPECT_EQ(step->m_xMainPlaceButtonMask, 33);
  // "none" clears the mask to 0, while leaving the attribute out gives -1. The two must not be
  // confused.
  EXPECT_EQ(step->m_xMainPlaceButtonInteractableMask, 0);
  EXPECT_EQ(step->m_xHighlightMask, 36);
  EXPECT_EQ(step->m_popupAnchor, TutorialManager::mainPlaceTutorialAnchor::Quests);
  EXPECT_EQ(step->m_handAnchor, TutorialManager::mainPlaceTutorialAnchor::Castle);
  EXPECT_EQ(step->m_tutoCondition, TutorialManager::tutoCondition::firstParty);
  EXPECT_EQ(step->m_tutoEndFlag, TutorialManager::tutoCondition::firstJoker);
  EXPECT_EQ(step->m_sPopupTxt, "str_t");
  EXPECT_EQ(step->m_sQuestId, "Q1");
  EXPECT_EQ(step->m_vPos, (engine::Vector3{1.5f, -2, 3}));
  EXPECT_FALSE(step->m_bAllowMessage);
  EXPECT_EQ(step->m_tipPosition, TutorialManager::popupTipPosition::StayInPlace);
  EXPECT_EQ(step->m_nBotDifficulty, (std::vector<int>{0, 2, 1}));
  // specialVsIntro was written as -1, so a number other than 0 counts as true.
  EXPECT_TRUE(step->m_bMiniGameTuto && step->m_bSave && step->m_bHasInstructor && step->m_bMainPlaceFtueIntro &&
              step->m_bSpecialVsIntro && step->m_bShowObjectiveEndGame && step->m_bForcePopupShown);
  EXPECT_EQ(step->m_endTutorialType, TutorialManager::endTutorialType::goHome);
  EXPECT_EQ(step->m_validationAction, TutorialManager::validationAction::nameEnter);
  EXPECT_EQ(step->m_sNextTutorial, "T");
  EXPECT_FALSE(step->m_bPlayButtonEnable || step->m_bPlayButtonVisible || step->m_bIsInstructorBattle ||
               step->m_bUpdateProgression || step->m_bPopupBlockInput || step->m_bShowConfigBtn);
  EXPECT_EQ(step->m_nRoundCount, 2);
  EXPECT_EQ(step->m_nWelcomePackAlert, 4);
  EXPECT_EQ(step->m_miniGames, (std::vector<MiniGames>{MiniGames::Picking, MiniGames::SnowArena}));
  EXPECT_EQ(step->m_miniGamesUnlock, (std::vector<MiniGames>{MiniGames::ConveyorBelt}));
}

// Unknown words inside the three lists fall back; empty attributes read as absent.
TEST_F(TutorialManagerTest, ListsFallBackOnUnknownWords) {
  struct Case {
    const char* sText;
    int xMask;
  };
  // An unknown word takes castle's bit: "shop|tower" gives 1 + 32 = 33, the same as "shop|castle".
  // Case is ignored here, since "Shop" gives 1 and not the fallback 32.
  for (const Case& c : {Case{"", -1}, Case{"none", 0}, Case{"shop|castle", 33}, Case{"shop|tower", 33},
                        Case{"progression", 256}, Case{"Shop", 1}})
    EXPECT_EQ(TutorialData::GenerateMask(c.sText), c.xMask) << c.sText;
  for (const Case& c : {Case{"", 0}, Case{"none", 0}, Case{"jokers|upgradeButton", 36}, Case{"sparkles", 1},
                        Case{"Jokerx2|JokerRelaunch", 24}})
    EXPECT_EQ(TutorialData::GenerateHighlightMask(c.sText), c.xMask) << c.sText;
  // Tetris is not a mini-game and becomes BalloonDrill, the one with id 0. It keeps its place in
  // the list, so the length still matches the text.
  EXPECT_EQ(TutorialData::GenerateMiniGameList("Picking|Tetris|SnowArena"),
            (std::vector<MiniGames>{MiniGames::Picking, MiniGames::BalloonDrill, MiniGames::SnowArena}));

  // An empty attribute must not become an empty mask or list: the mask stays at -1 and the lists
  // stay absent.
  const auto step = Step(R"(<TUTORIAL sId="S" mainPlaceButton="" miniGames="" botDifficulty="" nextTuto=""/>)");
  EXPECT_EQ(step->m_xMainPlaceButtonMask, -1);
  EXPECT_FALSE(step->m_miniGames || step->m_nBotDifficulty);
}

TEST_F(TutorialManagerTest, MalformedValuesAreLoadErrorsNamingTheTable) {
  struct Case {
    const char* sXml;
    const char* sWhy;
  };
  // Outside the lists nothing falls back. A single-name attribute refuses a wrong case, a
  // comma-joined pair and a bare number, and counts must be whole numbers. A repeated id is
  // refused too, because steps are looked up by id.
  const Case cases[] = {
      {R"(<TUTORIAL sId="S" endTuto="endgame"/>)", "endgame"},  // names are case-sensitive
      {R"(<TUTORIAL sId="S" handAnchor="Castle,Home"/>)", "handAnchor"},
      {R"(<TUTORIAL sId="S" condition="42"/>)", "42"},
      {R"(<TUTORIAL sId="S" roundCount="three"/>)", "three"},
      {R"(<TUTORIAL sId="S" welcomePackAlert="1.5"/>)", "1.5"},
      {R"(<TUTORIAL sId="S" botDifficulty="0|hard"/>)", "hard"},
      {R"(<TUTORIAL sId="S" x="left"/>)", "left"},
      {R"(<TUTORIAL sId="S"/><TUTORIAL sId="S"/>)", "'S'"},
      {R"(<TUTORIALS><TUTORIAL sId="S"></TUTORIALS>)", ""},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(FailsNaming([&] { TutorialManager::LoadXml(c.sXml); }, TutorialManager::RESOURCE_PATH, c.sWhy))
        << c.sXml;
}

TEST_F(TutorialManagerTest, AFailedLoadKeepsTheTableItReplaces) {
  TutorialManager::LoadXml(R"(<TUTORIAL sId="A"/>)");
  // "B" is valid and comes before the bad row, yet it must not be visible afterwards. The new
  // table therefore has to be complete before it replaces the old one; adding rows directly to the
  // live table would break this.
  EXPECT_THROW(TutorialManager::LoadXml(R"(<TUTORIAL sId="B"/><TUTORIAL sId="C" roundCount="x"/>)"), DesignTableError);
  EXPECT_TRUE(TutorialManager::GetTutoData("A", true));
  EXPECT_FALSE(TutorialManager::GetTutoData("B", true));
}

TEST_F(TutorialManagerTest, LookupByIdKnowsEmptyUnknownAndNewPlayers) {
  TutorialManager::LoadXml(R"(<TUTORIAL sId=""/><TUTORIAL sId="A" nextTuto="B"/><TUTORIAL sId="B"/>)");
  EXPECT_EQ(TutorialManager::TUTOS_DICTIONARY().Count(), 2u);  // the step without an id is skipped
  EXPECT_TRUE(TutorialManager::GetTutoData("A", false));
  EXPECT_FALSE(TutorialManager::GetTutoData("", true));
  EXPECT_FALSE(TutorialManager::GetTutoData("Z", true));
  m_player->m_bIsNewPlayer = true;
  // The same step is withheld from a new player unless the second argument is true.
  EXPECT_FALSE(TutorialManager::GetTutoData("A", false));
  EXPECT_TRUE(TutorialManager::GetTutoData("A", true));
}

TEST_F(TutorialManagerTest, ConditionLookupTakesTheFirstStepWhileTheFlagIsNotDone) {
  TutorialManager::LoadXml(R"(<TUTORIALS><TUTORIAL sId="A"/><TUTORIAL sId="P1" condition="firstParty"/>
    <TUTORIAL sId="P2" condition="firstParty"/></TUTORIALS>)");
  // Two steps share the condition, and the first in file order wins, so the order of rows in the
  // table matters.
  EXPECT_EQ(TutorialManager::GetTutoData(TutorialManager::tutoCondition::firstParty).first, "P1");
  // The lookup returns the id together with the step. When no step matches, the id is empty and
  // the step is null.
  const auto [sId, data] = TutorialManager::GetTutoData(TutorialManager::tutoCondition::firstJoker);
  EXPECT_EQ(sId, "");
  EXPECT_FALSE(data);
  // firstParty is flag 2, so setting that bit marks it as done. The steps are still in the table
  // but no longer offered.
  m_player->m_xTutoDoneFlag = 1u << 2;
  EXPECT_FALSE(TutorialManager::GetTutoData(TutorialManager::tutoCondition::firstParty).second);
}

TEST_F(TutorialManagerTest, AnEmptyTextLeavesNoStep) {
  // A table without steps is valid here, unlike the bot difficulty table, and lookups simply find
  // nothing.
  TutorialManager::LoadXml("");
  EXPECT_TRUE(TutorialManager::TUTOS_DICTIONARY().Empty());
  EXPECT_FALSE(TutorialManager::GetTutoData("TUTO2_000", true));
}

}  // namespace
