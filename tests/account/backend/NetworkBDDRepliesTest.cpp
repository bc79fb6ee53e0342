/*
 * Runs a table of cases in which a client request is sent after login, answered with a scripted
 * reply, and judged by what changed in the player, inventory, party and host mock. Each case
 * carries its own sending step, the method name expected on the wire, the error code and JSON of
 * the reply, and a checking step. One parameterized test body drives them all in a fixed order:
 * log in, send, confirm exactly one matching post, answer, pump, check. Callback results land in
 * the fixture's m_seen, which the checks compare as whole lists, so a callback that fires twice or
 * wrongly fails the case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "account/backend/NetworkBDDManager.h"
#include "account/party/PartyManager.h"
#include "tests/account/backend/NetworkBDDRepliesFixture.h"
#include "toolkit/qvDicTools.h"

// Every reply handler against one success and one error reply, through the real queue.
namespace replies_testing {
namespace {

using T = RepliesTest;
using Type = GameItem::ItemType;
using Source = GameItem::ItemSource;
// DENIED stands for a plain refusal, whose body the handlers must ignore. LACK is the shortage
// reply: for name change, purchase, upgrade and new quest it also brings an info message, and an
// sInventory in it replaces the local one.
constexpr int NONE = 0, DENIED = 5, LACK = 6;

// One row of the table. The fields are filled by position, so their order here must match the
// braces in kCases.
struct ReplyCase {
  const char* sName;
  // Runs after login and before the reply, so callbacks and extra starting state must be set up
  // here. It must cause exactly one post, or the test stops before answering.
  std::function<void(T&)> send;
  const char* sMethod;
  // Error code handed to Answer together with sParams; NONE marks a success reply.
  int nError;
  // Body of the reply as JSON. Refused cases mostly carry the same body as the successful one, so
  // that a handler which reads it despite the error changes state and is caught.
  std::string sParams;
  // Runs after the reply has been pumped. An ASSERT inside it leaves only this function, and the
  // common checks at the end of the test body still run.
  std::function<void(T&)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReplyCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.sName; }

using Strings = std::vector<std::string>;

// Keeps the order of the running quests, so comparing with {1, 2} also proves that a new quest
// went to the end.
std::vector<int> QuestIds(T& t) {
  std::vector<int> ids;
  for (const Quests::QuestRunning& quest : t.player().quests()) ids.push_back(quest.nId());
  return ids;
}
std::string QuestTypePosted(T& t) {
  return qvDicTools::GetValueString(t.ParamsOf(t.PostCount() - 1), "questType", "<none>");
}
// Reads the share of an item's amount that came from one source, using the source's enum value as
// the index. Checking it beside the total shows that a gain was booked under the right source, not
// merely added.
int SourceValue(T& t, Type eType, int nIndex, Source eSource) {
  return t.inventory().GetItemValuesPerSource(eType, nIndex)[static_cast<std::size_t>(eSource)];
}
// Callbacks that write what they were given into the test's record.
void RecordNameCallbacks(T& t) {
  // The lambdas hold a reference to the fixture, so they may only run while that test object is
  // alive.
  t.m_bdd.onUserUpdateNameCbk([&t] { t.m_seen.push_back("named"); });
  t.m_bdd.onChangeNameFailCbk([&t] { t.m_seen.push_back("nameFail"); });
}
void RecordUpgradeCallbacks(T& t) {
  // Success leaves a text such as "up:2:3" for game 2 at level 3. The shop cases use these
  // callbacks too, because a purchase without gems also reports an upgrade failure.
  t.m_bdd.onMiniGameUpdateCbk([&t](int nGame, int nLevel) {
    t.m_seen.push_back("up:" + std::to_string(nGame) + ":" + std::to_string(nLevel));
  });
  t.m_bdd.onMiniGameUpdateFailCbk([&t] { t.m_seen.push_back("upFail"); });
}
void RecordBoard(T& t) {
  // A null board is recorded with size 0, the same as an empty one. Two entries with position 1
  // give "board:2:1".
  t.m_bdd.onLeaderBoard([&t](const qvJsonListPtr& board, int nPos) {
    t.m_seen.push_back("board:" + std::to_string(board ? board->size() : 0) + ":" + std::to_string(nPos));
  });
}
void RecordCreated(T& t) {
  // The flag is written as 0 or 1, so a battle created with id 5 reads "battle:0:5" and a refused
  // one "battle:1:-1".
  t.m_bdd.onBattleCreatedCbk([&t](bool bError, int nId) {
    t.m_seen.push_back("battle:" + std::to_string(bError) + ":" + std::to_string(nId));
  });
  t.m_bdd.onMiniGameCreatedCbk(
      [&t](bool bError, int nId) { t.m_seen.push_back("game:" + std::to_string(bError) + ":" + std::to_string(nId)); });
}
void RecordFriendSearch(T& t) {
  // When the reply has no player info the name part stays empty, as in "friend:1:".
  t.m_bdd.onFriendResearch([&t](int nError, const qvJsonObjectPtr& info) {
    t.m_seen.push_back("friend:" + std::to_string(nError) + ":" + qvDicTools::GetValueString(info, "sPlayerName", ""));
  });
}

// Holds one entry for each part the poll mirrors, with ids that differ from the login state:
// message m2 beside m1, quest 2 beside quest 1, and a stamp 100 above the one from login. The
// successful and the refused poll share it.
const std::string POLL = R"({"lastUpdate":1767225700,"message":{"m2":{"messageType":1}},)"
                         R"("friends":{"5":{"sPlayerName":"Bo"}},"duels":[{"nDuelId":3,"nHostId":5}],)"
                         R"("userShop":{"bNew":true,"sBlasonsId":"bls_020","sEmoticonesId":"emo_020"},)"
                         R"("userShopSpecialOffer":{"sBundleId":"Bundle2","RemainTime":60},)"
                         R"("quests":[{"sQuestId":"win","nQuestId":2,"nCurrentValue":0,"nState":0}],)"
                         R"("questsRemainTime":300})";
// Type 1 is currency, where index 1 is coins and index 0 is gems, so this gives 100 coins for 10
// gems.
const std::string BOUGHT =
    R"({"sItemId":"coins_pack","sTextId":"str_x","aItemsGet":[{"eType":1,"nIndex":1,"nValue":100}],)"
    R"("aItemsSpend":[{"eType":1,"nIndex":0,"nValue":10}],"eUniqueId":0})";
// xAvailableGame is a bit mask: 37 is 32 + 4 + 1, which sets bits 5, 2 and 0.
const std::string LEVEL_WON = R"({"nLevel":1,"aItemsGet":[{"eType":1,"nIndex":1,"nValue":200}],"xAvailableGame":37,)"
                              R"("objectives":[{"sObjectiveId":"L1_win","nCurrentValue":0}]})";
// boardPos counts from zero: position 1 is the second entry, user 42, who is the logged-in player.
const std::string PARTY_SCORE = R"({"nPartyId":7,"nScore":30,"nRanking":2,"nPreviousRanking":5,"nLevel":1,)"
                                R"("leaderBoard":[{"nUserId":1},{"nUserId":42}],"boardPos":1})";

// The expected numbers build on the state after LogInAndClear: user 42 named Ann, 120 gems, 500
// coins, 30 energy, quest 1 running, message m1, party 7, level 0 and mini-game mask 1. A change
// to the fixture's login data shifts them. The table must stay below the strings it copies, since
// objects in one source file are initialized in the order they are written.
const ReplyCase kCases[] = {
    // --- Account -------------------------------------------------------------------------------
    {"ResetLogsInAgain", [](T& t) { t.m_bdd.UserReset(); }, "user.reset", NONE, "{}",
     [](T& t) {
       // Both the ready flag and the user id must be dropped, so that nothing of the old session
       // remains when the init state is entered again.
       EXPECT_FALSE(t.player().isReady());
       EXPECT_EQ(t.m_bdd.nUserId(), -1);
       EXPECT_EQ(t.Calls(), Strings{"EnterInitState"});
     }},
    {"ResetDenied", [](T& t) { t.m_bdd.UserReset(); }, "user.reset", DENIED, "{}",
     [](T& t) {
       // A refused reset must leave the session usable: still ready, same id, and no move to the
       // init state.
       EXPECT_TRUE(t.player().isReady());
       EXPECT_EQ(t.m_bdd.nUserId(), 42);
       EXPECT_EQ(t.Calls(), Strings{});
     }},
    {"ContinueWithTheOtherAccount", [](T& t) { t.m_bdd.UserContinueFacebook(); }, "user.continueFacebook", NONE, "{}",
     [](T& t) {
       EXPECT_FALSE(t.player().isReady());
       EXPECT_EQ(t.m_bdd.nUserId(), -1);
       // The mask goes away before the state change. The extra parentheses are needed because the
       // macro would otherwise split its arguments at the comma inside the braces.
       EXPECT_EQ(t.Calls(), (Strings{"HideWaitingMask", "EnterInitState"}));
     }},
    {"ContinueDeniedOnlyHidesTheMask", [](T& t) { t.m_bdd.UserContinueFacebook(); }, "user.continueFacebook", DENIED,
     "{}",
     [](T& t) {
       EXPECT_TRUE(t.player().isReady());
       EXPECT_EQ(t.Calls(), Strings{"HideWaitingMask"});
     }},
    {"LevelChangeLogsInAgain", [](T& t) { t.m_bdd.ChangeLevel(2); }, "progression.changeLevel", NONE, "{}",
     [](T& t) { EXPECT_EQ(t.Calls(), Strings{"EnterInitState"}); }},
    {"LevelChangeDenied", [](T& t) { t.m_bdd.ChangeLevel(2); }, "progression.changeLevel", DENIED, "{}",
     [](T& t) { EXPECT_EQ(t.Calls(), Strings{}); }},

    // --- Profile -------------------------------------------------------------------------------
    {"NameSet",
     [](T& t) {
       // Hooked up before the request, since the reply is what triggers them.
       RecordNameCallbacks(t);
       t.m_bdd.UserUpdateName("Zed");
     },
     "user.updateName", NONE, R"({"sPlayerName":"Zed"})",
     [](T& t) {
       EXPECT_EQ(t.player().playerName(), "Zed");
       EXPECT_EQ(t.m_seen, Strings{"named"});
     }},
    {"NameChangeWithoutGems",
     [](T& t) {
       RecordNameCallbacks(t);
       t.m_bdd.UserChangeName("Zed");
     },
     "user.changeName", LACK, R"({"sInventory":"1:0_7|1_500;2:0_30"})",
     [](T& t) {
       // The inventory text reads type:index_value, with | between indexes and ; between types.
       // "1:0_7|1_500;2:0_30" therefore means 7 gems, 500 coins and 30 energy, and the 120 gems
       // held locally are overwritten with 7.
       EXPECT_EQ(t.Gems(), 7);
       EXPECT_EQ(t.player().playerName(), "Ann");
       EXPECT_EQ(t.m_seen, Strings{"nameFail"});
       EXPECT_EQ(t.Calls(), Strings{"Info:" + t.Text("str_shop_nogems")});
     }},
    {"NameChangeWithoutGemsKeepsAnInventoryTheReplyLacks",
     [](T& t) {
       RecordNameCallbacks(t);
       t.m_bdd.UserChangeName("Zed");
     },
     "user.changeName", LACK, "{}",
     [](T& t) {
       // A shortage reply without sInventory must not be taken as an empty inventory: gems and
       // energy keep their login values, while the failure callback and the message still come.
       EXPECT_EQ(t.Gems(), 120);
       EXPECT_EQ(t.Energy(), 30);
       EXPECT_EQ(t.m_seen, Strings{"nameFail"});
       EXPECT_EQ(t.Calls(), Strings{"Info:" + t.Text("str_shop_nogems")});
     }},
    {"NameDenied",
     [](T& t) {
       RecordNameCallbacks(t);
       t.m_bdd.UserChangeName("Zed");
     },
     "user.changeName", DENIED, R"({"sPlayerName":"Zed","sInventory":"1:0_7"})",
     [](T& t) {
       // The refused reply carries a new name and an inventory with 7 gems; neither may be taken
       // over. Unlike the shortage case, no info message is shown.
       EXPECT_EQ(t.player().playerName(), "Ann");
       EXPECT_EQ(t.Gems(), 120);
       EXPECT_EQ(t.m_seen, Strings{"nameFail"}) << "the screen behind the waiting mask is told";
       EXPECT_EQ(t.Calls(), Strings{});
     }},
    {"FirstNameDenied",
     [](T& t) {
       RecordNameCallbacks(t);
       t.m_bdd.UserUpdateName("Zed");
     },
     "user.updateName", DENIED, R"({"sPlayerName":"Zed"})",
     [](T& t) {
       // The first naming goes through another method than a later change, yet its refusal reaches
       // the same failure callback.
       EXPECT_EQ(t.player().playerName(), "Ann");
       EXPECT_EQ(t.m_seen, Strings{"nameFail"});
       EXPECT_EQ(t.Calls(), Strings{});
     }},
    {"WornBlasonCountsAQuestStep", [](T& t) { t.m_bdd.UserUpdateDatas(); }, "user.updateDatas", NONE,
     R"({"bBlasonChange":true,"bTitleChange":false})",
     [](T& t) {
       // The handler itself sends the second post once the reply says the blason changed. Only the
       // flag that is true may lead to a quest step.
       EXPECT_EQ(t.PostedSinceLogin(), (Strings{"user.updateDatas", "quests.checkComplete"}));
       EXPECT_EQ(QuestTypePosted(t), "blasonChange");
     }},
    {"WornTitleCountsAQuestStep", [](T& t) { t.m_bdd.UserUpdateDatas(); }, "user.updateDatas", NONE,
     R"({"bTitleChange":true})", [](T& t) { EXPECT_EQ(QuestTypePosted(t), "titleChange"); }},
    {"WornPiecesDenied", [](T& t) { t.m_bdd.UserUpdateDatas(); }, "user.updateDatas", DENIED,
     R"({"bBlasonChange":true,"bTitleChange":true})",
     [](T& t) { EXPECT_EQ(t.PostedSinceLogin(), Strings{"user.updateDatas"}); }},
    {"TutorialFlagSaved", [](T& t) { t.m_bdd.SaveTutorialMaskDone(2); }, "user.saveTutorialMask", NONE,
     R"({"xTutoFlag":2})", [](T& t) { EXPECT_TRUE(t.player().IsTutoFlagDone(2)); }},
    {"TutorialFlagDenied", [](T& t) { t.m_bdd.SaveTutorialMaskDone(2); }, "user.saveTutorialMask", DENIED,
     R"({"xTutoFlag":2})", [](T& t) { EXPECT_FALSE(t.player().IsTutoFlagDone(2)); }},

    // --- Energy --------------------------------------------------------------------------------
    {"EnergyAdded", [](T& t) { t.m_bdd.AddEnergy(5, Source::Time, true); }, "user.addEnergy", NONE,
     R"({"nAdd":5,"eSource":10})",
     [](T& t) {
       // 30 from login plus the 5 in the reply. The amount and source are taken from the reply,
       // where eSource 10 is booked as Source::Time.
       EXPECT_EQ(t.Energy(), 35);
       EXPECT_EQ(SourceValue(t, Type::Energy, 0, Source::Time), 5);
     }},
    {"EnergyFromAnUnknownSourceCountsAsUnknown", [](T& t) { t.m_bdd.AddEnergy(5, Source::Time, true); },
     "user.addEnergy", NONE, R"({"nAdd":5,"eSource":99})",
     [](T& t) {
       EXPECT_EQ(t.Energy(), 35);
       // Source 99 is not a known value, so the 5 falls back to Unknown, which already holds the
       // 30 from login: 30 + 5 = 35. The energy is not lost, and the number never serves as an
       // index.
       EXPECT_EQ(SourceValue(t, Type::Energy, 0, Source::Unknown), 35);
       // It has to be a warning, because the test body rejects any logged error.
       EXPECT_EQ(t.CountLogged(engine::LogType::Warning, "item source 99"), 1u);
     }},
    {"CancelledBattleGivesEnergyBack", [](T& t) { t.m_bdd.CancelBattle(0); }, "user.cancelBattle", NONE,
     R"({"nAdd":10,"eSource":0})", [](T& t) { EXPECT_EQ(t.Energy(), 40); }},
    {"NothingToGiveBack", [](T& t) { t.m_bdd.CancelBattle(0); }, "user.cancelBattle", NONE, R"({"nAdd":0})",
     [](T& t) { EXPECT_EQ(t.Energy(), 30); }},
    {"EnergyDenied", [](T& t) { t.m_bdd.AddEnergy(5, Source::Time, true); }, "user.addEnergy", DENIED,
     R"({"nAdd":5,"eSource":10})", [](T& t) { EXPECT_EQ(t.Energy(), 30); }},
    {"EnergyUsed", [](T& t) { t.m_bdd.UseEnergy(0); }, "user.useEnergy", NONE, R"({"nUsedLifeCount":10})",
     [](T& t) { EXPECT_EQ(t.Energy(), 20); }},
    {"EnergyShortChangesNothing", [](T& t) { t.m_bdd.UseEnergy(0); }, "user.useEnergy", LACK,
     R"({"nUsedLifeCount":10,"sInventory":"2:0_3"})",
     [](T& t) {
       // This handler leaves the inventory alone on a shortage: the reply offers 3 energy, yet the
       // local 30 stays and no message is shown. The gem and coin shortages behave differently.
       EXPECT_EQ(t.Energy(), 30);
       EXPECT_EQ(t.Calls(), Strings{});
     }},

    // --- Poll ----------------------------------------------------------------------------------
    {"PollMirrorsEveryKey", [](T& t) { t.m_bdd.UpdateSituationAndCheckChange(); }, "user.updateSituationAndCheckChange",
     NONE, POLL,
     [](T& t) {
       EXPECT_EQ(t.m_bdd.GetLastUpdateTime(), 1767225700u);
       // Stops here on null, before the lines below dereference the pointer.
       ASSERT_NE(t.player().inboxMessages(), nullptr);
       // Messages are merged: m1 from login must survive the arrival of m2.
       EXPECT_TRUE(t.player().inboxMessages()->Contains("m1"));
       EXPECT_TRUE(t.player().inboxMessages()->Contains("m2"));
       ASSERT_NE(t.player().friendsDictionnary(), nullptr);
       EXPECT_TRUE(t.player().friendsDictionnary()->Contains("5"));
       ASSERT_NE(t.player().duelsList(), nullptr);
       EXPECT_EQ(t.player().duelsList()->size(), 1u);
       // Shop data is replaced, not merged: bls_010 from login is gone and only the polled id
       // remains.
       EXPECT_EQ(t.player().playerShopData().m_sBlasonsIds, Strings{"bls_020"});
       EXPECT_EQ(t.player().playerShopData().sAvailableBundlePack(), "Bundle2");
       EXPECT_EQ(QuestIds(t), (std::vector<int>{1, 2})) << "appended";
     }},
    {"PollDeniedChangesNothing", [](T& t) { t.m_bdd.UpdateSituationAndCheckChange(); },
     "user.updateSituationAndCheckChange", DENIED, POLL,
     [](T& t) {
       EXPECT_EQ(t.m_bdd.GetLastUpdateTime(), 1767225600u) << "the stamp is kept";
       EXPECT_FALSE(t.player().inboxMessages()->Contains("m2"));
       // The list does not exist until a reply delivers one, so null proves that the refused body
       // was not read.
       EXPECT_EQ(t.player().duelsList(), nullptr);
       EXPECT_EQ(t.player().playerShopData().m_sBlasonsIds, Strings{"bls_010"});
       EXPECT_EQ(t.player().playerShopData().sAvailableBundlePack(), "StarterPackBundle0");
       EXPECT_EQ(QuestIds(t), std::vector<int>{1});
     }},

    // --- Friends and messages ------------------------------------------------------------------
    {"FriendFound",
     [](T& t) {
       RecordFriendSearch(t);
       t.m_bdd.SearchFriend("K7Q2M9");
     },
     "friend.research", NONE, R"({"error":0,"aInfo":{"sPlayerName":"Bo"}})",
     [](T& t) { EXPECT_EQ(t.m_seen, Strings{"friend:0:Bo"}); }},
    {"FriendSearchWithAnUnknownErrorNumber",
     [](T& t) {
       RecordFriendSearch(t);
       t.m_bdd.SearchFriend("K7Q2M9");
     },
     "friend.research", NONE, R"({"error":42})",
     [](T& t) {
       // Error number 42 is not known to the client, so the callback receives 1 in its place and
       // the original number appears only in the warning.
       EXPECT_EQ(t.m_seen, Strings{"friend:1:"});
       EXPECT_EQ(t.CountLogged(engine::LogType::Warning, "friend search error 42"), 1u);
     }},
    {"FriendSearchDenied",
     [](T& t) {
       // Registered to prove silence: a refused search must not call back, even though its body
       // says error 0, which would otherwise read as success.
       RecordFriendSearch(t);
       t.m_bdd.SearchFriend("K7Q2M9");
     },
     "friend.research", DENIED, R"({"error":0})", [](T& t) { EXPECT_EQ(t.m_seen, Strings{}); }},
    {"MessageAnswered",
     [](T& t) { t.m_bdd.AnswerMessage(T::Object(R"({"msgType":0,"msgKey":"m1","nFriendUserId":5,"bValid":true})")); },
     "message.answer", NONE, R"({"msgKey":"m1"})",
     [](T& t) { EXPECT_FALSE(t.player().inboxMessages()->Contains("m1")); }},
    {"MessageAnswerWithoutKeyRemovesNothing",
     [](T& t) { t.m_bdd.AnswerMessage(T::Object(R"({"msgType":0,"msgKey":"m1","nFriendUserId":5,"bValid":true})")); },
     "message.answer", NONE, "{}", [](T& t) { EXPECT_TRUE(t.player().inboxMessages()->Contains("m1")); }},
    {"MessageAnswerDeniedKeepsTheMessage",
     [](T& t) { t.m_bdd.AnswerMessage(T::Object(R"({"msgType":0,"msgKey":"m1","nFriendUserId":5,"bValid":true})")); },
     "message.answer", DENIED, R"({"msgKey":"m1"})",
     [](T& t) { EXPECT_TRUE(t.player().inboxMessages()->Contains("m1")); }},
    {"DuelAskedLaunchesAFriendlyBattle", [](T& t) { t.m_bdd.RequestDuel(9); }, "message.sendDuelRequest", NONE,
     R"({"nDuelId":4,"nOpponentId":9})",
     [](T& t) {
       // The duel's ids from the reply, 4 for the duel and 9 for the opponent, must reach the host
       // before matchmaking starts.
       EXPECT_EQ(t.Calls(), (Strings{"SetDuelInfo:1,4,9", "LaunchMatchMaking"}));
       EXPECT_EQ(t.PostedSinceLogin(), (Strings{"message.sendDuelRequest", "user.useEnergy"}));
       // The energy request is sent by the reply handler, and its battleType must be that of a
       // duel, not the 0 of an ordinary battle.
       EXPECT_EQ(qvDicTools::GetValueInt32(t.ParamsOf(t.PostCount() - 1), "battleType", -1), 1);
     }},
    {"DuelAskedWithoutEnergyIsCalledOff",
     [](T& t) {
       // Emptied before sending, so that the handler finds no energy when the reply arrives.
       t.inventory().SetItemValue(Type::Energy, 0, 0, Source::Unknown, false);
       t.m_bdd.RequestDuel(9);
     },
     "message.sendDuelRequest", NONE, R"({"nDuelId":4,"nOpponentId":9})",
     [](T& t) {
       // The duel info is still set first, then the request is withdrawn. No user.useEnergy post
       // may follow, as there is nothing to spend.
       EXPECT_EQ(t.Calls(), (Strings{"SetDuelInfo:1,4,9", "ClearDuelRequest"}));
       EXPECT_EQ(t.PostedSinceLogin(), Strings{"message.sendDuelRequest"});
     }},
    {"DuelDeniedLaunchesNothingAndEndsTheRequest", [](T& t) { t.m_bdd.RequestDuel(9); }, "message.sendDuelRequest",
     DENIED, R"({"nDuelId":4,"nOpponentId":9})",
     [](T& t) {
       // The request has to be cleared even on refusal, or it would stay open with no duel behind
       // it. The ids in the refused body must not reach the host.
       EXPECT_EQ(t.Calls(), Strings{"ClearDuelRequest"});
       EXPECT_EQ(t.PostedSinceLogin(), Strings{"message.sendDuelRequest"});
     }},

    // --- Shop ----------------------------------------------------------------------------------
    {"Bought",
     [](T& t) {
       // Registers a pending purchase, so that the null check afterwards shows the reply removed
       // it and not that there was none.
       t.player().AddPurchase("coins_pack", "", "");
       t.m_bdd.ShopBuyItem("coins_pack", "", "", "");
     },
     "shop.buyItem", NONE, BOUGHT,
     [](T& t) {
       // 500 + 100 coins gained, and 120 - 10 gems spent, both read from the item lists in the
       // reply.
       EXPECT_EQ(t.Coins(), 600);
       EXPECT_EQ(t.Gems(), 110);
       EXPECT_EQ(t.player().GetLastPurchase(), nullptr);
     }},
    {"BoughtWithAnUnknownOneTimeKind", [](T& t) { t.m_bdd.ShopBuyItem("coins_pack", "", "", ""); }, "shop.buyItem",
     NONE, R"({"sItemId":"coins_pack","aItemsGet":[{"eType":1,"nIndex":1,"nValue":100}],"eUniqueId":99})",
     [](T& t) {
       // The unknown one-time kind must not cost the player the goods: the 100 coins are still
       // credited.
       EXPECT_EQ(t.Coins(), 600);
       // Kind 99 is dropped with a warning: no one-time purchase is recorded and the offered
       // bundle stays the one from login.
       EXPECT_EQ(t.inventory().GetCount(Type::UniquePurchase), 0);
       EXPECT_EQ(t.player().playerShopData().sAvailableBundlePack(), "StarterPackBundle0");
       EXPECT_EQ(t.CountLogged(engine::LogType::Warning, "one-time purchase 99"), 1u);
     }},
    {"BoughtWithoutGems",
     [](T& t) {
       RecordUpgradeCallbacks(t);
       t.player().AddPurchase("coins_pack", "", "");
       t.m_bdd.ShopBuyItem("coins_pack", "", "", "");
     },
     "shop.buyItem", LACK, R"({"sInventory":"1:0_2|1_500;2:0_30"})",
     [](T& t) {
       EXPECT_EQ(t.Gems(), 2);
       // The shop's gem shortage is also reported through the upgrade failure callback.
       EXPECT_EQ(t.m_seen, Strings{"upFail"});
       // Only the info messages are compared, so other host calls during a purchase do not matter
       // to this case.
       EXPECT_EQ(t.m_host->CallsStartingWith("Info:"), Strings{"Info:" + t.Text("str_shop_nogems")});
       EXPECT_EQ(t.player().GetLastPurchase(), nullptr);
     }},
    {"PurchaseDeniedClearsThePurchasesOnly",
     [](T& t) {
       RecordUpgradeCallbacks(t);
       t.player().AddPurchase("coins_pack", "", "");
       t.m_bdd.ShopBuyItem("coins_pack", "", "", "");
     },
     "shop.buyItem", DENIED, BOUGHT,
     [](T& t) {
       // Nothing is credited, charged or reported, but the pending purchase is still cleared; a
       // refused purchase left in the list would be taken for one in progress.
       EXPECT_EQ(t.Coins(), 500);
       EXPECT_EQ(t.Gems(), 120);
       EXPECT_EQ(t.m_seen, Strings{});
       EXPECT_EQ(t.m_host->CallsStartingWith("Info:"), Strings{});
       EXPECT_EQ(t.player().GetLastPurchase(), nullptr);
     }},

    // --- Battle --------------------------------------------------------------------------------
    {"ChampionBattleCreatedSetsThePartyGames",
     [](T& t) {
       RecordCreated(t);
       t.m_bdd.CreateBattle(2);
     },
     "battle.createBattle", NONE, R"({"id":5,"battleType":2,"partyGamePlayed":3})",
     [](T& t) {
       // Battle type 2 passes the count of games played on to the current party, which stood at 0.
       EXPECT_EQ(PartyManager::instance()->GetCurrentParty()->m_nGamePlayed, 3);
       EXPECT_EQ(t.m_seen, Strings{"battle:0:5"});
     }},
    {"OtherBattleCreatedLeavesTheParty",
     [](T& t) {
       RecordCreated(t);
       t.m_bdd.CreateBattle(0);
     },
     "battle.createBattle", NONE, R"({"id":5,"battleType":0,"partyGamePlayed":3})",
     [](T& t) {
       // The reply carries the same count of 3, but with battle type 0 it must not touch the
       // party.
       EXPECT_EQ(PartyManager::instance()->GetCurrentParty()->m_nGamePlayed, 0);
       EXPECT_EQ(t.m_seen, Strings{"battle:0:5"});
     }},
    {"ChampionBattleWithoutCountLeavesTheParty",
     [](T& t) {
       // A count of -1 means none was given, so the party's 0 must not be overwritten with it.
       RecordCreated(t);
       t.m_bdd.CreateBattle(2);
     },
     "battle.createBattle", NONE, R"({"id":5,"battleType":2,"partyGamePlayed":-1})",
     [](T&) { EXPECT_EQ(PartyManager::instance()->GetCurrentParty()->m_nGamePlayed, 0); }},
    {"BattleCreationDenied",
     [](T& t) {
       RecordCreated(t);
       t.m_bdd.CreateBattle(2);
     },
     "battle.createBattle", DENIED, R"({"id":5,"battleType":2,"partyGamePlayed":3})",
     [](T& t) {
       // The body holds an id and a count, both to be ignored on refusal.
       EXPECT_EQ(PartyManager::instance()->GetCurrentParty()->m_nGamePlayed, 0);
       // Told of the refusal, without the id: the battle knows none will come.
       EXPECT_EQ(t.m_seen, Strings{"battle:1:-1"});
     }},
    {"MiniGameCreated",
     [](T& t) {
       RecordCreated(t);
       t.m_bdd.CreateMiniGame(5, 1, 0, 0);
     },
     "battle.createMiniGame", NONE, R"({"id":8})", [](T& t) { EXPECT_EQ(t.m_seen, Strings{"game:0:8"}); }},
    {"MiniGameCreationDenied",
     [](T& t) {
       // As with battles, a refusal is reported with -1 although the body contains id 8, so the
       // caller is not left waiting.
       RecordCreated(t);
       t.m_bdd.CreateMiniGame(5, 1, 0, 0);
     },
     "battle.createMiniGame", DENIED, R"({"id":8})", [](T& t) { EXPECT_EQ(t.m_seen, Strings{"game:1:-1"}); }},
    {"ScoreSetOpensMiniGames", [](T& t) { t.m_bdd.SetMiniGameScore(5, 8, 100, true); }, "battle.setScore", NONE,
     R"({"xAvailableGame":4})", [](T& t) { EXPECT_EQ(t.player().xMiniGameAvailable(), 5); }},
    {"ScoreAndStatsSetOpensMiniGames",
     [](T& t) {
       // The opened games are added to the mask rather than replacing it: 1 | 2 gives 3. The plain
       // score case does the same with 1 | 4 = 5.
       t.m_bdd.SetMiniGameScoreAndStats(5, 8, 100, {{0, 1}});
     },
     "battle.setScoreAndStats", NONE, R"({"xAvailableGame":2})",
     [](T& t) { EXPECT_EQ(t.player().xMiniGameAvailable(), 3); }},
    {"ScoreDenied", [](T& t) { t.m_bdd.SetMiniGameScore(5, 8, 100, true); }, "battle.setScore", DENIED,
     R"({"xAvailableGame":4})", [](T& t) { EXPECT_EQ(t.player().xMiniGameAvailable(), 1); }},
    {"BattleEndedDoesNothing", [](T& t) { t.m_bdd.SetBattleEnded(5); }, "battle.endBattle", NONE, R"({"id":3})",
     [](T& t) { EXPECT_EQ(t.Calls(), Strings{}); }},
    {"HostChangedWithoutMiniGame", [](T& t) { t.m_bdd.BattleChangeServer(5, 10); }, "battle.changeServer", NONE,
     R"({"id":11,"currentMiniGameId":-1})", [](T& t) { EXPECT_EQ(t.Calls(), Strings{"SetBattleWebIds:11,none"}); }},
    {"HostChangedDuringAMiniGame", [](T& t) { t.m_bdd.BattleChangeServer(5, 10); }, "battle.changeServer", NONE,
     R"({"id":11,"currentMiniGameId":3})", [](T& t) { EXPECT_EQ(t.Calls(), Strings{"SetBattleWebIds:11,3"}); }},
    {"HostChangeDenied", [](T& t) { t.m_bdd.BattleChangeServer(5, 10); }, "battle.changeServer", DENIED,
     R"({"id":11,"currentMiniGameId":3})", [](T& t) { EXPECT_EQ(t.Calls(), Strings{}); }},
    {"BattleToldEndedGivesEventCurrency", [](T& t) { t.m_bdd.TellBattleEnded(5, true, false, false); },
     "battle.tellBattleEnded", NONE, R"({"currency":"WinterEvent","eventCurrency":30,"bonusCurrency":0})",
     [](T& t) {
       // The currency name in the reply selects the index: WinterEvent is booked at index 3, under
       // the source EndBattle.
       EXPECT_EQ(SourceValue(t, Type::Currency, 3, Source::EndBattle), 30);
       EXPECT_EQ(t.Value(Type::Currency, 3), 30);
       EXPECT_EQ(t.Coins(), 500) << "no bonus";
     }},
    {"BattleToldEndedGivesTheBonusAndTheLevelProgress", [](T& t) { t.m_bdd.TellBattleEnded(5, true, false, true); },
     "battle.tellBattleEnded", NONE,
     R"({"currency":"","eventCurrency":30,"bonusCurrency":20,)"
     R"("progressionUpdate":{"progressionUpdate":[{"sObjectiveId":"L0_play","nScore":2}],"levelComplete":true}})",
     [](T& t) {
       // The bonus is paid in coins under its own source, PartyEvent, so 500 + 20 = 520. The 30 of
       // event currency must not appear at index 3, as this reply names no currency for it.
       EXPECT_EQ(SourceValue(t, Type::Currency, 1, Source::PartyEvent), 20);
       EXPECT_EQ(t.Coins(), 520);
       EXPECT_EQ(t.Value(Type::Currency, 3), 0);
       // The progress sits in an object nested under a key of the same name; reading only the
       // outer level would find neither the objectives nor levelComplete.
       EXPECT_TRUE(t.player().levelInfos().bLevelComplete());
       // The size is asserted first because the next line indexes the list.
       ASSERT_EQ(t.player().levelInfos().currentObjective().size(), 1u);
       EXPECT_EQ(t.player().levelInfos().currentObjective()[0].nCurrentScore(), 2);
     }},
    {"BattleToldEndedInAnUnknownCurrency", [](T& t) { t.m_bdd.TellBattleEnded(5, true, false, false); },
     "battle.tellBattleEnded", NONE, R"({"currency":"Count","eventCurrency":30})",
     [](T& t) {
       EXPECT_EQ(t.CountLogged(engine::LogType::Warning, "unknown currency Count"), 1u);
       // Checks the four currency indexes one by one, so the 30 cannot have slipped in under a
       // wrong one. The index is printed on failure.
       for (int n = 0; n < 4; ++n) EXPECT_EQ(SourceValue(t, Type::Currency, n, Source::EndBattle), 0) << n;
     }},
    {"BattleToldEndedDenied", [](T& t) { t.m_bdd.TellBattleEnded(5, true, false, false); }, "battle.tellBattleEnded",
     DENIED, R"({"currency":"WinterEvent","eventCurrency":30,"bonusCurrency":20})",
     [](T& t) {
       EXPECT_EQ(t.Value(Type::Currency, 3), 0);
       EXPECT_EQ(t.Coins(), 500);
     }},

    // --- Collection ----------------------------------------------------------------------------
    {"MiniGameUpgraded",
     [](T& t) {
       RecordUpgradeCallbacks(t);
       t.m_bdd.UpgradeMiniGame(2);
     },
     "minigame.upgrade", NONE, R"({"nMiniGameId":2,"nLevel":3,"nCurrencyCost":200})",
     [](T& t) {
       // The mask is shown when the request goes out and hidden when the reply comes, whatever its
       // result; the other two upgrade cases expect the same pair.
       EXPECT_EQ(t.Calls(), (Strings{"ShowWaitingMask", "HideWaitingMask"}));
       EXPECT_EQ(t.player().miniGameDatas()[2].nLevel, 3);
       // 500 - 200: the price comes from the nCurrencyCost of the reply.
       EXPECT_EQ(t.Coins(), 300);
       EXPECT_EQ(t.m_seen, Strings{"up:2:3"});
       // A successful upgrade also counts for quests, which the handler reports with a post of its
       // own.
       EXPECT_EQ(t.PostedSinceLogin(), (Strings{"minigame.upgrade", "quests.checkComplete"}));
       EXPECT_EQ(QuestTypePosted(t), "gameUpgrade");
       // The value sent is the new level, 3, and not a single step of 1.
       EXPECT_EQ(qvDicTools::GetValueInt32(t.ParamsOf(t.PostCount() - 1), "nAddValue", -1), 3);
     }},
    {"MiniGameUpgradeWithoutCoins",
     [](T& t) {
       RecordUpgradeCallbacks(t);
       t.m_bdd.UpgradeMiniGame(2);
     },
     "minigame.upgrade", LACK, R"({"sInventory":"1:0_120|1_50;2:0_30"})",
     [](T& t) {
       EXPECT_EQ(t.Calls(), (Strings{"ShowWaitingMask", "HideWaitingMask", "Info:" + t.Text("str_shop_nocoins")}));
       // Replaced by the inventory in the reply, which says 50 coins; it is not worked out from
       // the price.
       EXPECT_EQ(t.Coins(), 50);
       EXPECT_EQ(t.m_seen, Strings{"upFail"});
     }},
    {"MiniGameUpgradeDenied",
     [](T& t) {
       RecordUpgradeCallbacks(t);
       t.m_bdd.UpgradeMiniGame(2);
     },
     "minigame.upgrade", DENIED, R"({"nMiniGameId":2,"nLevel":3,"nCurrencyCost":200})",
     [](T& t) {
       EXPECT_EQ(t.Calls(), (Strings{"ShowWaitingMask", "HideWaitingMask"}));
       EXPECT_EQ(t.Coins(), 500);
       EXPECT_EQ(t.player().miniGameDatas()[2].nLevel, 0);
       // A plain refusal reaches neither upgrade callback; only the hidden mask shows that the
       // request is over.
       EXPECT_EQ(t.m_seen, Strings{});
     }},

    // --- Quests --------------------------------------------------------------------------------
    {"QuestStepsCounted", [](T& t) { t.m_bdd.CheckQuestsComplete("gamePlayed", -1, 1, true); }, "quests.checkComplete",
     NONE, R"({"questUpdate":[{"nQuestId":1,"eState":1,"nScore":3}]})",
     [](T& t) {
       const Quests::QuestRunning* quest = t.player().GetQuestRunning(1);
       // A missing quest would give null here, so the case ends before the pointer is used.
       ASSERT_NE(quest, nullptr);
       // eState 1 in the reply maps to finish. The refused case below expects inProgress, the
       // state from login.
       EXPECT_EQ(quest->questState(), Quests::QuestState::finish);
       EXPECT_EQ(quest->currentScore(), 3);
     }},
    {"QuestStepsDenied", [](T& t) { t.m_bdd.CheckQuestsComplete("gamePlayed", -1, 1, true); }, "quests.checkComplete",
     DENIED, R"({"questUpdate":[{"nQuestId":1,"eState":1,"nScore":3}]})",
     [](T& t) { EXPECT_EQ(t.player().GetQuestRunning(1)->questState(), Quests::QuestState::inProgress); }},
    {"QuestClaimed", [](T& t) { t.m_bdd.ClaimQuestsReward(1); }, "quests.claimReward", NONE, R"({"nQuestId":1})",
     [](T& t) {
       // The reply names only the quest, so the reward of 40 coins must come from what the client
       // knows about it: 500 + 40.
       EXPECT_EQ(t.Coins(), 540);
       EXPECT_EQ(SourceValue(t, Type::Currency, 1, Source::Quest), 40);
       // The claimed quest leaves the list, so its reward has to be read before it is removed.
       EXPECT_EQ(QuestIds(t), std::vector<int>{});
       // Claiming counts as a quest step of its own, reported after the reward.
       EXPECT_EQ(t.PostedSinceLogin(), (Strings{"quests.claimReward", "quests.checkComplete"}));
       EXPECT_EQ(QuestTypePosted(t), "questComplete");
     }},
    {"ClaimOfAQuestNotRunning", [](T& t) { t.m_bdd.ClaimQuestsReward(9); }, "quests.claimReward", NONE,
     R"({"nQuestId":9})",
     [](T& t) {
       // Quest 9 is not running, so even a successful reply pays nothing, removes nothing and
       // sends no follow-up step.
       EXPECT_EQ(t.Coins(), 500);
       EXPECT_EQ(QuestIds(t), std::vector<int>{1});
       EXPECT_EQ(t.PostedSinceLogin(), Strings{"quests.claimReward"});
     }},
    {"QuestClaimDenied", [](T& t) { t.m_bdd.ClaimQuestsReward(1); }, "quests.claimReward", DENIED, R"({"nQuestId":1})",
     [](T& t) {
       EXPECT_EQ(t.Coins(), 500);
       EXPECT_EQ(QuestIds(t), std::vector<int>{1});
     }},
    {"QuestCancelled", [](T& t) { t.m_bdd.CancelQuests(1); }, "quests.cancel", NONE, R"({"nQuestId":1})",
     [](T& t) { EXPECT_EQ(QuestIds(t), std::vector<int>{}); }},
    {"QuestCancelDenied", [](T& t) { t.m_bdd.CancelQuests(1); }, "quests.cancel", DENIED, R"({"nQuestId":1})",
     [](T& t) { EXPECT_EQ(QuestIds(t), std::vector<int>{1}); }},
    {"NewQuestBought", [](T& t) { t.m_bdd.QuestAskNew(); }, "quests.askNewQuest", NONE,
     R"({"quests":[{"sQuestId":"win","nQuestId":2,"nCurrentValue":0,"nState":0}],"questsRemainTime":300})",
     [](T& t) {
       EXPECT_EQ(QuestIds(t), (std::vector<int>{1, 2}));
       // The reply holds no price; the client takes 50 gems off by itself, 120 - 50.
       EXPECT_EQ(t.Gems(), 70);
     }},
    {"NewQuestWithoutGems", [](T& t) { t.m_bdd.QuestAskNew(); }, "quests.askNewQuest", LACK,
     R"({"sInventory":"1:0_10|1_500;2:0_30"})",
     [](T& t) {
       // On a shortage the amount is copied from the reply's inventory and no price is subtracted.
       EXPECT_EQ(t.Gems(), 10);
       EXPECT_EQ(QuestIds(t), std::vector<int>{1});
       EXPECT_EQ(t.Calls(), Strings{"Info:" + t.Text("str_shop_nogems")});
     }},
    {"NewQuestDenied", [](T& t) { t.m_bdd.QuestAskNew(); }, "quests.askNewQuest", DENIED,
     R"({"quests":[{"sQuestId":"win","nQuestId":2,"nCurrentValue":0,"nState":0}]})",
     [](T& t) {
       // Without success neither the price is taken nor quest 2 added, and a plain refusal shows
       // no message.
       EXPECT_EQ(t.Gems(), 120);
       EXPECT_EQ(QuestIds(t), std::vector<int>{1});
       EXPECT_EQ(t.Calls(), Strings{});
     }},

    // --- Parties -------------------------------------------------------------------------------
    {"RankingGot",
     [](T& t) {
       RecordBoard(t);
       t.m_bdd.GetPartyRanking(7, 1);
     },
     "party.getRanking", NONE, R"({"leaderBoard":[{"nUserId":1},{"nUserId":42}],"boardPos":1})",
     [](T& t) {
       // The callback receives the board and the position, and the party manager also keeps the
       // board for later readers.
       EXPECT_EQ(t.m_seen, Strings{"board:2:1"});
       ASSERT_NE(PartyManager::instance()->currentLeaderBoard(), nullptr);
       EXPECT_EQ(PartyManager::instance()->currentLeaderBoard()->size(), 2u);
     }},
    {"RankingDenied",
     [](T& t) {
       RecordBoard(t);
       t.m_bdd.GetPartyRanking(7, 1);
     },
     "party.getRanking", DENIED, R"({"leaderBoard":[{"nUserId":1}],"boardPos":1})",
     [](T& t) {
       EXPECT_EQ(t.m_seen, Strings{});
       // The board stays null, so a refused ranking leaves nothing that could be mistaken for a
       // loaded one.
       EXPECT_EQ(PartyManager::instance()->currentLeaderBoard(), nullptr);
     }},
    {"PartyScoreUpdated",
     [](T& t) {
       RecordBoard(t);
       t.m_bdd.UpdatePartyScore(7, 10);
     },
     "party.updateScore", NONE, PARTY_SCORE,
     [](T& t) {
       const auto party = PartyManager::instance()->GetCurrentParty();
       // Each reply key has its own number (30, 2, 5, 1), so a mix-up between score, rank,
       // previous rank and step would show.
       EXPECT_EQ(party->m_nPlayerScore, 30);
       EXPECT_EQ(party->m_nPlayerRank, 2);
       EXPECT_EQ(party->m_nPreviousRanking, 5);
       EXPECT_EQ(party->m_nPlayerStep, 1);
       EXPECT_EQ(t.m_seen, Strings{"board:2:1"});
       // Sent only on success; it tells the host that the board can now be shown.
       EXPECT_EQ(t.Calls(), Strings{"SetLeaderBoardValid"});
     }},
    {"PartyScoreDenied",
     [](T& t) {
       RecordBoard(t);
       t.m_bdd.UpdatePartyScore(7, 10);
     },
     "party.updateScore", DENIED, PARTY_SCORE,
     [](T& t) {
       EXPECT_EQ(PartyManager::instance()->GetCurrentParty()->m_nPlayerScore, 0);
       EXPECT_EQ(t.m_seen, Strings{});
       EXPECT_EQ(t.Calls(), Strings{}) << "the round screen keeps waiting";
     }},
    {"PartyListUpdated", [](T& t) { t.m_bdd.UpdatePartyList(); }, "party.updatePartyList", NONE,
     R"({"party":[{"nPartyId":8,"sPartyModelId":"champ","begin":1800000000,"end":1800003600}],"events":[]})",
     [](T&) { EXPECT_EQ(PartyManager::instance()->GetCurrentParty()->m_nPartyId, 8); }},
    {"PartyListDenied", [](T& t) { t.m_bdd.UpdatePartyList(); }, "party.updatePartyList", DENIED,
     R"({"party":[{"nPartyId":8,"sPartyModelId":"champ","begin":1800000000,"end":1800003600}],"events":[]})",
     [](T&) { EXPECT_EQ(PartyManager::instance()->GetCurrentParty()->m_nPartyId, 7); }},

    // --- Level ---------------------------------------------------------------------------------
    {"LevelClaimOpensMiniGamesTwoAndFive", [](T& t) { t.m_bdd.ClaimLevelWin(0); }, "progression.claimLevelWin", NONE,
     LEVEL_WON,
     [](T& t) {
       // Only newly set bits count as unlocked: the mask was 1 and becomes 37, so bits 2 and 5 are
       // new while bit 0 was already open.
       EXPECT_EQ(t.player().miniGamesUnlocked(), (std::vector<int>{2, 5}));
       // The quests popup is closed only when a game was unlocked; the next case, which opens
       // none, expects the mask call alone.
       EXPECT_EQ(t.Calls(), (Strings{"HideWaitingMask", "HideQuestsPopup"}));
       EXPECT_EQ(t.player().xMiniGameAvailable(), 37);
       // 500 + 200 from the reply's item list.
       EXPECT_EQ(t.Coins(), 700);
       EXPECT_EQ(t.player().levelInfos().nLevel(), 1);
       ASSERT_EQ(t.player().levelInfos().currentObjective().size(), 1u);
       // The objectives of the finished level are replaced by those of the new one, leaving a
       // single entry.
       EXPECT_EQ(t.player().levelInfos().currentObjective()[0].sModelId(), "L1_win");
     }},
    {"LevelClaimOpeningNothingKeepsTheUnlockedList",
     [](T& t) {
       // Filled beforehand so that overwriting it with an empty list would be noticed. The reply's
       // mask of 1 equals the current one and so opens nothing.
       t.player().miniGamesUnlocked({3});
       t.m_bdd.ClaimLevelWin(0);
     },
     "progression.claimLevelWin", NONE, R"({"nLevel":1,"xAvailableGame":1,"objectives":[]})",
     [](T& t) {
       EXPECT_EQ(t.player().miniGamesUnlocked(), std::vector<int>{3});
       EXPECT_EQ(t.Calls(), Strings{"HideWaitingMask"});
       EXPECT_EQ(t.player().levelInfos().nLevel(), 1);
     }},
    {"LevelClaimDenied", [](T& t) { t.m_bdd.ClaimLevelWin(0); }, "progression.claimLevelWin", DENIED, LEVEL_WON,
     [](T& t) {
       // The mask must go away on refusal too, or the player would stay locked behind it;
       // everything else in the body is ignored.
       EXPECT_EQ(t.Calls(), Strings{"HideWaitingMask"});
       EXPECT_EQ(t.player().levelInfos().nLevel(), 0);
       EXPECT_EQ(t.player().xMiniGameAvailable(), 1);
       EXPECT_EQ(t.Coins(), 500);
       EXPECT_EQ(t.player().miniGamesUnlocked(), std::vector<int>{});
     }},
};

// Joins the shared fixture with a table row as parameter. Each row gets a fresh fixture object,
// and LogInAndClear then sets the common starting point.
class ReplyHandlerTest : public RepliesTest, public ::testing::WithParamInterface<ReplyCase> {};

// Every row goes through these same steps, so a rule that holds for all handlers belongs here and
// not in the rows.
TEST_P(ReplyHandlerTest, TheReplyIsMirroredOrRefused) {
  const ReplyCase& c = GetParam();
  LogInAndClear();
  c.send(*this);
  // Counted before the answer, because several handlers send a follow-up post when the reply
  // arrives. A wrong count or method ends the test, as the answer would then not fit the request.
  ASSERT_EQ(PostCount(), m_nPostsAtStart + 1);
  ASSERT_EQ(MethodOf(PostCount() - 1), c.sMethod);
  Answer(c.sMethod, c.nError, c.sParams);
  // The reply has to be worked through before the checks, which look at its effects.
  Pump();
  c.check(*this);
  // Warnings are allowed, since some cases expect one; a logged error fails any row, whether
  // accepted or refused.
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
  EXPECT_EQ(m_host->CallsStartingWith("ShowErrorPopup"), Strings{}) << "a refusal is no connection error";
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters and digits only, or GoogleTest rejects it.
INSTANTIATE_TEST_SUITE_P(EveryHandler, ReplyHandlerTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReplyCase>& info) { return info.param.sName; });

}  // namespace
}  // namespace replies_testing
