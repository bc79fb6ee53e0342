#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/backend/NetworkBDDManager.h"
#include "account/design/TutorialManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "account/progression/LevelUp.h"
#include "account/quests/Quests.h"
#include "engine/http/FakeHttpClient.h"
#include "tests/account/backend/BackendClientFixture.h"
#include "tests/account/backend/RecordingBackendHost.h"
#include "tests/testing/Testing.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace replies_testing {

// The game around the client as the reply handlers reach it: every call recorded in order.
class RepliesHost : public backend_testing::RecordingBackendHost {
 public:
  void ShowInfoPopup(const std::string& sText) override { m_calls.push_back("Info:" + sText); }
  void HideWaitingMask() override { m_calls.push_back("HideWaitingMask"); }
  void EnterInitState() override { m_calls.push_back("EnterInitState"); }
  void SetDuelInfo(bool bFriendlyDuel, int nDuelId, int nOpponentId) override {
    m_calls.push_back("SetDuelInfo:" + std::to_string(bFriendlyDuel) + "," + std::to_string(nDuelId) + "," +
                      std::to_string(nOpponentId));
  }
  void ClearDuelRequest() override { m_calls.push_back("ClearDuelRequest"); }
  void SetBattleWebIds(int nBattleId, std::optional<int> nMiniGameId) override {
    m_calls.push_back("SetBattleWebIds:" + std::to_string(nBattleId) + "," +
                      (nMiniGameId ? std::to_string(*nMiniGameId) : std::string("none")));
  }
  void SetLeaderBoardValid() override { m_calls.push_back("SetLeaderBoardValid"); }
  void HideQuestsPopup() override { m_calls.push_back("HideQuestsPopup"); }
  void LaunchMatchMaking() override { m_calls.push_back("LaunchMatchMaking"); }
};

// Small design tables the replies refer to: two quests, a tutorial step that a level claim
// ends, two levels with objectives and one party model.
inline constexpr const char* QUESTS_XML = R"(<QUESTS>
 <QUEST sId="play" nGoalValue="3" rewardType="Currency" rewardIndex="1" rewardValue="40"/>
 <QUEST sId="win" questType="gameWin" nGoalValue="2"/>
</QUESTS>)";
inline constexpr const char* TUTORIAL_XML = R"(<TUTORIALS>
 <TUTORIAL sId="TUTO2_000" nextTuto="TUTO2_001"/>
 <TUTORIAL sId="TUTO2_009" endTuto="levelGet" nextTuto=""/>
</TUTORIALS>)";
inline constexpr const char* LEVELUP_XML = R"(<LEVELUP>
 <LEVEL nLevel="0"><OBJECTIVE sId="L0_play" questType="gamePlayed" nGoalValue="2"/></LEVEL>
 <LEVEL nLevel="1"><OBJECTIVE sId="L1_win" questType="gameWin" nGoalValue="3"/></LEVEL>
</LEVELUP>)";
inline constexpr const char* PARTY_XML = R"(<PARTIES>
 <PARTY sId="champ" type="champion"><PARAM roundCount="3"/><STEPS><STEP scoreValue="10"></STEP></STEPS>
  <REWARDS><RANKREWARD nEndRank="1"></RANKREWARD></REWARDS></PARTY>
</PARTIES>)";

inline constexpr std::int64_t NOW = 1800000000;

// The login reply of a player past the tutorial (or at the step sTutoId): 120 gems, 500 coins,
// 30 energy, mini-game 0 only, one running quest (backend id 1) and a party running now.
// sNewUser is the "bNewUser" member with its comma, or nothing.
inline std::string LoginParams(const std::string& sTutoId = "", const std::string& sNewUser = R"("bNewUser":false,)") {
  return R"({"PHPSESSID":"session-1","nUserId":42,"sPlayerName":"Ann",)" + sNewUser +
         R"("sInventory":"1:0_120|1_500;2:0_30","sMinigame":"0:1|1:3","sCustom":"1:bls_001|7:tit_001",)"
         R"("collectionStep":"-1|-1|-1","sUserDatas":"nEnergyMax:30;xTutoMask:0;xAvailableGame:1;sTutoId:)" +
         sTutoId +
         R"(","message":{"m1":{"messageType":0}},"friends":{},"minigameStats":[],)"
         R"("quests":[{"sQuestId":"play","nQuestId":1,"nCurrentValue":0,"nState":0}],"questsRemainTime":600,)"
         R"("party":[{"nPartyId":7,"sPartyModelId":"champ","begin":)" +
         std::to_string(NOW - 100) + R"(,"end":)" + std::to_string(NOW + 3600) +
         R"(}],"events":[],"nPlayerLevel":0,)"
         R"("progression":{"level":0,"bLevelComplete":false,"objectives":[{"sObjectiveId":"L0_play","nCurrentValue":1}]},)"
         R"("userShop":{"sBlasonsId":"bls_010","sEmoticonesId":"emo_010"},)"
         R"("userShopSpecialOffer":{"sBundleId":"StarterPackBundle0","RemainTime":-1},)"
         R"("friendCode":"K7Q2M9","freeAds":true,"lastUpdate":1767225600})";
}

// The backend client with its own reply handlers over the scripted HTTP client, the account
// mirror loaded, the English texts and the tables above.
class RepliesTest : public testing_support::DeviceTest {
 public:
  RepliesTest() {
    device().application().SetDeviceUniqueIdentifier("device-A");
    sim().clock().SetUtcSeconds(NOW);
    IBackendClientHost::Register(m_host);
    qvLanguageManager::instance()->AddTextFile("en-US", "en-US", "Texts");
    qvLanguageManager::instance()->SetAndLoadLanguage(0);
    Quests::LoadXml(QUESTS_XML);
    TutorialManager::LoadXml(TUTORIAL_XML);
    LevelUp::LoadXml(LEVELUP_XML);
    PartyManager::LoadXml(PARTY_XML);
    player().Load();
  }

  using DeviceTest::CountLogged;

  PlayerData& player() { return *m_player; }
  PlayerInventory& inventory() { return player().inventory(); }
  int Value(GameItem::ItemType eType, int nIndex) { return inventory().GetItemValue(eType, nIndex); }
  int Gems() { return Value(GameItem::ItemType::Currency, 0); }
  int Coins() { return Value(GameItem::ItemType::Currency, 1); }
  int Energy() { return Value(GameItem::ItemType::Energy, 0); }
  std::string Text(const char* sKey) { return qvLanguageManager::instance()->GetString(sKey); }

  void Answer(const std::string& sMethod, int nError, const std::string& sParams = "{}") {
    m_fake.QueueBody(backend_testing::Envelope(sMethod, nError, sParams));
  }
  void Pump() { Step(4); }
  void LogIn(const std::string& sParams = LoginParams()) {
    m_bdd.UserLogin();
    Answer("user.login", 0, sParams);
    Pump();
  }
  // Logs in, then forgets what the login did to the host.
  void LogInAndClear() {
    LogIn();
    ASSERT_TRUE(player().isReady());
    m_host->m_calls.clear();
    m_nPostsAtStart = PostCount();
  }
  // Host calls since the last clear, but the login parameters.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    for (const auto& call : m_host->m_calls)
      if (call != "GetLoginParams") calls.push_back(call);
    return calls;
  }

  std::size_t PostCount() const { return m_fake.posts().size(); }
  qvJsonObjectPtr Envelope(std::size_t nPost) const { return backend_testing::PostedEnvelope(m_fake, nPost); }
  std::string MethodOf(std::size_t nPost) const { return backend_testing::PostedMethod(m_fake, nPost); }
  qvJsonObjectPtr ParamsOf(std::size_t nPost) const {
    return qvDicTools::GetValueDictionary(Envelope(nPost), "oParams");
  }
  // The methods posted since the login.
  std::vector<std::string> PostedSinceLogin() const {
    std::vector<std::string> methods;
    for (std::size_t n = m_nPostsAtStart; n < PostCount(); ++n) methods.push_back(MethodOf(n));
    return methods;
  }

  static qvJsonObjectPtr Object(const std::string& sJson) { return qvJSON::Deserialize(sJson).AsObject(); }
  static qvJsonListPtr List(const std::string& sJson) { return qvJSON::Deserialize(sJson).AsList(); }

  engine::FakeHttpClient& m_fake = engine::FakeHttpClient::InstallOn(device());
  std::shared_ptr<RepliesHost> m_host = std::make_shared<RepliesHost>();
  std::shared_ptr<PlayerData> m_player = PlayerData::instance();
  NetworkBDDManager& m_bdd = scene().CreateObject("GameSingleton").AddComponent<NetworkBDDManager>();
  std::size_t m_nPostsAtStart = 0;
  // What the screens' callbacks were handed, in order.
  std::vector<std::string> m_seen;
};

}  // namespace replies_testing
