#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/net/MatchTypes.h"

namespace engine::net {

// The match-making rules, with no transport: the in-memory service and the loopback service both
// answer from one of these. A session is one match-maker client; its matches go when it does.
//
// Lists hold only served (the host listens), advertised, not full matches of the asked domain
// whose name contains the filter, private ones (with a password) only when asked for; they are
// ordered by the distance of their average rating to the target, then by age. One session holds a
// bounded number of matches at once: a game hosts one at a time, and nobody may fill the directory.
class MatchDirectory {
 public:
  using SessionId = std::uint64_t;
  static constexpr std::size_t kMaxTextBytes = 256;
  static constexpr int kMaxPageSize = 100;
  static constexpr int kMaxMatchSize = 64;
  static constexpr std::size_t kDefaultMaxMatchesPerSession = 16;

  explicit MatchDirectory(std::size_t maxMatchesPerSession = kDefaultMaxMatchesPerSession)
      : m_nMaxMatchesPerSession(maxMatchesPerSession) {}

  SessionId OpenSession();
  void CloseSession(SessionId session);

  MatchListResult List(const MatchQuery& query) const;
  MatchResult Create(SessionId session, const MatchCreateRequest& request);
  MatchResult Join(SessionId session, const MatchJoinRequest& request);
  MatchBasicResult Drop(SessionId session, MatchId match);
  // The host tells where it listens; until then nobody can find or join the match.
  MatchBasicResult SetAddress(SessionId session, MatchId match, const std::string& address);

  std::size_t matchCount() const { return m_matches.size(); }

 private:
  struct Match {
    MatchDesc desc;
    std::string sPassword;
    std::string sAddress;
    bool bAdvertise = true;
    SessionId nOwner = 0;
    std::uint64_t nCreated = 0;
    std::vector<SessionId> members;
    std::vector<int> elos;
  };
  static bool Listable(const Match& match, const MatchQuery& query);
  static int Average(const std::vector<int>& elos);

  std::size_t m_nMaxMatchesPerSession;
  std::map<MatchId, Match> m_matches;
  MatchId m_nNextMatch = 1;
  SessionId m_nNextSession = 1;
  std::uint64_t m_nNextCreated = 1;
};

}  // namespace engine::net
