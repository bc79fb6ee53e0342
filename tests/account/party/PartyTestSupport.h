#pragma once

#include <cstdint>
#include <string>

#include "account/player/PlayerData.h"
#include "toolkit/json/qvJSON.h"

namespace party_testing {

inline qvJsonListPtr JsonList(const std::string& sJson) { return qvJSON::Deserialize(sJson).AsList(); }

// One scheduled entry with just the id, the model and the dates.
inline std::string Entry(std::string_view sIdKey, int nId, std::string_view sModelKey, std::string_view sModel,
                         std::uint32_t nBegin, std::uint32_t nEnd, const std::string& sMore = "") {
  return "{\"" + std::string(sIdKey) + "\":" + std::to_string(nId) + ",\"" + std::string(sModelKey) + "\":\"" +
         std::string(sModel) + "\",\"begin\":" + std::to_string(nBegin) + ",\"end\":" + std::to_string(nEnd) + sMore +
         "}";
}
inline std::string PartyEntry(int nId, std::string_view sModel, std::uint32_t nBegin, std::uint32_t nEnd,
                              const std::string& sMore = "") {
  return Entry("nPartyId", nId, "sPartyModelId", sModel, nBegin, nEnd, sMore);
}
inline std::string EventEntry(int nId, std::string_view sModel, std::uint32_t nBegin, std::uint32_t nEnd) {
  return Entry("nEventId", nId, "sEventModelId", sModel, nBegin, nEnd);
}

// The account as the login reply leaves it: the first-time tutorial over or not, the first
// joker's tutorial done or not.
inline void SetTutorialState(bool bFtueEnded, bool bFirstJokerDone) {
  const std::string sStep = bFtueEnded ? "" : "TUTO2_001";
  PlayerData::instance()->DeserializeDatas("sTutoId:" + sStep + ";xTutoMask:" + (bFirstJokerDone ? "2" : "0"));
}

}  // namespace party_testing
