/*
 * Encodes match-making requests and replies as message frames and decodes their fields. The Build
 * functions write a fixed head, then let the caller's function write the fields of that kind. Each
 * Write function has a Read twin that takes the same fields in the same order; the fields carry no
 * tags, so a change to one side must be made to the other. Readers return whatever they got, and
 * the caller must ask the NetworkReader's ok() before trusting it.
 */
#include "engine/net/MatchProtocol.h"

#include "engine/net/MatchDirectory.h"
#include "engine/net/NetworkMessage.h"

namespace engine::net {

namespace {

// `head` must be callable, while `fields` may be null for a message that has none. An empty result
// means the frame could not be finished; MatchServiceClient::Queue turns that into a failed
// request.
std::vector<std::uint8_t> Build(MsgType type, const std::function<void(NetworkWriter&)>& head,
                                const std::function<void(NetworkWriter&)>& fields) {
  NetworkWriter w;
  w.StartMessage(ToWire(type));
  head(w);
  if (fields) fields(w);
  if (!w.FinishMessage()) return {};
  return w.TakeBytes();
}

}  // namespace

// The id comes back in the reply and is how the client finds the waiting request, so it must be
// unique among those still open.
std::vector<std::uint8_t> MatchProtocol::BuildRequest(std::uint32_t id, Request kind,
                                                      const std::function<void(NetworkWriter&)>& fields) {
  return Build(
      MsgType::MatchRequest,
      [&](NetworkWriter& w) {
        w.WritePackedUInt32(id);
        w.WritePackedUInt32(static_cast<std::uint32_t>(kind));
      },
      fields);
}

// Id 0 stands apart from real requests, which the client numbers from 1.
std::vector<std::uint8_t> MatchProtocol::BuildKeepAlive() { return BuildRequest(0, Request::KeepAlive, nullptr); }

std::vector<std::uint8_t> MatchProtocol::BuildReply(std::uint32_t id, bool success, const std::string& info,
                                                    const std::function<void(NetworkWriter&)>& fields) {
  // Success and info are written even for a refusal, so the client can read this head before it
  // knows whether any fields follow.
  return Build(
      MsgType::MatchReply,
      [&](NetworkWriter& w) {
        w.WritePackedUInt32(id);
        w.WriteBool(success);
        w.WriteString(info);
      },
      fields);
}

// The id travels as two 32-bit halves, low first: 0x100000002 is sent as 2, then 1.
void MatchProtocol::WriteMatchId(NetworkWriter& w, MatchId id) {
  w.WritePackedUInt32(static_cast<std::uint32_t>(id & 0xFFFFFFFFu));
  w.WritePackedUInt32(static_cast<std::uint32_t>(id >> 32));
}

MatchId MatchProtocol::ReadMatchId(NetworkReader& r) {
  const MatchId low = r.ReadPackedUInt32();
  // Two separate statements fix the reading order, which the operands of one | expression would
  // not. `high` is 64 bits wide because shifting a 32-bit value by 32 is undefined.
  const MatchId high = r.ReadPackedUInt32();
  return low | (high << 32);
}

void MatchProtocol::WriteQuery(NetworkWriter& w, const MatchQuery& q) {
  w.WritePackedInt32(q.startPage);
  w.WritePackedInt32(q.pageSize);
  w.WriteString(q.nameFilter);
  w.WriteBool(q.filterOutPrivate);
  w.WritePackedInt32(q.eloTarget);
  w.WritePackedInt32(q.domain);
}

// Page numbers are not checked here; a negative or oversized one arrives as sent and is refused by
// MatchDirectory::List.
MatchQuery MatchProtocol::ReadQuery(NetworkReader& r) {
  MatchQuery q;
  q.startPage = r.ReadPackedInt32();
  q.pageSize = r.ReadPackedInt32();
  q.nameFilter = r.ReadString();
  q.filterOutPrivate = r.ReadBool();
  q.eloTarget = r.ReadPackedInt32();
  q.domain = r.ReadPackedInt32();
  return q;
}

void MatchProtocol::WriteCreate(NetworkWriter& w, const MatchCreateRequest& c) {
  w.WriteString(c.name);
  w.WritePackedInt32(c.size);
  w.WriteBool(c.advertise);
  w.WriteString(c.password);
  w.WriteString(c.publicAddress);
  w.WriteString(c.privateAddress);
  w.WritePackedInt32(c.elo);
  w.WritePackedInt32(c.domain);
}

// Every field is read, replacing the struct's defaults, because WriteCreate also writes empty
// strings and unchanged values.
MatchCreateRequest MatchProtocol::ReadCreate(NetworkReader& r) {
  MatchCreateRequest c;
  c.name = r.ReadString();
  c.size = r.ReadPackedInt32();
  c.advertise = r.ReadBool();
  c.password = r.ReadString();
  c.publicAddress = r.ReadString();
  c.privateAddress = r.ReadString();
  c.elo = r.ReadPackedInt32();
  c.domain = r.ReadPackedInt32();
  return c;
}

void MatchProtocol::WriteJoin(NetworkWriter& w, const MatchJoinRequest& j) {
  WriteMatchId(w, j.networkId);
  w.WriteString(j.password);
  w.WriteString(j.publicAddress);
  w.WriteString(j.privateAddress);
  w.WritePackedInt32(j.elo);
  w.WritePackedInt32(j.domain);
}

MatchJoinRequest MatchProtocol::ReadJoin(NetworkReader& r) {
  MatchJoinRequest j;
  j.networkId = ReadMatchId(r);
  j.password = r.ReadString();
  j.publicAddress = r.ReadString();
  j.privateAddress = r.ReadString();
  j.elo = r.ReadPackedInt32();
  j.domain = r.ReadPackedInt32();
  return j;
}

// The address may be empty, as it is in the answer to Create.
void MatchProtocol::WriteInfo(NetworkWriter& w, const MatchInfo& m) {
  WriteMatchId(w, m.networkId);
  w.WriteString(m.address);
  w.WritePackedInt32(m.domain);
}

MatchInfo MatchProtocol::ReadInfo(NetworkReader& r) {
  MatchInfo m;
  m.networkId = ReadMatchId(r);
  m.address = r.ReadString();
  m.domain = r.ReadPackedInt32();
  return m;
}

void MatchProtocol::WriteDescs(NetworkWriter& w, const std::vector<MatchDesc>& descs) {
  // The count must fit 16 bits, or it would wrap and no longer agree with the entries written. A
  // directory page has at most 100.
  w.WriteUInt16(static_cast<std::uint16_t>(descs.size()));
  for (const MatchDesc& d : descs) {
    WriteMatchId(w, d.networkId);
    w.WriteString(d.name);
    w.WritePackedInt32(d.maxSize);
    w.WritePackedInt32(d.currentSize);
    w.WriteBool(d.isPrivate);
    w.WritePackedInt32(d.averageEloScore);
    w.WritePackedInt32(d.domain);
  }
}

std::vector<MatchDesc> MatchProtocol::ReadDescs(NetworkReader& r) {
  const std::uint16_t count = r.ReadUInt16();
  // A page never holds more; a bigger count is a broken or hostile reply.
  if (count > MatchDirectory::kMaxPageSize) {
    // Marking the reader as failed is what lets the caller tell this empty result from a list that
    // really has no matches.
    r.Fail("match list too long: " + std::to_string(count));
    return {};
  }
  std::vector<MatchDesc> descs;
  // Stops at the first failed read, so a cut-off reply does not run through the whole claimed
  // count. The entry being read at that point is still added, so the caller must discard the list
  // when ok() is false, as MatchServiceClient::List does.
  for (std::uint16_t i = 0; i < count && r.ok(); ++i) {
    MatchDesc d;
    d.networkId = ReadMatchId(r);
    d.name = r.ReadString();
    d.maxSize = r.ReadPackedInt32();
    d.currentSize = r.ReadPackedInt32();
    d.isPrivate = r.ReadBool();
    d.averageEloScore = r.ReadPackedInt32();
    d.domain = r.ReadPackedInt32();
    descs.push_back(std::move(d));
  }
  return descs;
}

}  // namespace engine::net
