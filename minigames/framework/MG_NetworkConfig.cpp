/*
 * Holds the configurations' empty default answer, their clock reading, and the writer of the
 * record-and-seed message, index first as its receiver reads it.
 */
#include "minigames/framework/MG_NetworkConfig.h"

#include "engine/Context.h"

void MG_NetworkConfig::ServerRefreshAsk(int) {}

float MG_NetworkConfig::EngineTime() const { return static_cast<float>(context().time().time()); }

void WriteRecoverGameData(engine::net::NetworkWriter& w, std::uint8_t nGameDataId, std::uint32_t nSeed) {
  w.WritePackedUInt32(nGameDataId);
  w.WritePackedUInt32(nSeed);
}
