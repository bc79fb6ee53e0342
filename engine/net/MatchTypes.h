#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine::net {

using MatchId = std::uint64_t;

// A listed match, as the match-making service describes it.
struct MatchDesc {
  MatchId networkId = 0;
  std::string name;
  int maxSize = 0;
  int currentSize = 0;
  bool isPrivate = false;
  int averageEloScore = 0;
  int domain = 0;
};

// A match this device created or joined: what a host or a client starts a session on.
struct MatchInfo {
  MatchId networkId = 0;
  // Where the match's host listens ("host:port"); empty on the creator's side until it serves.
  std::string address;
  int domain = 0;
};

struct MatchQuery {
  int startPage = 0;
  int pageSize = 10;
  std::string nameFilter;  // part of the name; empty lists every name
  bool filterOutPrivate = true;
  int eloTarget = 0;
  int domain = 0;
};

struct MatchCreateRequest {
  std::string name;
  int size = 2;
  bool advertise = true;
  std::string password;
  std::string publicAddress;
  std::string privateAddress;
  int elo = 0;
  int domain = 0;
};

struct MatchJoinRequest {
  MatchId networkId = 0;
  std::string password;
  std::string publicAddress;
  std::string privateAddress;
  int elo = 0;
  int domain = 0;
};

struct MatchListResult {
  bool bSuccess = false;
  std::string sInfo;
  std::vector<MatchDesc> matches;
};

struct MatchResult {
  bool bSuccess = false;
  std::string sInfo;
  MatchInfo match;
};

struct MatchBasicResult {
  bool bSuccess = false;
  std::string sInfo;
};

using ListMatchesCallback =
    std::function<void(bool success, const std::string& extendedInfo, const std::vector<MatchDesc>& matches)>;
using MatchInfoCallback = std::function<void(bool success, const std::string& extendedInfo, const MatchInfo& match)>;
using BasicMatchCallback = std::function<void(bool success, const std::string& extendedInfo)>;

}  // namespace engine::net
