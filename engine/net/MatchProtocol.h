#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/net/MatchTypes.h"
#include "engine/net/NetworkReader.h"
#include "engine/net/NetworkWriter.h"

namespace engine::net {

// The loopback match maker's wire form, shared by its client and its server. A request frame is
// (request id, kind, fields); its reply is (request id, success, info, fields of the kind). A
// keep-alive has no fields and no reply: it only tells the service that the link is in use.
class MatchProtocol {
 public:
  enum class Request : std::uint32_t { List = 1, Create = 2, Join = 3, Drop = 4, SetAddress = 5, KeepAlive = 6 };

  // The service closes a link that has sent nothing this long (and with it the link's matches);
  // a client that has sent nothing for kKeepAliveSeconds sends a keep-alive.
  static constexpr double kDefaultIdleTimeoutSeconds = 60;
  static constexpr double kKeepAliveSeconds = 15;

  static std::vector<std::uint8_t> BuildRequest(std::uint32_t id, Request kind,
                                                const std::function<void(NetworkWriter&)>& fields);
  static std::vector<std::uint8_t> BuildKeepAlive();
  static std::vector<std::uint8_t> BuildReply(std::uint32_t id, bool success, const std::string& info,
                                              const std::function<void(NetworkWriter&)>& fields);

  static void WriteMatchId(NetworkWriter& w, MatchId id);
  static MatchId ReadMatchId(NetworkReader& r);
  static void WriteQuery(NetworkWriter& w, const MatchQuery& q);
  static MatchQuery ReadQuery(NetworkReader& r);
  static void WriteCreate(NetworkWriter& w, const MatchCreateRequest& c);
  static MatchCreateRequest ReadCreate(NetworkReader& r);
  static void WriteJoin(NetworkWriter& w, const MatchJoinRequest& j);
  static MatchJoinRequest ReadJoin(NetworkReader& r);
  static void WriteInfo(NetworkWriter& w, const MatchInfo& m);
  static MatchInfo ReadInfo(NetworkReader& r);
  static void WriteDescs(NetworkWriter& w, const std::vector<MatchDesc>& descs);
  static std::vector<MatchDesc> ReadDescs(NetworkReader& r);
};

}  // namespace engine::net
