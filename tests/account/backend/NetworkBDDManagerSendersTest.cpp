/*
 * Pins the exact JSON text that each backend sender posts, and the cases where a sender posts
 * nothing or calls the game's host as well. A table pairs a sender call with its golden request;
 * the main test logs in, then sends, compares and answers one row at a time on the same client, so
 * state left by one row reaches the next. The smaller tests start from a fresh fixture and count
 * posts, social network queries or recorded host calls.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "account/backend/NetworkBDDManager.h"
#include "account/player/PlayerData.h"
#include "engine/social/SocialSdkStandIn.h"
#include "tests/account/backend/BackendClientFixture.h"

namespace backend_testing {
namespace {

using Manager = NetworkBDDManager;

// One call and the request it must produce. sWhat only labels the row in failure messages, which
// helps where several rows post the same method.
struct SenderRow {
  const char* sWhat;
  std::function<void(Manager&)> send;
  // Compared as a whole string, so key order and value types count too. Flags differ by method:
  // bAccept is a JSON false, bWin is the number 1, and bUpdateDailyQuests is the string "1". An
  // empty payment string is still written, while an empty additional string leaves its key out.
  const char* sRequest;  // the golden "sRequest" field
};

// The keys are set in the order the golden text lists them; the sender passes them through and
// adds nUserId after them.
qvJsonObjectPtr InboxAnswer() {
  auto dic = qvMakeJsonObject();
  dic->Set("msgType", 0);
  dic->Set("msgKey", "m1");
  dic->Set("nFriendUserId", 12);
  dic->Set("bValid", true);
  return dic;
}

// A list with a single quest step, which the sender nests unchanged under "quests" before it adds
// its own flag and the user id.
qvJsonListPtr RoundQuests() {
  auto quest = qvMakeJsonObject();
  quest->Set("questType", "playGame");
  quest->Set("miniGameId", 0);
  quest->Set("miniGame", "BalloonDrill");
  quest->Set("nAddValue", 1);
  auto list = qvMakeJsonList();
  list->push_back(quest);
  return list;
}

// Every sender, in the table's order, after a login as user 42 from a device that stored user 7.
const std::vector<SenderRow>& SenderRows() {
  // The row order matters, because the manager remembers the last ranking mode. The first party
  // score goes out with rankingMode 0; after GetPartyRanking(4, 2), both the refresh and the
  // second party score send 2 without being given it. Moving the ranking row would change the
  // golden text of its neighbours. The login row differs from the rest: it sends the stored id 7
  // even though user 42 is already logged in.
  static const std::vector<SenderRow> rows = {
      {"login", [](Manager& m) { m.UserLogin(); },
       R"({"sMethod":"user.login","oParams":{"sVersion":"17","sUniqueDeviceId":"device-A","eSource":1,"nUserId":7}})"},
      {"reset", [](Manager& m) { m.UserReset(); },
       R"({"sMethod":"user.reset","oParams":{"sVersion":"17","sUniqueDeviceId":"device-A","eSource":1,"nUserId":42}})"},
      {"link", [](Manager& m) { m.UserSetFacebook(true); },
       R"({"sMethod":"user.setFacebook","oParams":{"sUniqueDeviceId":"device-A","sFacebookId":"fb-9","sFacebookToken":"tok-9","nUserId":42}})"},
      {"unlink", [](Manager& m) { m.UserSetFacebook(false); },
       R"({"sMethod":"user.setFacebook","oParams":{"sUniqueDeviceId":"device-A","sFacebookId":"","nUserId":42}})"},
      {"continue", [](Manager& m) { m.UserContinueFacebook(); },
       R"({"sMethod":"user.continueFacebook","oParams":{"sUniqueDeviceId":"device-A","sFacebookId":"fb-9","sFacebookToken":"tok-9","nUserId":42}})"},
      {"profiles",
       [](Manager& m) {
         // The ids become a JSON array in the order given.
         m.GetFacebookUserProfiles({"fb-1", "fb-2"});
       },
       R"({"sMethod":"user.getFacebookuserProfile","oParams":{"sfbIds":["fb-1","fb-2"],"nUserId":42}})"},
      {"name", [](Manager& m) { m.UserUpdateName("Ann"); },
       R"({"sMethod":"user.updateName","oParams":{"sName":"Ann","nUserId":42}})"},
      {"rename", [](Manager& m) { m.UserChangeName("Bob"); },
       R"({"sMethod":"user.changeName","oParams":{"sName":"Bob","nUserId":42}})"},
      {"worn", [](Manager& m) { m.UserUpdateDatas(); },
       R"({"sMethod":"user.updateDatas","oParams":{"sBlasonId":"bls_002","sTitleId":"tit_003","sEmoticones":"emo_001||emo_003","nUserId":42}})"},
      {"tutorial", [](Manager& m) { m.SaveTutorialProgression("TUTO2_004"); },
       R"({"sMethod":"user.updateTutorial","oParams":{"sCurrentTutorial":"TUTO2_004","nUserId":42}})"},
      {"tutorial mask", [](Manager& m) { m.SaveTutorialMaskDone(2); },
       R"({"sMethod":"user.saveTutorialMask","oParams":{"xFlagId":2,"nUserId":42}})"},
      {"add energy", [](Manager& m) { m.AddEnergy(3, GameItem::ItemSource::Time, true); },
       R"({"sMethod":"user.addEnergy","oParams":{"nAdd":3,"eSource":10,"bFree":true,"nUserId":42}})"},
      {"use energy", [](Manager& m) { m.UseEnergy(0); },
       R"({"sMethod":"user.useEnergy","oParams":{"battleType":0,"nUserId":42}})"},
      {"cancel battle", [](Manager& m) { m.CancelBattle(1); },
       R"({"sMethod":"user.cancelBattle","oParams":{"battleType":1,"nUserId":42}})"},
      {"jokers",
       [](Manager& m) {
         // The zero in the middle is kept, so each count stays at its own position in the array.
         // Only a list with nothing used is held back, as NoJokerUsedSendsNothing checks.
         m.UseJoker({1, 0, 2}, 55, 2);
       },
       R"({"sMethod":"user.useJoker","oParams":{"jokerUse":[1,0,2],"nBattleId":55,"nRoundId":2,"nUserId":42}})"},
      {"bag",
       [](Manager& m) {
         // The leading zero stays in the array here too, so a value's position still tells which
         // source it belongs to.
         m.BagSetItem(3, 1, {0, 2});
       },
       R"({"sMethod":"bag.setItem","oParams":{"eType":3,"nIndex":1,"valuesPerSource":[0,2],"nUserId":42}})"},
      {"poll", [](Manager& m) { m.UpdateSituationAndCheckChange(); },
       R"({"sMethod":"user.updateSituationAndCheckChange","oParams":{"lastUpdate":0,"sCurrent":"GameMainPlaceState","nUserId":42}})"},
      {"friend search", [](Manager& m) { m.SearchFriend("K7Q2M9"); },
       R"({"sMethod":"friend.research","oParams":{"sResearch":"K7Q2M9","nUserId":42}})"},
      {"friend ask", [](Manager& m) { m.AskFriendRelationship(12); },
       R"({"sMethod":"friend.askRelationship","oParams":{"nFriendUserId":12,"nUserId":42}})"},
      {"answer", [](Manager& m) { m.AnswerMessage(InboxAnswer()); },
       R"({"sMethod":"message.answer","oParams":{"msgType":0,"msgKey":"m1","nFriendUserId":12,"bValid":true,"nUserId":42}})"},
      {"duel", [](Manager& m) { m.RequestDuel(12); },
       R"({"sMethod":"message.sendDuelRequest","oParams":{"nOpponentId":12,"nUserId":42}})"},
      {"duel cancel", [](Manager& m) { m.CancelDuel(3); },
       R"({"sMethod":"message.cancelDuel","oParams":{"nDuelId":3,"nUserId":42}})"},
      {"duel answer", [](Manager& m) { m.AnswerDuel(3, false); },
       R"({"sMethod":"message.sendDuelAnswer","oParams":{"nDuelId":3,"bAccept":false,"nUserId":42}})"},
      {"store purchase", [](Manager& m) { m.ShopBuyItem("Gems100", "com.thornwick.gems100", "receipt-1", ""); },
       R"({"sMethod":"shop.buyItem","oParams":{"sItemId":"Gems100","sPaymentData":"receipt-1","nUserId":42}})"},
      {"coin purchase", [](Manager& m) { m.ShopBuyItem("BlasonOffer", "", "", "bls_020"); },
       R"({"sMethod":"shop.buyItem","oParams":{"sItemId":"BlasonOffer","sPaymentData":"","sAdditionalData":"bls_020","nUserId":42}})"},
      {"create battle", [](Manager& m) { m.CreateBattle(3); },
       R"({"sMethod":"battle.createBattle","oParams":{"battleType":3,"nUserId":42}})"},
      {"join battle", [](Manager& m) { m.JoinBattle(77); },
       R"({"sMethod":"battle.joinBattle","oParams":{"nWebBattleId":77,"nUserId":42}})"},
      {"battle told", [](Manager& m) { m.TellBattleEnded(77, true, false, true); },
       R"({"sMethod":"battle.tellBattleEnded","oParams":{"nWebBattleId":77,"bWin":1,"bChampion":0,"bPartyBattle":1,"nUserId":42}})"},
      {"mini-game", [](Manager& m) { m.CreateMiniGame(77, 4, 12, 1); },
       R"({"sMethod":"battle.createMiniGame","oParams":{"nBattleId":77,"nMiniGameType":4,"nGameDataId":12,"nDifficulty":1,"nUserId":42}})"},
      {"bot score", [](Manager& m) { m.SetMiniGameScore(77, 5, 1200, true); },
       R"({"sMethod":"battle.setScore","oParams":{"nPlayerId":"-1","nBattleId":77,"nMiniGameId":5,"nScore":1200,"nUserId":42}})"},
      {"own score", [](Manager& m) { m.SetMiniGameScore(77, 5, 800, false); },
       R"({"sMethod":"battle.setScore","oParams":{"nPlayerId":"42","nBattleId":77,"nMiniGameId":5,"nScore":800,"nUserId":42}})"},
      {"stats",
       [](Manager& m) {
         // Listed with 7 before 3, yet the golden text has "3" first: the entries go out ordered
         // by key, not as the caller wrote them. The numeric keys become strings, as JSON object
         // keys must be.
         m.SetMiniGameStats(77, 5, {{7, 1}, {3, 12}});
       },
       R"({"sMethod":"battle.setStats","oParams":{"nBattleId":77,"nMiniGameId":5,"dic":{"3":12,"7":1},"nUserId":42}})"},
      {"score and stats",
       [](Manager& m) {
         // Takes no bot flag, unlike SetMiniGameScore, and sends the logged-in user's id as a
         // string.
         m.SetMiniGameScoreAndStats(77, 5, 900, {{3, 12}, {7, 1}});
       },
       R"({"sMethod":"battle.setScoreAndStats","oParams":{"nPlayerId":"42","nBattleId":77,"nMiniGameId":5,"nScore":900,"dic":{"3":12,"7":1},"nUserId":42}})"},
      {"end battle", [](Manager& m) { m.SetBattleEnded(77); },
       R"({"sMethod":"battle.endBattle","oParams":{"nBattleId":77,"nUserId":42}})"},
      {"change server", [](Manager& m) { m.BattleChangeServer(77, 300); },
       R"({"sMethod":"battle.changeServer","oParams":{"nBattleId":77,"nOpponentScore":300,"nUserId":42}})"},
      {"kick client", [](Manager& m) { m.BattleKickClient(5, 300); },
       R"({"sMethod":"battle.kickClient","oParams":{"nMiniGameId":5,"nOpponentScore":300,"nUserId":42}})"},
      {"upgrade", [](Manager& m) { m.UpgradeMiniGame(2); },
       R"({"sMethod":"minigame.upgrade","oParams":{"nMiniGame":2,"nUserId":42}})"},
      {"unlock", [](Manager& m) { m.UnlockMiniGame(7); },
       R"({"sMethod":"minigame.unlock","oParams":{"xMask":7,"nUserId":42}})"},
      {"quest step", [](Manager& m) { m.CheckQuestsComplete("playGame", -1, 1, false); },
       R"({"sMethod":"quests.checkComplete","oParams":{"questType":"playGame","miniGame":"none","bUpdateDailyQuests":"0","nAddValue":1,"nUserId":42}})"},
      {"quest step in a game", [](Manager& m) { m.CheckQuestsComplete("winGame", 3, 2, true); },
       R"({"sMethod":"quests.checkComplete","oParams":{"questType":"winGame","miniGame":"DrawShape","bUpdateDailyQuests":"1","nAddValue":2,"nUserId":42}})"},
      {"quest steps", [](Manager& m) { m.CheckQuestsArrayComplete(RoundQuests(), true); },
       R"({"sMethod":"quests.checkArrayComplete","oParams":{"quests":[{"questType":"playGame","miniGameId":0,"miniGame":"BalloonDrill","nAddValue":1}],"bUpdateDailyQuests":"1","nUserId":42}})"},
      {"claim quest", [](Manager& m) { m.ClaimQuestsReward(9); },
       R"({"sMethod":"quests.claimReward","oParams":{"nQuestId":9,"nUserId":42}})"},
      {"cancel quest", [](Manager& m) { m.CancelQuests(9); },
       R"({"sMethod":"quests.cancel","oParams":{"nQuestId":9,"nUserId":42}})"},
      {"new quest", [](Manager& m) { m.QuestAskNew(); },
       R"({"sMethod":"quests.askNewQuest","oParams":{"nUserId":42}})"},
      {"party score, no ranking asked", [](Manager& m) { m.UpdatePartyScore(4, 30); },
       R"({"sMethod":"party.updateScore","oParams":{"partyId":4,"addValue":30,"rankingMode":0,"nUserId":42}})"},
      {"ranking", [](Manager& m) { m.GetPartyRanking(4, 2); },
       R"({"sMethod":"party.getRanking","oParams":{"partyId":4,"rankingMode":2,"nUserId":42}})"},
      {"ranking refresh", [](Manager& m) { m.RefreshPartyRanking(4); },
       R"({"sMethod":"party.getRanking","oParams":{"partyId":4,"rankingMode":2,"nUserId":42}})"},
      {"party score", [](Manager& m) { m.UpdatePartyScore(4, 30); },
       R"({"sMethod":"party.updateScore","oParams":{"partyId":4,"addValue":30,"rankingMode":2,"nUserId":42}})"},
      {"party list", [](Manager& m) { m.UpdatePartyList(); },
       R"({"sMethod":"party.updatePartyList","oParams":{"nUserId":42}})"},
      {"previous party", [](Manager& m) { m.CheckRankPreviousParty(); },
       R"({"sMethod":"party.checkRankPreviousParty","oParams":{"nUserId":42}})"},
      {"level claim", [](Manager& m) { m.ClaimLevelWin(3); },
       R"({"sMethod":"progression.claimLevelWin","oParams":{"nLevel":3,"nUserId":42}})"},
      {"level change", [](Manager& m) { m.ChangeLevel(4); },
       R"({"sMethod":"progression.changeLevel","oParams":{"nLevel":4,"nUserId":42}})"},
      {"log", [](Manager& m) { m.DebugAddLog("boom", "at Update", 0); },
       R"({"sMethod":"debug.addLog","oParams":{"sMessage":"boom","sStackTrace":"at Update","eLogType":0,"nUserId":42}})"},
  };
  return rows;
}

// Adds to the backend fixture a stored user id, a social session and a set of worn items, which
// are the values the golden requests expect. The stored id 7 is kept different from the login's 42
// so that a request shows which of the two it took.
class SenderTest : public BackendClientTest {
 protected:
  SenderTest() {
    m_host->m_nStoredUserId = 7;
    // The social network still holds the session of an earlier run.
    m_social.ScriptKeptSession({"fb-9", "tok-9"});
    // Runs after the kept session is scripted, so the session is already there when the network
    // starts. Its id and token are what the link and continue rows send as fb-9 and tok-9.
    m_social.Init("app", nullptr, nullptr);
    // The empty middle slot is deliberate: joined with "|", the three slots give
    // "emo_001||emo_003", so an unused slot keeps its place in the request.
    m_host->m_worn = {"bls_002", "tit_003", {"emo_001", "", "emo_003"}};
  }
  // Leaves lastUpdate out of the reply, unlike LogIn in the base fixture, and the poll row then
  // expects "lastUpdate":0. This login is post number 0, so the tests below count it in their
  // totals.
  void LogInAs42() {
    m_bdd.UserLogin();
    Answer("user.login", 0, R"({"PHPSESSID":"session-1","nUserId":42,"sPlayerName":"","sUserDatas":""})");
    Pump();
  }
  engine::SocialSdkStandIn& m_social = engine::SocialSdkStandIn::InstallOn(device());
};

// Sends the rows one by one over a single client and answers each before the next. It then checks
// that the table has left out no method name, so a newly added method fails here until it gets a
// row.
TEST_F(SenderTest, EverySenderWritesItsParametersInOrderWithTheUserIdLast) {
  LogInAs42();
  std::set<std::string> covered;
  for (const SenderRow& row : SenderRows()) {
    SCOPED_TRACE(row.sWhat);
    // Taken before the call, so that it is also the index of the post the sender is about to make.
    const std::size_t nPosts = PostCount();
    row.send(m_bdd);
    // Checked with no frame stepped in between: with an empty queue a sender posts at once. It is
    // fatal because without exactly one new post the lines below would read the wrong request or
    // none.
    ASSERT_EQ(PostCount(), nPosts + 1);
    EXPECT_EQ(RequestText(nPosts), row.sRequest);
    const std::string sMethod = MethodOf(nPosts);
    covered.insert(sMethod);
    // The login's reply keeps the user id; every reply lets the queue go on.
    Answer(
        sMethod, 0,
        sMethod == "user.login" ? R"({"PHPSESSID":"session-2","nUserId":42,"sPlayerName":"","sUserDatas":""})" : "{}");
    Pump();
    // The next row relies on an empty queue to post immediately, so a leftover request would make
    // every later row misleading.
    ASSERT_EQ(m_bdd.GetQueuedRequestCount(), 0u);
  }
  // The bound is inclusive, as index 0 is not a sendable method and is checked on its own below. A
  // set holds a name once, so user.setFacebook counts 1 although it has two rows, and a method
  // without a row counts 0.
  for (std::size_t n = 1; n <= NetworkBDDMethods::kMethodCount; ++n)
    EXPECT_EQ(covered.count(std::string(Manager::METHOD_NAMES[n])), 1u) << Manager::METHOD_NAMES[n];
  EXPECT_EQ(Manager::METHOD_NAMES[0], "");
}

// No login is made here, yet the request still goes out at once. It carries -1 rather than the
// stored id 7, which shows that the stored id is not used for ordinary requests.
TEST_F(SenderTest, BeforeTheLoginReplyTheUserIdIsMinusOne) {
  m_bdd.UseEnergy(0);
  EXPECT_EQ(RequestText(0), R"({"sMethod":"user.useEnergy","oParams":{"battleType":0,"nUserId":-1}})");
}

// Three zeros mean that no joker was used, and the sender drops the call instead of posting an
// empty use.
TEST_F(SenderTest, NoJokerUsedSendsNothing) {
  LogInAs42();
  m_bdd.UseJoker({0, 0, 0}, 55, 2);
  // The one post is the login.
  EXPECT_EQ(PostCount(), 1u);
}

TEST_F(SenderTest, LinkingTheAlreadyLinkedSocialAccountSendsNothing) {
  // Matches the id of the kept social session, which is what makes the account count as already
  // linked.
  PlayerData::instance()->m_sFacebookId = "fb-9";
  LogInAs42();
  m_bdd.UserSetFacebook(true);
  // Still only the login: the link call added no post of its own.
  EXPECT_EQ(PostCount(), 1u);
  const std::vector<std::string> sProfileAndFriends = {engine::SocialSdkStandIn::kProfileQuery,
                                                       engine::SocialSdkStandIn::kFriendsQuery};
  // The skipped link is not idle: the profile and then the friends are asked from the social
  // network instead of the backend.
  EXPECT_EQ(m_social.graphQueries(), sProfileAndFriends) << "profile and friends from the network";

  // Not logged in (the transport failed): the same link starts a login instead.
  m_bdd.PrepareAndShowErrorPopup(ErrorPopupType::noConnection);
  m_bdd.UserSetFacebook(true);
  // Fatal, because the next line reads the post at index 1.
  ASSERT_EQ(PostCount(), 2u);
  EXPECT_EQ(MethodOf(1), "user.login");
  // The list is unchanged from before, so the second link call asked the social network for
  // nothing and went to the login alone.
  EXPECT_EQ(m_social.graphQueries(), sProfileAndFriends);
}

// Collects the host calls of four senders in one list and compares it at the end, so both the
// calls and their order across senders are fixed.
TEST_F(SenderTest, TheSendersThatDoMoreTellTheGameFirst) {
  LogInAs42();
  // Drops whatever the login recorded, so that the final list holds only what follows.
  m_host->m_calls.clear();
  m_bdd.ShopBuyItem("BlasonOffer", "", "", "bls_020");
  // Both purchases are checked before their replies are queued, so the paying flag is decided when
  // the request is sent. This one has no store product and no receipt, and the flag stays false.
  EXPECT_FALSE(m_bdd.bPayingUser()) << "paid with game currency";
  Answer("shop.buyItem", 0);
  Pump();
  m_bdd.ShopBuyItem("Gems100", "com.thornwick.gems100", "receipt-1", "");
  // A store product with a receipt sets the flag without waiting for the backend to confirm the
  // purchase.
  EXPECT_TRUE(m_bdd.bPayingUser());
  Answer("shop.buyItem", 0);
  Pump();
  m_bdd.UpgradeMiniGame(2);
  Answer("minigame.upgrade", 0);
  Pump();
  // No reply is queued and no frame is stepped after this call, so its analytics entry must be
  // recorded during the call itself.
  m_bdd.SaveTutorialProgression("TUTO2_004");
  // Purchase entries read item, receipt, additional data: the coin purchase has an empty middle
  // part and the store purchase an empty last one. SetFreeAds appears once, after the store
  // purchase and not after the coin one.
  EXPECT_EQ(m_host->m_calls,
            (std::vector<std::string>{"RecordPurchase:BlasonOffer,,bls_020", "RecordPurchase:Gems100,receipt-1,",
                                      "SetFreeAds", "ShowWaitingMask", "Analytics:Tuto,TUTO2_004,TUTO2_004,1"}));
}

}  // namespace
}  // namespace backend_testing
