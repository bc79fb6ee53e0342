/*
 * Tests the networked player object of a battle, from its message ids to its state on the wire.
 * The solo tests host a battle on one device, mostly with a bot, drive the player through its
 * calls and watch the flow hook counters, the log and the player's callbacks. The copy tests work
 * without a host: they feed raw state bytes to a player made from the template and record which
 * callbacks run. Calls to clients are followed by a frame step before their effect is checked,
 * while the commands issued on the host are checked at once.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "account/game/GameParams.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/net/NetworkReader.h"
#include "engine/net/NetworkRegistry.h"
#include "engine/net/NetworkWriter.h"
#include "flow/network/MV_NetworkPlayer.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/testing/Testing.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace battle_test {
namespace {

using Mood = Customisation::CustoEmoticone::EmoMood;
using engine::LogType;
using P = MV_NetworkPlayer;

// Takes ints so that characters and numbers can stand in one list; each value is cut to its low
// byte.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

// --- The message table ----------------------------------------------------------------------------

TEST(MV_NetworkPlayerMessages, TheTwentyThreeMessagesAreRegisteredOnceWithTheirFixedIds) {
  using engine::net::CallKind;
  struct Entry {
    CallKind eKind;
    std::uint32_t nId;
    const char* sName;
  };
  // Sender and receiver find a call by its number alone, so these values are part of the wire
  // format and are spelled out here instead of being taken from the class.
  const Entry table[] = {
      {CallKind::Command, 0xDEA38635, "CmdSetReady"},
      {CallKind::Command, 0xDC0F26E5, "CmdInitPlayer"},
      {CallKind::Command, 0xCF25D586, "CmdAddCurrentScore"},
      {CallKind::Command, 0xB43D5A96, "CmdAskServerInfo"},
      {CallKind::Command, 0xEAA17FC7, "CmdSetCurrentScore"},
      {CallKind::Command, 0x2C168885, "CmdAddMiniGameScoreToTotalScore"},
      {CallKind::Command, 0xBF070472, "CmdRefreshAsk"},
      {CallKind::Command, 0x6F19B422, "CmdRefreshAskWithIntArray"},
      {CallKind::Command, 0x00ED5A77, "CmdPlayEmoticone"},
      {CallKind::Command, 0x6428C2CB, "CmdPlayJoker"},
      {CallKind::Rpc, 0x3410E77A, "RpcLaunchVs"},
      {CallKind::Rpc, 0x29216D1E, "RpcResetCurrentScore"},
      {CallKind::Rpc, 0x9F987531, "RpcSetCurrentScore"},
      {CallKind::Rpc, 0xF62D2A50, "RpcSetMiniGameLevels"},
      {CallKind::Rpc, 0xAB344F47, "RpcGiveServerInfos"},
      {CallKind::Rpc, 0x10DE5EFE, "RpcLaunchNextRound"},
      {CallKind::Rpc, 0xE6F577E6, "RpcLaunchMiniGame"},
      {CallKind::Rpc, 0x106BB583, "RpcChangeLeader"},
      {CallKind::Rpc, 0x3FFE302F, "RpcSelectMiniGame"},
      {CallKind::Rpc, 0xCB2EB41E, "RpcSetBattleInfo"},
      {CallKind::Rpc, 0xF802FA7C, "RpcSetMiniGameId"},
      {CallKind::Rpc, 0x9B16A261, "RpcPlayEmoticone"},
      {CallKind::Rpc, 0x05368FB5, "RpcPlayJoker"},
  };
  const auto& registry = engine::net::NetworkRegistry::Defaults();
  for (const Entry& e : table) {
    const auto* entries = registry.FindCalls(e.nId);
    ASSERT_NE(entries, nullptr) << e.sName;
    // The lookup gives a list per id; a size of one shows that no other call is registered under
    // the same number.
    ASSERT_EQ(entries->size(), 1u) << e.sName;
    EXPECT_EQ(entries->front().eKind, e.eKind) << e.sName;
    EXPECT_EQ(entries->front().sName, e.sName);
  }
  // The constants the class offers must agree with the ids it registers; one command and one
  // remote call are sampled.
  EXPECT_EQ(P::kCmdCmdSetReady, 0xDEA38635u);
  EXPECT_EQ(P::kRpcRpcPlayJoker, 0x05368FB5u);
  ASSERT_EQ(registry.networkedClasses().count("MV_NetworkPlayer"), 1u);
  EXPECT_EQ(registry.networkedClasses().at("MV_NetworkPlayer"), 0);
  EXPECT_EQ(registry.spawnablePrefabs().count(P::PLAYER_TEMPLATE), 1u);
  EXPECT_EQ(registry.spawnablePrefabs().count(P::BOT_TEMPLATE), 1u);
}

// --- A solo battle: the host and a bot ------------------------------------------------------------

class SoloBattleTest : public LocalBattle {
 protected:
  // Host, then a bot that has started and built its identity.
  MV_NetworkPlayer* StartWithBot() {
    // The host has to run first: the bot is spawned through its battle and then takes index 1,
    // after the host's own player at index 0.
    StartLocalHost();
    MV_NetworkPlayer* bot = SpawnBot();
    // A fatal ASSERT can't be used in a function that returns a value, so a null bot is only
    // reported here and is still handed to the caller.
    EXPECT_NE(bot, nullptr);
    Step(2);
    return bot;
  }
};

// Follows the launch in order: the host alone is ready but launches nothing, spawning the bot
// changes nothing yet, and the bot's start builds its identity, which sets up the battle and
// launches it once.
TEST_F(SoloBattleTest, ABotBattleLaunchesAtTheBotsIdentity) {
  StartLocalHost();
  MV_NetworkPlayer* host = Player(0);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->currentReadyState(), P::readyState::initReady);
  EXPECT_EQ(hooks().nLaunchVs, 0) << "alone, the launch check fails";

  MV_NetworkPlayer* bot = SpawnBot();
  ASSERT_NE(bot, nullptr);
  EXPECT_EQ(hooks().nLaunchVs, 0) << "the bot starts at the next frame";
  Step(2);
  EXPECT_EQ(Player(1), bot);
  EXPECT_TRUE(BattleContext::instance()->IsBotGame());
  EXPECT_EQ(bot->currentReadyState(), P::readyState::none) << "the battle never waits for a bot";
  EXPECT_EQ(hooks().nDisableCancel, 1);
  EXPECT_EQ(Logged(engine::LogType::Log, "battle set up"), 1u);
  EXPECT_EQ(hooks().nLaunchVs, 1);
  EXPECT_EQ(hooks().nGoToVsState, 1);
  EXPECT_EQ(Logged(LogType::Warning, "battle.createBattle not sent"), 1u) << "no backend on this device";
  // Its identity: no joker, the player's mini-games, a level and mini-game levels of its own.
  EXPECT_FALSE(bot->bHasJoker());
  EXPECT_EQ(bot->availableGames(), PlayerData::instance()->ComputeAvailableMiniGameMask());
  EXPECT_GT(bot->playerLevel(), 0);
  EXPECT_EQ(bot->miniGamesLevel().size(), 2u);
  EXPECT_FALSE(bot->blasonId().empty());
  EXPECT_FALSE(bot->titleId().empty());
  EXPECT_EQ(bot->emotesId().size(), 3u);
  // Its name is the text of one of the 40 bot names.
  bool bKnownName = false;
  for (int n = 0; n < GameParams::IA_NAME_COUNT; ++n)
    bKnownName |= bot->playerName() == qvLanguageManager::instance()->GetString(P::BotNameKey(n));
  EXPECT_TRUE(bKnownName) << bot->playerName();
  EXPECT_FALSE(bot->playerName().empty());
  // Comparing two lookups of one key would also succeed for a key without a text, so the
  // missing-key warning is checked as well.
  EXPECT_EQ(Logged(LogType::Warning, "key 'str_IAName_"), 0u);
  // Launched once: a second identity (a clone) launches nothing.
  bot->CallCmdInitPlayer("again", "", "", false, 1, 3, {0, 0});
  Step(2);
  EXPECT_EQ(hooks().nLaunchVs, 1);
}

TEST(MV_NetworkPlayerNames, BotNamesAreKeysWithTwoDigits) {
  const std::pair<int, const char*> cases[] = {{0, "str_IAName_00"}, {7, "str_IAName_07"}, {39, "str_IAName_39"}};
  for (const auto& [nName, sKey] : cases) EXPECT_EQ(P::BotNameKey(nName), sKey);
}

// One kind of bot and the emotes it should end up with. The emote list is used for a champion
// only; an instructor ignores it.
struct BotIdentityCase {
  const char* sName;
  bool bChampion;
  const char* sEmotesArray;
  // Expected emote per mood; null keeps the one drawn at random.
  const char* expected[3];
};
// GoogleTest finds this overload by the argument's type and prints the case name on a failure
// instead of the raw bytes of the struct.
void PrintTo(const BotIdentityCase& c, std::ostream* os) { *os << c.sName; }

class BotIdentityTest : public SoloBattleTest, public ::testing::WithParamInterface<BotIdentityCase> {};

TEST_P(BotIdentityTest, InstructorAndChampionBotsTakeTheirIdentityFromTheTutorialAndTheParty) {
  const BotIdentityCase& c = GetParam();
  // The bot reads its kind and the party when it builds its identity at its start, so the flags
  // and the party must be in place before StartWithBot.
  const auto battle = BattleContext::instance();
  if (c.bChampion) {
    battle->isSpecialBot(true);
    // The party's parameters are one string: '#' separates the entries, '=' the name from the
    // value and '|' the items of a list.
    const std::string sParam = std::string(
                                   "sBlasonId=bls_champ#sNameTxtId=str_date_letter_day#sTitleId=tit_champ#"
                                   "botDifficulty=2|1|0#emotesArray=") +
                               c.sEmotesArray;
    PartyManager::instance()->SetupParty(
        qvJSON::Deserialize(R"([{"nPartyId":4,"sParam":")" + sParam + R"("}])").AsList());
  } else {
    battle->isInstructor(true);
  }
  MV_NetworkPlayer* bot = StartWithBot();
  if (c.bChampion) {
    // The name entry is a text key, not the name itself: the bot shows the text found under
    // str_date_letter_day.
    EXPECT_EQ(bot->playerName(), "d");  // the party names a text
    EXPECT_EQ(bot->titleId(), "tit_champ");
    EXPECT_EQ(bot->blasonId(), "bls_champ");
    EXPECT_EQ(battle->botDifficulty(), BattleContext::MiniGameDifficulty::hard) << "the party's list";
  } else {
    EXPECT_EQ(bot->titleId(), "tit_Ins_00");
    EXPECT_EQ(bot->blasonId(), "bls_Ins_00");
    EXPECT_EQ(bot->playerName(), qvLanguageManager::instance()->GetString("str_IAName_Tuto"));
    EXPECT_FALSE(bot->playerName().empty());
    EXPECT_EQ(Logged(LogType::Warning, "key 'str_IAName_Tuto'"), 0u);
  }
  ASSERT_EQ(bot->emotesId().size(), 3u);
  for (int nMood = 0; nMood < 3; ++nMood) {
    // Emotes from the party are called c0 to c3 here and drawn ones begin with "emo_", so the
    // prefix tells which source filled the mood.
    const std::string sEmote = bot->GetIconeMood(static_cast<Mood>(nMood));
    if (c.expected[nMood] != nullptr)
      EXPECT_EQ(sEmote, c.expected[nMood]) << nMood;
    else
      EXPECT_EQ(sEmote.rfind("emo_", 0), 0u) << nMood << ": " << sEmote;  // drawn from the table
  }
  // The mood "none" has no emote, even for a bot that holds all three.
  EXPECT_EQ(bot->GetIconeMood(Mood::none), "");
}

// The champion cases vary the length of the list. Items count by position: in "c0||c2" the empty
// middle keeps its drawn emote and c2 still goes to the third mood, while a fourth item is
// dropped. The case names become part of the test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Bots, BotIdentityTest,
    ::testing::Values(BotIdentityCase{"Instructor", false, "", {nullptr, nullptr, nullptr}},
                      BotIdentityCase{"ChampionWithoutEmotes", true, "", {nullptr, nullptr, nullptr}},
                      BotIdentityCase{"ChampionThreeEmotes", true, "c0|c1|c2", {"c0", "c1", "c2"}},
                      BotIdentityCase{"ChampionEmptyMiddle", true, "c0||c2", {"c0", nullptr, "c2"}},
                      BotIdentityCase{"ChampionOneEmote", true, "c0", {"c0", nullptr, nullptr}},
                      BotIdentityCase{"ChampionFourEmotes", true, "c0|c1|c2|c3", {"c0", "c1", "c2"}}),
    [](const auto& info) { return std::string(info.param.sName); });

TEST_F(SoloBattleTest, PackedMiniGameLevelsAndAHumansMoods) {
  StartLocalHost();
  MV_NetworkPlayer* host = Player(0);
  // Each word holds four levels of one byte, lowest byte first: game m is in word m / 4 at byte m
  // % 4. So 0x04030201 gives games 0 to 3 the levels 1 to 4, and the second word gives games 4 to
  // 7 the levels 5 to 8.
  host->CallRpcSetMiniGameLevels({0x04030201, 0x08070605});
  Step();
  for (int m = 0; m < 8; ++m) EXPECT_EQ(host->GetMiniGameLevel(static_cast<MiniGames>(m)), m + 1) << m;
  // Mini-game 5 is the second byte of the second word.
  host->CallRpcSetMiniGameLevels({0, 0x0000AB00});
  Step();
  EXPECT_EQ(host->GetMiniGameLevel(MiniGames::Expressions), 0xAB);
  // Two words hold games 0 to 7; an index past them gives level 0 instead of reading beyond the
  // array.
  EXPECT_EQ(host->GetMiniGameLevel(static_cast<MiniGames>(8)), 0);
  // A human host without emotes gets an empty name for each mood; nothing is drawn at random as it
  // is for a bot.
  for (int nMood = 0; nMood <= 3; ++nMood) EXPECT_EQ(host->GetIconeMood(static_cast<Mood>(nMood)), "");
}

TEST_F(SoloBattleTest, APracticeGameGoesStraightToItsMiniGame) {
  // Must be set before the bot starts, because the launch that its identity triggers chooses
  // between the versus state and the mini-game.
  BattleContext::instance()->isPracticeGame(true);
  StartWithBot();
  EXPECT_EQ(hooks().nMiniGameState, 1);
  EXPECT_EQ(hooks().nLaunchVs, 0);
  EXPECT_EQ(Logged(engine::LogType::Log, "battle set up"), 1u);
}

TEST_F(SoloBattleTest, AMiniGameLaunchGoesToTheVersusStatesHandlerAndIsIgnoredWithoutOne) {
  StartWithBot();
  MV_NetworkPlayer* host = Player(0);
  // No handler is bound yet, so the call is dropped with a warning; it isn't kept for a handler
  // that is bound later.
  host->CallRpcLaunchMiniGame();
  Step();
  EXPECT_EQ(hooks().nMiniGameState, 0) << "no mini-game restarts outside a practice game";
  EXPECT_EQ(Logged(LogType::Warning, "RpcLaunchMiniGame: no versus state takes the launch"), 1u);
  int nHandled = 0;
  host->m_miniGameLaunchDlg = [&] { ++nHandled; };
  host->CallRpcLaunchMiniGame();
  Step();
  EXPECT_EQ(nHandled, 1);
  EXPECT_EQ(hooks().nMiniGameState, 0);
}

// --- Scores -------------------------------------------------------------------------------------

TEST_F(SoloBattleTest, PredictedScoresNeverGoBelowZeroAndReportTheirDirection) {
  MV_NetworkPlayer* bot = StartWithBot();
  std::vector<std::pair<int, bool>> reports;
  // The callback gets the new score and whether the change went upwards.
  bot->m_onUpdateLocalCurrentScoreDlg = [&](int n, bool b) { reports.emplace_back(n, b); };
  bot->AddLocalCurrentScore(20);
  bot->AddLocalCurrentScore(-50);
  bot->SetLocalCurrentScore(7);
  // 7 + 2147483647 doesn't fit an int; the score stops at the largest int and still reports a
  // rise.
  bot->AddLocalCurrentScore(2147483647);
  const std::vector<std::pair<int, bool>> expected = {{20, true}, {0, false}, {7, true}, {2147483647, true}};
  EXPECT_EQ(reports, expected);
}

// A report carries the index of the new leader, or -1 when the best score is shared. A change that
// leaves the same player ahead reports nothing.
TEST_F(SoloBattleTest, TheLeaderChangesOnlyWhenTheUniqueBestScoreDoes) {
  struct Case {
    int nScore0, nScore1;
    int nRaised, nTo;
    std::vector<int> expected;  // leader reports of the raised player
  };
  const Case cases[] = {
      {10, 10, 0, 11, {0}},                     // a tie broken
      {11, 10, 1, 11, {-1}},                    // a lead become a tie
      {0, 0, 1, 1, {1}},     {5, 3, 1, 4, {}},  // still behind
      {5, 3, 0, 9, {}},                         // still ahead
  };
  MV_NetworkPlayer* bot = StartWithBot();
  MV_NetworkPlayer* players[] = {Player(0), bot};
  for (const Case& c : cases) {
    // Unbinding first keeps the two scores set up below out of the reports, and drops the previous
    // case's callback, which refers to that round's own vector.
    for (MV_NetworkPlayer* p : players) p->m_onChangeLeaderDlg = nullptr;
    players[0]->SetLocalCurrentScore(c.nScore0);
    players[1]->SetLocalCurrentScore(c.nScore1);
    std::vector<int> seen;
    players[c.nRaised]->m_onChangeLeaderDlg = [&](int n) { seen.push_back(n); };
    // With 11 against 10, raising player 1 to 11 makes a tie and reports -1. With 5 against 3,
    // raising player 1 to 4 leaves player 0 ahead and reports nothing.
    players[c.nRaised]->SetLocalCurrentScore(c.nTo);
    EXPECT_EQ(seen, c.expected) << c.nScore0 << "/" << c.nScore1 << " raise " << c.nRaised << " to " << c.nTo;
    Step();
  }
}

// A score lives in two values: the local one changes at once, and the synchronised one follows
// after some frames. Moving the round into the total clears both, so the next round starts from 0.
TEST_F(SoloBattleTest, TheRoundScoreMovesIntoTheTotalOnTheHost) {
  MV_NetworkPlayer* bot = StartWithBot();
  std::vector<std::pair<int, bool>> totals;
  bot->m_onUpdateTotalScoreDlg = [&](int n, bool b) { totals.emplace_back(n, b); };
  bot->AddLocalCurrentScore(40);
  sim().RunFor(0.5);  // synchronised: confirmed
  EXPECT_EQ(bot->currentScore(), 40);
  bot->CallCmdAddMiniGameScoreToTotalScore();
  EXPECT_EQ(bot->totalScore(), 40);
  EXPECT_EQ(bot->currentLocalScore(), 0);
  EXPECT_EQ(bot->currentScore(), 0);
  // One report for the whole move: the new total of 40, going up.
  EXPECT_EQ(totals, (std::vector<std::pair<int, bool>>{{40, true}}));
}

// --- Ready state and callbacks --------------------------------------------------------------------

TEST_F(SoloBattleTest, TheHostWritesAReadyStateOnlyWhenItChanges) {
  StartLocalHost();
  MV_NetworkPlayer* host = Player(0);
  host->SetReady(P::readyState::rouletteReady);
  EXPECT_EQ(host->currentReadyState(), P::readyState::rouletteReady);
  EXPECT_EQ(host->syncVarDirtyBits() & P::kSyncReadyState, P::kSyncReadyState);
  // Forgets the first write, so a bit seen afterwards can come only from the second SetReady.
  // Setting the same state again must leave the mask at 0, or each repeat would send the state
  // once more.
  host->ClearAllDirtyBits();
  host->SetReady(P::readyState::rouletteReady);
  EXPECT_EQ(host->syncVarDirtyBits(), 0u);
}

// The total score's callback belongs to the identity group, although it reports a score; the
// callback for the current round's score does not.
TEST_F(SoloBattleTest, TheVersusScreensUnbindTheFourIdentityCallbacksTogether) {
  MV_NetworkPlayer* bot = StartWithBot();
  int nIdentity = 0, nScore = 0;
  bot->m_onChangeNameDlg = [&](const std::string&) { ++nIdentity; };
  bot->m_onChangeBlasonDlg = [&](const std::string&) { ++nIdentity; };
  bot->m_onChangeTitleDlg = [&](const std::string&) { ++nIdentity; };
  bot->m_onUpdateTotalScoreDlg = [&](int, bool) { ++nIdentity; };
  bot->m_onUpdateLocalCurrentScoreDlg = [&](int, bool) { ++nScore; };
  bot->UnbindIdentityCallbacks();
  // These calls would reach the identity callbacks if they were still bound. The name is checked
  // below to show that the command did take effect.
  bot->CallCmdInitPlayer("Zed", "tit_z", "bls_z", false, 1, 2, {0, 0});
  bot->CallCmdAddMiniGameScoreToTotalScore();
  bot->AddLocalCurrentScore(3);
  EXPECT_EQ(bot->playerName(), "Zed");
  EXPECT_EQ(nIdentity, 0);
  EXPECT_EQ(nScore, 1) << "the mini-game's bindings stay";
}

// --- Synchronised state on the wire -------------------------------------------------------------

TEST_F(SoloBattleTest, AnIncrementalStateCarriesTheMaskThenTheChangedValuesInBitOrder) {
  StartLocalHost();
  MV_NetworkPlayer* host = Player(0);
  host->ClearAllDirtyBits();
  engine::net::NetworkWriter unchanged;
  // With nothing changed the method returns false, but it still writes the mask as a zero byte.
  EXPECT_FALSE(host->OnSerialize(unchanged, false));
  EXPECT_EQ(unchanged.data(), Bytes({0x00}));
  // Set in the reverse of wire order on purpose: the ready state is bit 3 and the name bit 0, so
  // the name is written first.
  host->UpdateReadyState(2);
  host->UpdatePlayerName("Ann");
  engine::net::NetworkWriter w;
  EXPECT_TRUE(host->OnSerialize(w, false));
  // Mask 0x01 | 0x08 = 0x09, then the name as a 16-bit length of 3 and its letters, then ready
  // state 2.
  EXPECT_EQ(w.data(), Bytes({0x09, 0x03, 0x00, 0x41, 0x6E, 0x6E, 0x02}));
}

// A device that does not host: what the other device's state does to a copy.
class NetworkPlayerCopyTest : public testing_support::DeviceTest {
 protected:
  // The templates must be in the catalogue before one can be instantiated. Each bound callback
  // adds a line to m_calls, so a test can check which of them ran, in what order and with what
  // value.
  NetworkPlayerCopyTest() {
    P::RegisterTemplates(device().catalogue());
    m_copy = scene().Instantiate(P::PLAYER_TEMPLATE)->GetComponent<P>();
    m_copy->m_onChangeNameDlg = [this](const std::string& s) { m_calls.push_back("name:" + s); };
    m_copy->m_onChangeBlasonDlg = [this](const std::string& s) { m_calls.push_back("blason:" + s); };
    m_copy->m_onChangeTitleDlg = [this](const std::string& s) { m_calls.push_back("title:" + s); };
    m_copy->m_onUpdateTotalScoreDlg = [this](int n, bool b) {
      m_calls.push_back("total:" + std::to_string(n) + (b ? "+" : "-"));
    };
  }
  // The flag selects the form: the full one has no mask and holds every value, the incremental one
  // starts with a mask and holds only the values whose bits are set.
  void Read(const std::vector<std::uint8_t>& bytes, bool bFull) {
    engine::net::NetworkReader r(bytes);
    m_copy->OnDeserialize(r, bFull);
  }

  P* m_copy = nullptr;
  std::vector<std::string> m_calls;
};

// Total 300 is packed as F1 3C, and 0x81 = 129 still fits one byte. The same bytes are expected
// back from the writer, so reading and writing must keep the same order of fields.
TEST_F(NetworkPlayerCopyTest, TheFullFormStoresEveryValueWithoutCallbacks) {
  // name "Bo", level 4, total 300, ready 3, blason "b", title "t", joker, games 0x81
  Read(Bytes({0x02, 0x00, 'B', 'o', 0x04, 0xF1, 0x3C, 0x03, 0x01, 0x00, 'b', 0x01, 0x00, 't', 0x01, 0x81}), true);
  EXPECT_EQ(m_copy->playerName(), "Bo");
  EXPECT_EQ(m_copy->playerLevel(), 4);
  EXPECT_EQ(m_copy->totalScore(), 300);
  EXPECT_EQ(m_copy->currentReadyState(), P::readyState::jokerReady);
  EXPECT_EQ(m_copy->blasonId(), "b");
  EXPECT_EQ(m_copy->titleId(), "t");
  EXPECT_TRUE(m_copy->bHasJoker());
  EXPECT_EQ(m_copy->availableGames(), 0x81);
  EXPECT_TRUE(m_calls.empty());
  // And the host writes it so.
  engine::net::NetworkWriter w;
  EXPECT_TRUE(m_copy->OnSerialize(w, true));
  EXPECT_EQ(w.data(),
            Bytes({0x02, 0x00, 'B', 'o', 0x04, 0xF1, 0x3C, 0x03, 0x01, 0x00, 'b', 0x01, 0x00, 't', 0x01, 0x81}));
}

TEST_F(NetworkPlayerCopyTest, AnIncrementalFormRunsTheHooksOfItsBitsOnly) {
  // Mask 0x05 is the name (0x01) and the total (0x04); 0x2A is 42, a rise from 0.
  Read(Bytes({0x05, 0x03, 0x00, 'B', 'o', 'b', 0x2A}), false);
  EXPECT_EQ(m_calls, (std::vector<std::string>{"name:Bob", "total:42+"}));
  // Reading may mark only the two values whose hooks ran; no other bit may become dirty.
  EXPECT_EQ(m_copy->syncVarDirtyBits() & ~(P::kSyncPlayerName | P::kSyncTotalScore), 0u);
  m_calls.clear();
  // Joker and games mask are stored without hooks; the ready state goes through its own.
  Read(Bytes({0xC8, 0x06, 0x01, 0x0F}), false);
  // Mask 0xC8 is 0x80 | 0x40 | 0x08: games mask, joker and ready state, sent lowest bit first as
  // 06, 01 and 0F.
  EXPECT_TRUE(m_calls.empty());
  EXPECT_EQ(m_copy->currentReadyState(), P::readyState::miniGameReady);
  EXPECT_TRUE(m_copy->bHasJoker());
  EXPECT_EQ(m_copy->availableGames(), 0x0F);
}

// A state is applied as a whole or not at all. In the first message the name "Bob" is complete,
// yet it is neither stored nor reported because the total after it is missing.
TEST_F(NetworkPlayerCopyTest, AShortStateChangesNothing) {
  Read(Bytes({0x05, 0x03, 0x00, 'B', 'o', 'b'}), false);  // the total is missing
  // Here the cut is inside the first value: the name announces two letters and only one follows.
  Read(Bytes({0x11, 0x02, 0x00, 'B'}), false);
  EXPECT_TRUE(m_calls.empty());
  EXPECT_EQ(m_copy->playerName(), "");
  EXPECT_EQ(m_copy->totalScore(), 0);
}

}  // namespace
}  // namespace battle_test
