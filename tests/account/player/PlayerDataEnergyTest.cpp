/*
 * Tests the rules of PlayerData that depend on energy, opponent history and battle type, with a
 * simulated clock and scripted backend replies. Energy tests set the inventory and m_energyTimer
 * directly, call RefreshEnergyTimer, which catches up on elapsed periods and starts a routine,
 * then compare the timer, the events and the posted requests. Battle tests read the recorded calls
 * of the host. Rating tests go through the stored preference string, and the button tests compare
 * labels built from the loaded language. A table-driven test reuses one fixture for all its rows,
 * so each row must set up all the state it relies on.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "account/party/PartyManager.h"
#include "tests/account/player/PlayerDataEnergyFixture.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using energy_testing::PlayerDataEnergyTest;

// One resume: the stored state, the clock, and what the catch-up must leave and send.
struct CatchUpCase {
  const char* sName;
  int nEnergy;
  // Start of the running period in UTC seconds.
  std::int64_t nTimer;  // 0: no period running
  std::int64_t nNow;
  bool bUnlimited;
  std::int64_t nTimerAfter;
  int nSent;  // the "nAdd" asked for; 0: nothing sent
  // Only true is checked, against the stored preference; false makes no claim about it.
  bool bSaved;
};

constexpr std::int64_t T = PlayerDataEnergyTest::T;

// A period lasts 300 s and the cap is 3. After 700 s two periods are owed: from 0 both are given
// and the timer restarts at the current time, but from 2 only one point fits and the timer goes to
// 0. After 299 s nothing is owed and the timer stays at T.
const CatchUpCase CATCH_UP_CASES[] = {
    // Two periods are owed; the part of the third already elapsed is dropped.
    {"two periods below the cap", 0, T, T + 700, false, T + 700, 2, true},
    {"one period fills the cap", 2, T, T + 700, false, 0, 1, true},
    {"a period just over", 0, T, T + 301, false, T + 301, 1, true},
    // The routine's first step, at once, counts a period of exactly 300 s.
    {"a period not quite over", 0, T, T + 299, false, T, 0, false},
    {"at the cap", 3, 0, T, false, 0, 0, false},
    {"at the cap with a stale timer", 3, T - 5000, T, false, 0, 0, false},
    // A device that never ran the period starts one now and is owed nothing.
    {"no period running below the cap", 1, 0, T, false, T, 0, true},
    {"clock moved back", 1, T, T - 1000, false, T, 0, false},
    {"unlimited keeps the timer", 0, T, T + 5000, true, T, 0, false},
};
TEST_F(PlayerDataEnergyTest, CatchUpOnResume) {
  for (const CatchUpCase& c : CATCH_UP_CASES) {
    SCOPED_TRACE(c.sName);
    SetEnergy(c.nEnergy);
    SetUnlimited(c.bUnlimited);
    data().m_energyTimer = static_cast<std::uint32_t>(c.nTimer);
    SetNow(c.nNow);
    std::vector<int> announced;
    const engine::EventToken token = data().m_onEnergyChange.Add([&](int n) { announced.push_back(n); });
    const std::size_t nFrom = PostCount();
    AnswerAhead("user.addEnergy", c.nSent > 0 ? 1 : 0);

    data().RefreshEnergyTimer();
    data().StopPlayerTimeRoutine();  // only the catch-up itself is looked at here
    Pump();

    EXPECT_EQ(data().m_energyTimer, static_cast<std::uint32_t>(c.nTimerAfter));
    if (c.bSaved) {
      EXPECT_EQ(device().preferences().GetInt("energyTimer", -1), static_cast<int>(data().m_energyTimer));
    }
    const auto sent = Sent("user.addEnergy", nFrom);
    if (c.nSent == 0) {
      EXPECT_TRUE(sent.empty());
      EXPECT_TRUE(announced.empty());
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(IntOf(sent[0], "nAdd"), c.nSent);
      EXPECT_EQ(IntOf(sent[0], "eSource"), static_cast<int>(GameItem::ItemSource::Time));
      EXPECT_TRUE(qvDicTools::GetValueBool(sent[0], "bFree", false));
      // The announced figure is the new total, not the gain: 2 stored and 1 sent gives 3.
      EXPECT_EQ(announced, std::vector<int>{c.nEnergy + c.nSent});
    }
    // The listener holds a reference to a vector local to this pass, so it must be removed before
    // the vector goes away.
    data().m_onEnergyChange.Remove(token);
  }
}

TEST_F(PlayerDataEnergyTest, RoutineGivesOnePointPerPeriod) {
  SetEnergy(0);
  data().m_energyTimer = static_cast<std::uint32_t>(T);
  std::vector<int> remains;
  std::vector<int> announced;
  data().m_onEnergyTimerChange.Add([&](int n) { remains.push_back(n); });
  data().m_onEnergyChange.Add([&](int n) { announced.push_back(n); });
  const std::size_t nFrom = PostCount();
  AnswerAhead("user.addEnergy", 2);
  data().RefreshEnergyTimer();
  ASSERT_TRUE(data().IsPlayerTimeRoutineRunning());
  // No frame has run yet: the routine takes its first step inside RefreshEnergyTimer and reports a
  // full period.
  ASSERT_FALSE(remains.empty());
  EXPECT_EQ(remains.front(), 300);

  sim().RunFor(299);
  EXPECT_TRUE(Sent("user.addEnergy", nFrom).empty());
  EXPECT_EQ(remains.back(), 1);
  // This brings the total to 300.5 s, just past the end of the period.
  sim().RunFor(1.5);
  ASSERT_EQ(Sent("user.addEnergy", nFrom).size(), 1u);
  EXPECT_EQ(announced, std::vector<int>{1});
  // The backend books the point; the next period counts from the gain.
  SetEnergy(1);
  sim().RunFor(300);
  const auto sent = Sent("user.addEnergy", nFrom);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(IntOf(sent[1], "nAdd"), 1);
  // The second total is 2 because it builds on the one point now in the inventory.
  EXPECT_EQ(announced, (std::vector<int>{1, 2}));
  // Listeners can rely on a remaining time between 0 and 300 at every step, including the one
  // where a point is gained.
  for (int n : remains) {
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 300);
  }
}

TEST_F(PlayerDataEnergyTest, RoutineStopsRegeneratingAtTheCap) {
  SetEnergy(2);
  data().m_energyTimer = static_cast<std::uint32_t>(T);
  std::vector<int> remains;
  data().m_onEnergyTimerChange.Add([&](int n) { remains.push_back(n); });
  // One point is missing here, so the routine starts with a running period.
  data().RefreshEnergyTimer();
  SetEnergy(3);  // a purchase filled it meanwhile
  // SetEnergy on the fixture changes only the inventory, so the routine has to notice the full
  // energy by itself on the next frame. It then clears the timer and reports 0 one last time.
  Step();
  EXPECT_EQ(data().m_energyTimer, 0u);
  ASSERT_FALSE(remains.empty());
  EXPECT_EQ(remains.back(), 0);
  const std::size_t nEvents = remains.size();
  const std::size_t nFrom = PostCount();
  // 400 s is longer than a period, so a timer still running would show up as a request.
  sim().RunFor(400);
  EXPECT_EQ(remains.size(), nEvents);  // timer 0: nothing more to tell
  EXPECT_TRUE(Sent("user.addEnergy", nFrom).empty());
}

TEST_F(PlayerDataEnergyTest, RoutineIgnoresAClockMovedBack) {
  SetEnergy(0);
  data().m_energyTimer = static_cast<std::uint32_t>(T);
  data().RefreshEnergyTimer();
  std::vector<int> remains;
  data().m_onEnergyTimerChange.Add([&](int n) { remains.push_back(n); });
  const std::size_t nFrom = PostCount();
  // The clock now stands an hour before the period began. The elapsed time is negative, and the
  // remaining time must be held at 300 instead of growing to 3900.
  SetNow(T - 3600);
  Step(10);
  EXPECT_TRUE(Sent("user.addEnergy", nFrom).empty());
  ASSERT_FALSE(remains.empty());
  EXPECT_EQ(remains.back(), 300);
  // The start is kept, so the period counts on once the clock passes T again.
  EXPECT_EQ(data().m_energyTimer, static_cast<std::uint32_t>(T));
}

TEST_F(PlayerDataEnergyTest, RoutineIsSilentWhileUnlimited) {
  SetEnergy(0);
  SetUnlimited(true);
  data().m_energyTimer = static_cast<std::uint32_t>(T);
  int nEvents = 0;
  data().m_onEnergyTimerChange.Add([&](int) { ++nEvents; });
  const std::size_t nFrom = PostCount();
  data().RefreshEnergyTimer();
  // More than two periods go by without an event or a request, and the timer keeps its start.
  sim().RunFor(700);
  EXPECT_EQ(nEvents, 0);
  EXPECT_TRUE(Sent("user.addEnergy", nFrom).empty());
  EXPECT_EQ(data().m_energyTimer, static_cast<std::uint32_t>(T));
}

TEST_F(PlayerDataEnergyTest, PauseStopsTheRoutineAndEveryResumeRunsOnlyOne) {
  SetEnergy(0);
  data().m_energyTimer = static_cast<std::uint32_t>(T);
  int nEvents = 0;
  data().m_onEnergyTimerChange.Add([&](int) { ++nEvents; });
  data().RefreshEnergyTimer();
  // The second call must replace the first routine; two of them would give eight events in the
  // four frames below.
  data().RefreshEnergyTimer();
  // Starting the routine already sends an event, so the count restarts here.
  nEvents = 0;
  Step(4);
  EXPECT_EQ(nEvents, 4);  // one routine, one event a frame
  data().StopPlayerTimeRoutine();
  EXPECT_FALSE(data().IsPlayerTimeRoutineRunning());
  nEvents = 0;
  Step(4);
  EXPECT_EQ(nEvents, 0);
  data().StopPlayerTimeRoutine();  // twice is harmless
}

TEST_F(PlayerDataEnergyTest, TheRoutineLivesOnTheRootAndOnlyServesItsOwnMirror) {
  // The routine runs even at the cap, where there is no energy to give, because it also serves the
  // delayed party rank request.
  SetEnergy(3);
  data().RefreshEnergyTimer();
  ASSERT_TRUE(data().IsPlayerTimeRoutineRunning());
  DestroyRoot();
  // The destruction takes effect at the end of the frame, so one step is needed before the routine
  // is seen as gone.
  Step();
  EXPECT_FALSE(data().IsPlayerTimeRoutineRunning());

  PlaceRoot();
  IBackendClientHost::Register(m_battleHost);
  SetEnergy(0);
  data().m_energyTimer = static_cast<std::uint32_t>(T);
  data().RefreshEnergyTimer();
  ASSERT_TRUE(data().IsPlayerTimeRoutineRunning());
  Pump();
  ASSERT_EQ(m_bdd.GetQueuedRequestCount(), 0u);  // a send would go out at once
  // The mirror is replaced and the old one freed: the routine must not touch it again.
  const std::size_t nFrom = PostCount();
  // The fixture's own pointer has to go first, or the old object would outlive DestroyInstance and
  // the test would prove nothing. From here on data() must not be called, since it dereferences
  // m_data.
  m_data.reset();
  PlayerData::DestroyInstance();
  // 5000 s is well over a period, so a routine still serving the old object would send a request
  // on the next step.
  SetNow(T + 5000);
  Step(3);
  EXPECT_TRUE(Sent("user.addEnergy", nFrom).empty());
}

TEST_F(PlayerDataEnergyTest, PartyRankIsAskedOnceFiveMinutesLater) {
  // At the cap no energy request is made, which leaves the rank request alone on the line.
  SetEnergy(3);
  AnswerAhead("party.checkRankPreviousParty", 1);
  data().RefreshEnergyTimer();
  const std::size_t nFrom = PostCount();
  data().AskToRefreshPartyRank();
  sim().RunFor(299);
  EXPECT_TRUE(Sent("party.checkRankPreviousParty", nFrom).empty());
  sim().RunFor(2);
  // Two more spans of five minutes show that the request is not repeated.
  sim().RunFor(600);
  EXPECT_EQ(Sent("party.checkRankPreviousParty", nFrom).size(), 1u);
}

TEST_F(PlayerDataEnergyTest, TimeBeforeEnergyFull) {
  SetEnergy(1);
  data().m_energyTimer = static_cast<std::uint32_t>(T - 100);
  // Two points are missing and 100 s of the first period have passed, so 600 - 100 = 500 s remain.
  EXPECT_EQ(data().GetTimeBeforeEnergyFull(), 2 * 300 - 100);
  data().m_energyTimer = 0;  // no period running: never a negative delay
  EXPECT_EQ(data().GetTimeBeforeEnergyFull(), 0);
  // 600 - 5000 would be negative and is held at 0.
  data().m_energyTimer = static_cast<std::uint32_t>(T - 5000);
  EXPECT_EQ(data().GetTimeBeforeEnergyFull(), 0);
  SetEnergy(3);
  // -1 means there is nothing to wait for, at the cap or with unlimited energy, while 0 means the
  // wait is over or no period runs.
  EXPECT_EQ(data().GetTimeBeforeEnergyFull(), -1);
  SetEnergy(0);
  SetUnlimited(true);
  EXPECT_EQ(data().GetTimeBeforeEnergyFull(), -1);
}

TEST_F(PlayerDataEnergyTest, UseLifeStartsThePeriodOnlyWhenNoneRuns) {
  SetEnergy(3);
  data().m_energyTimer = 0;
  std::vector<std::pair<int, int>> changes;
  data().inventory().AddCallback([&](GameItem::ItemType eType, int, int nValue, int, bool) {
    if (eType == GameItem::ItemType::Energy) changes.emplace_back(nValue, 0);
  });
  // Going from 3 to 2 leaves the cap, so a period starts now and is saved at once.
  data().UseLife(1);
  EXPECT_EQ(data().inventory().GetItemValue(GameItem::ItemType::Energy, 0), 2);
  EXPECT_EQ(changes.size(), 1u);
  EXPECT_EQ(data().m_energyTimer, static_cast<std::uint32_t>(T));
  EXPECT_EQ(device().preferences().GetInt("energyTimer", -1), static_cast<int>(T));
  // Restarting the period at the second use would cost the player the 100 s already waited.
  SetNow(T + 100);
  data().UseLife(1);
  EXPECT_EQ(data().m_energyTimer, static_cast<std::uint32_t>(T));  // the running period goes on
}

TEST_F(PlayerDataEnergyTest, AddLifeClampsToTheCapUnlessExtra) {
  SetEnergy(2);
  data().m_energyTimer = static_cast<std::uint32_t>(T - 10);
  std::vector<int> announced;
  data().m_onEnergyChange.Add([&](int n) { announced.push_back(n); });
  const std::size_t nFrom = PostCount();
  AnswerAhead("user.addEnergy", 1);
  // 2 + 5 is cut to the cap of 3, so only 1 is asked for, and the timer is cleared because the
  // energy is full.
  data().AddLife(5, GameItem::ItemSource::Ad, false);
  Pump();
  // Adding 0 sends nothing, even with the extra flag.
  data().AddLife(0, GameItem::ItemSource::Ad, true);
  // Puts the gained point in the inventory, so the next call starts at the cap and has nothing
  // left to add.
  SetEnergy(3);
  data().AddLife(5, GameItem::ItemSource::Ad, false);
  Pump();
  auto sent = Sent("user.addEnergy", nFrom);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(IntOf(sent[0], "nAdd"), 1);
  EXPECT_EQ(IntOf(sent[0], "eSource"), static_cast<int>(GameItem::ItemSource::Ad));
  EXPECT_EQ(announced, std::vector<int>{3});
  EXPECT_EQ(data().m_energyTimer, 0u);

  AnswerAhead("user.addEnergy", 1);
  // With the extra flag the cap does not apply: 3 + 10 = 13, and the timer stays at 0.
  data().AddLife(10, GameItem::ItemSource::InApp, true);
  Pump();
  sent = Sent("user.addEnergy", nFrom);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(IntOf(sent[1], "nAdd"), 10);
  EXPECT_EQ(announced.back(), 13);
  EXPECT_EQ(data().m_energyTimer, 0u);
}

TEST_F(PlayerDataEnergyTest, SetEnergyOnlyAnnounces) {
  SetEnergy(1);
  std::vector<int> announced;
  data().m_onEnergyChange.Add([&](int n) { announced.push_back(n); });
  const std::size_t nFrom = PostCount();
  // This is the method of PlayerData, not the fixture helper: listeners hear 7 while the inventory
  // keeps 1 and nothing is posted.
  data().SetEnergy(7);
  Pump();
  EXPECT_EQ(announced, std::vector<int>{7});
  EXPECT_EQ(data().inventory().GetItemValue(GameItem::ItemType::Energy, 0), 1);
  EXPECT_EQ(PostCount(), nFrom);
}

// One launch attempt: the battle type, the energy at hand and whether the battle may start.
struct LaunchCase {
  const char* sName;
  BattleType eType;
  int nEnergy;
  bool bUnlimited;
  bool bLaunched;
};

// Costs are tested on both sides of the limit where it matters: 10 passes and 9 fails for a normal
// battle, 5 passes and 4 fails for a friendly one.
const LaunchCase LAUNCH_CASES[] = {
    {"normal costs ten", BattleType::normal, 10, false, true},
    {"normal short of one", BattleType::normal, 9, false, false},
    {"champion costs ten", BattleType::champion, 9, false, false},
    {"friendly costs five", BattleType::friendly, 5, false, true},
    {"friendly short of one", BattleType::friendly, 4, false, false},
    {"tutorial is free", BattleType::tutorial, 0, false, true},
    {"unlimited is free", BattleType::normal, 0, true, true},
};

TEST_F(PlayerDataEnergyTest, CheckAndLaunchBattleCosts) {
  for (const LaunchCase& c : LAUNCH_CASES) {
    SCOPED_TRACE(c.sName);
    SetEnergy(c.nEnergy);
    SetUnlimited(c.bUnlimited);
    // The host is shared by all rows, so launches recorded by an earlier one must not be counted
    // again.
    m_battleHost->m_calls.clear();
    const std::size_t nFrom = PostCount();
    AnswerAhead("user.useEnergy", c.bLaunched ? 1 : 0);
    // The return value, the useEnergy request and the match-making launch must agree: either all
    // three happen or none does.
    EXPECT_EQ(data().CheckAndLaunchBattle(c.eType), c.bLaunched);
    Pump();
    const auto sent = Sent("user.useEnergy", nFrom);
    if (c.bLaunched) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(IntOf(sent[0], "battleType"), static_cast<int>(c.eType));
      EXPECT_EQ(m_battleHost->CallsStartingWith("LaunchMatchMaking").size(), 1u);
    } else {
      EXPECT_TRUE(sent.empty());
      EXPECT_TRUE(m_battleHost->CallsStartingWith("LaunchMatchMaking").empty());
    }
    // The energy goes only when the backend answers.
    EXPECT_EQ(data().inventory().GetItemValue(GameItem::ItemType::Energy, 0), c.nEnergy);
  }
}

// One opponent history, as level differences joined by "|" with the latest last, and the search it
// must lead to.
struct RatingCase {
  const char* sDeltas;
  PlayerData::DifficultySearchMode eMode;
  int nElo;  // at level 5
  std::array<int, 2> window;
};

using Mode = PlayerData::DifficultySearchMode;
// The latest difference decides first: 2 or more gives noHard. Otherwise the last two must both be
// -2 or less for noEasy, so "-3|0|-2" stays normal. Level 5 gives 500, moved by 20 down or up, and
// the window of 0 to 1000 loses 100 at its upper or lower end.
const RatingCase RATING_CASES[] = {
    {"", Mode::normal, 500, {0, 1000}},          {"3", Mode::noHard, 480, {0, 900}},
    {"2", Mode::noHard, 480, {0, 900}},          {"1", Mode::normal, 500, {0, 1000}},
    {"-3", Mode::normal, 500, {0, 1000}},        {"-1|-3", Mode::normal, 500, {0, 1000}},
    {"-3|-2", Mode::noEasy, 520, {100, 1000}},   {"-3|0|-2", Mode::normal, 500, {0, 1000}},
    {"0|-2|-2", Mode::noEasy, 520, {100, 1000}}, {"-2|-1", Mode::normal, 500, {0, 1000}},
    {"-3|-3|2", Mode::noHard, 480, {0, 900}},
};

TEST_F(PlayerDataEnergyTest, RatingFollowsTheLastOpponents) {
  for (const RatingCase& c : RATING_CASES) {
    SCOPED_TRACE(c.sDeltas);
    device().preferences().SetString("sLevelDelta", c.sDeltas);
    // Load parses the preference, so the string has to be stored before it.
    data().Load();
    data().levelInfos().SetupLevel(5);
    EXPECT_EQ(data().GetAvailableDifficulty(), c.eMode);
    EXPECT_EQ(data().ComputeElo(), c.nElo);
    EXPECT_EQ(data().ComputeEloSearch(), c.window);
  }
}

TEST_F(PlayerDataEnergyTest, OpponentLevelsKeepTheLastThreeAcrossRestarts) {
  data().levelInfos().SetupLevel(4);
  // At level 4 the differences are -3, 0, 3 and -2; the fourth pushes out the oldest.
  for (int nLevel : {1, 4, 7, 2}) data().InsertOpponentLevel(nLevel);
  EXPECT_EQ(data().lastOpponentLevelDeltaList(), (std::vector<int>{0, 3, -2}));
  EXPECT_EQ(device().preferences().GetString("sLevelDelta", ""), "0|3|-2");
  // Load replaces the list in memory; adding to it would leave repeated entries.
  data().Load();
  EXPECT_EQ(data().lastOpponentLevelDeltaList(), (std::vector<int>{0, 3, -2}));
}

TEST_F(PlayerDataEnergyTest, BotBattlesAndFriendDuelsLeaveTheRatingAlone) {
  data().levelInfos().SetupLevel(3);
  const struct {
    bool bBot;
    bool bDuel;
    bool bRecorded;
  } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    data().Load();
    m_battleHost->m_bBotGame = c.bBot;
    m_battleHost->m_bFriendDuel = c.bDuel;
    // Comparing sizes works only while the list holds fewer than three entries, because a full
    // list drops one for each it takes. Just one case records here.
    const std::size_t nBefore = data().lastOpponentLevelDeltaList().size();
    data().GetOpponentLevel(6);
    EXPECT_EQ(data().lastOpponentLevelDeltaList().size(), nBefore + (c.bRecorded ? 1 : 0)) << c.bBot << c.bDuel;
    if (c.bRecorded) {
      // Opponent level 6 against own level 3.
      EXPECT_EQ(data().lastOpponentLevelDeltaList().back(), 3);
    }
  }
}

TEST(PlayerDataEloRounding, HalvesGoToTheEvenLevel) {
  // The rating is divided by 100 and rounded, with exact halves going to the even neighbour: 2.5
  // gives 2, 3.5 gives 4 and 11.5 gives 12.
  const std::pair<double, int> cases[] = {{250, 2},   {350, 4}, {249.9, 2}, {250.1, 3}, {-150, -2},
                                          {-250, -2}, {0, 0},   {1049, 10}, {1050, 10}, {1150, 12}};
  for (const auto& [fElo, nLevel] : cases) EXPECT_EQ(PlayerData::OpponentLevelFromElo(fElo), nLevel) << fElo;
  // Converting NaN or a value too large for int is undefined in C++, so these inputs need fixed
  // results: 0 and a limit of one billion.
  EXPECT_EQ(PlayerData::OpponentLevelFromElo(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(PlayerData::OpponentLevelFromElo(1e300), 1000000000);
}

// Splits the loaded label around its cost slot, so the expected texts follow the language file and
// do not repeat its wording.
class PlayButtonTest : public PlayerDataEnergyTest {
 protected:
  PlayButtonTest() {
    qvLanguageManager::instance()->AddTextFile("en-US", "en-US", "Texts");
    qvLanguageManager::instance()->SetAndLoadLanguage(0);
    const std::string sLabel = qvLanguageManager::instance()->GetString("str_mainPlace_playBtn");
    const std::size_t nAt = sLabel.find("%VALUE%");
    EXPECT_NE(nAt, std::string::npos);
    m_sBefore = sLabel.substr(0, nAt);
    // 7 is the length of "%VALUE%".
    m_sAfter = nAt == std::string::npos ? "" : sLabel.substr(nAt + 7);
  }
  std::string Label(const std::string& sValue) const { return m_sBefore + sValue + m_sAfter; }
  // Installs a single golden party, with both ends in UTC seconds.
  void SetGoldenParty(std::int64_t nBegin, std::int64_t nEnd) {
    PartyManager::instance()->SetupParty(qvJSON::Deserialize(R"([{"nPartyId":4,"bGold":true,"begin":)" +
                                                             std::to_string(nBegin) + R"(,"end":)" +
                                                             std::to_string(nEnd) + "}]")
                                             .AsList());
  }

  std::string m_sBefore;
  std::string m_sAfter;
};

TEST_F(PlayButtonTest, EveryLanguageHasTheLabelWithItsCostSlot) {
  const std::shared_ptr<qvLanguageManager> language = qvLanguageManager::instance();
  language->AddTextFile("fr-FR", "fr-FR", "Texts");
  for (int n = 0; n < language->nLanguageCount(); ++n) {
    language->SetAndLoadLanguage(n);
    const std::string sLabel = language->GetString("str_mainPlace_playBtn");
    EXPECT_NE(sLabel.find("%VALUE%"), std::string::npos) << n;
    // The finished text must not show the slot itself, whatever the language.
    EXPECT_EQ(data().GetPlayButtonText(BattleType::friendly).find("%VALUE%"), std::string::npos) << n;
  }
  // Guards the loop above: with fewer languages it would pass without comparing any translation.
  EXPECT_GE(language->nLanguageCount(), 2);
}

TEST_F(PlayButtonTest, PayingLabelsShowTheCost) {
  EXPECT_EQ(data().GetPlayButtonText(BattleType::normal), Label("10") + "<sprite=2>");
  EXPECT_EQ(data().GetPlayButtonText(BattleType::champion), Label("10") + "<sprite=2>");
  EXPECT_EQ(data().GetPlayButtonText(BattleType::friendly), Label("5") + "<sprite=2>");
  // A tutorial has an empty cost but keeps the energy sprite, unlike the free battles in the next
  // test.
  EXPECT_EQ(data().GetPlayButtonText(BattleType::tutorial), Label("") + "<sprite=2>");
}

TEST_F(PlayButtonTest, FreeBattlesShowNoCost) {
  SetUnlimited(true);
  EXPECT_EQ(data().GetPlayButtonText(BattleType::normal), Label(""));
  SetUnlimited(false);
  // An instructor game hides the cost and the sprite without unlimited energy.
  m_battleHost->m_bInstructorGame = true;
  EXPECT_EQ(data().GetPlayButtonText(BattleType::friendly), Label(""));
}

TEST_F(PlayButtonTest, GoldenTicketMarksTheButtonWhileItsPartyIsOn) {
  SetGoldenParty(T, T + 100);  // both ends belong to the party
  // The ticket sprite takes the place of the energy sprite, while the cost stays visible.
  EXPECT_EQ(data().GetPlayButtonText(BattleType::normal), Label("10") + "<sprite=4>");
  SetNow(T + 100);
  EXPECT_EQ(data().GetPlayButtonText(BattleType::normal), Label("10") + "<sprite=4>");
  SetUnlimited(true);
  // Unlimited energy removes the cost but not the ticket mark, which depends only on the party's
  // dates.
  EXPECT_EQ(data().GetPlayButtonText(BattleType::normal), Label("") + "<sprite=4>");
  // One second after the end the mark is gone, and with unlimited energy still on no sprite is
  // left.
  SetNow(T + 101);
  EXPECT_EQ(data().GetPlayButtonText(BattleType::normal), Label(""));
}

}  // namespace
