/*
 * Checks that the server alone decides what an account owns: prices, energy, jokers, levels and
 * refunds. Requests go through the client with Call, while Give, Held and accounts() set up and
 * read the stored account directly, so a reply can be compared with what was really booked. Time
 * is m_nNow, which the tests move by hand. Error 1 marks parameters of the wrong type, 5 a request
 * that is refused, and 6 too little currency or energy.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "account/design/MiniGameLevels.h"
#include "services/backend/BackendFreshAccount.h"
#include "tests/services/backend/BackendLoopbackFixture.h"
#include "toolkit/json/qvJSON.h"

namespace {

using backend_testing::BackendLoopbackFixture;
using backend_testing::LoopbackReply;
using Type = GameItem::ItemType;
using Manager = NetworkBDDManager;

// Second part of the key for an item: Type::Currency with 0 or 1 selects one of the two purses.
constexpr int kGems = 0;
constexpr int kCoins = 1;

class BackendEconomyTest : public BackendLoopbackFixture {};

TEST_F(BackendEconomyTest, AFreshAccountIsStoredAndTheLoginIsBuiltFromIt) {
  const LoopbackReply login = LogIn();
  EXPECT_EQ(login.Text("sInventory"), backend::BackendFreshAccount::sInventory);
  EXPECT_EQ(login.Text("sMinigame"), backend::BackendFreshAccount::sMinigame);
  EXPECT_EQ(login.Text("sUserDatas"), backend::BackendFreshAccount::sUserDatas);
  EXPECT_NE(login.Text("sUserDatas").find("nEnergyMax:30"), std::string::npos);
  EXPECT_EQ(login.Int("lastUpdate"), static_cast<int>(kStart));
  EXPECT_EQ(login.Int("questsRemainTime"), 3600);

  // What the account gains is what the next login gives back.
  Give(Type::Currency, kGems, 120);
  m_nNow += 600;
  const LoopbackReply again = LogIn();
  EXPECT_EQ(again.Int("nUserId"), login.Int("nUserId"));
  EXPECT_NE(again.Text("sInventory"), login.Text("sInventory"));
  EXPECT_EQ(Held(Type::Currency, kGems), 120);
  // 600 seconds have passed, so 3600 has gone down to 3000. A login that restarted the period
  // would show 3600 again.
  EXPECT_EQ(again.Int("questsRemainTime"), 3000) << "the renewal time is the server's, not restarted by a login";
  const auto offer = qvDicTools::GetValueDictionary(again.params, "userShopSpecialOffer");
  EXPECT_EQ(qvDicTools::GetValueString(offer, "sBundleId", ""), "StarterPackBundle0");
  EXPECT_EQ(qvDicTools::GetValueInt32(offer, "RemainTime", 0), -1);

  // The rotation is the account's own.
  backend::BackendEconomy economy = accounts().Load(m_nUserId);
  // Only one of the shop's lists is changed. The other must still hold its fresh-account value
  // below, so a stored list does not disturb its neighbour.
  economy.sShopBlasons = "bls_020|bls_021";
  accounts().Save(m_nUserId, economy);
  const auto shop = qvDicTools::GetValueDictionary(LogIn().params, "userShop");
  EXPECT_EQ(qvDicTools::GetValueString(shop, "sBlasonsId", ""), "bls_020|bls_021");
  EXPECT_EQ(qvDicTools::GetValueString(shop, "sEmoticonesId", ""), backend::BackendFreshAccount::sShopEmoticones);
}

TEST_F(BackendEconomyTest, AChangeOfNameIsPaidOnTheServerOrRefusedWithTheInventory) {
  LogIn();
  // The change costs 100: it leaves 50 of the 150, which is too little for the second change.
  Give(Type::Currency, kGems, 150);
  const LoopbackReply paid = Call([](Manager& m) { m.UserChangeName("Bob"); });
  EXPECT_EQ(paid.nError, 0);
  EXPECT_EQ(paid.Text("sPlayerName"), "Bob");
  EXPECT_EQ(Held(Type::Currency, kGems), 50);

  const LoopbackReply refused = Call([](Manager& m) { m.UserChangeName("Carl"); });
  EXPECT_EQ(refused.nError, 6);
  EXPECT_EQ(Held(Type::Currency, kGems), 50) << "nothing taken";
  const LoopbackReply login = LogIn();
  // A refusal carries the inventory in the same form as a login.
  EXPECT_EQ(refused.Text("sInventory"), login.Text("sInventory"));
  EXPECT_EQ(login.Text("sPlayerName"), "Bob");
}

TEST_F(BackendEconomyTest, AnUpgradeCostsTheNextLevelsPriceAndStopsAtTheTop) {
  LogIn();
  constexpr int kGame = 2;
  MiniGameLevels::Init();
  const auto& levels = MiniGameLevels::GetLevels(kGame);
  ASSERT_GE(levels.size(), 2u) << "the device reads the same table as the server";
  // A fresh account is at level 0, so the price that counts is that of entry 1, the level being
  // bought.
  const int nPrice = levels[1].nPrice;
  ASSERT_GT(nPrice, 0);

  const LoopbackReply poor = Call([](Manager& m) { m.UpgradeMiniGame(kGame); });
  EXPECT_EQ(poor.nError, 6);
  EXPECT_NE(poor.Text("sInventory"), "<absent>");

  // Exactly the price, so the purse must end at 0. A charge taken from any other level's entry
  // would most likely miss it.
  Give(Type::Currency, kCoins, nPrice);
  const LoopbackReply paid = Call([](Manager& m) { m.UpgradeMiniGame(kGame); });
  EXPECT_EQ(paid.nError, 0);
  EXPECT_EQ(paid.Int("nMiniGameId"), kGame);
  EXPECT_EQ(paid.Int("nLevel"), 1);
  EXPECT_EQ(paid.Int("nCurrencyCost"), nPrice);
  EXPECT_EQ(Held(Type::Currency, kCoins), 0);
  EXPECT_NE(LogIn().Text("sMinigame").find("2:1"), std::string::npos);

  // Puts the game on the last entry of the table. There is no next level to price, so the answer
  // is 5 and not 6, and the million coins stay.
  accounts().SetMiniGameLevel(m_nUserId, kGame, static_cast<int>(levels.size()) - 1);
  Give(Type::Currency, kCoins, 1000000);
  EXPECT_EQ(Call([](Manager& m) { m.UpgradeMiniGame(kGame); }).nError, 5);
  EXPECT_EQ(Held(Type::Currency, kCoins), 1000000);
}

// Asks for one of joker 0 and three of joker 1. The request succeeds although the count stops at
// 0, and joker 2, for which none was asked, keeps its one.
TEST_F(BackendEconomyTest, JokersAreTakenButNeverBelowZero) {
  LogIn();
  EXPECT_EQ(Call([](Manager& m) { m.UseJoker({1, 3, 0}, 1, 0); }).nError, 0);
  EXPECT_EQ(Held(Type::Joker, 0), 0);
  EXPECT_EQ(Held(Type::Joker, 1), 0);
  EXPECT_EQ(Held(Type::Joker, 2), 1);
}

TEST_F(BackendEconomyTest, ClientWritesOfItemsAndLevelsAreDenied) {
  LogIn();
  Give(Type::Currency, kGems, 10);
  EXPECT_EQ(Call([](Manager& m) { m.BagSetItem(1, 0, {5000}); }).nError, 5);
  EXPECT_EQ(Call([](Manager& m) { m.ChangeLevel(12); }).nError, 5);
  EXPECT_EQ(Held(Type::Currency, kGems), 10);
}

// Energy: the server's clock and cap.
class BackendEnergyTest : public BackendLoopbackFixture {
 protected:
  // The tutorial is ended because its steps make battles free, which would hide the costs these
  // tests measure.
  void SetUp() override {
    LogIn();
    EndTutorial();
  }
  int Energy() { return Held(Type::Energy, 0); }
  LoopbackReply Use(int battleType) {
    return Call([battleType](Manager& m) { m.UseEnergy(battleType); });
  }
  // Returns what the server granted, which can be less than nAdd: asking for 30 with nothing due
  // gives 0 and is still no error.
  int Add(int nAdd) {
    const LoopbackReply reply = Call([nAdd](Manager& m) { m.AddEnergy(nAdd, GameItem::ItemSource::Time, true); });
    EXPECT_EQ(reply.nError, 0);
    EXPECT_EQ(reply.Int("eSource"), 10);
    return reply.Int("nAdd");
  }
};

TEST_F(BackendEnergyTest, EachBattleTypeCostsWhatTheGameSays) {
  // An instructor battle is free only on a tutorial step: after the tutorial it is an ordinary one.
  const struct {
    int battleType;
    int nCost;
  } cases[] = {{0, 10}, {2, 10}, {1, 5}, {3, 10}};
  for (const auto& c : cases) {
    // Fills the bar before each case. The four costs add up to 35, more than the 30 it holds, so
    // without this the last battle would be refused.
    Give(Type::Energy, 0, 30 - Energy());
    const int nBefore = Energy();
    const LoopbackReply reply = Use(c.battleType);
    EXPECT_EQ(reply.nError, 0) << c.battleType;
    EXPECT_EQ(reply.Int("nUsedLifeCount"), c.nCost) << c.battleType;
    EXPECT_EQ(Energy(), nBefore - c.nCost) << c.battleType;
  }
  EXPECT_EQ(Use(4).nError, 5) << "no such battle type";
}

TEST_F(BackendEnergyTest, OnlyATutorialStepTheServerKnowsAndTheUnlimitedPackMakeBattlesFree) {
  const int kKidPack = static_cast<int>(GameItem::CustoType::KidPack);
  const struct {
    const char* sWhat;
    const char* sTutoId;
    int nKidPacks;
    int nCost;
  } cases[] = {
      {"a step of the first-time tutorial", "TUTO2_001", 0, 0},
      {"the tutorial over", "", 0, 10},
      {"a step the server's table does not have", "TUTO_FREE", 0, 10},
      {"the unlimited-energy pack", "", 1, 0},
  };
  for (const auto& c : cases) {
    backend::BackendEconomy economy = accounts().Load(m_nUserId);
    // The step is written straight into the stored account, because what the server has on record
    // decides whether a battle is free.
    economy.sTutoId = c.sTutoId;
    accounts().Save(m_nUserId, economy);
    // Gives the difference to what is already held, so the account has exactly the number of packs
    // the case names.
    Give(Type::Custom, kKidPack, c.nKidPacks - Held(Type::Custom, kKidPack));
    Give(Type::Energy, 0, 30 - Energy());
    EXPECT_EQ(Use(0).Int("nUsedLifeCount"), c.nCost) << c.sWhat;
    EXPECT_EQ(Energy(), 30 - c.nCost) << c.sWhat;
  }
}

TEST_F(BackendEnergyTest, EnergyOwedByTheClockIsBookedBeforeASpend) {
  Use(0);  // 20 left, the count starts now
  // A hundred periods of 300 seconds, far more than the ten needed to refill from 20 to 30.
  m_nNow += 100 * 300;
  // The bar was full after ten periods: the spend takes from a full bar, and the count starts
  // again from the spend, so the idle time is not owed a second time.
  EXPECT_EQ(Use(0).Int("nUsedLifeCount"), 10);
  EXPECT_EQ(Energy(), 20);
  // Nothing is due yet, since the count restarted at the spend. One period later exactly one point
  // is.
  EXPECT_EQ(Add(30), 0);
  m_nNow += 300;
  EXPECT_EQ(Add(30), 1);
  EXPECT_EQ(Energy(), 21);
}

TEST_F(BackendEnergyTest, TooLittleEnergyIsLackOfCurrencyWithTheInventory) {
  // Leaves 4 of 30, one short of the 5 that battle type 1 costs.
  accounts().Spend(m_nUserId, Type::Energy, 0, 26);
  const LoopbackReply refused = Use(1);
  EXPECT_EQ(refused.nError, 6);
  EXPECT_EQ(refused.Text("sInventory"), accounts().Inventory(m_nUserId));
  EXPECT_EQ(Energy(), 4);
}

// Follows the energy clock step by step, so each amount depends on the time and the grants before
// it. A point is due after a full 300 seconds, a grant is limited by what was asked and by the cap
// of 30, and a started period is not lost when a point is paid.
TEST_F(BackendEnergyTest, EnergyIsNeverGrantedAheadOfTheServerClock) {
  EXPECT_EQ(Add(30), 0) << "a full bar gains nothing";
  Use(0);
  Use(0);  // 10 left, the count started now
  EXPECT_EQ(Add(30), 0);
  m_nNow += 299;
  EXPECT_EQ(Add(1), 0);
  m_nNow += 1;
  EXPECT_EQ(Add(30), 1);
  EXPECT_EQ(Add(30), 0) << "that point was paid";
  // 750 seconds make two points and leave 150 seconds over. The next two requests take one point
  // each.
  m_nNow += 2 * 300 + 150;
  EXPECT_EQ(Add(1), 1) << "never more than asked";
  EXPECT_EQ(Add(30), 1) << "the other point due, the part of a period kept";
  // The 150 seconds kept from before and these 150 complete another period.
  m_nNow += 150;
  EXPECT_EQ(Add(30), 1);
  // 10 left after the two battles, plus the four single points granted since.
  EXPECT_EQ(Energy(), 14);

  m_nNow -= 3600;  // the server's clock moved back
  EXPECT_EQ(Add(30), 0);
  // Undoes the step back and adds a hundred periods. Far more than 16 points are due, but from 14
  // the bar takes only 16.
  m_nNow += 3600 + 100 * 300;
  EXPECT_EQ(Add(30), 16) << "up to the cap only";
  EXPECT_EQ(Energy(), 30);
  m_nNow += 10 * 300;
  Use(0);
  EXPECT_EQ(Add(30), 0) << "time spent full earns nothing";
}

// A charge can be given back once, and only while no battle has been created from it. Creating the
// battle uses the charge up, so cancelling afterwards is refused and the energy stays at 20.
TEST_F(BackendEnergyTest, ACancelledBattleGivesBackWhatItsUseCharged) {
  EXPECT_EQ(Use(1).Int("nUsedLifeCount"), 5);
  LoopbackReply refund = Call([](Manager& m) { m.CancelBattle(1); });
  EXPECT_EQ(refund.nError, 0);
  EXPECT_EQ(refund.Int("nAdd"), 5);
  EXPECT_EQ(refund.Int("eSource"), 0);
  EXPECT_EQ(Energy(), 30);
  EXPECT_EQ(Call([](Manager& m) { m.CancelBattle(1); }).nError, 5) << "refunded once";

  Use(0);
  EXPECT_EQ(Call([](Manager& m) { m.CreateBattle(0); }).nError, 0);
  EXPECT_EQ(Call([](Manager& m) { m.CancelBattle(0); }).nError, 5) << "the battle was created";
  EXPECT_EQ(Energy(), 20);
}

}  // namespace

namespace {

TEST_F(BackendEconomyTest, AScoreReplyCarriesTheAccountsMiniGames) {
  LogIn();
  backend::BackendEconomy economy = accounts().Load(m_nUserId);
  // The mask is stored directly, so the score reply can only match if it is read from the account.
  economy.xAvailableGame = 0b1011;
  accounts().Save(m_nUserId, economy);
  const int nBattleId = PlayBotBattle();
  EXPECT_EQ(Call([&](Manager& m) { m.SetMiniGameScore(nBattleId, 1, 500, true); }).Int("xAvailableGame"), 0b1011);
}

}  // namespace

namespace {

TEST_F(BackendEconomyTest, MalformedParametersAreRefusedAndChangeNothing) {
  LogIn();
  Give(Type::Currency, kGems, 500);
  const std::string sBefore = accounts().Inventory(m_nUserId);
  // Parameters of the wrong type give 1, as does a quest id too large for 32 bits. Values of the
  // right type that name nothing usable, such as game 99 or an empty item, give 5. The two quest
  // checks accept what they do not recognise and answer 0.
  const struct {
    const char* sMethod;
    const char* sParams;
    int nError;
  } cases[] = {
      {"user.useEnergy", R"({"battleType":"two"})", 1},
      {"user.addEnergy", R"({"nAdd":"lots"})", 1},
      {"user.useJoker", R"({"jokerUse":["a","b"]})", 1},
      {"user.changeName", R"({"sName":{"a":1}})", 1},
      {"minigame.upgrade", R"({"nMiniGame":99})", 5},
      {"quests.claimReward", R"({"nQuestId":12345678901})", 1},
      {"quests.checkArrayComplete", R"({"quests":7,"bUpdateDailyQuests":"1"})", 0},
      {"quests.checkComplete", R"({"questType":"noSuchType","miniGame":"none","nAddValue":3})", 0},
      {"progression.claimLevelWin", R"({"nLevel":"zero"})", 1},
      {"party.updateScore", R"({"partyId":"one","addValue":5})", 1},
      {"party.getRanking", R"({"partyId":[1]})", 1},
      {"shop.buyItem", R"({"sItemId":"","sPaymentData":""})", 5},
  };
  for (const auto& c : cases) {
    // Sent as raw text to the dispatcher, because the client's typed methods could not produce
    // most of these values.
    const auto reply = qvJSON::Deserialize(m_server->dispatcher().Dispatch(std::string(R"({"sMethod":")") + c.sMethod +
                                                                               R"(","oParams":)" + c.sParams + "}",
                                                                           m_sSession))
                           .AsObject();
    ASSERT_NE(reply, nullptr) << c.sMethod;
    EXPECT_EQ(*reply->Find("nError")->AsInteger(), c.nError) << c.sMethod << " " << c.sParams;
  }
  // Compared once after the whole table, so the refused requests and the two accepted ones must
  // all have left the inventory alone.
  EXPECT_EQ(accounts().Inventory(m_nUserId), sBefore);
}

}  // namespace

namespace {

TEST_F(BackendEconomyTest, TheEconomyOutlivesARestartOfTheService) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("merryvale-economy-" + std::to_string(::getpid()) + ".db");
  // Process ids are reused, so a file left by an earlier run could otherwise supply an existing
  // account.
  std::filesystem::remove(file);
  const auto Restart = [&] {
    // The old server is destroyed before the new one opens the same file, so whatever the new one
    // knows comes from disk.
    m_server.reset();
    backend::BackendConfig config = m_config;
    config.sDatabasePath = file.string();
    m_server = std::make_unique<backend::BackendServer>(config);
    ASSERT_EQ(m_server->Start(), "");
    // The new server has its own address, so the client must be pointed at it again before the
    // next login.
    m_bdd.SetServerUrl(m_server->BaseUrl() + "/Merryvale/request.php");
  };
  Restart();
  const LoopbackReply first = LogIn();
  EndTutorial();
  Give(Type::Currency, kGems, 150);
  EXPECT_EQ(Call([](Manager& m) { m.UserChangeName("Dora"); }).nError, 0);
  EXPECT_EQ(Call([](Manager& m) { m.UseEnergy(0); }).Int("nUsedLifeCount"), 10);

  Restart();
  // One energy period after the spend, with the restart in between. A new count started by the
  // restarted server or by the login would grant 0 instead of the 1 expected below.
  m_nNow += 300;
  const LoopbackReply again = LogIn();
  EXPECT_EQ(again.Int("nUserId"), first.Int("nUserId"));
  EXPECT_EQ(again.Text("sPlayerName"), "Dora");
  EXPECT_EQ(Held(Type::Currency, kGems), 50);
  EXPECT_EQ(Call([](Manager& m) { m.AddEnergy(5, GameItem::ItemSource::Time, true); }).Int("nAdd"), 1)
      << "the regeneration anchor was kept";
  // Closes the database before its file is deleted.
  m_server.reset();
  std::filesystem::remove(file);
}

}  // namespace
