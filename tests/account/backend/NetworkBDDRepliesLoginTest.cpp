/*
 * Checks how the client's own reply handlers copy replies into the player's account. Most tests
 * log in with the fixture's full reply, or with one member changed or removed, and then compare
 * the account, the raised events, the host calls and the device's saved values. The main rule is
 * that a login reply is taken whole or not at all, and that the account reports ready only after
 * the rest is in place. The later tests cover the poll, refused requests, and the events of a
 * level claim and a refreshed inventory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "account/backend/NetworkBDDManager.h"
#include "account/party/PartyManager.h"
#include "tests/account/backend/NetworkBDDRepliesFixture.h"
#include "toolkit/qvDicTools.h"

// The login reply's order and flags, bad values in replies, and what the handlers raise.
namespace replies_testing {
namespace {

using Strings = std::vector<std::string>;

// --- The login reply ------------------------------------------------------------------------

class LoginReplyTest : public RepliesTest {
 protected:
  // Which of the login's steps have run, each as one letter in the login's own order.
  std::string Done() {
    // Each letter is tested against the values of LoginParams(), so it appears only once that part
    // of the account is really mirrored. Called from inside a callback, the string shows how far
    // the login had got at that moment.
    PlayerData& p = player();
    std::string s;
    if (p.playerName() == "Ann") s += "N";
    if (Gems() == 120) s += "I";
    if (p.nPlayerId() == 42) s += "P";
    // The level 3 comes from "1:3" in the reply's "sMinigame".
    if (p.miniGameDatas()[1].nLevel == 3) s += "M";
    if (!p.quests().empty()) s += "Q";
    if (PartyManager::instance()->GetCurrentParty()) s += "Y";
    // The list is empty until the progression is taken, so it is checked before its first entry is
    // read.
    const auto& objectives = p.levelInfos().currentObjective();
    if (!objectives.empty() && objectives[0].nCurrentScore() == 1) s += "L";
    if (p.playerShopData().m_sBlasonsIds == Strings{"bls_010"}) s += "S";
    if (p.sFriendCode() == "K7Q2M9" && p.freeAds()) s += "F";
    if (p.isReady()) s += "R";
    return s;
  }
  // Writes down each event together with the letters done so far: "name Ann:N" says that only the
  // name was set when the name event came. Must be called before the login it is to observe.
  void Watch() {
    PlayerData& p = player();
    p.m_onNameChange.Add([this](const std::string& sName) { m_events.push_back("name " + sName + ":" + Done()); });
    p.m_onLevelChange.Add([this](int nLevel) { m_events.push_back("level " + std::to_string(nLevel) + ":" + Done()); });
    p.m_onMessageUpdate.Add([this](const qvJsonObjectPtr&) { m_events.push_back("messages:" + Done()); });
    p.m_onNewQuest.Add([this](int) { m_events.push_back("quests:" + Done()); });
    p.m_onEnergyChange.Add([this](int) { m_events.push_back("energy:" + Done()); });
    p.m_onMiniGameAvailableChange.Add([this] { m_events.push_back("games:" + Done()); });
    inventory().AddCallback([this](GameItem::ItemType, int, int, int, bool) { m_events.push_back("items:" + Done()); });
    p.levelInfos().addNewLevelDlg([this] { m_events.push_back("newLevel:" + Done()); });
    p.levelInfos().addProgressionDlg([this] { m_events.push_back("progress:" + Done()); });
    m_bdd.onEndUserGotCbk([this](bool bError, const std::string& sName) {
      m_events.push_back("got " + std::to_string(bError) + " " + sName + ":" + Done());
    });
  }

  // The events in the order they were raised, each as its name, a colon and the result of Done().
  Strings m_events;
};

TEST_F(LoginReplyTest, TheAccountIsMirroredInTheLoginsOrderAndReadyComesLast) {
  Watch();
  LogIn();
  // Of the watched events a login raises only these three; items, energy, games, messages and
  // quests are filled in silently. The level event comes before the objectives are set, and the
  // last callback runs while isReady() is still false, so listeners must not rely on more than the
  // letters shown.
  EXPECT_EQ(m_events, (Strings{"name Ann:N", "level 0:NIPMQY", "got 0 Ann:NIPMQYLSF"}));
  EXPECT_EQ(Done(), "NIPMQYLSFR");
  EXPECT_EQ(m_bdd.nUserId(), 42);
  EXPECT_EQ(m_bdd.GetLastUpdateTime(), 1767225600u);
  EXPECT_EQ(player().playerShopData().sAvailableBundlePack(), "StarterPackBundle0");
  EXPECT_EQ(player().xMiniGameAvailable(), 1);
  EXPECT_TRUE(player().inboxMessages()->Contains("m1"));
  EXPECT_FALSE(player().bIsNewPlayer());
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
}

TEST_F(LoginReplyTest, TheNewPlayerFlagFollowsTheReplyOrTheFirstTutorialStep) {
  // The player is new when the reply says so or when the tutorial is at its first step; either is
  // enough. The second row shows that the step wins over an explicit false.
  const struct {
    const char* sNewUser;  // the "bNewUser" member, or nothing
    const char* sTutoId;
    bool bNewPlayer;
  } cases[] = {
      {R"("bNewUser":true,)", "", true},   {R"("bNewUser":false,)", "TUTO2_000", true},  {"", "TUTO2_000", true},
      {R"("bNewUser":false,)", "", false}, {R"("bNewUser":false,)", "TUTO2_001", false}, {"", "", false},
  };
  // The same account logs in again for each row, so a flag left over from the row before would
  // show up where false is expected.
  for (const auto& c : cases) {
    const std::string sParams = LoginParams(c.sTutoId, c.sNewUser);
    m_bdd.UserLogin();
    Answer("user.login", 0, sParams);
    Pump();
    ASSERT_TRUE(player().isReady()) << sParams;
    EXPECT_EQ(player().sCurrentTutorial(), c.sTutoId);
    EXPECT_EQ(player().bIsNewPlayer(), c.bNewPlayer) << c.sNewUser << " " << c.sTutoId;
  }
}

TEST_F(LoginReplyTest, ALoginAnsweredWithAnErrorMirrorsNothing) {
  Watch();
  m_bdd.UserLogin();
  // The body is a complete, valid account, so it can only be the error number that keeps it from
  // being mirrored.
  Answer("user.login", 5, LoginParams());
  Pump();
  EXPECT_EQ(m_events, Strings{});
  EXPECT_EQ(Done(), "");
  // The value of nUserId() while no login has succeeded.
  EXPECT_EQ(m_bdd.nUserId(), -1);
}

// --- Values of the wrong type ---------------------------------------------------------------

TEST_F(LoginReplyTest, AWronglyTypedUserIdIsLoggedAndTheNextLoginStillGoes) {
  std::string sBad = LoginParams();
  // 12 is the length of the replaced text, from the opening quote of the name to the end of 42;
  // the two must change together.
  sBad.replace(sBad.find(R"("nUserId":42)"), 12, R"("nUserId":"abc")");
  m_bdd.UserLogin();
  Answer("user.login", 0, sBad);
  Pump();
  EXPECT_EQ(CountLogged(engine::LogType::Error, R"(the login reply has an unreadable "nUserId")"), 1u);
  EXPECT_FALSE(player().isReady());
  // The login came with error 0, but a reply that cannot be read ends in the same popup as a lost
  // connection.
  EXPECT_EQ(m_host->CallsStartingWith("ShowErrorPopup"), Strings{"ShowErrorPopup:0"});
  EXPECT_EQ(m_bdd.GetQueuedRequestCount(), 0u) << "the reply took its request away";

  // The popup's button logs in again, and the game goes on.
  LogIn();
  EXPECT_TRUE(player().isReady());
  m_bdd.UseEnergy(0);
  EXPECT_EQ(MethodOf(PostCount() - 1), "user.useEnergy");
}

TEST_F(LoginReplyTest, AWronglyTypedValueHalfWayRefusesTheWholeReply) {
  Watch();
  std::string sBad = LoginParams();
  // The quest time is taken only after the name, the inventory and the mini-games. A client that
  // checked while copying would leave those letters behind in Done(). 22 is the length of the
  // replaced member.
  sBad.replace(sBad.find(R"("questsRemainTime":600)"), 22, R"("questsRemainTime":"soon")");
  LogIn(sBad);
  EXPECT_EQ(CountLogged(engine::LogType::Error, R"(the login reply has an unreadable "questsRemainTime")"), 1u);
  EXPECT_FALSE(player().isReady()) << "the start-up state must not go on with half an account";
  EXPECT_EQ(Done(), "") << "nothing before the bad value was taken either";
  EXPECT_EQ(m_events, Strings{});
  // The refusal must leave nothing behind that disturbs the next login, which is taken in full.
  LogIn();
  EXPECT_TRUE(player().isReady());
  EXPECT_EQ(Done(), "NIPMQYLSFR");
}

// A login reply must name the account, its name and its data record: without them it is refused
// whole, and the account kept on the device from an earlier run stays as it was.
TEST_F(LoginReplyTest, AReplyWithoutWhatTheAccountNeedsIsRefusedAndTheStoredAccountKept) {
  // Cuts a member out together with its comma: for "nUserId" it removes everything up to the quote
  // that opens "sPlayerName". This needs a member that is not the last and whose value does not
  // contain a comma followed by a quote.
  const auto without = [](const char* sMember) {
    std::string sParams = LoginParams();
    const std::size_t nAt = sParams.find(sMember);
    sParams.erase(nAt, sParams.find(",\"", nAt) + 1 - nAt);
    return backend_testing::Envelope("user.login", 0, sParams);
  };
  // The searched text must occur in the login reply; if it does not, find() gives npos and
  // replace() raises std::out_of_range.
  const auto replacing = [](const char* sFrom, const char* sTo) {
    std::string sParams = LoginParams();
    sParams.replace(sParams.find(sFrom), std::string_view(sFrom).size(), sTo);
    return backend_testing::Envelope("user.login", 0, sParams);
  };
  // A null counts as a missing member. 4294967296 is 2 to the power of 32, too large for a 32-bit
  // id, and must be refused as unreadable instead of wrapping round to 0.
  const struct {
    std::string sBody;
    const char* sLogged;
  } cases[] = {
      {R"({"sMethod":"user.login","nError":0})", R"(has no "nUserId")"},
      {R"({"sMethod":"user.login","nError":0,"oParams":{}})", R"(has no "nUserId")"},
      {without(R"("nUserId")"), R"(has no "nUserId")"},
      {without(R"("sPlayerName")"), R"(has no "sPlayerName")"},
      {without(R"("sUserDatas")"), R"(has no "sUserDatas")"},
      {replacing(R"("nUserId":42)", R"("nUserId":null)"), R"(has no "nUserId")"},
      {replacing(R"("nUserId":42)", R"("nUserId":-1)"), R"(has a negative "nUserId")"},
      {replacing(R"("nUserId":42)", R"("nUserId":4294967296)"), R"(has an unreadable "nUserId")"},
      {replacing(R"("sPlayerName":"Ann")", R"("sPlayerName":["Ann"])"), R"("sPlayerName" that is no text)"},
      {replacing(R"("lastUpdate":1767225600)", R"("lastUpdate":-1)"), R"(has an unreadable "lastUpdate")"},
  };
  for (const auto& c : cases) {
    // Puts the stored account back before every row and loads it, with values that differ from the
    // reply's 42 and "Ann", so any part that was taken over is noticed.
    device().preferences().SetInt("nPlayerId", 7);
    device().preferences().SetString("PlayerName", "Kept");
    player().Load();
    // Several rows expect the same message, so the count before the login is kept and the test
    // asks for exactly one more.
    const std::size_t nBefore = CountLogged(engine::LogType::Error, c.sLogged);
    m_bdd.UserLogin();
    // Queued as raw text, because the first row has no "oParams" at all.
    m_fake.QueueBody(c.sBody);
    Pump();
    EXPECT_EQ(CountLogged(engine::LogType::Error, c.sLogged), nBefore + 1) << c.sBody;
    EXPECT_FALSE(player().isReady()) << c.sBody;
    EXPECT_EQ(m_bdd.nUserId(), -1) << c.sBody;
    EXPECT_EQ(player().nPlayerId(), 7) << c.sBody;
    EXPECT_EQ(player().playerName(), "Kept") << c.sBody;
    // The store is checked as well as the loaded account, since a wrong save would only come to
    // light at the next start. The default -9 tells a deleted key from a kept one.
    EXPECT_EQ(device().preferences().GetInt("nPlayerId", -9), 7) << c.sBody;
    EXPECT_EQ(device().preferences().GetString("PlayerName"), "Kept") << c.sBody;
    // The host's calls add up over the rows, so only the latest popup belongs to this one.
    EXPECT_EQ(m_host->CallsStartingWith("ShowErrorPopup").back(), "ShowErrorPopup:0") << c.sBody;
  }
  LogIn();
  EXPECT_TRUE(player().isReady()) << "a whole reply is taken afterwards";
  EXPECT_EQ(player().nPlayerId(), 42);
}

TEST_F(LoginReplyTest, AWronglyTypedValueInAnotherReplyIsLoggedAndTheQueueRecovers) {
  LogInAndClear();
  m_bdd.UseEnergy(0);
  // Stands behind the energy request when that one's reply turns out unreadable.
  m_bdd.AddEnergy(1, GameItem::ItemSource::Time, true);
  Answer("user.useEnergy", 0, R"({"nUsedLifeCount":"abc"})");
  Pump();
  EXPECT_EQ(CountLogged(engine::LogType::Error, "the reply to user.useEnergy could not be handled"), 1u);
  // The 30 from the login; a value that is no number must not be booked as some other amount.
  EXPECT_EQ(Energy(), 30);
  EXPECT_EQ(m_host->CallsStartingWith("ShowErrorPopup"), Strings{"ShowErrorPopup:0"});

  LogIn();
  m_bdd.UseEnergy(0);
  Answer("user.useEnergy", 0, R"({"nUsedLifeCount":10})");
  Pump();
  // The second login sets the energy to 30 again and the reply uses 10 of it.
  EXPECT_EQ(Energy(), 20);
  // Only the login and the energy request were answered, so the queue can be empty only if the
  // request from before the error is no longer waiting.
  EXPECT_EQ(m_bdd.GetQueuedRequestCount(), 0u);
}

// --- The device-local save -------------------------------------------------------------------

// However many saved values a reply changes on its way (the name first, the energy timer when a
// period starts), the device saves once, with the final values; a login the client cannot read
// whole is refused before anything is mirrored, so it saves nothing.
TEST_F(LoginReplyTest, AReplySavesTheDeviceLocalValuesOnce) {
  std::string sLowEnergy = LoginParams();
  // 10 is below the maximum of 30 given in "sUserDatas", so the login starts an energy period and
  // the timer takes the present time, NOW. With the full 30 the timer stays 0.
  sLowEnergy.replace(sLowEnergy.find("2:0_30"), 6, "2:0_10");
  std::string sUnreadable = LoginParams();
  sUnreadable.replace(sUnreadable.find(R"("questsRemainTime":600)"), 22, R"("questsRemainTime":"soon")");
  const struct {
    const char* sName;
    std::string sMethod;
    std::string sParams;
    std::function<void(NetworkBDDManager&)> send;
    std::string sSavedName;
    int nSavedPlayerId;
    int nSavedEnergyTimer;
    std::uint64_t nCommits = 1;
  } cases[] = {
      {"login", "user.login", LoginParams(), [](NetworkBDDManager& bdd) { bdd.UserLogin(); }, "Ann", 42, 0},
      {"login starting an energy period", "user.login", sLowEnergy, [](NetworkBDDManager& bdd) { bdd.UserLogin(); },
       "Ann", 42, static_cast<int>(NOW)},
      {"login the client cannot read whole", "user.login", sUnreadable,
       [](NetworkBDDManager& bdd) { bdd.UserLogin(); }, "<none>", -99, -99, 0},
      {"name change", "user.updateName", R"({"sPlayerName":"Zed"})",
       [](NetworkBDDManager& bdd) { bdd.UserUpdateName("Zed"); }, "Zed", 42, 0},
  };
  engine::IPreferenceStore& prefs = device().preferences();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sName);
    // The name change needs a session, while the login rows send the login themselves as the
    // request being measured.
    if (c.sMethod != "user.login") LogIn();
    // Comes after the preparing login, so that its saved values cannot pass for those of the reply
    // under test. The commits are counted from after this deletion for the same reason.
    prefs.DeleteAll();
    const std::uint64_t nCommits = prefs.CommitCount();
    c.send(m_bdd);
    Answer(c.sMethod, 0, c.sParams);
    Pump();
    EXPECT_EQ(prefs.CommitCount() - nCommits, c.nCommits);
    EXPECT_EQ(prefs.GetString("PlayerName", "<none>"), c.sSavedName);
    // The name change brings only a name, yet the id and the timer must be in the store too: a
    // save writes all the values together.
    EXPECT_EQ(prefs.GetInt("nPlayerId", -99), c.nSavedPlayerId);
    EXPECT_EQ(prefs.GetInt("energyTimer", -99), c.nSavedEnergyTimer);
    // Undoes what a row left in the account. Otherwise the timer of the low-energy login could
    // carry over into a row that expects 0.
    player().m_energyTimer = 0;
    player().nPlayerId(-1);
  }
}

// --- The poll -------------------------------------------------------------------------------

class PollReplyTest : public LoginReplyTest {
 protected:
  // Sends the poll directly, without waiting for its timer.
  void Poll(const std::string& sParams) {
    m_bdd.UpdateSituationAndCheckChange();
    Answer("user.updateSituationAndCheckChange", 0, sParams);
    Pump();
  }
};

TEST_F(PollReplyTest, OnlyTheKeysPresentRaiseTheirEvents) {
  LogInAndClear();
  Strings events;
  PlayerData& p = player();
  p.m_onMessageUpdate.Add([&](const qvJsonObjectPtr&) { events.push_back("messages"); });
  p.m_onFriendUpdate.Add([&](const qvJsonObjectPtr&) { events.push_back("friends"); });
  p.m_onDuelsSet.Add([&](const qvJsonListPtr&) { events.push_back("duels"); });
  p.m_onNewQuest.Add([&](int nCount) { events.push_back("quests " + std::to_string(nCount)); });

  // Holds neither messages, friends, duels nor quests, so none of the four events may come. The
  // offer is repeated because a reply without it withdraws it.
  Poll(R"({"lastUpdate":1767225615,"userShopSpecialOffer":{"sBundleId":"StarterPackBundle0","RemainTime":-1}})");
  EXPECT_EQ(events, Strings{}) << "no new quest, no event";
  events.clear();
  Poll(R"({"lastUpdate":1767225630,"duels":[],"friends":{"5":{}},"message":{},)"
       R"("quests":[{"sQuestId":"win","nQuestId":2,"nCurrentValue":0,"nState":0}],"questsRemainTime":60})");
  // The order is the handler's own: the reply names the duels first, but their event comes third.
  // The number is the count of new quests, here just "win".
  EXPECT_EQ(events, (Strings{"messages", "friends", "duels", "quests 1"}));
}

TEST_F(PollReplyTest, AShopNotFlaggedNewIsIgnoredAndAMissingOfferIsWithdrawn) {
  LogInAndClear();
  // The shop in the login has no "bNew" and is taken, whereas a poll's shop with a false flag is
  // not, so the login's "bls_010" must stay.
  Poll(R"({"lastUpdate":1767225615,"userShop":{"bNew":false,"sBlasonsId":"bls_020","sEmoticonesId":"emo_020"}})");
  EXPECT_EQ(player().playerShopData().m_sBlasonsIds, Strings{"bls_010"});
  EXPECT_EQ(player().playerShopData().sAvailableBundlePack(), "") << "the backend no longer offers it";
  EXPECT_EQ(m_bdd.GetLastUpdateTime(), 1767225615u);
}

// A request refused while the transport has failed reaches its handler with its own
// parameters: the handlers that would act on them must not.
TEST_F(PollReplyTest, RefusedRequestsChangeNothing) {
  LogInAndClear();
  // Read before the requests, to show that a refused poll does not set the timer anew.
  const float fQuestTimer = player().questRefreshTimer();
  m_bdd.PrepareAndShowErrorPopup(ErrorPopupType::noConnection);
  // Showing the popup makes host calls of its own, which must not mix with those of the refused
  // requests.
  m_host->m_calls.clear();

  m_bdd.UpdateSituationAndCheckChange();
  m_bdd.AnswerMessage(Object(R"({"msgType":0,"msgKey":"m1","nFriendUserId":5,"bValid":true})"));
  m_bdd.RequestDuel(9);
  Pump();
  // A handler that treated the refusal as an empty reply would set this stamp to 0, withdraw the
  // offer and remove the message "m1".
  EXPECT_EQ(m_bdd.GetLastUpdateTime(), 1767225600u);
  EXPECT_EQ(player().playerShopData().sAvailableBundlePack(), "StarterPackBundle0");
  EXPECT_FLOAT_EQ(player().questRefreshTimer(), fQuestTimer);
  EXPECT_TRUE(player().inboxMessages()->Contains("m1"));
  // "SetDuelInfo" would mean that the duel had been accepted. The pending request still has to be
  // cleared, or it would stay open with no answer to come.
  EXPECT_EQ(Calls(), Strings{"ClearDuelRequest"}) << "no duel against the asked opponent, and the request is over";
  EXPECT_EQ(PostCount(), m_nPostsAtStart);
}

// --- What the handlers raise ----------------------------------------------------------------

TEST_F(LoginReplyTest, ALevelClaimRaisesTheLevelTheGamesTheNewLevelAndTheEndOfTheTutorial) {
  // This step ends with "levelGet" and has no next one, so claiming a level finishes the tutorial.
  LogIn(LoginParams("TUTO2_009"));
  ASSERT_EQ(player().sCurrentTutorial(), "TUTO2_009");
  // LogInAndClear() is not used here because the login needs another tutorial step, so the start
  // of the post list is set by hand.
  m_nPostsAtStart = PostCount();
  Strings events;
  PlayerData& p = player();
  p.m_onLevelChange.Add([&](int nLevel) { events.push_back("level " + std::to_string(nLevel)); });
  p.m_onMiniGameAvailableChange.Add([&] { events.push_back("games"); });
  p.levelInfos().addNewLevelDlg([&] { events.push_back("newLevel"); });
  p.m_onEndFTUE.Add([&] { events.push_back("endFTUE"); });
  inventory().AddCallback([&](GameItem::ItemType eType, int nIndex, int nValue, int nOld, bool) {
    events.push_back("items " + std::to_string(static_cast<int>(eType)) + "," + std::to_string(nIndex) + "," +
                     std::to_string(nValue) + "," + std::to_string(nOld));
  });

  m_bdd.ClaimLevelWin(0);
  Answer("progression.claimLevelWin", 0,
         R"({"nLevel":1,"aItemsGet":[{"eType":1,"nIndex":1,"nValue":200}],"xAvailableGame":5,"objectives":[]})");
  Pump();
  // 200 coins are added to the 500 of the login, which gives "1,1,700,500": type, index, new value
  // and old value. The level is raised before the items and the end of the tutorial last, so its
  // listeners see the claim complete.
  EXPECT_EQ(events, (Strings{"level 1", "items 1,1,700,500", "games", "newLevel", "endFTUE"}));
  EXPECT_EQ(player().sCurrentTutorial(), "");
  // The end of the tutorial is reported to the backend by a request that the handler itself
  // queues; it goes out once the claim has left the queue.
  EXPECT_EQ(PostedSinceLogin(), (Strings{"progression.claimLevelWin", "user.updateTutorial"}));
}

TEST_F(LoginReplyTest, ARefreshedInventoryTellsTheAccountScreens) {
  LogInAndClear();
  Strings got;
  m_bdd.onEndUserGotCbk([&](bool bError, const std::string& sName) { got.push_back(std::to_string(bError) + sName); });
  m_bdd.QuestAskNew();
  // The reply has error 6 and still brings an inventory, which must be taken over: the gems fall
  // from 120 to 10.
  Answer("quests.askNewQuest", 6, R"({"sInventory":"1:0_10|1_500;2:0_30"})");
  Pump();
  // The callback gets false and an empty name, which together read "0"; despite the error number
  // the screens are told of no error.
  EXPECT_EQ(got, Strings{"0"});
  EXPECT_EQ(Gems(), 10);
}

}  // namespace
}  // namespace replies_testing
