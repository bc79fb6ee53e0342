/*
 * Checks the server's account rules by calling its methods and reading back replies, stored
 * accounts and later logins. The client under test goes through the real NetworkBDDManager with
 * Call, while other players send raw parameters with Direct under their own sessions, which also
 * allows requests the client would not build. Both reach the same server and share its clock,
 * m_nNow, so moving that clock ages everyone's last activity. Most results are confirmed by a
 * second login or poll, since a reply alone does not prove what was stored.
 */
#include <gtest/gtest.h>

#include <optional>

#include "services/backend/BackendBattleMethods.h"
#include "services/backend/BackendFriendMethods.h"
#include "tests/services/backend/BackendLoopbackFixture.h"
#include "toolkit/json/qvJSON.h"

namespace {

using backend_testing::BackendLoopbackFixture;
using backend_testing::LoopbackReply;
using Manager = NetworkBDDManager;
using Type = GameItem::ItemType;

// Held as int because the currency is passed as a plain number next to the item type.
constexpr int kCoins = static_cast<int>(GameItem::Currency::Virtual);
constexpr int kWinter = static_cast<int>(GameItem::Currency::WinterEvent);

// The looks, friends, battles and resets of accounts: the client's device A over loopback, and
// other players straight through the dispatcher with sessions of their own.
class BackendAccountRulesTest : public BackendLoopbackFixture {
 protected:
  // The defaults are also what LogInOther returns for a field the reply lacks, so a failed login
  // shows up as user id -1 and an empty session.
  struct Other {
    int nUserId = -1;
    std::string sSession;
    std::string sFriendCode;
  };

  // The device id identifies the account: logging in again with "device-B" reaches the same
  // player. The user id is sent as -1 and the session left empty, as the reply provides both.
  Other LogInOther(const std::string& sDeviceId) {
    const qvJsonObjectPtr params = Direct(
        "user.login", R"({"sVersion":"17","sUniqueDeviceId":")" + sDeviceId + R"(","eSource":1,"nUserId":-1})", "");
    return {qvDicTools::GetValueInt32(params, "nUserId", -1), qvDicTools::GetValueString(params, "PHPSESSID", ""),
            qvDicTools::GetValueString(params, "friendCode", "")};
  }
  // Reads the database directly and dereferences the account, so LogIn must have run first to set
  // m_nUserId.
  std::string OwnFriendCode() { return m_server->database().FindAccount(m_nUserId)->sFriendCode; }
  // A piece granted as the server's methods grant it, with the server's design tables.
  void GrantPiece(GameItem::CustoType eType, const std::string& sId) {
    // The scope lasts until the method returns, so the grant runs entirely within the server's
    // design context.
    engine::ContextScope scope(m_server->design().context());
    accounts().GrantItem(m_nUserId,
                         GameItem(Type::Custom, static_cast<int>(eType), 1, GameItem::ItemSource::DevGift, -1, sId, ""),
                         m_nNow);
  }
};

TEST_F(BackendAccountRulesTest, OwnedPiecesAreKeptAndOnlyOwnedOnesCanBeWorn) {
  LogIn();
  Give(Type::Currency, kCoins, 500);
  EXPECT_EQ(Call([](Manager& m) { m.ShopBuyItem("BlasonRare", "", "", "bls_010"); }).nError, 0);
  // Granted twice on purpose: the login below must list tit_005 only once.
  GrantPiece(GameItem::CustoType::Title, "tit_005");
  GrantPiece(GameItem::CustoType::Title, "tit_005");
  const LoopbackReply login = LogIn();
  // Kinds are separated by "|" and the pieces of a kind by ";". The bought bls_010 stands under 2,
  // apart from bls_001 under 1, and the pieces nobody granted here are those a new account starts
  // with.
  EXPECT_EQ(login.Text("sCustom"), "1:bls_001|2:bls_010|5:emo_001;emo_002;emo_003|7:tit_001;tit_005")
      << "a piece is owned once, under its kind";

  // The blason and the second emoticon are not owned, but the title is. The title must still
  // change, so one refused piece does not cancel the others.
  m_host->m_worn = {"bls_099", "tit_005", {"emo_001", "emo_404", ""}};
  const LoopbackReply unowned = Call([](Manager& m) { m.UserUpdateDatas(); });
  // AsBoolean gives a null pointer for a value that is not a boolean, so it is checked before
  // being read.
  EXPECT_EQ(unowned.params->Find("bBlasonChange")->AsBoolean() != nullptr &&
                *unowned.params->Find("bBlasonChange")->AsBoolean(),
            false);
  EXPECT_TRUE(*unowned.params->Find("bTitleChange")->AsBoolean());
  m_host->m_worn = {"bls_010", "tit_005", {"emo_003", "", "emo_001"}};
  const LoopbackReply owned = Call([](Manager& m) { m.UserUpdateDatas(); });
  EXPECT_TRUE(*owned.params->Find("bBlasonChange")->AsBoolean());
  EXPECT_FALSE(*owned.params->Find("bTitleChange")->AsBoolean()) << "worn already";
  // The empty middle slot was sent as "" and comes back as emo_002, so an empty slot in the
  // request does not leave an empty slot in the account.
  EXPECT_NE(LogIn().Text("sUserDatas").find("sEmoticones:emo_003|emo_002|emo_001;sTitleId:tit_005;"),
            std::string::npos);
  EXPECT_NE(LogIn().Text("sUserDatas").find("sBlasonId:bls_010"), std::string::npos);
}

TEST_F(BackendAccountRulesTest, AReachedCollectionStepSendsItsRewardOnceThroughTheInbox) {
  LogIn();
  // Three grants and the starting bls_001 make four. The fifth, bls_005, is of the rare kind, so
  // common and rare blasons count towards the same step.
  for (const char* sId : {"bls_002", "bls_003", "bls_004"}) GrantPiece(GameItem::CustoType::BlasonCommon, sId);
  EXPECT_EQ(LogIn().Text("collectionStep"), "-1|-1|-1") << "four blasons of five";
  GrantPiece(GameItem::CustoType::BlasonRare, "bls_005");
  const LoopbackReply login = LogIn();
  // Each figure is the index of the last step reached, with -1 for none; here only the first of
  // the three collections moves to 0.
  EXPECT_EQ(login.Text("collectionStep"), "0|-1|-1");
  const qvJsonObjectPtr inbox = qvDicTools::GetValueDictionary(login.params, "message");
  // The reward arrives as a message and is not paid yet: the coins are added when the message is
  // answered.
  ASSERT_EQ(inbox->Size(), 1u);
  const qvJsonObjectPtr message = inbox->begin()->second.AsObject();
  EXPECT_EQ(qvDicTools::GetValueInt32(message, "messageType", -1), 2);
  EXPECT_EQ(qvDicTools::GetValueInt32(message, "nRewardType", -1), 4);
  EXPECT_EQ(qvDicTools::GetValueInt32(message, "nValue", -1), 200);

  // The answer repeats the message's type, key and id, so it must be built from the inbox just
  // received.
  auto answer = qvMakeJsonObject();
  answer->Set("msgType", 2);
  answer->Set("msgKey", inbox->begin()->first);
  answer->Set("nMsgId", qvDicTools::GetValueInt32(message, "nMsgId", -1));
  answer->Set("bValid", true);
  // The second answer still gets its key back like the first, but the 200 coins are paid once.
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(Call([&](Manager& m) { m.AnswerMessage(answer); }).Text("msgKey"), inbox->begin()->first);
  }
  EXPECT_EQ(Held(Type::Currency, kCoins), 200) << "granted once";
  EXPECT_TRUE(qvDicTools::GetValueDictionary(LogIn().params, "message")->Empty());
}

TEST_F(BackendAccountRulesTest, FriendSearchAsksAndAnswersFollowTheTwoPlayersRelationship) {
  LogIn();
  const Other bob = LogInOther("device-B");
  // The code tells how the searcher stands to the player found: 0 no relationship, 1 unknown code,
  // 2 oneself, 3 already friends, 4 asked by the searcher, 5 asked by the other player.
  const auto search = [&](const std::string& sCode) {
    return Call([sCode](Manager& m) { m.SearchFriend(sCode); }).Int("error");
  };
  const LoopbackReply found = Call([&](Manager& m) { m.SearchFriend(bob.sFriendCode); });
  EXPECT_EQ(found.Int("error"), 0);
  EXPECT_EQ(qvDicTools::GetValueInt32(qvDicTools::GetValueDictionary(found.params, "aInfo"), "nFriendUserId", -1),
            bob.nUserId);
  // The clock has not moved since Bob logged in, so his last action is still kStart.
  EXPECT_EQ(qvDicTools::GetValueUInt32(qvDicTools::GetValueDictionary(found.params, "aInfo"), "lastAction", 0), kStart)
      << "his last login";
  EXPECT_EQ(search("ZZZZZZ"), 1);
  EXPECT_EQ(search(OwnFriendCode()), 2);

  EXPECT_EQ(Call([&](Manager& m) { m.AskFriendRelationship(bob.nUserId); }).nError, 0);
  EXPECT_EQ(search(bob.sFriendCode), 4);
  EXPECT_EQ(qvDicTools::GetValueInt32(
                Direct("friend.research", R"({"sResearch":")" + OwnFriendCode() + R"("})", bob.sSession), "error", -1),
            5);
  // Bob's poll carries the request; he accepts it.
  const qvJsonObjectPtr poll =
      Direct("user.updateSituationAndCheckChange", R"({"lastUpdate":1,"sCurrent":"x"})", bob.sSession);
  const qvJsonObjectPtr inbox = qvDicTools::GetValueDictionary(poll, "message");
  ASSERT_NE(inbox, nullptr);
  ASSERT_EQ(inbox->Size(), 1u);
  // The inbox is keyed by message key. The value carries the type, 0 for a friend request, and the
  // id of the player who asked.
  const qvJsonObjectPtr ask = inbox->begin()->second.AsObject();
  EXPECT_EQ(qvDicTools::GetValueInt32(ask, "messageType", -1), 0);
  EXPECT_EQ(qvDicTools::GetValueInt32(ask, "nFriendUserId", -1), m_nUserId);
  // The answer uses the same type and key, and names the asker as the friend, not Bob himself.
  const qvJsonObjectPtr accepted =
      Direct("message.answer",
             R"({"msgType":0,"msgKey":")" + inbox->begin()->first + R"(","nFriendUserId":)" +
                 std::to_string(m_nUserId) + R"(,"bValid":true})",
             bob.sSession);
  EXPECT_EQ(qvDicTools::GetValueString(accepted, "msgKey", ""), inbox->begin()->first);

  EXPECT_EQ(search(bob.sFriendCode), 3);
  const LoopbackReply mine = Call([](Manager& m) { m.UpdateSituationAndCheckChange(); });
  const qvJsonObjectPtr friends = qvDicTools::GetValueDictionary(mine.params, "friends");
  ASSERT_NE(friends, nullptr) << "the new friend comes with the poll";
  EXPECT_TRUE(friends->Contains(std::to_string(bob.nUserId)));
  // A poll carries the friends entry only when there is news; the field is then left out
  // altogether rather than sent empty.
  EXPECT_EQ(Call([](Manager& m) { m.UpdateSituationAndCheckChange(); }).params->Find("friends"), nullptr)
      << "and only once";
  // The friendship is stored for both sides, so Bob's own login lists the first player too.
  const qvJsonObjectPtr bobLogin =
      Direct("user.login", R"({"sVersion":"17","sUniqueDeviceId":"device-B","eSource":1,"nUserId":-1})", "");
  EXPECT_TRUE(qvDicTools::GetValueDictionary(bobLogin, "friends")->Contains(std::to_string(m_nUserId)));
  EXPECT_TRUE(qvDicTools::GetValueDictionary(bobLogin, "message")->Empty()) << "the answered request is gone";
}

// A friend is online while their game has logged in or polled within the last minute, so that
// two games running at once can duel from their friends lists.
TEST_F(BackendAccountRulesTest, AFriendIsOnlineWhileTheirGameHasPolledWithinAMinute) {
  const Other carol = LogInOther("device-C");
  const Other dave = LogInOther("device-D");
  const auto poll = [this](const Other& who) {
    return Direct("user.updateSituationAndCheckChange", R"({"lastUpdate":1,"sCurrent":"x"})", who.sSession);
  };
  // The two must be friends first, because the online state under test is read from a friends
  // list.
  Direct("friend.askRelationship", R"({"nFriendUserId":)" + std::to_string(dave.nUserId) + "}", carol.sSession);
  const qvJsonObjectPtr inbox = qvDicTools::GetValueDictionary(poll(dave), "message");
  ASSERT_NE(inbox, nullptr);
  ASSERT_EQ(inbox->Size(), 1u);
  Direct("message.answer",
         R"({"msgType":0,"msgKey":")" + inbox->begin()->first + R"(","nFriendUserId":)" +
             std::to_string(carol.nUserId) + R"(,"bValid":true})",
         dave.sSession);
  // The new friend comes with the next poll, online: his game polled a moment ago.
  const qvJsonObjectPtr carried = qvDicTools::GetValueDictionary(poll(carol), "friends");
  ASSERT_NE(carried, nullptr);
  EXPECT_TRUE(
      qvDicTools::GetValueBool(qvDicTools::GetValueDictionary(carried, std::to_string(dave.nUserId)), "online", false));

  // How carol's login shows dave that many seconds after his game last polled.
  const auto onlineAfter = [&](std::int64_t nSeconds) {
    poll(dave);
    m_nNow += nSeconds;
    const qvJsonObjectPtr login =
        Direct("user.login", R"({"sVersion":"17","sUniqueDeviceId":"device-C","eSource":1,"nUserId":-1})", "");
    const qvJsonObjectPtr friends = qvDicTools::GetValueDictionary(login, "friends");
    const qvJsonObjectPtr entry = qvDicTools::GetValueDictionary(friends, std::to_string(dave.nUserId));
    EXPECT_NE(entry, nullptr);
    // Read as a raw value so that a number or text in place of the boolean fails the test.
    const qvJsonValue online = qvDicTools::GetValue(entry, "online");
    EXPECT_NE(online.AsBoolean(), nullptr) << "sent as a boolean";
    return online.AsBoolean() != nullptr && *online.AsBoolean();
  };
  EXPECT_TRUE(onlineAfter(0));
  // The limit itself still counts as online; one second more does not.
  EXPECT_TRUE(onlineAfter(backend::BackendFriendMethods::kOnlineSeconds));
  EXPECT_FALSE(onlineAfter(backend::BackendFriendMethods::kOnlineSeconds + 1));
  EXPECT_FALSE(onlineAfter(3600)) << "a closed game stays offline";

  // A running game's polls tell it when a friend comes or goes, once each time.
  const auto carriedDave = [&]() -> std::optional<bool> {
    const qvJsonObjectPtr friends = qvDicTools::GetValueDictionary(poll(carol), "friends");
    const qvJsonObjectPtr entry = qvDicTools::GetValueDictionary(friends, std::to_string(dave.nUserId));
    if (entry == nullptr) return std::nullopt;
    return qvDicTools::GetValueBool(entry, "online", false);
  };
  // The last login showed Dave as offline after 3600 seconds, and that is still so.
  EXPECT_EQ(carriedDave(), std::nullopt) << "the login told her already";
  poll(dave);
  EXPECT_EQ(carriedDave(), std::optional<bool>(true));
  EXPECT_EQ(carriedDave(), std::nullopt);
  // Dave does nothing here; the passing of time alone has to produce the news that he is gone.
  m_nNow += backend::BackendFriendMethods::kOnlineSeconds + 1;
  EXPECT_EQ(carriedDave(), std::optional<bool>(false));
  EXPECT_EQ(carriedDave(), std::nullopt);
  // Logging in again counts as being there.
  Direct("user.login", R"({"sVersion":"17","sUniqueDeviceId":"device-D","eSource":1,"nUserId":-1})", "");
  // The search is made by a player who is no friend of Dave, so the online state is not limited to
  // friends lists.
  const qvJsonObjectPtr found =
      Direct("friend.research", R"({"sResearch":")" + dave.sFriendCode + R"("})", LogInOther("device-E").sSession);
  EXPECT_TRUE(qvDicTools::GetValueBool(qvDicTools::GetValueDictionary(found, "aInfo"), "online", false));
}

TEST_F(BackendAccountRulesTest, ABattlePaysCoinsTheGoldBonusAndTheEventsCurrencyOnce) {
  // Both windows open before kStart and close well after it, so the party and the event are
  // running for the whole test.
  m_server->schedule().AddParty("party_gold_00", kStart - 10, kStart + 1000);
  m_server->schedule().AddEvent("event_winter_00", kStart - 10, kStart + 1000);
  LogIn();
  EndTutorial();
  const int nBattleId = PlayBotBattle();
  const LoopbackReply told = Call([&](Manager& m) { m.TellBattleEnded(nBattleId, true, false, true); });
  EXPECT_EQ(told.nError, 0);
  EXPECT_EQ(told.Int("bonusCurrency"), 50);
  EXPECT_EQ(told.Text("currency"), "WinterEvent");
  EXPECT_EQ(told.Int("eventCurrency"), 30);
  // 50 of the 100 coins are the party's bonus, which leaves 50 for the win itself.
  EXPECT_EQ(Held(Type::Currency, kCoins), 100);
  EXPECT_EQ(Held(Type::Currency, kWinter), 30);

  // A score of 100 against 500 makes this a lost battle.
  const int nLost = PlayBotBattle({{100, 500}});
  const LoopbackReply defeat = Call([&](Manager& m) { m.TellBattleEnded(nLost, false, false, false); });
  EXPECT_EQ(defeat.Int("bonusCurrency"), 0) << "not a party battle";
  // The defeat adds 20 coins to the 100 and 10 of the event's currency to the 30, so losing pays
  // less but not nothing.
  EXPECT_EQ(Held(Type::Currency, kCoins), 120);
  EXPECT_EQ(Held(Type::Currency, kWinter), 40);

  // Another player's battle, or one already told, pays nothing.
  const Other bob = LogInOther("device-B");
  // Played under Bob's session, so the battle exists but does not belong to the player who reports
  // it next.
  const int nBobs = PlayBotBattleAs(bob.sSession);
  EXPECT_EQ(Call([&](Manager& m) { m.TellBattleEnded(nBobs, true, false, false); }).nError, 5);
  // The lost battle is reported again, this time as a win: the first report stands and the balance
  // stays at 120.
  EXPECT_EQ(Call([&](Manager& m) { m.TellBattleEnded(nLost, true, false, false); }).nError, 5);
  EXPECT_EQ(Held(Type::Currency, kCoins), 120);
}

TEST_F(BackendAccountRulesTest, OnlyMiniGamesTheLevelOpensCanBeUnlocked) {
  LogIn();
  // One bit stands for one mini game, and the mask sent is the whole set wanted, not just the
  // additions.
  EXPECT_EQ(Call([](Manager& m) { m.UnlockMiniGame(0b11); }).nError, 0);
  EXPECT_EQ(accounts().Load(m_nUserId).xAvailableGame, 0b11);
  // One game that the level does not open refuses the entire mask, so the stored value keeps its
  // two bits.
  EXPECT_EQ(Call([](Manager& m) { m.UnlockMiniGame(0b111); }).nError, 5) << "the climbing opens at level 1";
  EXPECT_EQ(accounts().Load(m_nUserId).xAvailableGame, 0b11);
}

TEST_F(BackendAccountRulesTest, AResetAccountIsAFreshOneUnderTheSameId) {
  LogIn();
  EndTutorial();
  // The coins, the piece, the upgrade, the name and Bob's request below each leave a trace in a
  // different place, and the reset has to clear them all.
  Give(Type::Currency, kCoins, 1000);
  GrantPiece(GameItem::CustoType::BlasonCommon, "bls_002");
  EXPECT_EQ(Call([](Manager& m) { m.UpgradeMiniGame(0); }).nError, 0);
  EXPECT_EQ(Call([](Manager& m) { m.UserUpdateName("Ann"); }).nError, 0);
  const Other bob = LogInOther("device-B");
  Direct("friend.askRelationship", R"({"nFriendUserId":)" + std::to_string(m_nUserId) + "}", bob.sSession);
  EXPECT_EQ(Call([](Manager& m) { m.UserReset(); }).nError, 0);

  // Copied because LogIn sets m_nUserId again, which would make the comparison meaningless.
  const int nUserId = m_nUserId;
  const LoopbackReply login = LogIn();
  EXPECT_EQ(m_nUserId, nUserId);
  EXPECT_EQ(login.Text("sPlayerName"), "");
  // The whole text is compared, so a leftover item fails the test as well as a missing one.
  EXPECT_EQ(login.Text("sInventory"), "1:0_0|1_0;2:0_30;3:0_1|1_1|2_1");
  EXPECT_EQ(login.Text("sMinigame"), "0:0|1:0|2:0|3:0|4:0|5:0|6:0|7:0");
  EXPECT_EQ(login.Text("sCustom"), "1:bls_001|5:emo_001;emo_002;emo_003|7:tit_001");
  EXPECT_NE(login.Text("sUserDatas").find("sTutoId:TUTO2_000"), std::string::npos);
  EXPECT_TRUE(qvDicTools::GetValueDictionary(login.params, "message")->Empty());
  // Bob had asked for friendship before the reset, which would give code 4 here if his request
  // were still waiting; 0 means neither a request nor a friendship remains.
  EXPECT_EQ(qvDicTools::GetValueInt32(
                Direct("friend.research", R"({"sResearch":")" + OwnFriendCode() + R"("})", bob.sSession), "error", -1),
            0)
      << "no request waits any more";
}

TEST_F(BackendAccountRulesTest, LeaderboardRowsShowThePlayersOwnLooks) {
  const auto nParty = m_server->schedule().AddParty("party_gold_00", kStart - 10, kStart + 1000);
  LogIn();
  // The blason must be owned before it is worn, or the update would refuse it and the row would
  // show another.
  GrantPiece(GameItem::CustoType::BlasonCommon, "bls_010");
  // The host only holds the looks; UserUpdateDatas below sends them, so this has to be set first.
  m_host->m_worn = {"bls_010", "tit_001", {"emo_001", "emo_002", "emo_003"}};
  EXPECT_EQ(Call([](Manager& m) { m.UserUpdateName("Ann"); }).nError, 0);
  EXPECT_EQ(Call([](Manager& m) { m.UserUpdateDatas(); }).nError, 0);
  PlayBotBattle();
  const LoopbackReply score = Call([&](Manager& m) { m.UpdatePartyScore(nParty, 40); });
  const qvJsonListPtr rows = qvDicTools::GetValueList(score.params, "leaderBoard");
  ASSERT_NE(rows, nullptr);
  // A single player has scored, so the row checked is the player's own.
  ASSERT_EQ(rows->size(), 1u);
  const qvJsonObjectPtr row = rows->front().AsObject();
  EXPECT_EQ(qvDicTools::GetValueString(row, "sBlasonId", ""), "bls_010");
  EXPECT_EQ(qvDicTools::GetValueString(row, "sTitleId", ""), "tit_001");
  EXPECT_EQ(qvDicTools::GetValueString(row, "sPlayerName", ""), "Ann");
}

}  // namespace

namespace {

TEST_F(BackendAccountRulesTest, TwoPlayersReportsCountOnceAndTheBetterScoreWins) {
  LogIn();
  const Other bob = LogInOther("device-B");
  // Each player spends the energy for battle type 1 before creating or joining it.
  EXPECT_EQ(Call([](Manager& m) { m.UseEnergy(1); }).nError, 0);
  EXPECT_EQ(qvDicTools::GetValueInt32(Direct("user.useEnergy", R"({"battleType":1})", bob.sSession), "nError", -1), 0);
  const int nBattleId = Call([](Manager& m) { m.CreateBattle(1); }).Int("id");
  EXPECT_EQ(qvDicTools::GetValueInt32(
                Direct("battle.joinBattle", R"({"nWebBattleId":)" + std::to_string(nBattleId) + "}", bob.sSession),
                "nError", -1),
            0);
  const int nMiniGameId = Call([&](Manager& m) { m.CreateMiniGame(nBattleId, 3, 0, 0); }).Int("id");
  // The first player reports 300 and a value of 2 for statistic 0; Bob's 500 will be the better
  // score.
  EXPECT_EQ(Call([&](Manager& m) { m.SetMiniGameScoreAndStats(nBattleId, nMiniGameId, 300, {{0, 2}}); }).nError, 0);
  // Bob claims to be the first player and sends twice: his report counts once, as his.
  const std::string sBobReport = R"({"nPlayerId":")" + std::to_string(m_nUserId) + R"(","nBattleId":)" +
                                 std::to_string(nBattleId) + R"(,"nMiniGameId":)" + std::to_string(nMiniGameId) +
                                 R"(,"nScore":500,"dic":{"0":4}})";
  for (int n = 0; n < 2; ++n)
    EXPECT_EQ(qvDicTools::GetValueInt32(Direct("battle.setScoreAndStats", sBobReport, bob.sSession), "nError", -1), 0);

  // Statistics are kept per player and per mini game, here number 3 as passed to CreateMiniGame.
  const qvJsonObjectPtr mine = accounts().MiniGameStats(m_nUserId, 3);
  const qvJsonObjectPtr his = accounts().MiniGameStats(bob.nUserId, 3);
  EXPECT_EQ(qvDicTools::GetValueInt32(mine, "gamePlayed", 0), 1);
  EXPECT_EQ(qvDicTools::GetValueInt32(mine, "gameWon", 0), 0);
  EXPECT_EQ(qvDicTools::GetValueInt32(his, "gamePlayed", 0), 1);
  EXPECT_EQ(qvDicTools::GetValueInt32(his, "gameWon", 0), 1);
  // The value 4 was sent twice; counting both reports would have made the total 8.
  EXPECT_EQ(qvJSON::Serialize(qvJsonValue(qvDicTools::GetValueDictionary(his, "0")), false), R"({"total":4,"best":4})");
  // Bit 3 alone is set, which is 8, matching the number of the mini game played.
  EXPECT_EQ(accounts().LoadPlayer(bob.nUserId).xMiniGameTuto, 1 << 3) << "the rules of the game played are seen";

  // A stranger to the battle reports nothing into it.
  const Other eve = LogInOther("device-E");
  // Eve sends the very same text as Bob, so only her session differs, and that is enough for the
  // refusal.
  EXPECT_EQ(qvDicTools::GetValueInt32(Direct("battle.setScoreAndStats", sBobReport, eve.sSession), "nError", -1), 5);
  EXPECT_TRUE(accounts().MiniGameStats(eve.nUserId, 3)->Empty());
  EXPECT_EQ(accounts().LoadPlayer(eve.nUserId).xMiniGameTuto, 0);
}

TEST_F(BackendAccountRulesTest, MalformedSocialAndBattleParametersAreRefusedAndChangeNothing) {
  LogIn();
  const Other bob = LogInOther("device-B");
  // A real battle and mini game are created so that the score reports below fail for their one
  // wrong field and not for an unknown id.
  EXPECT_EQ(Call([](Manager& m) { m.UseEnergy(0); }).nError, 0);
  const int nBattleId = Call([](Manager& m) { m.CreateBattle(0); }).Int("id");
  ASSERT_GT(nBattleId, 0);
  const int nMiniGameId = Call([&](Manager& m) { m.CreateMiniGame(nBattleId, 0, 0, 0); }).Int("id");
  const std::string sIds =
      R"("nBattleId":)" + std::to_string(nBattleId) + R"(,"nMiniGameId":)" + std::to_string(nMiniGameId);
  // Code 1 answers a value of the wrong type, such as text where a number belongs; 5 answers a
  // well-formed request the rules refuse, such as battle 999 or message type 9.
  const struct {
    const char* sMethod;
    std::string sParams;
    int nError;
  } cases[] = {
      {"battle.setScoreAndStats", "{" + sIds + R"(,"nPlayerId":"1","nScore":10,"dic":{"0":"many"}})", 1},
      {"battle.setScoreAndStats", "{" + sIds + R"(,"nPlayerId":"1","nScore":"lots","dic":{}})", 1},
      {"battle.setScoreAndStats", "{" + sIds + R"(,"nPlayerId":"1","nScore":10,"dic":[1,2]})", 1},
      {"battle.createMiniGame", R"({"nBattleId":1,"nMiniGameType":42})", 5},
      {"battle.tellBattleEnded", R"({"nWebBattleId":"one","bWin":1})", 1},
      {"battle.joinBattle", R"({"nWebBattleId":999})", 5},
      {"message.answer", R"({"msgType":"friend","msgKey":"m"})", 1},
      {"message.answer", R"({"msgType":9,"msgKey":"m"})", 5},
      {"message.sendDuelRequest", R"({"nOpponentId":"bob"})", 1},
      {"friend.askRelationship", R"({"nFriendUserId":99999})", 5},
      {"minigame.unlock", R"({"xMask":"all"})", 1},
      {"user.saveTutorialMask", R"({"xFlagId":40})", 5},
  };
  // Taken after the energy was spent, so that only the refused calls could make a difference.
  const std::string sBefore = accounts().Inventory(m_nUserId);
  for (const auto& c : cases) {
    EXPECT_EQ(qvDicTools::GetValueInt32(Direct(c.sMethod, c.sParams, m_sSession), "nError", -1), c.nError)
        << c.sMethod << " " << c.sParams;
  }
  EXPECT_EQ(accounts().Inventory(m_nUserId), sBefore);
  EXPECT_TRUE(accounts().MiniGameStats(m_nUserId, 0)->Empty());
  EXPECT_EQ(accounts().LoadPlayer(m_nUserId).xMiniGameTuto, 0);
  // The friend and duel requests in the table were refused, so nothing may have landed in Bob's
  // inbox.
  EXPECT_TRUE(Direct("user.updateSituationAndCheckChange", R"({"lastUpdate":1,"sCurrent":"x"})", bob.sSession)
                  ->Find("message") == nullptr);
}

}  // namespace

namespace {

TEST_F(BackendAccountRulesTest, ADuelInvitationWaitsForItsOpponentUntilAnsweredOrCancelled) {
  LogIn();
  const Other bob = LogInOther("device-B");
  const Other eve = LogInOther("device-E");
  // A poll without a "duels" list counts as no invitation. Unlike the news about friends, an
  // invitation is sent again with each poll until the duel ends, so calling this does not use it
  // up.
  const auto pendingFor = [&](const Other& player) {
    const qvJsonObjectPtr poll =
        Direct("user.updateSituationAndCheckChange", R"({"lastUpdate":1,"sCurrent":"x"})", player.sSession);
    const qvJsonListPtr duels = qvDicTools::GetValueList(poll, "duels");
    return duels ? duels->size() : 0u;
  };
  const int nDuelId = Call([&](Manager& m) { m.RequestDuel(bob.nUserId); }).Int("nDuelId");
  EXPECT_EQ(pendingFor(bob), 1u);
  EXPECT_EQ(pendingFor(eve), 0u);
  EXPECT_EQ(Call([](Manager& m) { m.UpdateSituationAndCheckChange(); }).params->Find("duels"), nullptr)
      << "the host is not invited";

  // Only the players of the duel can end it.
  const std::string sDuel = R"({"nDuelId":)" + std::to_string(nDuelId) + R"(,"bAccept":false})";
  // The replies are ignored on purpose: what matters is that Bob's invitation is still there
  // afterwards.
  Direct("message.sendDuelAnswer", sDuel, eve.sSession);
  Direct("message.cancelDuel", sDuel, eve.sSession);
  EXPECT_EQ(pendingFor(bob), 1u);
  // The host may withdraw the duel, and Bob's next poll no longer carries it.
  EXPECT_EQ(Call([&](Manager& m) { m.CancelDuel(nDuelId); }).nError, 0);
  EXPECT_EQ(pendingFor(bob), 0u);
  EXPECT_EQ(Call([&](Manager& m) { m.RequestDuel(m_nUserId); }).nError, 5) << "no duel against oneself";
}

}  // namespace
