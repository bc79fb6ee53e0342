#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/net/NetworkReader.h"
#include "engine/net/NetworkWriter.h"

namespace engine::net {

// Message types of the frame header. 2 and 5 are the game's remote calls and commands; the rest
// is the layer's own traffic. Match-making requests use their own range on their own link.
enum class MsgType : std::uint16_t {
  ObjectDestroy = 1,
  Rpc = 2,
  ObjectSpawn = 3,
  Command = 5,
  UpdateVars = 8,
  Hello = 20,    // client to host: protocol version and the consistency hash of the networked tables
  Welcome = 21,  // host to client: handshake accepted
  Ready = 35,    // client to host: ready to receive the spawned objects
  AddPlayer = 37,
  MatchRequest = 100,
  MatchReply = 101,
};

constexpr std::uint16_t ToWire(MsgType type) { return static_cast<std::uint16_t>(type); }

// One whole frame of that type with the body the callback writes; empty when it does not fit.
inline std::vector<std::uint8_t> BuildFrame(MsgType type, const std::function<void(NetworkWriter&)>& body) {
  NetworkWriter w;
  w.StartMessage(ToWire(type));
  if (body) body(w);
  if (!w.FinishMessage()) return {};
  return w.TakeBytes();
}

// Bumped whenever the layer's own messages change shape.
constexpr std::uint32_t kProtocolVersion = 1;

// Splits one transport message into frames. Returns false at the end, or when the next header or
// body does not fit (then `packet` is failed with the reason and the rest is dropped).
inline bool NextFrame(NetworkReader& packet, std::uint16_t& type, NetworkReader& body) {
  if (!packet.ok() || packet.AtEnd()) return false;
  const std::uint16_t length = packet.ReadUInt16();
  type = packet.ReadUInt16();
  if (!packet.ok()) return false;
  if (length > packet.remaining()) {
    packet.Fail("frame length " + std::to_string(length) + " exceeds the " + std::to_string(packet.remaining()) +
                " bytes left");
    return false;
  }
  body = packet.ReadSubReader(length);
  return true;
}

}  // namespace engine::net
