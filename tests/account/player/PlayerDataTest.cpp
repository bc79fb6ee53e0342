/*
 * Checks the PlayerData rules that go beyond storage: tutorial steps, request parameters,
 * mini-game masks, inbox, purchases, unlocks, emotes and currency. Most tests drive a bare
 * PlayerData object and watch its getters and signals. The tutorial and emote tests also log in to
 * a scripted backend, where requests go out and answers come in only as the test pumps, so they
 * can read exactly what was posted. Calls to the user interface end up in a recording host.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "account/design/CollectionData.h"
#include "account/design/TutorialManager.h"
#include "account/player/PlayerData.h"
#include "tests/account/backend/BackendClientFixture.h"
#include "toolkit/json/qvJSON.h"

namespace {

using Tuto = TutorialManager::endTutorialType;

// Adds the hand cursor and info popup calls to the list of recorded calls, the popup with its
// text, so that tests can count them.
class HandRecordingHost : public backend_testing::RecordingBackendHost {
 public:
  void HideHandCursor() override { m_calls.push_back("HideHandCursor"); }
  void ShowInfoPopup(const std::string& sText) override { m_calls.push_back("ShowInfoPopup " + sText); }
};

class PlayerDataTest : public backend_testing::BackendClientTest {
 protected:
  // The host is registered in the body because m_handHost exists only once the members are
  // initialised.
  PlayerDataTest() { IBackendClientHost::Register(m_handHost); }

  std::size_t HandHides() const {
    return static_cast<std::size_t>(
        std::count(m_handHost->m_calls.begin(), m_handHost->m_calls.end(), "HideHandCursor"));
  }
  // The tutorial ids sent, in order, from the posts after nFrom.
  std::vector<std::string> TutorialsSent(std::size_t nFrom) const {
    std::vector<std::string> sent;
    for (std::size_t n = nFrom; n < PostCount(); ++n) {
      if (MethodOf(n) != "user.updateTutorial") continue;
      const qvJsonObjectPtr envelope = qvJSON::Deserialize(RequestText(n)).AsObject();
      const qvJsonObjectPtr params = envelope->Find("oParams")->AsObject();
      sent.push_back(*params->Find("sCurrentTutorial")->AsString());
    }
    return sent;
  }

  std::shared_ptr<HandRecordingHost> m_handHost = std::make_shared<HandRecordingHost>();
};

// The hand step, an unsaved step, a saved step, then the end.
constexpr const char* THREE_STEPS = R"(<TUTORIALS>
 <TUTORIAL sId="T1" endTuto="goQuest" handAnchor="Quests" nextTuto="T2"/>
 <TUTORIAL sId="T2" endTuto="claimQuest" nextTuto="T3" bUpdateProgression="false"/>
 <TUTORIAL sId="T3" endTuto="endGame" bSave="TRUE" nextTuto=""/>
</TUTORIALS>)";

TEST_F(PlayerDataTest, CheckEndTutorialWalksTheStepsAndReportsSavedOnesAndTheEnd) {
  TutorialManager::LoadXml(THREE_STEPS);
  LogIn();
  // Taken after the login, so that the login's own posts are left out of the comparison at the
  // end.
  const std::size_t nPostsAtStart = PostCount();
  const std::shared_ptr<PlayerData> data = PlayerData::instance();
  data->Load();
  data->DeserializeDatas("sTutoId:T1");
  int nEnds = 0;
  data->m_onEndFTUE.Add([&nEnds] { ++nEnds; });

  // Only the event named by the current step's endTuto ends it. T1 waits for goQuest, so endGame
  // is refused and nothing moves.
  EXPECT_FALSE(data->CheckEndTutorial(Tuto::endGame));  // not this step's event
  EXPECT_EQ(data->sCurrentTutorial(), "T1");

  EXPECT_TRUE(data->CheckEndTutorial(Tuto::goQuest));
  EXPECT_EQ(data->sCurrentTutorial(), "T2");
  EXPECT_EQ(HandHides(), 1u);
  // T2 carries bUpdateProgression="false", which holds quests and progression back while it runs.
  // T3 does not have the attribute, so they are allowed again below.
  EXPECT_FALSE(data->CheckQuestAndProgression());

  EXPECT_TRUE(data->CheckEndTutorial(Tuto::claimQuest));
  EXPECT_EQ(data->sCurrentTutorial(), "T3");
  EXPECT_TRUE(data->CheckQuestAndProgression());

  EXPECT_TRUE(data->CheckEndTutorial(Tuto::endGame));
  EXPECT_TRUE(data->IsFTUEEnded());
  // With no current step left, the same event that has just ended T3 finds nothing to end.
  EXPECT_FALSE(data->CheckEndTutorial(Tuto::endGame));
  Pump();
  // The two tutorial requests are answered one after the other, with a pump between them so that
  // the first answer is handled before the second is given.
  Answer("user.updateTutorial", 0);
  Pump();
  Answer("user.updateTutorial", 0);
  Pump();

  EXPECT_EQ(nEnds, 1);
  // Only T1 has a hand anchor, so the later steps must not hide the cursor again.
  EXPECT_EQ(HandHides(), 1u);
  // T2 is not saved and does not appear. T3 is, and the end of the tutorial is reported as an
  // empty id.
  EXPECT_EQ(TutorialsSent(nPostsAtStart), (std::vector<std::string>{"T3", ""}));
}

TEST_F(PlayerDataTest, ANewPlayerHasNoStepToEnd) {
  TutorialManager::LoadXml(THREE_STEPS);
  const std::shared_ptr<PlayerData> data = PlayerData::instance();
  data->Load();
  data->DeserializeDatas("sTutoId:T1");
  // The flag alone blocks the step: the same event is accepted as soon as it is cleared below.
  data->bIsNewPlayer(true);
  EXPECT_FALSE(data->CheckEndTutorial(Tuto::goQuest));
  EXPECT_EQ(data->sCurrentTutorial(), "T1");
  data->bIsNewPlayer(false);
  EXPECT_TRUE(data->CheckEndTutorial(Tuto::goQuest));
}

TEST_F(PlayerDataTest, LoginParametersComeFromTheDevice) {
  device().application().SetDeviceUniqueIdentifier("device-Z");
  PlayerData data;
  EXPECT_TRUE(data.IsNameEmpty());
  EXPECT_EQ(data.playerName(), "");  // no language text for the unnamed player on this device
  const qvJsonObjectPtr params = data.ToDictionary(NetworkBDDManager::RequestMethod::UserReset);
  // Compares the whole text, so the order of the keys matters as well as their values. Without a
  // login the user id is -1.
  EXPECT_EQ(qvJSON::Serialize(qvJsonValue(params)),
            R"({"sVersion":"17","sUniqueDeviceId":"device-Z","eSource":1,"nUserId":-1})");
}

// Server values pick the bit: numbers of 32 and more wrap instead of shifting out of range.
TEST_F(PlayerDataTest, TutorialFlagsWrapTheirBitNumber) {
  PlayerData data;
  // 33 modulo 32 is bit 1, so bit 0 must stay clear. In the other direction, -1 wraps to bit 31.
  data.FlagTutoDone(33);
  EXPECT_TRUE(data.IsTutoFlagDone(1));
  EXPECT_FALSE(data.IsTutoFlagDone(0));
  data.FlagTutoDone(31);
  EXPECT_TRUE(data.IsTutoFlagDone(-1));
}

TEST_F(PlayerDataTest, MiniGameMasksAndLevels) {
  PlayerData data;
  int nChanges = 0;
  data.m_onMiniGameAvailableChange.Add([&nChanges] { ++nChanges; });
  // 5 is bits 0 and 2, both open from the start. The mask does not change, so the signal must not
  // fire.
  data.UpdateAvailableGame(5);  // already open
  EXPECT_EQ(nChanges, 0);
  EXPECT_EQ(data.GetNextMiniGameTutorial(), -1);
  EXPECT_EQ(data.ComputeMiniGameTutorial(), 0);
  // Opens game 6, which is not open by default. It is then the next game whose tutorial is still
  // to be done, until SetMiniGameTutoDone marks it.
  data.UpdateAvailableGame(1 << 6);
  EXPECT_EQ(nChanges, 1);
  EXPECT_EQ(data.GetNextMiniGameTutorial(), 6);
  EXPECT_TRUE(data.IsNewMiniGameWithTutorial());
  data.SetMiniGameTutoDone(6);
  EXPECT_FALSE(data.IsNewMiniGameWithTutorial());

  data.DeserializeMiniGame("0:1|1:2|2:3|3:4|4:5|5:0|6:0|7:0");
  // Four levels share one integer, the first in the lowest byte: 1 + (2 << 8) + (3 << 16) + (4 <<
  // 24) = 0x04030201. The second integer holds level 5 and three zeros.
  EXPECT_EQ(data.ComputeMiniGameLevels(), (std::vector<int>{0x04030201, 5}));
  data.DeserializeDatas("xAvailableGame:3");
  // Mask 3 opens games 0 and 1 with levels 1 and 2; the average 1.5 is cut to 1. Closed games do
  // not count.
  EXPECT_EQ(data.ComputeAverageMiniGameLevel(), 1);
  data.DeserializeDatas("xAvailableGame:0");
  // With no game open there is nothing to divide by, so the average must be 0.
  EXPECT_EQ(data.ComputeAverageMiniGameLevel(), 0);
}

TEST_F(PlayerDataTest, InboxKeepsKnownMessagesAndFriendsAreReplaced) {
  PlayerData data;
  std::vector<std::string> seen;
  data.m_onMessageUpdate.Add(
      [&seen](const qvJsonObjectPtr& dic) { seen.push_back(qvJSON::Serialize(qvJsonValue(dic))); });
  data.UpdateMessage(qvJSON::Deserialize(R"({"m1":"old"})").AsObject());
  // m1 is already known, so its first text stays and only m2 is added. Listeners still get the
  // dictionary just received, not the merged inbox.
  data.UpdateMessage(qvJSON::Deserialize(R"({"m1":"new","m2":"b"})").AsObject());
  EXPECT_EQ(qvJSON::Serialize(qvJsonValue(data.inboxMessages())), R"({"m1":"old","m2":"b"})");
  EXPECT_EQ(seen.back(), R"({"m1":"new","m2":"b"})");
  data.RemoveMessage("m1");
  EXPECT_FALSE(data.inboxMessages()->Contains("m1"));

  data.UpdateFriends(qvJSON::Deserialize(R"({"f1":1})").AsObject());
  // Friends follow the opposite rule: the latest dictionary takes the place of the earlier one.
  data.UpdateFriends(qvJSON::Deserialize(R"({"f1":2})").AsObject());
  EXPECT_EQ(qvJSON::Serialize(qvJsonValue(data.friendsDictionnary())), R"({"f1":2})");
}

TEST_F(PlayerDataTest, PurchasesSerializeWithTheirSeparator) {
  PlayerData data;
  EXPECT_EQ(data.GetLastPurchase(), nullptr);
  // Removing from an empty list must do nothing, just as asking for the last purchase gives null.
  data.RemoveLastPurchase();
  data.AddPurchase("pack", "receipt", "bls_1");
  EXPECT_EQ(data.GetLastPurchase()->Serialize(), "pack###receipt###bls_1");

  PlayerData::Purchase purchase{"", "", "kept"};
  // Six '#' are two separators, which gives three fields with the last two empty. These empty
  // fields overwrite what was there, unlike the missing third field in "id###pay".
  purchase.Deserialize("id######");
  EXPECT_EQ(purchase.sItemId, "id");
  EXPECT_EQ(purchase.sPaymentData, "");
  EXPECT_EQ(purchase.sAdditionalData, "");
  purchase = {"", "", "kept"};
  purchase.Deserialize("id###pay");
  EXPECT_EQ(purchase.sPaymentData, "pay");
  EXPECT_EQ(purchase.sAdditionalData, "kept");
}

TEST_F(PlayerDataTest, AnOwnedPieceIsNotUnlockedTwice) {
  PlayerData data;
  std::vector<std::string> acquired;
  data.AddCustomAcquisitionCallback(
      [&acquired](GameItem::CustoType, const std::string& sId) { acquired.push_back(sId); });
  data.UnlockTitle("tit_1");
  // The piece is already in the list, so it is neither added again nor announced: the callback
  // sees tit_1 once.
  data.UnlockTitle("tit_1");
  data.UnlockBlason("bls_1");
  EXPECT_EQ(data.titleList(), (std::vector<std::string>{"tit_1"}));
  EXPECT_EQ(acquired, (std::vector<std::string>{"tit_1", "bls_1"}));
}

// The backend's step counters may hold anything: an unlock after any of them reads no step
// outside the table, and the tabs never see a negative count or an overflow.
TEST_F(PlayerDataTest, HostileCollectionStepsNeitherCrashNorOverflow) {
  CollectionData::LoadXml(R"(<COLLECTIONS>
      <BLASONS><STEP scoreValue="1"></STEP><STEP scoreValue="2"></STEP></BLASONS>
      <TITLES><STEP scoreValue="1"></STEP></TITLES>
      <EMOTICONES><STEP scoreValue="1"></STEP></EMOTICONES>
    </COLLECTIONS>)");
  using Type = CollectionData::CollectionType;
  // An unlock moves a counter up by one: "1|0|7" gives 2, 1 and 8. An unset -1 ends at 1, values
  // below it read as 0, and the largest integer stays put because adding one would overflow. A
  // piece that is no number, or too large for one, ends at 1.
  const struct {
    const char* sSteps;
    std::array<int, 3> stepsAfterUnlock;  // GetCollectionStep of blasons, titles, emotes
  } cases[] = {
      {"-1|-1|-1", {1, 1, 1}},
      {"-5|-100|-2147483648", {0, 0, 0}},
      {"2147483647|2147483647|2147483647", {2147483647, 2147483647, 2147483647}},
      {"1|0|7", {2, 1, 8}},
      {"-2|x|99999999999", {0, 1, 1}},
  };
  for (const auto& c : cases) {
    PlayerData data;
    data.DeserializeCollectionSteps(c.sSteps);
    data.UnlockBlason("bls_1");
    data.UnlockTitle("tit_1");
    data.UnlockEmoticone("emo_1");
    EXPECT_EQ((std::array<int, 3>{data.GetCollectionStep(Type::blasons), data.GetCollectionStep(Type::titles),
                                  data.GetCollectionStep(Type::emotes)}),
              c.stepsAfterUnlock)
        << c.sSteps;
  }
}

TEST_F(PlayerDataTest, EmotesFillOnlyEmptySlots) {
  LogIn();
  const std::size_t nPosts = PostCount();
  PlayerData data;
  // One slot is taken and two are empty, so of the three emotes offered below the first two are
  // placed in order and emo_d is left out. The signal carries only the newly placed ids.
  data.DeserializeDatas("sEmoticones:emo_a||");
  std::vector<std::string> placed;
  data.customisation().m_onEmotesChange.Add([&placed](const std::vector<std::string>& ids) { placed = ids; });
  data.CheckEmotes({"emo_b", "emo_c", "emo_d"});
  EXPECT_EQ(placed, (std::vector<std::string>{"emo_b", "emo_c"}));
  EXPECT_EQ(data.emoticonesId(), (std::array<std::string, 3>{"emo_a", "emo_b", "emo_c"}));
  placed.clear();
  data.CheckEmotes({"emo_e"});
  EXPECT_TRUE(placed.empty());
  Pump();
  // The second call found no empty slot, so one request in all is posted, for the first call.
  EXPECT_EQ(MethodsPosted(nPosts), (std::vector<std::string>{"user.updateDatas"}));
}

TEST_F(PlayerDataTest, NotEnoughGemsOpensTheInfoPopup) {
  PlayerData data;
  data.inventory().SetItemValue(GameItem::ItemType::Currency, 0, 5, GameItem::ItemSource::Unknown, false);
  // Having exactly the price is enough. Only the failed check for 6 opens the popup, so one call
  // is recorded.
  EXPECT_TRUE(data.CheckEnoughCurrency(5));
  EXPECT_FALSE(data.CheckEnoughCurrency(6));
  EXPECT_EQ(m_handHost->CallsStartingWith("ShowInfoPopup").size(), 1u);
}

}  // namespace
