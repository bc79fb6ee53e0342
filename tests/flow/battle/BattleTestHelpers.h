#pragma once

#include <cstdint>
#include <string>

#include "account/design/TutorialManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "engine/net/NetworkReader.h"
#include "engine/net/NetworkWriter.h"
#include "flow/network/MV_NetworkPlayer.h"
#include "tests/account/party/PartyTestSupport.h"

namespace battle_helpers {

// A player object's identity and scores as a copy of another device's would hold them.
struct Identity {
  std::string sName = "P";
  int xGames = 0xFF;
  int nTotal = 0;
  int nRoundScore = 0;
  bool bJoker = false;
};

inline void SetIdentity(MV_NetworkPlayer& player, const Identity& id) {
  engine::net::NetworkWriter w;
  w.WriteString(id.sName);
  w.WritePackedUInt32(1);  // level
  w.WritePackedInt32(id.nTotal);
  w.WritePackedUInt32(static_cast<std::uint32_t>(player.currentReadyState()));
  w.WriteString("bls_001");
  w.WriteString("tit_001");
  w.WriteBool(id.bJoker);
  w.WritePackedInt32(id.xGames);
  engine::net::NetworkReader r(w.bytes());
  player.OnDeserialize(r, true);
  player.UpdateCurrentScore(id.nRoundScore);
}

// The account as its login left it: the tutorial step, the open mini-games and those whose
// first-play tutorial is done, the tutorial flags (2: the first joker's done).
inline void SetAccount(const std::string& sTutoId, int xAvailable, int xTutoDone, int xTutoMask = 2) {
  PlayerData::instance()->DeserializeDatas("sTutoId:" + sTutoId + ";xAvailableGame:" + std::to_string(xAvailable) +
                                           ";xMiniGameTuto:" + std::to_string(xTutoDone) +
                                           ";xTutoMask:" + std::to_string(xTutoMask));
}

// One party model of that type with its parameters, running around the device's time now.
inline void RunParty(const std::string& sType, const std::string& sParams, const std::string& sMore = "") {
  PartyManager::LoadXml("<PARTIES><PARTY sId=\"p\" type=\"" + sType + "\"><PARAM " + sParams +
                        "/><STEPS/><REWARDS/></PARTY></PARTIES>");
  const std::uint32_t nNow = engine::Context::Require().time().UtcNowSeconds();
  PartyManager::instance()->SetupParty(
      party_testing::JsonList("[" + party_testing::PartyEntry(5, "p", nNow - 100, nNow + 100, sMore) + "]"));
}

}  // namespace battle_helpers
