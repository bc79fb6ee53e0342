/*
 * Checks the panel that ends a battle at two levels. The first tests create the panel alone and
 * hand amounts to Setup, to see which lines it shows. The later ones play the round screen to its
 * end and read what it passed to the panel, given the scores, a running party or a running event.
 * Parties and events must therefore be in place before RunToFinal, which builds the screen and
 * waits until it expects a touch.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/party/EventManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/round/FinalResult.h"
#include "flow/round/ObjectiveContainerHud.h"
#include "flow/round/RoundHud.h"
#include "tests/account/party/PartyTestSupport.h"
#include "tests/flow/round/RoundTestSupport.h"

namespace {

using round_test::RoundTest;
using Info = FinalResult::FinalInfoType;
using Currency = GameItem::Currency;

// A line the template does not have counts as not shown, just like one that is switched off.
bool Shown(const FinalResult& panel, Info eType) {
  const engine::GameObject* line = panel.line(eType);
  return line != nullptr && line->activeSelf();
}
std::string Value(const FinalResult& panel, Info eType) { return panel.valueText(eType)->text(); }
// True only when the list has entries and all of them are on; one that is missing or off makes it
// false.
bool FxShown(const FinalResult& panel) {
  for (const auto& fx : panel.fxAddImg())
    if (!fx || !fx->activeSelf()) return false;
  return !panel.fxAddImg().empty();
}

class FinalResultPanelTest : public RoundTest {
 protected:
  // Creates a new panel on each call, so nothing a former Setup switched on can carry over into
  // the next case.
  FinalResult& Panel(const char* sTemplate = FinalResult::kWinTemplate) {
    engine::GameObject* object = device().scene().Instantiate(sTemplate, nullptr, true);
    EXPECT_NE(object, nullptr);
    return *object->GetComponent<FinalResult>();
  }
};

TEST_F(FinalResultPanelTest, EachLineShowsOnlyWhatWasWon) {
  struct Case {
    int nRank, nCoins;
    Currency currency;
    int nEvent, nBonus;
  };
  // Rank 0 and bonus 0 mean no such line. Currency::Count stands for no event; with a real
  // currency the line appears even for an amount of 0, as in the third case.
  const Case cases[] = {
      {0, 50, Currency::Count, 0, 0},
      {0, 50, Currency::Count, 0, 50},
      {12, 20, Currency::WinterEvent, 0, 0},
      {0, 50, Currency::WinterEvent, 30, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nRank << " " << c.nCoins << " " << c.nEvent << " " << c.nBonus);
    FinalResult& panel = Panel();
    panel.Setup(c.nRank, c.nCoins, c.currency, c.nEvent, c.nBonus, false);
    EXPECT_EQ(Shown(panel, Info::rank), c.nRank != 0);
    if (c.nRank != 0) {
      EXPECT_EQ(Value(panel, Info::rank), std::to_string(c.nRank));
    }
    // The coins are the one line expected in all cases.
    EXPECT_TRUE(Shown(panel, Info::currency));
    EXPECT_EQ(Value(panel, Info::currency), std::to_string(c.nCoins));
    EXPECT_EQ(Shown(panel, Info::bonusCurrency), c.nBonus != 0);
    EXPECT_EQ(FxShown(panel), c.nBonus != 0);
    if (c.nBonus != 0) {
      EXPECT_EQ(Value(panel, Info::bonusCurrency), std::to_string(c.nBonus));
    }
    const bool bEvent = c.currency != Currency::Count;
    EXPECT_EQ(Shown(panel, Info::specialCurrency), bEvent);
    if (bEvent) {
      // Also when nothing was won.
      EXPECT_EQ(Value(panel, Info::specialCurrency), std::to_string(c.nEvent));
      ASSERT_NE(panel.specialCurrencyImage()->sprite(), nullptr);
    }
  }
}

// Both panels get the same amounts and differ only in the last argument, so the distance between
// their bodies is the compression alone. A greater y is higher up.
TEST_F(FinalResultPanelTest, ACompressedPanelMovesItsBodyUp) {
  FinalResult& normal = Panel();
  FinalResult& compressed = Panel();
  normal.Setup(0, 50, Currency::Count, 0, 0, false);
  compressed.Setup(0, 50, Currency::Count, 0, 0, true);
  EXPECT_GT(compressed.compressSize(), 0);
  EXPECT_FLOAT_EQ(compressed.popup()->anchoredPosition().y,
                  normal.popup()->anchoredPosition().y + compressed.compressSize());
}

TEST_F(FinalResultPanelTest, TheDefeatPanelHasNoBonusLine) {
  FinalResult& panel = Panel(FinalResult::kLoseTemplate);
  panel.Setup(0, 20, Currency::Count, 0, 0, false);
  // The line is absent from this template, not merely hidden, so code that uses it has to allow
  // for null.
  EXPECT_EQ(panel.line(Info::bonusCurrency), nullptr);
  EXPECT_EQ(Value(panel, Info::currency), "20");
}

// The round screen after the last round: which panel, and the amounts it is given.
class FinalResultRoundTest : public RoundTest {
 protected:
  // Sets the scores, then makes the current round the last one, so that Init leads to the final
  // panel and not to another round. The panel is filled once the screen waits for a touch. It
  // belongs to the screen, which m_round keeps for further checks.
  FinalResult& RunToFinal(int nLocal, int nBot) {
    SetPlayers(nLocal, nBot);
    auto battle = BattleContext::instance();
    battle->currentRound(battle->roundCount());
    RoundHud& round = ShowRound();
    round.Init();
    EXPECT_TRUE(Until([&] { return round.bIsWaitingTouch(); }));
    m_round = &round;
    return *round.finalPanel();
  }
  RoundHud* m_round = nullptr;
};

TEST_F(FinalResultRoundTest, AVictoryOutsideEventAndPartyBringsFiftyCoinsAlone) {
  FinalResult& panel = RunToFinal(30, 10);
  EXPECT_EQ(panel.gameObject().prefabName(), FinalResult::kWinTemplate);
  EXPECT_FALSE(Shown(panel, Info::rank));
  EXPECT_EQ(Value(panel, Info::currency), "50");
  EXPECT_FALSE(Shown(panel, Info::specialCurrency));
  EXPECT_FALSE(Shown(panel, Info::bonusCurrency));
  EXPECT_FALSE(FxShown(panel));
  // Without party points, the objectives list; nothing advanced, so nothing compresses.
  ASSERT_NE(m_round->objectiveContainerHud(), nullptr);
  EXPECT_EQ(m_round->leaderBoardRisingHud(), nullptr);
}

TEST_F(FinalResultRoundTest, ADefeatAndATieBringTwentyCoins) {
  // Equal scores are the edge of the rule: a tie gets the defeat panel and its 20 coins.
  FinalResult& panel = RunToFinal(10, 10);
  EXPECT_EQ(panel.gameObject().prefabName(), FinalResult::kLoseTemplate);
  EXPECT_EQ(Value(panel, Info::currency), "20");
}

class GoldPartyFinalTest : public FinalResultRoundTest {
 protected:
  // Starts the party ahead of the battle, so that the battle counts as a party game from its
  // beginning.
  void BeforeBattle() override { battle_helpers::RunParty("gold", ""); }
};

TEST_F(GoldPartyFinalTest, AGoldPartyVictoryShowsTheCoinsAgainAsABonus) {
  ASSERT_TRUE(BattleContext::instance()->isPartyGame());
  FinalResult& panel = RunToFinal(30, 10);
  EXPECT_EQ(Value(panel, Info::currency), "50");
  ASSERT_TRUE(Shown(panel, Info::bonusCurrency));
  // The bonus repeats the 50 coins on a line of its own; the first line stays at 50 and does not
  // become 100.
  EXPECT_EQ(Value(panel, Info::bonusCurrency), "50");
  EXPECT_TRUE(FxShown(panel));
}

class EventFinalTest : public FinalResultRoundTest {
 protected:
  // Loads the event models, then makes the one named sModel run from ten seconds ago to ten
  // seconds ahead of the device's clock. The assertion makes sure that the event is active before
  // the battle uses it.
  void RunEvent(const char* sModel) {
    EventManager::LoadXml(R"(<EVENTS>
 <EVENT sId="winter" special="winter" currency="WinterEvent">
  <REWARDS defeat="10" victory="30" championDefeat="15" championVictory="50"/>
 </EVENT>
 <EVENT sId="unpaid" currency="WinterEvent"></EVENT>
</EVENTS>)");
    const std::uint32_t nNow = device().time().UtcNowSeconds();
    EventManager::instance()->SetupEvent(
        party_testing::JsonList("[" + party_testing::EventEntry(3, sModel, nNow - 10, nNow + 10) + "]"));
    ASSERT_EQ(EventManager::instance()->GetCurrentSpecialCurrency(), Currency::WinterEvent);
  }
};

TEST_F(EventFinalTest, TheEventsCurrencyFollowsTheResult) {
  RunEvent("winter");
  // 10 against 30 is a defeat, so the amount is the model's defeat="10" and not its victory="30".
  FinalResult& panel = RunToFinal(10, 30);
  ASSERT_TRUE(Shown(panel, Info::specialCurrency));
  EXPECT_EQ(Value(panel, Info::specialCurrency), "10");
}

TEST_F(EventFinalTest, AnEventThatGivesNothingStillShowsItsLineWithZero) {
  // This model has a currency but no REWARDS, so even a victory brings 0.
  RunEvent("unpaid");
  FinalResult& panel = RunToFinal(30, 10);
  ASSERT_TRUE(Shown(panel, Info::specialCurrency));
  EXPECT_EQ(Value(panel, Info::specialCurrency), "0");
}

}  // namespace
