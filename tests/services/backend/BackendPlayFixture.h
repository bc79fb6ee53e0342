#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "services/backend/BackendServer.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace backend_testing {

// A player of the stand-in, straight through its dispatcher with a session of its own.
struct Player {
  std::int32_t nUserId = -1;
  std::string sSession;
  std::string sFriendCode;
};

// One round of a battle: the host's score and the guest's (or the bot's).
struct PlayedRound {
  int nHostScore = 0;
  int nGuestScore = 0;
  int nGoodActions = 0;
};

// The stand-in without HTTP, on the shipped design tables and a clock the test holds, with the
// game's requests sent as the battle flow and the screens send them.
class BackendPlayFixture : public ::testing::Test {
 protected:
  static constexpr std::int64_t kStart = 1767225600;  // 2026-01-01 00:00:00 UTC
  static constexpr int kCoins = static_cast<int>(GameItem::Currency::Virtual);
  static constexpr int kGems = static_cast<int>(GameItem::Currency::Real);

  BackendPlayFixture() { Restart(); }

  // A new server on a new in-memory database.
  void Restart() {
    m_config.fnNow = [this] { return m_nNow; };
    m_config.fnLog = [this](engine::LogType eType, const std::string& line) { m_log.emplace_back(eType, line); };
    m_server = std::make_unique<backend::BackendServer>(m_config);
  }

  Player LogIn(const std::string& sDevice) {
    const qvJsonObjectPtr params =
        Call({}, "user.login", R"({"sVersion":"17","sUniqueDeviceId":")" + sDevice + R"(","eSource":1,"nUserId":-1})");
    return {qvDicTools::GetValueInt32(params, "nUserId", -1), qvDicTools::GetValueString(params, "PHPSESSID", ""),
            qvDicTools::GetValueString(params, "friendCode", "")};
  }
  // A player past the first-time tutorial, as the client reports its end.
  Player LogInPlayed(const std::string& sDevice) {
    const Player player = LogIn(sDevice);
    EXPECT_EQ(Error(player, "user.updateTutorial", R"({"sCurrentTutorial":""})"), 0);
    return player;
  }

  // One request; its "oParams" with the envelope's "nError" added.
  qvJsonObjectPtr Call(const Player& player, const std::string& sMethod, const std::string& sParams) {
    const std::string sRequest = R"({"sMethod":")" + sMethod + R"(","oParams":)" + sParams + "}";
    const qvJsonObjectPtr reply =
        qvJSON::Deserialize(m_server->dispatcher().Dispatch(sRequest, player.sSession)).AsObject();
    qvJsonObjectPtr params = qvDicTools::GetValueDictionary(reply, "oParams");
    if (!params) params = qvMakeJsonObject();
    params->Set("nError", qvDicTools::GetValueInt32(reply, "nError", -1));
    return params;
  }
  int Error(const Player& player, const std::string& sMethod, const std::string& sParams) {
    return qvDicTools::GetValueInt32(Call(player, sMethod, sParams), "nError", -1);
  }
  int Int(const Player& player, const std::string& sMethod, const std::string& sParams, const char* sKey) {
    return qvDicTools::GetValueInt32(Call(player, sMethod, sParams), sKey, -12345);
  }

  // The battle launch, as the hub's play button sends it.
  void Launch(const Player& player, int battleType) {
    EXPECT_EQ(Error(player, "user.useEnergy", R"({"battleType":)" + std::to_string(battleType) + "}"), 0);
  }
  // The host creates the battle and every device joins it.
  std::int32_t CreateAndJoin(const Player& host, const Player* guest, int battleType) {
    const qvJsonObjectPtr created =
        Call(host, "battle.createBattle", R"({"battleType":)" + std::to_string(battleType) + "}");
    EXPECT_EQ(qvDicTools::GetValueInt32(created, "nError", -1), 0);
    const std::int32_t nBattleId = qvDicTools::GetValueInt32(created, "id", -1);
    for (const Player* player : {&host, guest}) {
      if (player != nullptr) {
        EXPECT_EQ(Error(*player, "battle.joinBattle", BattleIdParam("nWebBattleId", nBattleId)), 0);
      }
    }
    return nBattleId;
  }
  // One round as the battle flow reports it: the host creates it, each player reports its own
  // score and statistics, the host reports the bot's, then each player its quest progress.
  std::int32_t PlayRound(std::int32_t nBattleId, const Player& host, const Player* guest, const PlayedRound& round,
                         int nGame = 0) {
    const std::int32_t nMiniGameId = Int(host, "battle.createMiniGame",
                                         R"({"nBattleId":)" + std::to_string(nBattleId) + R"(,"nMiniGameType":)" +
                                             std::to_string(nGame) + R"(,"nGameDataId":0,"nDifficulty":0})",
                                         "id");
    Report(host, nBattleId, nMiniGameId, round.nHostScore, round.nGoodActions);
    if (guest != nullptr) {
      Report(*guest, nBattleId, nMiniGameId, round.nGuestScore, round.nGoodActions);
    } else {
      EXPECT_EQ(Error(host, "battle.setScore",
                      R"({"nPlayerId":"-1",)" + Ids(nBattleId, nMiniGameId) + R"(,"nScore":)" +
                          std::to_string(round.nGuestScore) + "}"),
                0);
    }
    return nMiniGameId;
  }
  void Report(const Player& player, std::int32_t nBattleId, std::int32_t nMiniGameId, int nScore, int nGoodActions) {
    EXPECT_EQ(
        Error(player, "battle.setScoreAndStats",
              R"({"nPlayerId":")" + std::to_string(player.nUserId) + R"(",)" + Ids(nBattleId, nMiniGameId) +
                  R"(,"nScore":)" + std::to_string(nScore) + R"(,"dic":{"0":)" + std::to_string(nGoodActions) + "}}"),
        0);
  }
  // A whole battle up to its end, not told yet: launches, creation, joins, rounds, the host's end.
  std::int32_t PlayBattle(const Player& host, const Player* guest, const std::vector<PlayedRound>& rounds,
                          int battleType = 0) {
    Launch(host, battleType);
    if (guest != nullptr) Launch(*guest, battleType);
    const std::int32_t nBattleId = CreateAndJoin(host, guest, battleType);
    for (const PlayedRound& round : rounds) PlayRound(nBattleId, host, guest, round);
    EXPECT_EQ(Error(host, "battle.endBattle", BattleIdParam("nBattleId", nBattleId)), 0);
    return nBattleId;
  }
  std::string Told(std::int32_t nBattleId, bool bWin, bool bParty = false) {
    return R"({"nWebBattleId":)" + std::to_string(nBattleId) + R"(,"bWin":)" + (bWin ? "1" : "0") +
           R"(,"bChampion":0,"bPartyBattle":)" + (bParty ? "1" : "0") + "}";
  }
  static std::string BattleIdParam(const char* sKey, std::int32_t nBattleId) {
    return std::string(R"({")") + sKey + R"(":)" + std::to_string(nBattleId) + "}";
  }
  static std::string Ids(std::int32_t nBattleId, std::int32_t nMiniGameId) {
    return R"("nBattleId":)" + std::to_string(nBattleId) + R"(,"nMiniGameId":)" + std::to_string(nMiniGameId);
  }

  backend::BackendAccountStore& accounts() { return m_server->accounts(); }
  int Held(const Player& player, GameItem::ItemType eType, int nIndex) {
    return accounts().ItemTotal(player.nUserId, eType, nIndex);
  }
  void Give(const Player& player, GameItem::ItemType eType, int nIndex, int nAmount) {
    accounts().AddItem(player.nUserId, eType, nIndex, GameItem::ItemSource::DevGift, nAmount);
  }

  // Every row of every table, to show that a refused request changed nothing at all.
  std::string Dump() {
    sqlite3* db = m_server->database().handle();
    std::string sDump;
    sqlite3_stmt* tables = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &tables, nullptr);
    while (sqlite3_step(tables) == SQLITE_ROW) {
      const std::string sTable = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
      sDump += "[" + sTable + "]\n";
      sqlite3_stmt* rows = nullptr;
      sqlite3_prepare_v2(db, ("SELECT * FROM \"" + sTable + "\" ORDER BY rowid").c_str(), -1, &rows, nullptr);
      while (rows != nullptr && sqlite3_step(rows) == SQLITE_ROW) {
        for (int n = 0; n < sqlite3_column_count(rows); ++n) {
          const unsigned char* text = sqlite3_column_text(rows, n);
          sDump += (text != nullptr ? reinterpret_cast<const char*>(text) : "NULL") + std::string("|");
        }
        sDump += "\n";
      }
      sqlite3_finalize(rows);
    }
    sqlite3_finalize(tables);
    return sDump;
  }

  std::int64_t m_nNow = kStart;
  backend::BackendConfig m_config;
  std::vector<std::pair<engine::LogType, std::string>> m_log;
  std::unique_ptr<backend::BackendServer> m_server;
};

}  // namespace backend_testing
