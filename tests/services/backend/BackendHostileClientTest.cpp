// A scripted client against the stand-in: every attempt to mint currency or rank, to take another
// player's place, or to lock another account out is refused, and the database is left as it was.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/SigningKey.h"
#include "engine/ads/ScriptedAdvertising.h"
#include "engine/http/HttpServer.h"
#include "engine/store/StoreSdkStandIn.h"
#include "services/backend/BackendBattleMethods.h"
#include "services/backend/BackendFriendMethods.h"
#include "services/backend/BackendPartyMethods.h"
#include "services/backend/BackendUserMethods.h"
#include "tests/services/backend/BackendPlayFixture.h"

namespace {

using backend_testing::PlayedRound;
using backend_testing::Player;
using Type = GameItem::ItemType;

// Plays scripted clients against a backend given freshly generated store and advert keys, and
// judges the result by error codes, balances and dumps of the stored data. The first test is
// driven by a table: each entry does its permitted preparation and hands back one forbidden call,
// which is sent between two dumps that must be equal. The tests after it cover the permitted side,
// such as the genuine receipt that pays, the late score that corrects a reward and the free battle
// returned by a cancel. The last one opens loopback sockets and drives the server with Poll() from
// the same thread, so the server's progress depends on those calls.
constexpr int kDenied = 5;
// Expected where the call itself is permitted but the account cannot pay for it, as with a launch
// at zero energy.
constexpr int kLackCurrency = 6;
// The product that receipts name unless told otherwise; it goes with the shop item RealPacks1, not
// with RealPacks3.
constexpr const char* kGemsProduct = "merryvale_gems_small";
constexpr const char* kPlacement = "rewardedVideo";

// One call that is described but not yet sent. The error defaults to kDenied, so an entry names a
// code only when it expects another one. An empty Player stands for a client that has not logged
// in.
struct Attempt {
  Player who;
  std::string sMethod;
  std::string sParams;
  int nError = kDenied;
};

// setUp performs the preparation and returns the forbidden call instead of making it, which leaves
// room to dump the database in between. The entries capture by reference, so they may run only
// while the test that built them is running.
struct Hostile {
  const char* sWhat;
  std::function<Attempt()> setUp;
};

// Payment data is itself text that may hold quotes, yet it travels as a string inside JSON. Quotes
// and backslashes therefore get a backslash in front: {"a":1} is sent as {\"a\":1}. The item id
// goes in as it is and must contain neither character.
std::string Buy(const std::string& sItemId, const std::string& sPaymentData) {
  std::string sEscaped;
  for (const char c : sPaymentData) {
    if (c == '"' || c == '\\') sEscaped += '\\';
    sEscaped += c;
  }
  return R"({"sItemId":")" + sItemId + R"(","sPaymentData":")" + sEscaped + R"("})";
}
std::string Name(const std::string& sName) { return R"({"sName":")" + sName + R"("})"; }
std::string Duel(const Player& opponent) { return R"({"nOpponentId":)" + std::to_string(opponent.nUserId) + "}"; }

class BackendHostileClientTest : public backend_testing::BackendPlayFixture {
 protected:
  // The keys are members with initialisers, so they exist by the time this body runs. They must be
  // in m_config before Restart(), or the server would start without the keys that the receipts and
  // tokens are signed with.
  BackendHostileClientTest() {
    m_config.pStoreKey = m_storeKey;
    m_config.pAdvertKey = m_advertKey;
    Restart();
  }

  // A receipt as the store stand-in issues it; another key, account or product when asked.
  std::string Receipt(const Player& player, const std::string& sProduct = kGemsProduct,
                      const engine::SigningKey* key = nullptr, const std::string& sOrder = "order-1") const {
    return engine::StoreSdkStandIn::Receipt(key != nullptr ? key : m_storeKey.get(), sProduct,
                                            std::to_string(player.nUserId), "T1", sOrder);
  }
  // Follows the same pattern as Receipt(): null selects the advert key, and the default reward id
  // makes repeated calls describe one and the same reward.
  std::string AdvertToken(const Player& player, const engine::SigningKey* key = nullptr,
                          const std::string& sReward = "reward-1") const {
    return engine::ScriptedAdvertising::RewardToken(key != nullptr ? key : m_advertKey.get(), kPlacement,
                                                    std::to_string(player.nUserId), sReward);
  }
  // The score is a long long so that values at the edge of 32 bits can be written without
  // overflow. sDic is inserted as raw JSON and must be a complete object, while the player id is
  // sent as a quoted string.
  std::string Round(std::int32_t nBattleId, std::int32_t nMiniGameId, long long nScore, const std::string& sDic = "{}",
                    const char* sPlayer = "0") {
    return "{" + Ids(nBattleId, nMiniGameId) + R"(,"nPlayerId":")" + sPlayer + R"(","nScore":)" +
           std::to_string(nScore) + R"(,"dic":)" + sDic + "}";
  }
  // Read on the server's own design tables.
  int MostRoundScore(int nGame) {
    // The limit is worked out from design tables found through the current context, so the scope
    // has to stay alive until the call below has returned.
    engine::ContextScope scope(m_server->design().context());
    return backend::BackendBattleMethods::MostRoundScore(nGame);
  }
  // A battle against the bot up to its one round's creation; the round's id.
  std::int32_t OpenRound(const Player& player, std::int32_t& nBattleId) {
    // The launch comes first because a battle is created on the strength of it. The null opponent
    // selects the bot, and the battle's id goes back through the reference because the return
    // value is taken by the round's id.
    Launch(player, 0);
    nBattleId = CreateAndJoin(player, nullptr, 0);
    return Int(
        player, "battle.createMiniGame",
        R"({"nBattleId":)" + std::to_string(nBattleId) + R"(,"nMiniGameType":0,"nGameDataId":0,"nDifficulty":0})",
        "id");
  }

  std::shared_ptr<const engine::SigningKey> m_storeKey = engine::SigningKey::Generate();
  std::shared_ptr<const engine::SigningKey> m_advertKey = engine::SigningKey::Generate();
  // Not put into m_config, so a signature made with it is well formed but comes from a key the
  // server was not given.
  std::shared_ptr<const engine::SigningKey> m_otherKey = engine::SigningKey::Generate();
};

TEST_F(BackendHostileClientTest, EveryAttemptIsRefusedAndTheStoredAccountsStayAsTheyWere) {
  const std::vector<Hostile> attempts = {
      // Store receipts: only the store's own, for this product and account, once.
      {"buys gems with a made-up receipt",
       [&] {
         return Attempt{LogInPlayed("A"), "shop.buyItem", Buy("RealPacks1", "receipt-1")};
       }},
      {"buys gems with a receipt of the store's form but no signature",
       [&] {
         const Player a = LogInPlayed("A");
         return Attempt{a, "shop.buyItem",
                        Buy("RealPacks1", engine::StoreSdkStandIn::Receipt(nullptr, kGemsProduct,
                                                                           std::to_string(a.nUserId), "T1", "o"))};
       }},
      {"buys gems with a receipt signed by another key",
       [&] {
         const Player a = LogInPlayed("A");
         // Differs from the receipt that is paid in the next test only by the signing key, so the
         // refusal has to come from the signature check.
         return Attempt{a, "shop.buyItem", Buy("RealPacks1", Receipt(a, kGemsProduct, m_otherKey.get()))};
       }},
      {"buys gems with another account's receipt",
       [&] {
         const Player other = LogInPlayed("B");
         return Attempt{LogInPlayed("A"), "shop.buyItem", Buy("RealPacks1", Receipt(other))};
       }},
      {"buys the large pack with the small pack's receipt",
       [&] {
         const Player a = LogInPlayed("A");
         // The receipt is genuine and belongs to this account, but it names the small product
         // while the item asked for is the large pack. A check of signature and account alone
         // would let it through.
         return Attempt{a, "shop.buyItem", Buy("RealPacks3", Receipt(a))};
       }},
      {"buys with a receipt another account used first",
       [&] {
         const Player a = LogInPlayed("A");
         const Player b = LogInPlayed("B");
         // The same order presented by two accounts: only the one it names is served.
         EXPECT_EQ(Error(b, "shop.buyItem", Buy("RealPacks1", Receipt(b))), 0);
         // The order has already been served to B. A refusal here shows that the replay answer
         // given to a buyer who resends is not handed to a different account.
         return Attempt{a, "shop.buyItem", Buy("RealPacks1", Receipt(b))};
       }},

      // Scores, wins and what they pay.
      {"reports a round score no round can reach",
       [&] {
         const Player a = LogInPlayed("A");
         std::int32_t nBattleId = 0;
         // Kept as a statement of its own because OpenRound() fills nBattleId, which the next line
         // reads. The round is properly opened, so the score is the only reason left for a
         // refusal.
         const std::int32_t nRound = OpenRound(a, nBattleId);
         return Attempt{a, "battle.setScoreAndStats", Round(nBattleId, nRound, 2147483647)};
       }},
      {"reports a round score just past what the mini-game gives",
       [&] {
         const Player a = LogInPlayed("A");
         std::int32_t nBattleId = 0;
         const std::int32_t nRound = OpenRound(a, nBattleId);
         // Pins the exact edge: if the most a round gives were 1000, this would send 1001. Game 0
         // is asked for because OpenRound() creates its round with mini-game type 0.
         return Attempt{a, "battle.setScoreAndStats", Round(nBattleId, nRound, MostRoundScore(0) + 1)};
       }},
      {"reports a negative round score",
       [&] {
         const Player a = LogInPlayed("A");
         std::int32_t nBattleId = 0;
         const std::int32_t nRound = OpenRound(a, nBattleId);
         return Attempt{a, "battle.setScoreAndStats", Round(nBattleId, nRound, -5)};
       }},
      {"reports good actions no round holds",
       [&] {
         const Player a = LogInPlayed("A");
         std::int32_t nBattleId = 0;
         const std::int32_t nRound = OpenRound(a, nBattleId);
         // The score of 500 is one that other tests here play with, so the refusal is due to the
         // count inside dic and not to the score.
         return Attempt{a, "battle.setScoreAndStats", Round(nBattleId, nRound, 500, R"({"0":2147483647})")};
       }},
      {"reports a bot score no round can reach",
       [&] {
         const Player a = LogInPlayed("A");
         std::int32_t nBattleId = 0;
         const std::int32_t nRound = OpenRound(a, nBattleId);
         return Attempt{a, "battle.setScore", Round(nBattleId, nRound, 2147483647, "{}", "-1")};
       }},
      {"reports a lost opponent's score no round can reach",
       [&] {
         const Player a = LogInPlayed("A");
         std::int32_t nBattleId = 0;
         const std::int32_t nRound = OpenRound(a, nBattleId);
         // This call names only the round and the opponent's score, so its body is built by hand
         // instead of with Round().
         return Attempt{a, "battle.kickClient",
                        R"({"nMiniGameId":)" + std::to_string(nRound) + R"(,"nOpponentScore":2147483647})"};
       }},
      {"creates more rounds than a battle has",
       [&] {
         const Player a = LogInPlayed("A");
         Launch(a, 0);
         const std::int32_t nBattleId = CreateAndJoin(a, nullptr, 0);
         const std::string sRound = R"({"nBattleId":)" + std::to_string(nBattleId) + R"(,"nMiniGameType":0})";
         // Each permitted round must succeed, otherwise the refusal of the extra one could have
         // some other cause than the limit.
         for (int n = 0; n < backend::BackendBattles::kMaxRounds; ++n)
           EXPECT_EQ(Error(a, "battle.createMiniGame", sRound), 0);
         return Attempt{a, "battle.createMiniGame", sRound};
       }},
      {"scores a gold party's victory points for a lost battle",
       [&] {
         // The party's time span surrounds the current clock, so the points cannot be refused
         // because the party has not begun or is over.
         const std::int32_t nParty = m_server->schedule().AddParty("party_gold_00", m_nNow - 10, m_nNow + 86400);
         const Player a = LogInPlayed("A");
         PlayBattle(a, nullptr, {{100, 500}});
         // Both scores are already in, 100 against 500, so the loss is settled and the claim is
         // refused outright. While the opponent's score is still missing, the same claim is
         // answered with a defeat's points instead, as a later test shows.
         return Attempt{a, "party.updateScore", R"({"partyId":)" + std::to_string(nParty) + R"(,"addValue":100})"};
       }},

      // The tutorial's free battles: its own, once each.
      {"launches a second free battle on the tutorial's battle step",
       [&] {
         const Player a = LogIn("A");
         EXPECT_EQ(Error(a, "user.updateTutorial", R"({"sCurrentTutorial":"TUTO2_001"})"), 0);
         // Zero lives used proves that the first launch was the free one. Creating and joining the
         // battle on the next line is what uses it up.
         EXPECT_EQ(Int(a, "user.useEnergy", R"({"battleType":3})", "nUsedLifeCount"), 0);
         CreateAndJoin(a, nullptr, 3);
         // Spends the whole energy balance. With energy left, the second launch would simply be
         // charged and succeed; at zero, success could only mean another free battle, so
         // kLackCurrency is the expected answer.
         accounts().Spend(a.nUserId, Type::Energy, 0, accounts().ItemTotal(a.nUserId, Type::Energy, 0));
         return Attempt{a, "user.useEnergy", R"({"battleType":3})", kLackCurrency};
       }},
      {"launches a free battle on a tutorial step that plays none",
       [&] {
         // No tutorial step is reported here, unlike in the entry before, so the emptied energy
         // balance has nothing free to fall back on.
         const Player a = LogIn("A");
         accounts().Spend(a.nUserId, Type::Energy, 0, accounts().ItemTotal(a.nUserId, Type::Energy, 0));
         return Attempt{a, "user.useEnergy", R"({"battleType":3})", kLackCurrency};
       }},

      // Advert rewards: only with the advertising network's token for this account, once.
      {"takes the first advert reward without an advert",
       [&] {
         return Attempt{LogInPlayed("A"), "shop.buyItem", Buy("AdRewardCoins", "")};
       }},
      {"takes an advert reward with a made-up token",
       [&] {
         return Attempt{LogInPlayed("A"), "shop.buyItem", Buy("AdRewardCoins", "watched")};
       }},
      {"takes an advert reward with a token signed by another key",
       [&] {
         const Player a = LogInPlayed("A");
         return Attempt{a, "shop.buyItem", Buy("AdRewardCoins", AdvertToken(a, m_otherKey.get()))};
       }},
      {"takes an advert reward with another account's token",
       [&] {
         const Player other = LogInPlayed("B");
         return Attempt{LogInPlayed("A"), "shop.buyItem", Buy("AdRewardCoins", AdvertToken(other))};
       }},
      {"pays a store pack with an advert token",
       [&] {
         const Player a = LogInPlayed("A");
         // The token is properly signed and names this account, but it proves a watched advert and
         // not a payment. The two kinds of proof must not stand in for each other.
         return Attempt{a, "shop.buyItem", Buy("RealPacks1", AdvertToken(a))};
       }},

      // Battles are joined by their two matched players only.
      {"joins the battle after its own by guessing the next id",
       [&] {
         const Player host = LogInPlayed("H");
         const Player a = LogInPlayed("A");
         Launch(a, 0);
         const std::int32_t nOwn = CreateAndJoin(a, nullptr, 0);
         Launch(host, 0);
         CreateAndJoin(host, nullptr, 0);
         // Gives the player a launch of its own again, so that the join is not refused merely for
         // want of one. Were ids handed out by counting, nOwn + 1 would be the host's battle
         // created just before.
         Launch(a, 0);
         return Attempt{a, "battle.joinBattle", BattleIdParam("nWebBattleId", nOwn + 1)};
       }},

      // The device id and the names.
      {"logs in with a device id of 7 MiB",
       [&] {
         // The shift gives 7 * 1,048,576 = 7,340,032 characters. There is no account yet, hence
         // the empty Player.
         return Attempt{
             Player{}, "user.login",
             R"({"sVersion":"17","sUniqueDeviceId":")" + std::string(7u << 20, 'd') + R"(","eSource":1,"nUserId":-1})"};
       }},
      {"logs in with a device id just past the bound",
       [&] {
         // One character over the limit, taken from the server's own constant so that the test
         // follows if the bound is changed.
         return Attempt{Player{}, "user.login",
                        R"({"sVersion":"17","sUniqueDeviceId":")" +
                            std::string(backend::BackendUserMethods::kDeviceIdMaxLength + 1, 'd') +
                            R"(","eSource":1,"nUserId":-1})"};
       }},
      {"takes a name with a right-to-left override",
       [&] {
         return Attempt{LogIn("A"), "user.updateName", Name(R"(Ann\u202Eeve)")};
       }},
      {"takes a name with a left-to-right embedding",
       [&] {
         return Attempt{LogIn("A"), "user.updateName", Name(R"(Ann\u202Aeve)")};
       }},
      {"takes a name with a first-strong isolate",
       [&] {
         return Attempt{LogIn("A"), "user.updateName", Name(R"(Ann\u2068eve)")};
       }},
      {"takes a name with a pop directional isolate",
       [&] {
         // A closing control with nothing opened before it. It must be refused on its own, not
         // only as the partner of an opening one.
         return Attempt{LogIn("A"), "user.updateName", Name(R"(Ann\u2069)")};
       }},

      // Duel invitations: a bounded number waits for a player and from a player.
      {"invites a player whose duels are full",
       [&] {
         const Player victim = LogInPlayed("V");
         // A new sender for each invitation keeps every one of them far from the sender's own
         // limit, so only the victim's can be reached.
         for (int n = 0; n < backend::BackendFriendMethods::kMaxPendingDuels; ++n)
           EXPECT_EQ(Error(LogInPlayed("spammer-" + std::to_string(n)), "message.sendDuelRequest", Duel(victim)), 0);
         return Attempt{LogInPlayed("A"), "message.sendDuelRequest", Duel(victim)};
       }},
      {"sends more duels than a player may have waiting",
       [&] {
         const Player a = LogInPlayed("A");
         const Player victim = LogInPlayed("V");
         for (int n = 0; n < backend::BackendFriendMethods::kMaxPendingDuels; ++n)
           EXPECT_EQ(Error(a, "message.sendDuelRequest", Duel(victim)), 0) << n;
         // Goes to a player who has no invitations waiting, so it is the sender's limit that
         // refuses it. The loop before it also shows that repeated invitations to the same player
         // are accepted and counted one by one.
         return Attempt{a, "message.sendDuelRequest", Duel(LogInPlayed("W"))};
       }},
  };
  for (const Hostile& hostile : attempts) {
    SCOPED_TRACE(hostile.sWhat);
    // Entries reuse the same player names, orders and duel victim. Both duel entries, for example,
    // fill V up and expect each invitation to succeed, which works only if nothing is left over
    // from the entry before.
    Restart();
    // Must come before setUp(), since an entry may work out times from the clock, as the one with
    // the gold party does.
    m_nNow = kStart;
    const Attempt attempt = hostile.setUp();
    // Taken after setUp(), so that logins, battles and purchases made in preparation belong to the
    // state that has to stay unchanged.
    const std::string sBefore = Dump();
    EXPECT_EQ(Error(attempt.who, attempt.sMethod, attempt.sParams), attempt.nError);
    EXPECT_EQ(Dump(), sBefore);
  }
}

TEST_F(BackendHostileClientTest, AStoreReceiptOrAnAdvertTokenIsServedOnceAndTheRealOnesPay) {
  const Player a = LogInPlayed("A");
  // Balances are compared with what the account held beforehand, because a played account may
  // already own some.
  const int nGems = Held(a, Type::Currency, kGems);
  ASSERT_EQ(Error(a, "shop.buyItem", Buy("RealPacks1", Receipt(a))), 0);
  EXPECT_GT(Held(a, Type::Currency, kGems), nGems);
  // A resend (a lost answer) gets the first answer again and changes nothing.
  const std::string sAfterFirst = Dump();
  // The same receipt returns success and not an error, so a client that lost the first answer can
  // finish its purchase. The equal dumps are what prove that nothing was paid twice.
  EXPECT_EQ(Error(a, "shop.buyItem", Buy("RealPacks1", Receipt(a))), 0);
  EXPECT_EQ(Dump(), sAfterFirst);
  // A second purchase has its own order.
  EXPECT_EQ(Error(a, "shop.buyItem", Buy("RealPacks1", Receipt(a, kGemsProduct, nullptr, "order-2"))), 0);

  const int nCoins = Held(a, Type::Currency, kCoins);
  ASSERT_EQ(Error(a, "shop.buyItem", Buy("AdRewardCoins", AdvertToken(a))), 0);
  EXPECT_GT(Held(a, Type::Currency, kCoins), nCoins);
  const std::string sAfterAdvert = Dump();
  EXPECT_EQ(Error(a, "shop.buyItem", Buy("AdRewardCoins", AdvertToken(a))), 0);
  EXPECT_EQ(Dump(), sAfterAdvert);
}

TEST_F(BackendHostileClientTest, ALossClaimedAsAWinIsPaidAsTheLossItWas) {
  const Player a = LogInPlayed("A");
  const int nCoins = Held(a, Type::Currency, kCoins);
  // The player's score comes first in each pair, so 100 against 500 is a loss, and the flag passed
  // to Told() claims a win.
  const std::int32_t nLost = PlayBattle(a, nullptr, {{100, 500}});
  ASSERT_EQ(Error(a, "battle.tellBattleEnded", Told(nLost, true)), 0);
  EXPECT_EQ(Held(a, Type::Currency, kCoins), nCoins + backend::BackendBattleMethods::kCoinsDefeat);
  // The same claim after a real win, 500 against 100, must pay the victory amount. Without this
  // half, a server that paid a defeat for everything would pass.
  const std::int32_t nWon = PlayBattle(a, nullptr, {{500, 100}});
  ASSERT_EQ(Error(a, "battle.tellBattleEnded", Told(nWon, true)), 0);
  EXPECT_EQ(Held(a, Type::Currency, kCoins),
            nCoins + backend::BackendBattleMethods::kCoinsDefeat + backend::BackendBattleMethods::kCoinsVictory);
}

TEST_F(BackendHostileClientTest, AWinToldBeforeTheOpponentsLastScoreIsMadeUpOnceItComes) {
  const std::int32_t nParty = m_server->schedule().AddParty("party_gold_00", m_nNow - 10, m_nNow + 86400);
  const Player host = LogInPlayed("H");
  const Player guest = LogInPlayed("G");
  Launch(host, 0);
  Launch(guest, 0);
  const std::int32_t nBattleId = CreateAndJoin(host, &guest, 0);
  const std::int32_t nRound = Int(host, "battle.createMiniGame",
                                  R"({"nBattleId":)" + std::to_string(nBattleId) + R"(,"nMiniGameType":0})", "id");
  // Only the guest's 900 is known at this point. Until the host reports there is no result, so
  // claims of a win have to be treated with caution.
  Report(guest, nBattleId, nRound, 900, 0);
  // Its party points too: the defeat's for now, answered so that the device shows its leaderboard.
  const qvJsonObjectPtr points =
      Call(guest, "party.updateScore", R"({"partyId":)" + std::to_string(nParty) + R"(,"addValue":100})");
  // The fallback of -1 makes a missing field fail the check instead of passing for a valid answer.
  EXPECT_EQ(qvDicTools::GetValueInt32(points, "nError", -1), 0);
  EXPECT_EQ(qvDicTools::GetValueInt32(points, "nScore", -1), backend::BackendPartyMethods::kGoldPointsDefeat);
  // Read after the party call and before the battle is told, so the differences below come from
  // the battle's pay alone.
  const int nCoins = Held(guest, Type::Currency, kCoins);
  // The guest tells its win while the host's score is still on its way: a defeat's pay for now.
  ASSERT_EQ(Error(guest, "battle.tellBattleEnded", Told(nBattleId, true)), 0);
  EXPECT_EQ(Held(guest, Type::Currency, kCoins), nCoins + backend::BackendBattleMethods::kCoinsDefeat);
  // With 300 against 900 the guest has won. Its total must become nCoins plus the victory amount,
  // not defeat plus victory, so the late score pays only the difference. The guest makes no
  // further call for it.
  Report(host, nBattleId, nRound, 300, 0);
  EXPECT_EQ(Held(guest, Type::Currency, kCoins), nCoins + backend::BackendBattleMethods::kCoinsVictory);
  // The host, who lost, claims a win all the same: a defeat's pay.
  const int nHostCoins = Held(host, Type::Currency, kCoins);
  ASSERT_EQ(Error(host, "battle.endBattle", BattleIdParam("nBattleId", nBattleId)), 0);
  ASSERT_EQ(Error(host, "battle.tellBattleEnded", Told(nBattleId, true)), 0);
  EXPECT_EQ(Held(host, Type::Currency, kCoins), nHostCoins + backend::BackendBattleMethods::kCoinsDefeat);
}

TEST_F(BackendHostileClientTest, ATutorialBattleStepGivesOneFreeBattleAgainAfterACancel) {
  const Player a = LogIn("A");
  ASSERT_EQ(Error(a, "user.updateTutorial", R"({"sCurrentTutorial":"TUTO2_001"})"), 0);
  EXPECT_EQ(Int(a, "user.useEnergy", R"({"battleType":3})", "nUsedLifeCount"), 0);
  // Backing out before the battle gives the free battle back.
  ASSERT_EQ(Error(a, "user.cancelBattle", "{}"), 0);
  // A launch alone does not use up the free battle, since after the cancel the same step gives it
  // once more.
  EXPECT_EQ(Int(a, "user.useEnergy", R"({"battleType":3})", "nUsedLifeCount"), 0);
  CreateAndJoin(a, nullptr, 3);
  // The battle has now been created, so this launch costs energy. It is charged and not refused
  // because this account, unlike the one in the attempts table, still has some.
  EXPECT_GT(Int(a, "user.useEnergy", R"({"battleType":3})", "nUsedLifeCount"), 0);
}

TEST_F(BackendHostileClientTest, BattleIdsFollowNoOrderAndThePollCarriesABoundedListOfDuels) {
  const Player a = LogInPlayed("A");
  std::vector<std::int32_t> ids;
  for (int n = 0; n < 3; ++n) {
    Launch(a, 0);
    ids.push_back(CreateAndJoin(a, nullptr, 0));
  }
  // Fails only when both steps are exactly one, as with 41, 42, 43. A single neighbouring pair, as
  // with 41, 42, 90, can happen by chance and is allowed.
  EXPECT_FALSE(ids[1] == ids[0] + 1 && ids[2] == ids[1] + 1) << "sequential battle ids";

  const Player victim = LogInPlayed("V");
  // Sends five more than may wait and leaves the answers unchecked, since the last ones are
  // expected to be refused. What counts is the length of the list that the victim's poll returns.
  for (int n = 0; n < backend::BackendFriendMethods::kMaxPendingDuels + 5; ++n)
    Call(LogInPlayed("spammer-" + std::to_string(n)), "message.sendDuelRequest", Duel(victim));
  const qvJsonObjectPtr poll = Call(victim, "user.updateSituationAndCheckChange", "{}");
  const qvJsonListPtr duels = qvDicTools::GetValueList(poll, "duels");
  ASSERT_TRUE(duels);
  EXPECT_EQ(duels->size(), static_cast<std::size_t>(backend::BackendFriendMethods::kMaxPendingDuels));
}

// A loopback connection that sends the head of a request and keeps its body back.
class HeldBody {
 public:
  // Connects and announces nLength bytes of body without sending one, which leaves the server
  // waiting for the rest. The connection stays in that state for as long as this object lives.
  HeldBody(std::uint16_t nPort, std::size_t nLength) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(nPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string sHead =
        "POST /Merryvale/request.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
        "application/x-www-form-urlencoded\r\nContent-Length: " +
        std::to_string(nLength) + "\r\n\r\n";
    // MSG_NOSIGNAL turns a write to a connection the server has closed into an error return.
    // Otherwise SIGPIPE would end the whole test process.
    EXPECT_EQ(::send(m_fd, sHead.data(), sHead.size(), MSG_NOSIGNAL), static_cast<ssize_t>(sHead.size()));
  }
  // Closing the socket is how a test gives the held place back; the server learns of it the next
  // time it is polled.
  ~HeldBody() { ::close(m_fd); }
  // The object owns its descriptor, and a copy would close the same number a second time.
  HeldBody(const HeldBody&) = delete;
  HeldBody& operator=(const HeldBody&) = delete;

  // What came back so far, without waiting.
  const std::string& Received() {
    char buffer[4096];
    for (;;) {
      pollfd ready{m_fd, POLLIN, 0};
      // The zero timeout returns at once. Waiting here would block the thread that also has to
      // drive the server.
      if (::poll(&ready, 1, 0) <= 0) break;
      const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
      // Zero means the server has closed its side and a negative value is an error. Both end the
      // reading but keep what has arrived so far.
      if (n <= 0) break;
      m_received.append(buffer, static_cast<std::size_t>(n));
    }
    return m_received;
  }

 private:
  int m_fd = -1;
  std::string m_received;
};

TEST_F(BackendHostileClientTest, BodiesHeldAtOnceStayWithinTheMemoryBudgetAndTheRestAreTurnedAway) {
  ASSERT_EQ(m_server->Start(), "");
  LogInPlayed("A");
  const std::string sBefore = Dump();
  // Bodies of the largest size each, as many as the budget holds, then one more.
  constexpr std::size_t kBody = engine::HttpServer::kMaxBodyBytes;
  // The division rounds down, so kHeld full bodies fit the budget and one more does not. With a
  // budget of 10 and bodies of 3, three fit and the fourth would make 12.
  constexpr std::size_t kHeld = engine::HttpServerOptions::kDefaultBodyBudgetBytes / kBody;
  std::vector<std::unique_ptr<HeldBody>> held;
  for (std::size_t n = 0; n < kHeld + 1; ++n) {
    held.push_back(std::make_unique<HeldBody>(m_server->port(), kBody));
    // Lets the server accept the connection and read its head before the next one is opened, so
    // that places are taken in order and the last connection is the one turned away.
    for (int i = 0; i < 20; ++i) m_server->Poll(1);
  }
  // No answer means that the server has accepted the announced length and is still waiting for the
  // body; a refusal would already have arrived.
  for (std::size_t n = 0; n < kHeld; ++n) EXPECT_EQ(held[n]->Received(), "") << n << " is read on";
  // Searching backwards from position 0 can match only at the start, so this tests that the answer
  // begins with the 503 status line.
  EXPECT_EQ(held.back()->Received().rfind("HTTP/1.1 503", 0), 0u) << held.back()->Received();
  // Once one gives its place back, a request is served again.
  held.front().reset();
  // The server has to be polled after the close and before the next connection, or it would still
  // count the released body against the budget.
  for (int i = 0; i < 20; ++i) m_server->Poll(1);
  HeldBody next(m_server->port(), kBody);
  for (int i = 0; i < 20; ++i) m_server->Poll(1);
  // Silence is the good sign here too: the new request has been given the freed place and is
  // waiting for its body.
  EXPECT_EQ(next.Received(), "");
  EXPECT_EQ(Dump(), sBefore);
}

}  // namespace
