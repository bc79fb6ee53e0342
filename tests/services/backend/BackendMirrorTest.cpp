/*
 * Checks that the account a real client holds in PlayerData agrees with the one the server keeps.
 * Tests change one side, through client calls or directly in the server's store, then compare,
 * often after another login, since that is what brings server-side changes to the phone. Calls run
 * inside the device's own context and wait for a reply of the named method, whatever its error, so
 * the error code is checked separately where it matters. Failure cases look at the recorded host
 * calls or at values that must stay as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/services/backend/BackendMirrorFixture.h"
#include "toolkit/json/qvJSON.h"

namespace {

using backend_testing::MirrorDevice;

// The account mirror of real clients against the stand-in.
class BackendMirrorTest : public backend_testing::BackendMirrorFixture {};
using Type = GameItem::ItemType;

// Items are addressed by type and integer index, so the currency enum is cast once here.
constexpr int kGems = static_cast<int>(GameItem::Currency::Real);
constexpr int kCoins = static_cast<int>(GameItem::Currency::Virtual);

// Covers first login, restart and a second phone in one run, because each part needs the account
// id from the one before.
TEST_F(BackendMirrorTest, AFreshInstallMirrorsItsAccountAndARestartFindsTheSameOne) {
  MirrorDevice& phone = AddDevice("device-A");
  ASSERT_TRUE(LogIn(phone));
  const int nUserId = In(phone, [](PlayerData& p) { return p.nPlayerId(); });
  ASSERT_GT(nUserId, 0);
  EXPECT_TRUE(In(phone, [](PlayerData& p) { return p.bIsNewPlayer(); }));
  EXPECT_EQ(In(phone, [](PlayerData& p) { return p.maxEnergy(); }), 30);
  EXPECT_EQ(In(phone, [](PlayerData& p) { return p.sCurrentTutorial(); }), "TUTO2_000");

  // The server's account moves on while the phone is off.
  accounts().AddItem(nUserId, Type::Currency, kGems, GameItem::ItemSource::DevGift, 120);
  // Written straight to the server, so the phone cannot know of it before its next login.
  accounts().SetMiniGameLevel(nUserId, 1, 2);
  m_server->database().SetName(nUserId, "Ann");
  // Clears the phone's scene and its bdd pointer, while the preference store stays in the fixture
  // under "device-A" for the next device of that name.
  PowerOff(phone);

  MirrorDevice& restarted = AddDevice("device-A");
  // Read before LogIn, so the id can only come from the preferences loaded when the device was
  // added.
  EXPECT_EQ(In(restarted, [](PlayerData& p) { return p.nPlayerId(); }), nUserId) << "the stored id is sent again";
  ASSERT_TRUE(LogIn(restarted));
  EXPECT_EQ(In(restarted, [](PlayerData& p) { return p.nPlayerId(); }), nUserId);
  // The three changes made while the phone was off, 120 gems, level 2 and the name, must all
  // arrive with this one login.
  EXPECT_EQ(In(restarted, [](PlayerData& p) { return p.inventory().GetItemValue(Type::Currency, kGems); }), 120);
  EXPECT_EQ(In(restarted, [](PlayerData& p) { return p.miniGameDatas()[1].nLevel; }), 2);
  EXPECT_EQ(In(restarted, [](PlayerData& p) { return p.playerName(); }), "Ann");
  EXPECT_EQ(In(restarted, [](PlayerData& p) { return p.sFriendCode(); }),
            m_server->database().FindAccount(nUserId)->sFriendCode);

  // Another phone is another account, whatever user id it claims.
  MirrorDevice& other = AddDevice("device-B");
  // A different device id means an empty preference store, so this phone starts with nothing of
  // the first one's.
  ASSERT_TRUE(LogIn(other));
  EXPECT_NE(In(other, [](PlayerData& p) { return p.nPlayerId(); }), nUserId);
}

}  // namespace

namespace {

// One round's quest events, as the battle sends them at the end of a mini-game.
qvJsonListPtr RoundEvents(int nMiniGame, const char* sMiniGame, bool bWin) {
  // Builds the list for one round: a win gives gamePlayed and gameWin, a loss only gamePlayed,
  // each adding 1.
  auto list = qvMakeJsonList();
  for (const auto& [sType, bSend] : {std::pair{"gamePlayed", true}, std::pair{"gameWin", bWin}}) {
    if (!bSend) continue;
    auto event = qvMakeJsonObject();
    event->Set("questType", sType);
    event->Set("miniGameId", nMiniGame);
    event->Set("miniGame", sMiniGame);
    event->Set("nAddValue", 1);
    list->emplace_back(event);
  }
  return list;
}

// Plays three rounds through the client, checks the server's totals, reports the end twice to see
// that it pays once, then logs in again and checks the phone against the same numbers.
TEST_F(BackendMirrorTest, ABotBattlesReportsChangeTheServersAccountAndTheNextLoginMirrorsIt) {
  MirrorDevice& phone = AddDevice("device-A");
  ASSERT_TRUE(LogIn(phone));
  const int nUserId = In(phone, [](PlayerData& p) { return p.nPlayerId(); });
  ASSERT_TRUE(In(phone, [](PlayerData& p) { return p.IsNewMiniGameWithTutorial(); })) << "rules not seen yet";

  // The instructor battle, in the order the battle flow reports it.
  ASSERT_TRUE(Call(phone, "user.useEnergy", [](NetworkBDDManager& m) { m.UseEnergy(3); }));
  // The reply holds the battle id that the later reports must name, so the order of these calls
  // cannot be changed.
  ASSERT_TRUE(Call(phone, "battle.createBattle", [](NetworkBDDManager& m) { m.CreateBattle(3); }));
  const int nBattleId = phone.LastInt("battle.createBattle", "id");
  ASSERT_TRUE(Call(phone, "battle.joinBattle", [&](NetworkBDDManager& m) { m.JoinBattle(nBattleId); }));
  // Two wins and one loss: 3 played, 2 won and a best score of 900, the numbers expected further
  // down.
  const int kRounds[][2] = {{700, 300}, {450, 600}, {900, 100}};  // player, bot
  for (const auto& [nScore, nBotScore] : kRounds) {
    ASSERT_TRUE(
        Call(phone, "battle.createMiniGame", [&](NetworkBDDManager& m) { m.CreateMiniGame(nBattleId, 0, 0, 0); }));
    // A new id for each round; both scores have to go to the mini-game just created.
    const int nMiniGameId = phone.LastInt("battle.createMiniGame", "id");
    ASSERT_TRUE(Call(phone, "battle.setScoreAndStats", [&](NetworkBDDManager& m) {
      // Value 5 under key 0 in each of three rounds gives the total of 15 read back after the
      // login.
      m.SetMiniGameScoreAndStats(nBattleId, nMiniGameId, nScore, {{0, 5}, {1, 1}});
    }));
    ASSERT_TRUE(Call(phone, "battle.setScore",
                     [&](NetworkBDDManager& m) { m.SetMiniGameScore(nBattleId, nMiniGameId, nBotScore, true); }));
    // The win flag follows the scores: true for 700 to 300, false for 450 to 600, true for 900 to
    // 100.
    ASSERT_TRUE(Call(phone, "quests.checkArrayComplete", [&](NetworkBDDManager& m) {
      m.CheckQuestsArrayComplete(RoundEvents(0, "BalloonDrill", nScore > nBotScore), true);
    }));
  }
  ASSERT_TRUE(Call(phone, "battle.endBattle", [&](NetworkBDDManager& m) { m.SetBattleEnded(nBattleId); }));
  ASSERT_TRUE(Call(phone, "battle.tellBattleEnded",
                   [&](NetworkBDDManager& m) { m.TellBattleEnded(nBattleId, true, false, false); }));
  // Call accepts a reply with any error, so this pass over the "method:nError" strings is what
  // shows that each request so far succeeded.
  for (const std::string& reply : phone.replies) EXPECT_EQ(reply.substr(reply.find(':')), ":0") << reply;

  // The server's account.
  EXPECT_EQ(accounts().ItemTotal(nUserId, Type::Currency, kCoins), backend::BackendBattleMethods::kCoinsVictory);
  const qvJsonObjectPtr stats = accounts().MiniGameStats(nUserId, 0);
  EXPECT_EQ(qvDicTools::GetValueInt32(stats, "gamePlayed", 0), 3);
  EXPECT_EQ(qvDicTools::GetValueInt32(stats, "gameWon", 0), 2);
  EXPECT_EQ(qvDicTools::GetValueInt32(stats, "bestScoreNormal", 0), 900);
  const auto objectives = accounts().Objectives(nUserId);
  // Must stop the test on failure, since both entries are indexed next.
  ASSERT_EQ(objectives.size(), 2u);
  // Counted up to each goal (two games played, one won), as the client counts them.
  EXPECT_EQ(objectives[0].nValue, 2) << objectives[0].sId;
  EXPECT_EQ(objectives[1].nValue, 1) << objectives[1].sId;
  // A second report of the same battle pays nothing more.
  ASSERT_TRUE(Call(phone, "battle.tellBattleEnded",
                   [&](NetworkBDDManager& m) { m.TellBattleEnded(nBattleId, true, false, false); }));
  // The repeat is answered with error 5, and the coin total checked next must be the same as after
  // the first report.
  EXPECT_EQ(LastReply(phone), "battle.tellBattleEnded:5");
  EXPECT_EQ(accounts().ItemTotal(nUserId, Type::Currency, kCoins), backend::BackendBattleMethods::kCoinsVictory);

  // The next login mirrors it, rules tutorial included.
  ASSERT_TRUE(LogIn(phone));
  // The phone's copy of the victory coins; the server's side was compared with kCoinsVictory
  // above.
  EXPECT_EQ(In(phone, [](PlayerData& p) { return p.inventory().GetItemValue(Type::Currency, kCoins); }), 50);
  EXPECT_EQ(In(phone,
               [](PlayerData& p) {
                 return p.miniGameStats()[0]->GetGloablStatsValue(MiniGameStats::MiniGameGlobalStats::gamePlayed);
               }),
            3);
  EXPECT_EQ(In(phone,
               [](PlayerData& p) {
                 return p.miniGameStats()[0]->GetMiniGameStatsValue(0, MiniGameStats::MiniGameStatType::total);
               }),
            15);
  EXPECT_FALSE(In(phone, [](PlayerData& p) { return p.IsNewMiniGameWithTutorial(); }));
  // Looks at bit 0 alone, mini-game 0 being the only one played here.
  EXPECT_EQ(In(phone, [](PlayerData& p) { return p.xMiniGameTutoDone() & 1; }), 1);
  EXPECT_TRUE(In(phone, [](PlayerData& p) { return p.levelInfos().bLevelComplete(); }));
  // Three games were played, but the count stops at the goal of 2 on the phone as on the server.
  EXPECT_EQ(In(phone, [](PlayerData& p) { return p.levelInfos().currentObjective().at(0).nCurrentScore(); }), 2);
}

}  // namespace

namespace {

// Two refusals with different popups: error 7 during maintenance shows popup 2, error 4 for a
// version that is too old shows popup 1.
TEST_F(BackendMirrorTest, MaintenanceAndAnObsoleteVersionReachTheErrorPopup) {
  MirrorDevice& phone = AddDevice("device-A");
  ASSERT_TRUE(LogIn(phone));
  // Set on the running server, after the login, so that the refusal meets a phone that already has
  // a session.
  m_server->config().bMaintenance = true;
  ASSERT_TRUE(Call(phone, "user.useEnergy", [](NetworkBDDManager& m) { m.UseEnergy(0); }));
  EXPECT_EQ(LastReply(phone), "user.useEnergy:7");
  EXPECT_EQ(phone.host->CallsStartingWith("ShowErrorPopup"), (std::vector<std::string>{"ShowErrorPopup:2"}));
  EXPECT_EQ(phone.host->m_sStateName, "GameWaitState");
  // Switched off again so that the second phone is refused for its version and not for
  // maintenance.
  m_server->config().bMaintenance = false;

  m_server->config().nMinimumVersion = 18;
  MirrorDevice& old = AddDevice("device-B");
  // Uses Call and not LogIn, which would go on to wait for a ready account that this refusal must
  // prevent.
  ASSERT_TRUE(Call(old, "user.login", [](NetworkBDDManager& m) { m.UserLogin(); }));
  EXPECT_EQ(LastReply(old), "user.login:4");
  EXPECT_EQ(old.host->CallsStartingWith("ShowErrorPopup"), (std::vector<std::string>{"ShowErrorPopup:1"}));
  EXPECT_EQ(old.host->CallsStartingWith("ResetBattle").size(), 1u);
  EXPECT_FALSE(In(old, [](PlayerData& p) { return p.isReady(); }));
}

TEST_F(BackendMirrorTest, ADuelRequestReachesTheOthersPollAndBothGoOnToMatchMaking) {
  MirrorDevice& host = AddDevice("device-A");
  // The first reference stays valid when this device is added, because the fixture's vector holds
  // pointers to the devices.
  MirrorDevice& guest = AddDevice("device-B");
  ASSERT_TRUE(LogIn(host));
  ASSERT_TRUE(LogIn(guest));
  const int nHostId = In(host, [](PlayerData& p) { return p.nPlayerId(); });
  const int nGuestId = In(guest, [](PlayerData& p) { return p.nPlayerId(); });

  ASSERT_TRUE(Call(host, "message.sendDuelRequest", [&](NetworkBDDManager& m) { m.RequestDuel(nGuestId); }));
  const int nDuelId = host.LastInt("message.sendDuelRequest", "nDuelId");
  ASSERT_GT(nDuelId, 0);
  // The recorded text is friendly flag, duel id, opponent id; the true flag prints as 1.
  EXPECT_EQ(host.host->CallsStartingWith("SetDuelInfo"),
            (std::vector<std::string>{"SetDuelInfo:1," + std::to_string(nDuelId) + "," + std::to_string(nGuestId)}));
  EXPECT_EQ(host.host->CallsStartingWith("LaunchMatchMaking").size(), 1u);

  // The guest's own 15-second poll brings the invitation.
  ASSERT_TRUE(RunUntil(
      [&] { return In(guest, [](PlayerData& p) { return p.duelsList() && !p.duelsList()->empty(); }); }, 3000));
  // Taken from the guest's mirrored account and not from the raw reply, so it also shows that the
  // handler stored the invitation.
  const qvJsonObjectPtr duel = In(guest, [](PlayerData& p) { return p.duelsList()->front().AsObject(); });
  ASSERT_NE(duel, nullptr);
  EXPECT_EQ(qvDicTools::GetValueInt32(duel, "nDuelId", -1), nDuelId);
  EXPECT_EQ(qvDicTools::GetValueInt32(duel, "nHostId", -1), nHostId);

  ASSERT_TRUE(Call(guest, "message.sendDuelAnswer", [&](NetworkBDDManager& m) { m.AnswerDuel(nDuelId, true); }));
  EXPECT_EQ(LastReply(guest), "message.sendDuelAnswer:0");
  // Answered: the invitation no longer waits in the guest's polls.
  const std::size_t nPolls =
      std::count(guest.replies.begin(), guest.replies.end(), "user.updateSituationAndCheckChange:0");
  // Waits for one more successful poll than before. Without it lastParams could still hold the
  // poll that delivered the invitation.
  ASSERT_TRUE(RunUntil(
      [&] {
        return static_cast<std::size_t>(std::count(guest.replies.begin(), guest.replies.end(),
                                                   "user.updateSituationAndCheckChange:0")) > nPolls;
      },
      3000));
  // With no duel waiting the key is left out altogether, so a null result is expected and not an
  // empty list.
  EXPECT_EQ(guest.lastParams["user.updateSituationAndCheckChange"]->Find("duels"), nullptr);
}

// A failed poll brings no offer and no timer, and that absence must not be mirrored as an empty
// offer or a timer of zero.
TEST_F(BackendMirrorTest, ARefusedPollKeepsTheSpecialOfferAndTheQuestTimer) {
  MirrorDevice& phone = AddDevice("device-A");
  ASSERT_TRUE(LogIn(phone));
  const std::string sOffer = In(phone, [](PlayerData& p) { return p.playerShopData().sAvailableBundlePack(); });
  const float fQuestTimer = In(phone, [](PlayerData& p) { return p.questRefreshTimer(); });
  // Both values must be set beforehand, or a poll that wiped them would go unnoticed.
  ASSERT_EQ(sOffer, "StarterPackBundle0");
  ASSERT_GT(fQuestTimer, 0.0f);

  // The next three requests are answered with status 500 in place of a real reply.
  m_server->faults().nHttpErrors = 3;
  ASSERT_TRUE(Call(phone, "user.useEnergy", [](NetworkBDDManager& m) { m.UseEnergy(0); }));
  ASSERT_EQ(LastReply(phone), "user.useEnergy:1");
  ASSERT_TRUE(Call(phone, "user.updateSituationAndCheckChange",
                   [](NetworkBDDManager& m) { m.UpdateSituationAndCheckChange(); }));
  EXPECT_EQ(LastReply(phone), "user.updateSituationAndCheckChange:1") << "refused in failed mode";
  EXPECT_EQ(In(phone, [](PlayerData& p) { return p.playerShopData().sAvailableBundlePack(); }), sOffer);
  // Compared exactly, so the timer may be neither reset nor counted down during the frames run
  // since it was read.
  EXPECT_EQ(In(phone, [](PlayerData& p) { return p.questRefreshTimer(); }), fQuestTimer);
}

}  // namespace

namespace {

// Buys energy with gems while energy is unlimited, when a client could be tempted to skip the
// booking, and compares both balances with the server's.
TEST_F(BackendMirrorTest, ARewardInUnlimitedModeIsBookedOnThePhoneAsOnTheServer) {
  MirrorDevice& phone = AddDevice("device-A");
  ASSERT_TRUE(LogIn(phone));
  const int nUserId = In(phone, [](PlayerData& p) { return p.nPlayerId(); });
  accounts().AddItem(nUserId, Type::Currency, kGems, GameItem::ItemSource::DevGift, 5);
  // The gems were added on the server only; this second login brings them to the phone before it
  // buys.
  ASSERT_TRUE(LogIn(phone));
  // The precondition of the whole test: without unlimited mode the purchase would take the
  // ordinary path.
  ASSERT_TRUE(In(phone, [](PlayerData& p) { return p.IsUnlimitedEnergyGame(); })) << "the tutorial runs";

  ASSERT_TRUE(Call(phone, "shop.buyItem", [](NetworkBDDManager& m) { m.ShopBuyItem("EnergyPacks1", "", "", ""); }));
  ASSERT_EQ(LastReply(phone), "shop.buyItem:0");
  // Checks what was bought and what paid for it, since either side could be booked on one end
  // only.
  for (const auto& [eType, nIndex] : {std::pair{Type::Energy, 0}, std::pair{Type::Currency, kGems}}) {
    EXPECT_EQ(In(phone, [&](PlayerData& p) { return p.inventory().GetItemValue(eType, nIndex); }),
              accounts().ItemTotal(nUserId, eType, nIndex))
        << static_cast<int>(eType);
  }
  // Equal balances could both be wrong, so the energy is also pinned to a number. It lies above
  // the maximum of 30 that a fresh account has, so the purchase is not cut off there.
  EXPECT_EQ(accounts().ItemTotal(nUserId, Type::Energy, 0), 40);
}

}  // namespace
