/*
 * Runs the game's real backend client over HTTP against a BackendServer living in the same
 * process, and gives tests the replies as plain values. The constructor starts the server, points
 * the client at it and has each result appended to m_replies; Call then sends one request and
 * steps the simulation until that list grows. LogIn fills m_nUserId and m_sSession, so it comes
 * before Held and Give. Direct skips both client and HTTP and hands an envelope to the dispatcher,
 * which lets a second session act beside the client's.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/backend/NetworkBDDManager.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "services/backend/BackendServer.h"
#include "tests/account/backend/RecordingBackendHost.h"
#include "tests/services/backend/RawReplies.h"
#include "tests/testing/Testing.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace backend_testing {

// One reply as the game's backend client delivered it.
struct LoopbackReply {
  std::string sMethod;
  // Stays -1 when no reply came, so a check for 0 fails instead of passing on an empty reply.
  int nError = -1;
  qvJsonObjectPtr params;

  // A missing key reads as -12345, which stands out in a failure message where 0 or -1 could pass
  // for a real value.
  int Int(const char* sKey) const { return qvDicTools::GetValueInt32(params, sKey, -12345); }
  std::string Text(const char* sKey) const { return qvDicTools::GetValueString(params, sKey, "<absent>"); }
};

// One round of a battle against the bot.
struct BotRound {
  int nScore = 500;
  int nBotScore = 100;
  int nGame = 0;
};

// The game's backend client over real loopback HTTP against an in-process stand-in whose clock
// the test holds.
class BackendLoopbackFixture : public testing_support::DeviceTest {
 protected:
  static constexpr std::int64_t kStart = 1767225600;  // 2026-01-01 00:00:00 UTC

  BackendLoopbackFixture() {
    // The lambda reads m_nNow at each call, so a test moves the server's time by assigning that
    // field.
    m_config.fnNow = [this] { return m_nNow; };
    m_config.fnLog = [this](engine::LogType, const std::string& line) { m_serviceLog.push_back(line); };
    m_server = std::make_unique<backend::BackendServer>(m_config);
    // Start reports success as an empty string. A constructor cannot use ASSERT, which returns
    // from the function, so a failed start is recorded and the test still runs on.
    EXPECT_EQ(m_server->Start(), "");
    device().application().SetDeviceUniqueIdentifier("device-A");
    IBackendClientHost::Register(m_host);
    DetachReplyHandlers(m_bdd);
    m_bdd.SetServerUrl(m_server->BaseUrl() + "/Merryvale/request.php");
    m_bdd.AddResultCallback([this](const NetworkBDDManager::NetMessage& result) {
      m_replies.push_back({std::string(NetworkBDDMethods::WireName(result.eMethod)), static_cast<int>(result.eError),
                           result.sParamDic});
    });
  }

  // Sends one request through the client and waits for its reply.
  LoopbackReply Call(const std::function<void(NetworkBDDManager&)>& send) {
    // Counted before sending, so a reply delivered during send itself is also noticed.
    const std::size_t nBefore = m_replies.size();
    send(m_bdd);
    // The server answers only when polled, so the condition does that work on each check before
    // looking for a new reply.
    const bool bAnswered = sim().RunUntil(
        [&] {
          m_server->Poll(0);
          return m_replies.size() > nBefore;
        },
        400);
    EXPECT_TRUE(bAnswered);
    // The wait goes by count and not by method, so no other request should be in flight or its
    // reply could be returned here.
    return bAnswered ? m_replies.back() : LoopbackReply{};
  }
  LoopbackReply LogIn() {
    LoopbackReply reply = Call([](NetworkBDDManager& bdd) { bdd.UserLogin(); });
    EXPECT_EQ(reply.nError, 0);
    m_nUserId = reply.Int("nUserId");
    m_sSession = reply.Text("PHPSESSID");
    return reply;
  }
  // The first-time tutorial over, as the client reports it.
  void EndTutorial() {
    EXPECT_EQ(Call([](NetworkBDDManager& bdd) { bdd.SaveTutorialProgression(""); }).nError, 0);
  }

  // A battle against the bot up to its end, as the battle flow reports it: the launch, the
  // creation, each round and its two scores, the end. Its id.
  int PlayBotBattle(const std::vector<BotRound>& rounds = {BotRound{}}) {
    EXPECT_EQ(Call([](NetworkBDDManager& bdd) { bdd.UseEnergy(0); }).nError, 0);
    // The id from the reply ties the later calls to this battle; if creation failed it is -12345
    // and is passed on as such.
    const int nBattleId = Call([](NetworkBDDManager& bdd) { bdd.CreateBattle(0); }).Int("id");
    for (const BotRound& round : rounds) {
      const int nMiniGameId =
          Call([&](NetworkBDDManager& bdd) { bdd.CreateMiniGame(nBattleId, round.nGame, 0, 0); }).Int("id");
      // Two reports per round: the player's score with an empty stats map, then the bot's score,
      // marked by the final true.
      EXPECT_EQ(Call([&](NetworkBDDManager& bdd) {
                  bdd.SetMiniGameScoreAndStats(nBattleId, nMiniGameId, round.nScore, {});
                }).nError,
                0);
      EXPECT_EQ(Call([&](NetworkBDDManager& bdd) {
                  bdd.SetMiniGameScore(nBattleId, nMiniGameId, round.nBotScore, true);
                }).nError,
                0);
    }
    EXPECT_EQ(Call([&](NetworkBDDManager& bdd) { bdd.SetBattleEnded(nBattleId); }).nError, 0);
    return nBattleId;
  }
  // One request of another session straight to the dispatcher: its oParams, with "nError" added.
  qvJsonObjectPtr Direct(const std::string& sMethod, const std::string& sParams, const std::string& sSession) {
    // Both strings are pasted in unescaped, so sParams must already be a JSON object, such as
    // {"nBattleId":7}.
    const qvJsonObjectPtr reply =
        qvJSON::Deserialize(
            m_server->dispatcher().Dispatch(R"({"sMethod":")" + sMethod + R"(","oParams":)" + sParams + "}", sSession))
            .AsObject();
    qvJsonObjectPtr params = qvDicTools::GetValueDictionary(reply, "oParams");
    if (!params) params = qvMakeJsonObject();
    // Adding nError to the parameters lets a caller check one object; -1 means the reply had no
    // such value.
    params->Set("nError", qvDicTools::GetValueInt32(reply, "nError", -1));
    return params;
  }
  // The same battle, sent by another session.
  int PlayBotBattleAs(const std::string& sSession, int nScore = 500, int nBotScore = 100) {
    const auto error = [](const qvJsonObjectPtr& params) { return qvDicTools::GetValueInt32(params, "nError", -1); };
    EXPECT_EQ(error(Direct("user.useEnergy", R"({"battleType":0})", sSession)), 0);
    const int nBattleId =
        qvDicTools::GetValueInt32(Direct("battle.createBattle", R"({"battleType":0})", sSession), "id", -1);
    // Kept without braces so it can be extended: for battle 7 and mini-game 3, sRound becomes
    // "nBattleId":7,"nMiniGameId":3 and each call adds its own braces.
    const std::string sBattle = R"("nBattleId":)" + std::to_string(nBattleId);
    const int nMiniGameId = qvDicTools::GetValueInt32(
        Direct("battle.createMiniGame", "{" + sBattle + R"(,"nMiniGameType":0})", sSession), "id", -1);
    const std::string sRound = sBattle + R"(,"nMiniGameId":)" + std::to_string(nMiniGameId);
    // Player id "0" carries nScore and "-1" carries nBotScore.
    EXPECT_EQ(error(Direct("battle.setScoreAndStats",
                           "{" + sRound + R"(,"nPlayerId":"0","nScore":)" + std::to_string(nScore) + R"(,"dic":{}})",
                           sSession)),
              0);
    EXPECT_EQ(
        error(Direct("battle.setScore",
                     "{" + sRound + R"(,"nPlayerId":"-1","nScore":)" + std::to_string(nBotScore) + "}", sSession)),
        0);
    EXPECT_EQ(error(Direct("battle.endBattle", "{" + sBattle + "}", sSession)), 0);
    return nBattleId;
  }

  backend::BackendAccountStore& accounts() { return m_server->accounts(); }
  // Reads the server's own books, not what the client believes it holds.
  int Held(GameItem::ItemType eType, int nIndex) { return accounts().ItemTotal(m_nUserId, eType, nIndex); }
  void Give(GameItem::ItemType eType, int nIndex, int nAmount) {
    accounts().AddItem(m_nUserId, eType, nIndex, GameItem::ItemSource::DevGift, nAmount);
  }

  std::int64_t m_nNow = kStart;
  backend::BackendConfig m_config;
  std::vector<std::string> m_serviceLog;
  std::unique_ptr<backend::BackendServer> m_server;
  std::shared_ptr<RecordingBackendHost> m_host = std::make_shared<RecordingBackendHost>();
  // Created while the members are initialised, so the component exists before the constructor body
  // configures it.
  NetworkBDDManager& m_bdd = scene().CreateObject("GameSingleton").AddComponent<NetworkBDDManager>();
  std::vector<LoopbackReply> m_replies;
  std::int32_t m_nUserId = -1;
  std::string m_sSession;
};

}  // namespace backend_testing
