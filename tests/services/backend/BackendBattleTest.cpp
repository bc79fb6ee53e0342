#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/SigningKey.h"
#include "engine/ads/ScriptedAdvertising.h"
#include "services/backend/BackendBattleMethods.h"
#include "tests/services/backend/BackendPlayFixture.h"

namespace {

using backend_testing::PlayedRound;
using backend_testing::Player;
using Type = GameItem::ItemType;

// One round's quest report as the battle flow sends it at the end of a mini-game; the last round
// also carries the battle's entries (mini-game -1).
std::string RoundReport(int nScore, int nGoodActions, bool bRoundWon, int nBattleTotal = -1, bool bBattleWon = false) {
  std::string sEntries;
  const auto add = [&](const char* sType, int nMiniGame, int nValue) {
    sEntries += std::string(sEntries.empty() ? "" : ",") + R"({"questType":")" + sType + R"(","miniGameId":)" +
                std::to_string(nMiniGame) + R"(,"miniGame":")" + (nMiniGame < 0 ? "none" : "BalloonDrill") +
                R"(","nAddValue":)" + std::to_string(nValue) + "}";
  };
  add("goodActionDone", 0, nGoodActions);
  add("pointsWin", 0, nScore);
  add("scoreReached", 0, nScore);
  add("gamePlayed", 0, 1);
  if (bRoundWon) add("gameWin", 0, 1);
  if (nBattleTotal >= 0) {
    add("scoreReached", -1, nBattleTotal);
    add("gamePlayed", -1, 1);
    if (bBattleWon) add("gameWin", -1, 1);
  }
  return R"({"quests":[)" + sEntries + R"(],"bUpdateDailyQuests":"0"})";
}

class BackendBattleTest : public backend_testing::BackendPlayFixture {
 protected:
  BackendBattleTest() {
    m_config.pAdvertKey = m_advertKey;
    Restart();
  }
  // An advert reward paid with the advertising stand-in's token of one more watched advert.
  std::string AdvertBuy(const Player& player, const char* sItemId) {
    const std::string sToken = engine::ScriptedAdvertising::RewardToken(
        m_advertKey.get(), "rewardedVideo", std::to_string(player.nUserId), "reward-" + std::to_string(++m_nAdverts));
    std::string sEscaped;
    for (const char c : sToken) sEscaped += c == '"' ? std::string("\\\"") : std::string(1, c);
    return R"({"sItemId":")" + std::string(sItemId) + R"(","sPaymentData":")" + sEscaped + R"("})";
  }
  std::shared_ptr<const engine::SigningKey> m_advertKey = engine::SigningKey::Generate();
  int m_nAdverts = 0;

  int Energy(const Player& player) { return Held(player, Type::Energy, 0); }
  int Objective(const Player& player, const std::string& sId) {
    for (const backend::BackendScore& objective : accounts().Objectives(player.nUserId))
      if (objective.sId == sId) return objective.nValue;
    return -1;
  }
};

// A whole battle between two players in a gold party, in the order the two devices send it:
// both launches, the host's creation, both joins, three rounds each reported by both players
// with their quest progress, the host's end, both players' party points, then both told.
TEST_F(BackendBattleTest, AnHonestBattleOfTwoPlayersIsPaidOncePerPlayer) {
  const std::int32_t nParty = m_server->schedule().AddParty("party_gold_00", kStart - 10, kStart + 86400);
  const Player host = LogInPlayed("device-A");
  const Player guest = LogInPlayed("device-B");

  Launch(host, 0);
  Launch(guest, 0);
  EXPECT_EQ(Energy(host), 20);
  EXPECT_EQ(Energy(guest), 20);
  const std::int32_t nBattleId = CreateAndJoin(host, &guest, 0);
  ASSERT_GT(nBattleId, 0);

  const PlayedRound rounds[] = {{700, 300, 5}, {200, 600, 2}, {900, 100, 4}};
  int nHostTotal = 0;
  int nGuestTotal = 0;
  for (std::size_t n = 0; n < std::size(rounds); ++n) {
    const PlayedRound& round = rounds[n];
    PlayRound(nBattleId, host, &guest, round);
    nHostTotal += round.nHostScore;
    nGuestTotal += round.nGuestScore;
    const bool bLast = n + 1 == std::size(rounds);
    const qvJsonObjectPtr hostReport =
        Call(host, "quests.checkArrayComplete",
             RoundReport(round.nHostScore, round.nGoodActions, round.nHostScore > round.nGuestScore,
                         bLast ? nHostTotal : -1, true));
    EXPECT_EQ(qvDicTools::GetValueInt32(hostReport, "nError", -1), 0) << n;
    EXPECT_EQ(Error(guest, "quests.checkArrayComplete",
                    RoundReport(round.nGuestScore, round.nGoodActions, round.nGuestScore > round.nHostScore,
                                bLast ? nGuestTotal : -1, false)),
              0)
        << n;
  }
  EXPECT_EQ(Error(host, "battle.endBattle", BattleIdParam("nBattleId", nBattleId)), 0);
  EXPECT_EQ(Error(host, "party.updateScore", R"({"partyId":)" + std::to_string(nParty) + R"(,"addValue":100})"), 0);
  EXPECT_EQ(Error(guest, "party.updateScore", R"({"partyId":)" + std::to_string(nParty) + R"(,"addValue":40})"), 0);

  const qvJsonObjectPtr hostPay = Call(host, "battle.tellBattleEnded", Told(nBattleId, true, true));
  const qvJsonObjectPtr guestPay = Call(guest, "battle.tellBattleEnded", Told(nBattleId, false, true));
  EXPECT_EQ(qvDicTools::GetValueInt32(hostPay, "nError", -1), 0);
  EXPECT_EQ(qvDicTools::GetValueInt32(guestPay, "nError", -1), 0);
  EXPECT_EQ(qvDicTools::GetValueInt32(hostPay, "bonusCurrency", -1), 50);
  EXPECT_EQ(qvDicTools::GetValueInt32(guestPay, "bonusCurrency", -1), 20);
  EXPECT_EQ(Held(host, Type::Currency, kCoins), 2 * backend::BackendBattleMethods::kCoinsVictory);
  EXPECT_EQ(Held(guest, Type::Currency, kCoins), 2 * backend::BackendBattleMethods::kCoinsDefeat);
  EXPECT_EQ(m_server->schedule().Score(nParty, host.nUserId).nScore, 100);
  EXPECT_EQ(m_server->schedule().Score(nParty, guest.nUserId).nScore, 40);
  // The level's objectives counted the battle as the client counts it, up to each goal.
  for (const Player& player : {host, guest}) {
    EXPECT_EQ(Objective(player, "L0_play"), 2);
    EXPECT_EQ(Objective(player, "L0_win"), 1);
    EXPECT_TRUE(accounts().Load(player.nUserId).bLevelComplete);
    EXPECT_EQ(accounts().LoadAdverts(player.nUserId).nBattlesPaid, 1);
  }

  // Once only, and nothing comes back of the energy the battle took.
  for (const Player& player : {host, guest}) {
    EXPECT_EQ(Error(player, "battle.tellBattleEnded", Told(nBattleId, true, true)), 5);
    EXPECT_EQ(Error(player, "user.cancelBattle", R"({"battleType":0})"), 5);
    EXPECT_EQ(Energy(player), 20);
  }
  EXPECT_EQ(Held(host, Type::Currency, kCoins), 100);
  EXPECT_EQ(Held(guest, Type::Currency, kCoins), 40);
}

TEST_F(BackendBattleTest, ABattleAgainstTheBotIsPaidToItsHostAndBringsTheAdvertBack) {
  const Player player = LogInPlayed("device-A");
  ASSERT_EQ(Error(player, "shop.buyItem", AdvertBuy(player, "AdRewardCoins")), 0);
  EXPECT_EQ(Held(player, Type::Currency, kCoins), 100);
  const bool bWins[] = {true, false, true};
  for (const bool bWin : bWins) {
    EXPECT_EQ(Error(player, "shop.buyItem", AdvertBuy(player, "AdRewardCoins")), 5)
        << "three battles before the next advert";
    const std::int32_t nBattleId = PlayBattle(player, nullptr, {{bWin ? 800 : 100, 400}});
    EXPECT_EQ(Error(player, "battle.tellBattleEnded", Told(nBattleId, bWin)), 0);
  }
  EXPECT_EQ(Held(player, Type::Currency, kCoins), 100 + 50 + 20 + 50);
  EXPECT_EQ(Error(player, "shop.buyItem", AdvertBuy(player, "AdRewardCoins")), 0);
  EXPECT_EQ(Error(player, "shop.buyItem", AdvertBuy(player, "AdRewardGems")), 5);
  m_nNow += 12 * 3600 + 1;
  EXPECT_EQ(Error(player, "shop.buyItem", AdvertBuy(player, "AdRewardGems")), 0) << "or half a day later";
}

TEST_F(BackendBattleTest, AFriendlyDuelAndATutorialBattleTakeTheirOwnCharges) {
  const Player host = LogInPlayed("device-A");
  const Player guest = LogInPlayed("device-B");
  const std::int32_t nDuel = PlayBattle(host, &guest, {{500, 100}}, 1);
  EXPECT_EQ(Energy(host), 25);
  EXPECT_EQ(Energy(guest), 25);
  EXPECT_EQ(Error(guest, "battle.tellBattleEnded", Told(nDuel, false)), 0);

  // A competition charge covers a battle the host makes an instructor battle of.
  Launch(host, 0);
  const std::int32_t nTutorial = CreateAndJoin(host, nullptr, 3);
  PlayRound(nTutorial, host, nullptr, {500, 100});
  EXPECT_EQ(Error(host, "battle.tellBattleEnded", Told(nTutorial, true)), 0);
  EXPECT_EQ(Energy(host), 15);

  // A cancelled search gives its charge back, once.
  Launch(guest, 1);
  EXPECT_EQ(Int(guest, "user.cancelBattle", R"({"battleType":1})", "nAdd"), 5);
  EXPECT_EQ(Energy(guest), 25);
}

// The players lose each other during round 2: the host reports its client dropped, the client
// that it became the host; each finishes against a bot in rounds of its own, and each is paid
// for what it played, once.
TEST_F(BackendBattleTest, PlayersWhoLostEachOtherFinishApartAndArePaidOnceEach) {
  const Player host = LogInPlayed("device-A");
  const Player guest = LogInPlayed("device-B");
  const Player stranger = LogInPlayed("device-C");
  Launch(host, 0);
  Launch(guest, 0);
  const std::int32_t nBattleId = CreateAndJoin(host, &guest, 0);
  PlayRound(nBattleId, host, &guest, {500, 300, 2});
  const std::int32_t nSecond = PlayRound(nBattleId, host, nullptr, {400, 0, 1});
  const auto kick = [&](const Player& p, std::int32_t nMiniGame) {
    return Error(p, "battle.kickClient",
                 R"({"nMiniGameId":)" + std::to_string(nMiniGame) + R"(,"nOpponentScore":120})");
  };
  const auto change = [&](const Player& p) {
    return Call(p, "battle.changeServer", R"({"nBattleId":)" + std::to_string(nBattleId) + R"(,"nOpponentScore":90})");
  };
  EXPECT_EQ(kick(stranger, nSecond), 5) << "not its battle";
  EXPECT_EQ(kick(host, 0), 5) << "no round yet";
  EXPECT_EQ(kick(host, nSecond), 0);
  // The host went on at once: its last round was made before the guest changed host.
  PlayRound(nBattleId, host, nullptr, {100, 600, 1});
  EXPECT_EQ(kick(host, nSecond), 5) << "once";
  EXPECT_EQ(qvDicTools::GetValueInt32(change(stranger), "nError", -1), 5);
  const qvJsonObjectPtr changed = change(guest);
  EXPECT_EQ(qvDicTools::GetValueInt32(changed, "nError", -1), 0);
  EXPECT_EQ(qvDicTools::GetValueInt32(changed, "id", -1), nBattleId);
  EXPECT_EQ(qvDicTools::GetValueInt32(changed, "currentMiniGameId", 0), -1);
  EXPECT_EQ(qvDicTools::GetValueInt32(change(guest), "nError", -1), 5) << "one change of host per battle";
  EXPECT_EQ(m_server->battles().LossScore(nBattleId, backend::BackendBattles::kLostClient), 120);
  EXPECT_EQ(m_server->battles().LossScore(nBattleId, backend::BackendBattles::kLostHost), 90);

  // The guest reports the round it was in, then plays the last one as a host, against a bot;
  // it never saw the host's last round.
  Report(guest, nBattleId, nSecond, 250, 1);
  PlayRound(nBattleId, guest, nullptr, {300, 200, 1});
  EXPECT_EQ(Error(host, "battle.endBattle", BattleIdParam("nBattleId", nBattleId)), 0);
  EXPECT_EQ(Error(guest, "battle.endBattle", BattleIdParam("nBattleId", nBattleId)), 0);
  for (const Player* player : {&host, &guest}) {
    EXPECT_EQ(Error(*player, "battle.tellBattleEnded", Told(nBattleId, false)), 0) << player->nUserId;
    EXPECT_EQ(Error(*player, "battle.tellBattleEnded", Told(nBattleId, false)), 5) << player->nUserId;
  }
  EXPECT_EQ(kick(host, nSecond), 5) << "the battle is over";
}

}  // namespace
