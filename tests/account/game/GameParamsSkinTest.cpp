/*
 * Checks what GameParams answers about day or night, the skin, the party type and the joker gate.
 * The fixture loads two small model tables and marks both tutorial steps done; a test then
 * schedules at most one party and one event around the simulated clock and asks the static
 * getters. The managers and PlayerData are shared instances, so each row of a table must overwrite
 * whatever the row before it left there.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/game/GameParams.h"
#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "tests/account/party/PartyTestSupport.h"
#include "tests/testing/Testing.h"

// The hub's look and the joker gate, read from the running party and event and the account.
namespace {

using party_testing::EventEntry;
using party_testing::JsonList;
using party_testing::PartyEntry;
using party_testing::SetTutorialState;
using Skin = PartyTypes::partySpecialEvent;
using Type = PartyTypes::PartyType;

// "plain" has a type but no special, so a running party can be told apart from a running skin.
constexpr const char* PARTIES = R"(<PARTIES>
 <PARTY sId="champ" type="champion" special="halloween"></PARTY>
 <PARTY sId="plain" type="gold"></PARTY>
</PARTIES>)";
// "bare" has no special, so it can run without bringing a skin of its own.
constexpr const char* EVENTS = R"(<EVENTS>
 <EVENT sId="winter" special="winter" currency="WinterEvent"></EVENT>
 <EVENT sId="bare"></EVENT>
</EVENTS>)";

class GameParamsSkinTest : public testing_support::DeviceTest {
 protected:
  // Both flags are set because a party needs both before it runs, while an event needs only the
  // first.
  GameParamsSkinTest() {
    PartyManager::LoadXml(PARTIES);
    EventManager::LoadXml(EVENTS);
    SetTutorialState(true, true);
  }

  std::uint32_t Now() { return device().time().UtcNowSeconds(); }
  // An empty model id means nothing scheduled; bRunning false schedules it for later.
  void Schedule(const std::string& sParty, const std::string& sEvent, bool bRunning = true) {
    // The end stays at Now() + 500 in both cases, so only the begin date decides whether the entry
    // runs.
    const std::uint32_t nBegin = bRunning ? Now() - 10 : Now() + 100;
    // An empty id still sends "[]" instead of skipping the call, which clears the list the
    // previous row scheduled.
    PartyManager::instance()->SetupParty(
        JsonList(sParty.empty() ? "[]" : "[" + PartyEntry(1, sParty, nBegin, Now() + 500) + "]"));
    EventManager::instance()->SetupEvent(
        JsonList(sEvent.empty() ? "[]" : "[" + EventEntry(2, sEvent, nBegin, Now() + 500) + "]"));
  }
};

TEST_F(GameParamsSkinTest, LookFollowsTheRunningEventThenTheParty) {
  const struct {
    const char* sParty;
    const char* sEvent;
    bool bRunning;
    // In these rows a running party alone ends the day, whatever its skin, and a running event
    // keeps it: "champ" alone gives false, "champ" with "bare" gives true although the halloween
    // skin shows.
    bool bDay;
    Skin eSkin;
    Type eType;
  } cases[] = {
      {"", "", true, true, Skin::none, Type::none},
      {"champ", "", true, false, Skin::halloween, Type::champion},
      {"champ", "", false, true, Skin::none, Type::none},
      {"", "winter", true, true, Skin::winter, Type::none},
      {"champ", "winter", true, true, Skin::winter, Type::champion},
      // An event without a skin of its own lets the party's show.
      {"champ", "bare", true, true, Skin::halloween, Type::champion},
      {"plain", "", true, false, Skin::none, Type::gold},
      // A party whose model is unknown runs, with neither skin nor type.
      {"gone", "", true, false, Skin::none, Type::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sParty) + "/" + c.sEvent + (c.bRunning ? " running" : " later"));
    Schedule(c.sParty, c.sEvent, c.bRunning);
    EXPECT_EQ(GameParams::IsDay(), c.bDay);
    EXPECT_EQ(GameParams::GetGameSpecialEvent(), c.eSkin);
    EXPECT_EQ(GameParams::GetGamePartyType(), c.eType);
  }
}

TEST_F(GameParamsSkinTest, DuringTheFirstTutorialNothingRuns) {
  // Both entries are scheduled as running, so the first flag alone must hold them back.
  SetTutorialState(false, true);
  Schedule("champ", "winter");
  EXPECT_TRUE(GameParams::IsDay());
  EXPECT_EQ(GameParams::GetGameSpecialEvent(), Skin::none);
  EXPECT_EQ(GameParams::GetGamePartyType(), Type::none);
}

TEST_F(GameParamsSkinTest, JokersOpenWithTheirTutorialOrLevelAndAJoker) {
  // A finished joker tutorial is enough by itself, even at level 0 without jokers. Otherwise level
  // 2 and one joker are both needed: level 1 with 5 jokers stays closed, level 2 with 0 too, and
  // level 2 with 1 opens.
  const struct {
    bool bFirstJokerDone;
    int nLevel;
    int nDoublePoints;
    bool bEnabled;
  } cases[] = {
      {true, 0, 0, true}, {false, 1, 5, false}, {false, 2, 0, false}, {false, 2, 1, true}, {false, 7, 1, true},
  };
  auto player = PlayerData::instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bFirstJokerDone << " level " << c.nLevel << " jokers " << c.nDoublePoints);
    SetTutorialState(true, c.bFirstJokerDone);
    player->levelInfos().SetupLevel(c.nLevel);
    // This has to replace the count, not add to it: the third row expects a closed gate with 0
    // jokers right after the second row stored 5.
    player->inventory().SetItemValue(GameItem::ItemType::Joker, static_cast<int>(GameItem::JokerType::DoublePoint),
                                     c.nDoublePoints, GameItem::ItemSource::Unknown, false);
    EXPECT_EQ(GameParams::IsJokerEnable(), c.bEnabled);
  }
}

}  // namespace
