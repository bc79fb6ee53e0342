// The network layer's decoders over any bytes: frame splitting, every read of the reader, the
// game's array encodings and the match maker's records. Reads past the end or of malformed
// values fail the reader, which then gives zeros without moving; nothing may crash. What the
// writer writes must read back the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "engine/net/MatchProtocol.h"
#include "engine/net/NetworkMessage.h"
#include "engine/net/NetworkReader.h"
#include "engine/net/NetworkWriter.h"
#include "flow/network/GeneratedNetworkCode.h"
#include "fuzz/FuzzDevice.h"

namespace {

using engine::net::MatchProtocol;
using engine::net::NetworkReader;
using engine::net::NetworkWriter;

void Check(bool bHolds) {
  if (!bHolds) std::abort();
}

// One read of each kind the layer offers, picked by `nKind`.
void ReadOne(NetworkReader& r, std::uint8_t nKind) {
  switch (nKind % 12) {
    case 0:
      (void)r.ReadUInt16();
      break;
    case 1:
      (void)r.ReadBool();
      break;
    case 2:
      (void)r.ReadPackedUInt32();
      break;
    case 3:
      (void)r.ReadPackedByte();
      break;
    case 4:
      (void)r.ReadFixedUInt32();
      break;
    case 5:
      (void)r.ReadFloat();
      break;
    case 6:
      (void)r.ReadString();
      break;
    case 7:
      (void)r.ReadRawByte();
      break;
    case 8:
      (void)r.ReadBytes(r.ReadPackedUInt32());
      break;
    case 9: {
      NetworkReader sub = r.ReadSubReader(r.ReadPackedUInt32());
      while (sub.ok() && !sub.AtEnd()) (void)sub.ReadPackedUInt32();
      break;
    }
    case 10:
      (void)GeneratedNetworkCode::_ReadArraySingle_None(r);
      (void)GeneratedNetworkCode::_ReadArrayInt32_None(r);
      (void)GeneratedNetworkCode::_ReadArrayUInt16_None(r);
      break;
    default:
      (void)MatchProtocol::ReadDescs(r);
      break;
  }
}

// The records of the match maker's protocol, as its client and its server read them.
void ReadRecord(NetworkReader& body, std::uint16_t type) {
  switch (type % 6) {
    case 0:
      (void)MatchProtocol::ReadQuery(body);
      break;
    case 1:
      (void)MatchProtocol::ReadCreate(body);
      break;
    case 2:
      (void)MatchProtocol::ReadJoin(body);
      break;
    case 3:
      (void)MatchProtocol::ReadInfo(body);
      break;
    case 4:
      (void)MatchProtocol::ReadDescs(body);
      break;
    default:
      (void)MatchProtocol::ReadMatchId(body);
      break;
  }
}

// A reader keeps its promise: every byte is read or left, and once failed it stays put.
void ReadEverything(std::span<const std::uint8_t> bytes, FuzzedDataProvider& kinds) {
  NetworkReader reader(bytes);
  for (int nRead = 0; nRead < 256 && !reader.AtEnd(); ++nRead) {
    const std::size_t nBefore = reader.position();
    const bool bWasOk = reader.ok();
    ReadOne(reader, kinds.ConsumeIntegral<std::uint8_t>());
    Check(reader.position() + reader.remaining() == bytes.size());
    if (!bWasOk) Check(reader.position() == nBefore && !reader.ok());
    if (!reader.ok()) Check(!reader.error().empty());
  }
}

// Values written by the writer read back the same, in the same number of bytes.
void RoundTrip(FuzzedDataProvider& values) {
  NetworkWriter writer;
  const std::uint32_t nPacked = values.ConsumeIntegral<std::uint32_t>();
  const std::uint32_t nFixed = values.ConsumeIntegral<std::uint32_t>();
  const std::uint16_t nShort = values.ConsumeIntegral<std::uint16_t>();
  const float fValue = values.ConsumeFloatingPoint<float>();
  const std::string sText = values.ConsumeRandomLengthString(64);
  const bool bFlag = values.ConsumeBool();
  writer.WritePackedUInt32(nPacked);
  writer.WriteFixedUInt32(nFixed);
  writer.WriteUInt16(nShort);
  writer.WriteFloat(fValue);
  Check(writer.WriteString(sText));
  writer.WriteBool(bFlag);
  NetworkReader reader(writer.bytes());
  Check(reader.ReadPackedUInt32() == nPacked);
  Check(reader.ReadFixedUInt32() == nFixed);
  Check(reader.ReadUInt16() == nShort);
  const float fBack = reader.ReadFloat();
  Check(std::memcmp(&fBack, &fValue, sizeof fValue) == 0);
  Check(reader.ReadString() == sText);
  Check(reader.ReadBool() == bFlag);
  Check(reader.ok() && reader.AtEnd());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::ContextScope scope(FuzzDevice());
  const std::span<const std::uint8_t> bytes(data, size);

  // A transport message split into frames, each read as the record its type picks.
  NetworkReader packet(bytes);
  std::uint16_t type = 0;
  NetworkReader body;
  while (engine::net::NextFrame(packet, type, body)) {
    ReadRecord(body, type);
    Check(body.position() + body.remaining() <= size);
  }
  if (!packet.ok()) Check(!packet.error().empty());

  FuzzedDataProvider kinds(data, size);
  ReadEverything(bytes, kinds);
  FuzzedDataProvider values(data, size);
  RoundTrip(values);
  FuzzDevice().log().ClearHistory();
  return 0;
}
