#pragma once

#include <string>

#include "engine/net/MatchTypes.h"

namespace engine::net {

// The extended info of every answer from a service that cannot be reached: an expected outcome
// (the game then plays a bot), which callers tell apart from a refusal by this text.
inline constexpr const char* kMatchMakerUnreachable = "match maker unreachable";

// One device's link to a match-making service. Answers come only from Poll, on the game thread,
// never inside the request; an unreachable service answers every request with success false.
class IMatchService {
 public:
  virtual ~IMatchService() = default;
  virtual void List(const MatchQuery& query, ListMatchesCallback done) = 0;
  virtual void Create(const MatchCreateRequest& request, MatchInfoCallback done) = 0;
  virtual void Join(const MatchJoinRequest& request, MatchInfoCallback done) = 0;
  virtual void Drop(MatchId match, BasicMatchCallback done) = 0;
  virtual void SetAddress(MatchId match, const std::string& address, BasicMatchCallback done) = 0;
  // nowSeconds: the device's real time since start-up, for request time-outs.
  virtual void Poll(double nowSeconds) = 0;
};

}  // namespace engine::net
