#pragma once

#include <cstdint>
#include <string_view>

#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkReader.h"
#include "engine/net/NetworkRegistry.h"
#include "engine/net/NetworkWriter.h"

// The 32-bit id of a mini-game configuration's message: FNV-1a of "Class.Message", stable across
// builds, so both devices agree without a table.
constexpr std::uint32_t MiniGameMessageId(std::string_view sClass, std::string_view sMessage) {
  std::uint32_t nHash = 2166136261u;
  auto mix = [&nHash](std::string_view text) {
    for (char c : text) {
      nHash ^= static_cast<std::uint8_t>(c);
      nHash *= 16777619u;
    }
  };
  mix(sClass);
  mix(".");
  mix(sMessage);
  return nHash;
}

// Base of the network configurations that carry no synchronised variables: the round's record
// index and the time the configuration's schedules count from. Spawned by the host for the round,
// found by the clients, destroyed by the controller's Clean on every device. Messages go through
// the networking layer's senders: a command from a client runs on the host, a remote call runs on
// every client (the host's own included); misuse is logged there and the message dropped.
class MG_NetworkConfig : public engine::net::NetworkBehaviour {
 public:
  // Index of the host's balancing record.
  std::uint8_t m_nGameDataId = 0;

  float fGameStartTime() const { return m_fGameStartTime; }
  void fGameStartTime(float fTime) { m_fGameStartTime = fTime; }

  // Nothing is synchronised: nothing written, nothing changed, nothing read.
  bool OnSerialize(engine::net::NetworkWriter&, bool) override { return false; }
  void OnDeserialize(engine::net::NetworkReader&, bool) override {}
  void PreStartClient() override {}

  // The host's answer to a client's request for data; empty here.
  virtual void ServerRefreshAsk(int nAsk);

  // The engine time of this device (the configurations stamp their start with it).
  float EngineTime() const;

 protected:
  float m_fGameStartTime = 0;
};

// "RpcRecoverGameData(byte nGameDataId, uint nSeed)", the host's answer to a client that asks for
// its record and seed, spoken alike by several configurations: both arguments travel as packed
// unsigned 32-bit integers, and the receiver keeps the index's low 8 bits.
void WriteRecoverGameData(engine::net::NetworkWriter& w, std::uint8_t nGameDataId, std::uint32_t nSeed);

// Registers the message's receiver for configuration class C, which runs
// C::RpcRecoverGameData(nGameDataId, nSeed).
template <class C>
void RegisterRecoverGameData(engine::net::NetworkRegistry& r, std::uint32_t nId) {
  r.RegisterRpc<C>(nId, "RpcRecoverGameData", [](C& c, engine::net::NetworkReader& in) {
    const std::uint8_t nGameDataId = in.ReadPackedByte();
    const std::uint32_t nSeed = in.ReadPackedUInt32();
    return engine::net::NetworkCall([&c, nGameDataId, nSeed] { c.RpcRecoverGameData(nGameDataId, nSeed); });
  });
}
