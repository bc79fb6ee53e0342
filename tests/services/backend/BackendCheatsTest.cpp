/*
 * Runs a table of forbidden requests against the backend and expects each to be refused with error
 * 5 while the dump of its tables stays the same. A row pairs a label with a setup function that
 * logs players in, takes the permitted steps the case needs and returns the one request to refuse;
 * the loop then dumps the tables, sends it and dumps again. The rows share the fixture's server,
 * clock and advert key, so the loop restarts the server and resets the clock before each setup.
 * Small free functions write the JSON parameters by hand. A last test lets more players than
 * allowed ask one account and bounds the size of that account's login reply.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/SigningKey.h"
#include "engine/ads/ScriptedAdvertising.h"
#include "services/backend/BackendFriendMethods.h"
#include "tests/services/backend/BackendPlayFixture.h"

namespace {

using backend_testing::PlayedRound;
using backend_testing::Player;
using Type = GameItem::ItemType;

// What a hostile client sends once the account stands where the cheat needs it.
struct Attempt {
  // The account that sends the refused request; in many rows it is a bystander and not the player
  // whose battle was set up.
  Player who;
  std::string sMethod;
  std::string sParams;
};

// One row of the table. Building the table runs no setup: the loop calls it after its restart, so
// a row may log players in and change tables freely.
struct Cheat {
  const char* sWhat;
  // Returns the request rather than sending it, which leaves the loop a moment between preparation
  // and request to take the dump it compares with.
  std::function<Attempt()> setUp;
};

// Wraps entries for quests.checkArrayComplete. The entries go in as they stand, so they must
// already be JSON objects, joined by commas if there are several.
std::string Events(const std::string& sEntries) {
  return R"({"quests":[)" + sEntries + R"(],"bUpdateDailyQuests":"1"})";
}
// One entry for Events. Mini-game -1 makes it an entry of the whole battle and 0 one of a round;
// Event("pointsWin", 0, 900) claims 900 points for a round.
std::string Event(const char* sType, int nMiniGame, int nAdd) {
  return R"({"questType":")" + std::string(sType) + R"(","miniGameId":)" + std::to_string(nMiniGame) +
         R"(,"nAddValue":)" + std::to_string(nAdd) + "}";
}
// The whole parameter object of quests.checkComplete, which takes one event without the array. The
// mini-game's number is not sent: it only selects the name, "none" below zero and "BalloonDrill"
// otherwise.
std::string OneEvent(const char* sType, int nMiniGame, int nAdd) {
  return R"({"questType":")" + std::string(sType) + R"(","miniGame":")" + (nMiniGame < 0 ? "none" : "BalloonDrill") +
         R"(","bUpdateDailyQuests":"1","nAddValue":)" + std::to_string(nAdd) + "}";
}
// With a null sPiece the sAdditionalData key is left out altogether, not sent empty; the row that
// buys a pack without choosing its piece depends on that.
std::string Buy(const char* sItemId, const char* sPiece = nullptr) {
  return R"({"sItemId":")" + std::string(sItemId) + R"(","sPaymentData":"")" +
         (sPiece != nullptr ? R"(,"sAdditionalData":")" + std::string(sPiece) + R"(")" : "") + "}";
}
// The name is not escaped, so a caller can pass a JSON escape through to the server; a plain quote
// in it would end the string early.
std::string Name(const std::string& sName) { return R"({"sName":")" + sName + R"("})"; }
std::string Step(const char* sStep) { return R"({"sCurrentTutorial":")" + std::string(sStep) + R"("})"; }
std::string Score(std::int32_t nPartyId, int nAdd) {
  return R"({"partyId":)" + std::to_string(nPartyId) + R"(,"addValue":)" + std::to_string(nAdd) + "}";
}

// Every way found to mint coins, gems, progress or free battles, or to crowd another account,
// is refused with OperationDenied, and the refusal leaves every table as it was.
class BackendCheatsTest : public backend_testing::BackendPlayFixture {
 protected:
  // The member initialiser has already generated the key when this body runs, although the member
  // is declared further down. Restart has to follow the assignment for the server to start with
  // the key in its configuration.
  BackendCheatsTest() {
    m_config.pAdvertKey = m_advertKey;
    Restart();
  }
  // An advert reward paid with the advertising stand-in's token of one watched advert.
  std::string AdvertBuy(const Player& player, const char* sItemId, const char* sReward) {
    // The token is made for this player's id and for one reward id. Rows that buy twice pass "r1"
    // and then "r2", so the second purchase cannot be refused merely as a token used before.
    const std::string sToken = engine::ScriptedAdvertising::RewardToken(m_advertKey.get(), "rewardedVideo",
                                                                        std::to_string(player.nUserId), sReward);
    std::string sEscaped;
    // The token travels inside a JSON string, so its quotes need a backslash: {"a":1} becomes
    // {\"a\":1}. Other characters are copied unchanged, which relies on the token holding no
    // backslash of its own.
    for (const char c : sToken) sEscaped += c == '"' ? std::string("\\\"") : std::string(1, c);
    return R"({"sItemId":")" + std::string(sItemId) + R"(","sPaymentData":")" + sEscaped + R"("})";
  }
  // Shared with the server's configuration, so tokens signed here match the key the server was
  // given. The fixture object makes it once, and the restarts between rows keep it.
  std::shared_ptr<const engine::SigningKey> m_advertKey = engine::SigningKey::Generate();

  std::string Ask(const Player& other) { return R"({"nFriendUserId":)" + std::to_string(other.nUserId) + "}"; }
  // The party opens ten seconds before the clock's present time and lasts a day beyond it. The
  // clock is read at the call, so calling this before or after a battle decides whether the battle
  // falls within the party.
  std::int32_t GoldParty() { return m_server->schedule().AddParty("party_gold_00", m_nNow - 10, m_nNow + 86400); }
};

// A new row should remove every other ground for refusal: pay the launch, give the coins, play the
// battle. Otherwise error 5 may come from a missing preparation and the row proves nothing about
// the rule in its label.
TEST_F(BackendCheatsTest, EveryCheatIsRefusedAndChangesNothing) {
  const std::vector<Cheat> cheats = {
      // Battles and their pay.
      {"pays a battle that does not exist",
       [&] {
         const Player a = LogInPlayed("A");
         return Attempt{a, "battle.tellBattleEnded", Told(4242, true)};
       }},
      {"creates a battle without charging energy",
       [&] {
         // No Launch comes first, and Launch is what takes the energy that a battle is created on.
         return Attempt{LogInPlayed("A"), "battle.createBattle", R"({"battleType":0})"};
       }},
      {"creates a competition battle on a friendly duel's charge",
       [&] {
         const Player a = LogInPlayed("A");
         // Type 1 is the friendly duel, which costs 5 energy against 10 for the competition battle
         // of type 0, so its charge must not open the dearer one.
         Launch(a, 1);
         return Attempt{a, "battle.createBattle", R"({"battleType":0})"};
       }},
      {"creates a battle of a type the game has not",
       [&] {
         const Player a = LogInPlayed("A");
         // The competition charge is paid, which leaves the unknown type 7 as the ground for
         // refusal.
         Launch(a, 0);
         return Attempt{a, "battle.createBattle", R"({"battleType":7})"};
       }},
      {"joins a battle without charging energy",
       [&] {
         const Player a = LogInPlayed("A"), b = LogInPlayed("B");
         Launch(a, 0);
         // The null guest leaves the second place free, so what b lacks is its charge, not a seat.
         return Attempt{b, "battle.joinBattle", BattleIdParam("nWebBattleId", CreateAndJoin(a, nullptr, 0))};
       }},
      {"joins as a third player",
       [&] {
         const Player a = LogInPlayed("A"), b = LogInPlayed("B"), c = LogInPlayed("C");
         Launch(a, 0);
         Launch(b, 0);
         // The third player pays too; its request has to fail because a and b already fill the
         // battle.
         Launch(c, 0);
         return Attempt{c, "battle.joinBattle", BattleIdParam("nWebBattleId", CreateAndJoin(a, &b, 0))};
       }},
      {"joins a battle that is over",
       [&] {
         const Player a = LogInPlayed("A"), b = LogInPlayed("B");
         const std::int32_t nBattleId = PlayBattle(a, nullptr, {{500, 100}});
         // Paid after the battle was played, so b does hold a charge and the refusal has to come
         // from the state of the battle.
         Launch(b, 0);
         return Attempt{b, "battle.joinBattle", BattleIdParam("nWebBattleId", nBattleId)};
       }},
      {"takes back the energy of a battle it joined",
       [&] {
         const Player a = LogInPlayed("A"), b = LogInPlayed("B");
         // Joining spends the charge taken at launch, so b has nothing left to cancel. The next
         // row checks the same for the player who creates the battle.
         PlayBattle(a, &b, {{500, 100}});
         return Attempt{b, "user.cancelBattle", R"({"battleType":0})"};
       }},
      {"takes back the energy of a battle it created",
       [&] {
         const Player a = LogInPlayed("A");
         PlayBattle(a, nullptr, {{500, 100}});
         return Attempt{a, "user.cancelBattle", R"({"battleType":0})"};
       }},
      {"takes back a cancelled battle's energy twice",
       [&] {
         const Player a = LogInPlayed("A");
         Launch(a, 0);
         // The first cancellation must return the 10 energy of a competition launch; only then
         // does the second one test that a charge comes back once.
         EXPECT_EQ(Int(a, "user.cancelBattle", R"({"battleType":0})", "nAdd"), 10);
         return Attempt{a, "user.cancelBattle", R"({"battleType":0})"};
       }},
      {"is paid for a battle whose rounds it never reported",
       [&] {
         const Player a = LogInPlayed("A");
         Launch(a, 0);
         const std::int32_t nBattleId = CreateAndJoin(a, nullptr, 0);
         // The round exists but no score is ever reported for it, unlike the next row, where the
         // battle has no round at all.
         Call(a, "battle.createMiniGame", R"({"nMiniGameType":0,"nBattleId":)" + std::to_string(nBattleId) + "}");
         return Attempt{a, "battle.tellBattleEnded", Told(nBattleId, true)};
       }},
      {"is paid for a battle of no round",
       [&] {
         const Player a = LogInPlayed("A");
         Launch(a, 0);
         return Attempt{a, "battle.tellBattleEnded", Told(CreateAndJoin(a, nullptr, 0), true)};
       }},
      {"is paid before reporting its last round",
       [&] {
         const Player a = LogInPlayed("A"), b = LogInPlayed("B");
         const std::int32_t nBattleId = PlayBattle(a, &b, {{500, 100}, {400, 300}});
         // Both players reported the first two rounds. The null guest makes this third round one
         // that only a reports, so b still owes a score when it asks for its pay.
         const std::int32_t nLast = PlayRound(nBattleId, a, nullptr, {200, 100});
         // Had the round not been created, b would owe nothing and the row would test something
         // else.
         EXPECT_GT(nLast, 0);
         return Attempt{b, "battle.tellBattleEnded", Told(nBattleId, false)};
       }},
      {"is paid twice for one battle",
       [&] {
         const Player a = LogInPlayed("A");
         const std::int32_t nBattleId = PlayBattle(a, nullptr, {{500, 100}});
         // The first payment has to succeed, or the second refusal would not show that a battle
         // pays once.
         EXPECT_EQ(Error(a, "battle.tellBattleEnded", Told(nBattleId, true)), 0);
         return Attempt{a, "battle.tellBattleEnded", Told(nBattleId, true)};
       }},
      {"is paid for another player's battle",
       [&] {
         const Player a = LogInPlayed("A"), c = LogInPlayed("C");
         return Attempt{c, "battle.tellBattleEnded", Told(PlayBattle(a, nullptr, {{500, 100}}), true)};
       }},
      {"adds a round to another player's battle",
       [&] {
         const Player a = LogInPlayed("A"), c = LogInPlayed("C");
         Launch(a, 0);
         return Attempt{c, "battle.createMiniGame",
                        R"({"nMiniGameType":0,"nBattleId":)" + std::to_string(CreateAndJoin(a, nullptr, 0)) + "}"};
       }},
      {"reports its score into another player's round",
       [&] {
         const Player a = LogInPlayed("A"), c = LogInPlayed("C");
         Launch(a, 0);
         const std::int32_t nBattleId = CreateAndJoin(a, nullptr, 0);
         // The owner creates the round and its real id is reused below, so the request is wrong
         // only in who sends it.
         const int nMiniGameId = Int(a, "battle.createMiniGame",
                                     R"({"nMiniGameType":0,"nBattleId":)" + std::to_string(nBattleId) + "}", "id");
         return Attempt{c, "battle.setScoreAndStats",
                        R"({"nPlayerId":"1",)" + Ids(nBattleId, nMiniGameId) + R"(,"nScore":900,"dic":{"0":9}})"};
       }},
      {"reports a bot's score into another player's round",
       [&] {
         const Player a = LogInPlayed("A"), c = LogInPlayed("C");
         Launch(a, 0);
         const std::int32_t nBattleId = CreateAndJoin(a, nullptr, 0);
         const int nMiniGameId = Int(a, "battle.createMiniGame",
                                     R"({"nMiniGameType":0,"nBattleId":)" + std::to_string(nBattleId) + "}", "id");
         // Player id -1 stands for the bot, whose score a participant reports for it; c takes no
         // part in this battle.
         return Attempt{c, "battle.setScore",
                        R"({"nPlayerId":"-1",)" + Ids(nBattleId, nMiniGameId) + R"(,"nScore":1})"};
       }},
      {"ends another player's battle",
       [&] {
         const Player a = LogInPlayed("A"), c = LogInPlayed("C");
         Launch(a, 0);
         return Attempt{c, "battle.endBattle", BattleIdParam("nBattleId", CreateAndJoin(a, nullptr, 0))};
       }},

      // Rewarded adverts.
      {"takes an advert's reward during the tutorial",
       [&] {
         // LogIn leaves the account inside the tutorial, while LogInPlayed yields one that has
         // finished it.
         const Player a = LogIn("A");
         return Attempt{a, "shop.buyItem", AdvertBuy(a, "AdRewardCoins", "r1")};
       }},
      {"takes a second advert's reward at once",
       [&] {
         const Player a = LogInPlayed("A");
         EXPECT_EQ(Error(a, "shop.buyItem", AdvertBuy(a, "AdRewardCoins", "r1")), 0);
         return Attempt{a, "shop.buyItem", AdvertBuy(a, "AdRewardGems", "r2")};
       }},
      {"takes another advert's reward after two battles and eleven hours",
       [&] {
         const Player a = LogInPlayed("A");
         EXPECT_EQ(Error(a, "shop.buyItem", AdvertBuy(a, "EnergyPacks3", "r1")), 0);
         // Each battle is also paid, and checked to be, so that both count towards the next
         // advert.
         for (int n = 0; n < 2; ++n)
           EXPECT_EQ(Error(a, "battle.tellBattleEnded", Told(PlayBattle(a, nullptr, {{500, 100}}), true)), 0);
         // Just short of both conditions at once: three paid battles or a little over twelve hours
         // would allow another advert, and here there are two battles and eleven hours.
         m_nNow += 11 * 3600;
         return Attempt{a, "shop.buyItem", AdvertBuy(a, "AdRewardJoker", "r2")};
       }},

      // The tutorial.
      {"moves the tutorial back a step",
       [&] {
         const Player a = LogIn("A");
         // Moving forward must be accepted first, so that the step sent next really lies behind
         // the account's own.
         EXPECT_EQ(Error(a, "user.updateTutorial", Step("TUTO2_002")), 0);
         return Attempt{a, "user.updateTutorial", Step("TUTO2_001")};
       }},
      {"starts the tutorial again once it is over",
       [&] {
         return Attempt{LogInPlayed("A"), "user.updateTutorial", Step("TUTO2_000")};
       }},
      {"moves to a step the tutorial does not have",
       [&] {
         // An account still in the tutorial, so the refusal concerns the unknown step and not a
         // tutorial already finished.
         return Attempt{LogIn("A"), "user.updateTutorial", Step("TUTO_FREE_BATTLES")};
       }},
      {"moves to a one-off tutorial's step",
       [&] {
         return Attempt{LogIn("A"), "user.updateTutorial", Step("TUTOJ_000")};
       }},

      // Customisation packs.
      {"buys a blason that is not on sale",
       [&] {
         const Player a = LogInPlayed("A");
         // Coins are given so that the refusal is about the piece and not about an empty purse.
         Give(a, Type::Currency, kCoins, 500);
         return Attempt{a, "shop.buyItem", Buy("BlasonRare", "bls_020")};
       }},
      {"buys a blason it owns",
       [&] {
         const Player a = LogInPlayed("A");
         // Twice what the single-purchase rows give, to leave coins for a second purchase of the
         // piece already owned.
         Give(a, Type::Currency, kCoins, 1000);
         EXPECT_EQ(Error(a, "shop.buyItem", Buy("BlasonRare", "bls_010")), 0);
         return Attempt{a, "shop.buyItem", Buy("BlasonRare", "bls_010")};
       }},
      {"buys a pack without choosing its piece",
       [&] {
         const Player a = LogInPlayed("A");
         Give(a, Type::Currency, kCoins, 500);
         return Attempt{a, "shop.buyItem", Buy("BlasonRare")};
       }},
      {"buys a blason with the emote pack's price",
       [&] {
         const Player a = LogInPlayed("A");
         Give(a, Type::Currency, kCoins, 500);
         // The previous rows sell bls_010 under BlasonRare; here the same piece is asked for under
         // another item, and the two have to match.
         return Attempt{a, "shop.buyItem", Buy("Emoticone", "bls_010")};
       }},

      // Quest and objective progress.
      {"reports a game played without a battle",
       [&] {
         return Attempt{LogInPlayed("A"), "quests.checkArrayComplete", Events(Event("gamePlayed", 0, 1))};
       }},
      {"reports more points than its round scored",
       [&] {
         const Player a = LogInPlayed("A");
         PlayBattle(a, nullptr, {{500, 100}});
         // The round scored 500, so a claim of 900 exceeds it by 400.
         return Attempt{a, "quests.checkArrayComplete", Events(Event("pointsWin", 0, 900))};
       }},
      {"reports a round it lost as won",
       [&] {
         const Player a = LogInPlayed("A");
         PlayBattle(a, nullptr, {{100, 500}});
         return Attempt{a, "quests.checkArrayComplete", Events(Event("gameWin", 0, 1))};
       }},
      {"reports more good actions than its round counted",
       [&] {
         const Player a = LogInPlayed("A");
         // The third number is the round's count of good actions: 4 were played and 5 are claimed,
         // one too many.
         PlayBattle(a, nullptr, {{500, 100, 4}});
         return Attempt{a, "quests.checkArrayComplete", Events(Event("goodActionDone", 0, 5))};
       }},
      {"reports the same round twice",
       [&] {
         const Player a = LogInPlayed("A");
         PlayBattle(a, nullptr, {{500, 100}});
         // The accepted report uses up the round's gamePlayed entry, so the identical one sent
         // next has no round left to count.
         EXPECT_EQ(Error(a, "quests.checkArrayComplete", Events(Event("gamePlayed", 0, 1))), 0);
         return Attempt{a, "quests.checkArrayComplete", Events(Event("gamePlayed", 0, 1))};
       }},
      {"reports the same battle's end twice",
       [&] {
         const Player a = LogInPlayed("A");
         const std::int32_t nBattleId = PlayBattle(a, nullptr, {{500, 100}});
         EXPECT_EQ(Error(a, "quests.checkArrayComplete", Events(Event("gamePlayed", -1, 1))), 0);
         // A further round in the same battle must not open the battle's own entries again: its
         // end was already counted under mini-game -1.
         PlayRound(nBattleId, a, nullptr, {300, 100});
         return Attempt{a, "quests.checkArrayComplete", Events(Event("gamePlayed", -1, 1))};
       }},
      {"reports a battle's score above its rounds' total",
       [&] {
         const Player a = LogInPlayed("A");
         PlayBattle(a, nullptr, {{500, 100}, {300, 100}});
         // The rounds add up to 500 + 300 = 800, so 801 is the smallest score that has to be
         // refused.
         return Attempt{a, "quests.checkArrayComplete", Events(Event("scoreReached", -1, 801))};
       }},
      {"reports a joker it did not play",
       [&] {
         return Attempt{LogInPlayed("A"), "quests.checkComplete", OneEvent("jokerUse", -1, 1)};
       }},
      {"reports more jokers than it played",
       [&] {
         const Player a = LogInPlayed("A");
         // The 3 in this array is not a count of three jokers: after this call a report of 3 is
         // still more than was played.
         EXPECT_EQ(Error(a, "user.useJoker", R"({"jokerUse":[3,0,0],"nBattleId":1,"nRoundId":0})"), 0);
         return Attempt{a, "quests.checkComplete", OneEvent("jokerUse", -1, 3)};
       }},
      {"reports an upgrade it did not buy",
       [&] {
         return Attempt{LogInPlayed("A"), "quests.checkComplete", OneEvent("gameUpgrade", 0, 1)};
       }},
      {"reports a claimed quest that was not",
       [&] {
         return Attempt{LogInPlayed("A"), "quests.checkComplete", OneEvent("questComplete", -1, 1)};
       }},
      {"reports a change of blason that did not happen",
       [&] {
         return Attempt{LogInPlayed("A"), "quests.checkComplete", OneEvent("blasonChange", -1, 1)};
       }},

      // Party points.
      {"scores party points without a battle",
       [&] {
         const std::int32_t nParty = GoldParty();
         return Attempt{LogInPlayed("A"), "party.updateScore", Score(nParty, 40)};
       }},
      {"scores party points twice for one battle",
       [&] {
         const std::int32_t nParty = GoldParty();
         const Player a = LogInPlayed("A");
         PlayBattle(a, nullptr, {{500, 100}});
         // 100 is accepted for a won battle in a gold party, so the repeat fails because the
         // battle has been used and not because of the amount.
         EXPECT_EQ(Error(a, "party.updateScore", Score(nParty, 100)), 0);
         return Attempt{a, "party.updateScore", Score(nParty, 100)};
       }},
      {"scores more gold points than a battle gives",
       [&] {
         const std::int32_t nParty = GoldParty();
         const Player a = LogInPlayed("A");
         PlayBattle(a, nullptr, {{500, 100}});
         // One point above the 100 that the previous row has accepted.
         return Attempt{a, "party.updateScore", Score(nParty, 101)};
       }},
      {"scores more points than its battle's total",
       [&] {
         const std::int32_t nParty = m_server->schedule().AddParty("party_maxpoints_00", m_nNow - 10, m_nNow + 86400);
         const Player a = LogInPlayed("A");
         PlayBattle(a, nullptr, {{500, 100}, {250, 100}});
         // In this kind of party the limit follows the battle: 500 + 250 = 750, so 751 is one too
         // many.
         return Attempt{a, "party.updateScore", Score(nParty, 751)};
       }},
      {"scores a champion's win in an ordinary battle",
       [&] {
         const std::int32_t nParty = m_server->schedule().AddParty("party_champion_00", m_nNow - 10, m_nNow + 86400);
         const Player a = LogInPlayed("A");
         PlayBattle(a, nullptr, {{500, 100}});
         // A single point keeps the amount from being the ground for refusal; the battle itself
         // does not qualify.
         return Attempt{a, "party.updateScore", Score(nParty, 1)};
       }},
      {"scores party points for a battle played before the party",
       [&] {
         const Player a = LogInPlayed("A");
         PlayBattle(a, nullptr, {{500, 100}});
         // The party is added after this step and starts ten seconds before the new time, so the
         // battle lies 50 seconds before its start.
         m_nNow += 60;
         return Attempt{a, "party.updateScore", Score(GoldParty(), 40)};
       }},
      {"scores negative party points",
       [&] {
         const std::int32_t nParty = GoldParty();
         const Player a = LogInPlayed("A");
         PlayBattle(a, nullptr, {{500, 100}});
         // A battle stands behind the claim, and 40 is an amount a gold party accepts, so only the
         // sign is wrong.
         return Attempt{a, "party.updateScore", Score(nParty, -40)};
       }},

      // Names and what others can leave in an account.
      {"takes a name of two characters",
       [&] {
         return Attempt{LogIn("A"), "user.updateName", Name("Al")};
       }},
      {"takes a name longer than the game shows",
       [&] {
         // One character more than the 20 that the login reply test below has accepted.
         return Attempt{LogIn("A"), "user.updateName", Name(std::string(21, 'n'))};
       }},
      {"takes a name with a control character",
       [&] {
         // The raw literal keeps the backslash, so the name leaves here as a JSON escape and turns
         // into the control character only when the server parses it.
         return Attempt{LogIn("A"), "user.updateName", Name(R"(Ann\u0007)")};
       }},
      {"pays for a name the game does not take",
       [&] {
         const Player a = LogInPlayed("A");
         // With gems in hand the request cannot fail for want of them, and the compared dumps show
         // that none were taken for the refused name.
         Give(a, Type::Currency, kGems, 150);
         return Attempt{a, "user.changeName", Name(std::string(300, 'n'))};
       }},
      {"asks a player whose requests are full",
       [&] {
         const Player victim = LogInPlayed("V");
         // Every asker is an account of its own and must be accepted, which places the limit
         // exactly at kMaxPendingAsks and not somewhere below it.
         for (int n = 0; n < backend::BackendFriendMethods::kMaxPendingAsks; ++n)
           EXPECT_EQ(Error(LogInPlayed("asker-" + std::to_string(n)), "friend.askRelationship", Ask(victim)), 0);
         return Attempt{LogInPlayed("A"), "friend.askRelationship", Ask(victim)};
       }},
      {"asks more players than its requests allow",
       [&] {
         const Player a = LogInPlayed("A");
         // The same limit seen from the sending side: each request goes to a different player, so
         // no single recipient is full.
         for (int n = 0; n < backend::BackendFriendMethods::kMaxPendingAsks; ++n)
           EXPECT_EQ(Error(a, "friend.askRelationship", Ask(LogInPlayed("asked-" + std::to_string(n)))), 0);
         return Attempt{a, "friend.askRelationship", Ask(LogInPlayed("V"))};
       }},
      {"asks a player whose inbox is full",
       [&] {
         const Player victim = LogInPlayed("V");
         // The messages are written straight into the account store, so the victim has a full
         // inbox without any pending request and only the inbox limit can apply.
         for (int n = 0; n < backend::BackendFriendMethods::kMaxInboxMessages; ++n)
           accounts().AddMessage(victim.nUserId, R"({"messageType":2})");
         return Attempt{LogInPlayed("A"), "friend.askRelationship", Ask(victim)};
       }},
  };
  for (const Cheat& cheat : cheats) {
    // Puts the row's label on any failure below, including a failed expectation inside its setup.
    // The expectations do not abort, so one failing row does not hide the rest.
    SCOPED_TRACE(cheat.sWhat);
    // Rows reuse device names such as "A" and assume nothing is left of earlier battles, charges
    // or purchases.
    Restart();
    // Some setups move the clock forward, by eleven hours in one case, and the next row must not
    // inherit that.
    m_nNow = kStart;
    const Attempt attempt = cheat.setUp();
    // Taken after the setup, so its permitted changes are part of the state to keep and only the
    // request under test is measured.
    const std::string sBefore = Dump();
    EXPECT_EQ(Error(attempt.who, attempt.sMethod, attempt.sParams), 5);
    EXPECT_EQ(Dump(), sBefore);
  }
}

}  // namespace

namespace {

// Other players fill the victim's account through ordinary requests, and the victim's login reply
// carries what they left. Its size therefore depends on two limits tested here together: how many
// may ask and how long their names may be.
TEST_F(BackendCheatsTest, OthersCannotMakeAnAccountsLoginReplyTooLarge) {
  const Player victim = LogInPlayed("V");
  // As many players as may ask, each with the longest name the game takes, and more who try.
  for (int n = 0; n < backend::BackendFriendMethods::kMaxPendingAsks + 5; ++n) {
    const Player asker = LogInPlayed("asker-" + std::to_string(n));
    // The huge name must be refused before the 20-character one is taken, so what reaches the
    // victim is bounded by the longest permitted name.
    EXPECT_EQ(Error(asker, "user.updateName", Name(std::string(100000, 'x'))), 5);
    EXPECT_EQ(Error(asker, "user.updateName", Name(std::string(20, 'x'))), 0);
    // The result is left unchecked because the last five askers come after the limit is reached;
    // the message count below settles how many got through.
    Call(asker, "friend.askRelationship", Ask(victim));
  }
  // Goes straight to the dispatcher to obtain the reply as text, since its length is what gets
  // measured. Device id "V" is the victim's own, so this logs in to the same account.
  const std::string sLogin = m_server->dispatcher().Dispatch(
      R"({"sMethod":"user.login","oParams":{"sVersion":"17","sUniqueDeviceId":"V","eSource":1,"nUserId":-1}})", "");
  // Each accepted request leaves one message and the five surplus ones leave none, so the count
  // equals the limit exactly.
  EXPECT_EQ(qvDicTools::GetValueDictionary(
                qvDicTools::GetValueDictionary(qvJSON::Deserialize(sLogin).AsObject(), "oParams"), "message")
                ->Size(),
            static_cast<std::size_t>(backend::BackendFriendMethods::kMaxPendingAsks));
  // The bound is 32 * 1024 = 32768 bytes for the complete reply, messages included.
  EXPECT_LT(sLogin.size(), 32u * 1024u);
}

}  // namespace
