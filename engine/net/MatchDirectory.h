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
// A session is the guest of one match at a time, as a game is: joining another, or creating one,
// gives its seat back, and so does its end.
//
// A searcher is not shown a match it is in, or one it joined and left: a host that did not answer
// it once is not offered to it again.
//
// With holds on (a hold time above 0 and a searcher named), the match a list shows first, the one
// its searcher joins, is held for that searcher that long: no other searcher sees or joins it
// meanwhile, so that searchers who list together are each shown a match of their own, and one who
// joins whatever it is shown cannot take it from under them. A hold is not renewed back to back
// for the same searcher, which would let one link keep a match from everybody.
class MatchDirectory {
 public:
  using SessionId = std::uint64_t;
  static constexpr std::size_t kMaxTextBytes = 256;
  static constexpr int kMaxPageSize = 100;
  static constexpr int kMaxMatchSize = 64;
  static constexpr std::size_t kDefaultMaxMatchesPerSession = 16;
  // Former guests a match remembers, the latest.
  static constexpr std::size_t kMaxFormerGuests = 256;

  explicit MatchDirectory(std::size_t maxMatchesPerSession = kDefaultMaxMatchesPerSession, double holdSeconds = 0)
      : m_nMaxMatchesPerSession(maxMatchesPerSession), m_fHoldSeconds(holdSeconds) {}

  SessionId OpenSession();
  void CloseSession(SessionId session);

  MatchListResult List(const MatchQuery& query) const;
  // The same for one searcher at a time `now` (seconds on any steady clock), holding what it shows.
  MatchListResult List(const MatchQuery& query, SessionId searcher, double now);
  MatchResult Create(SessionId session, const MatchCreateRequest& request);
  MatchResult Join(SessionId session, const MatchJoinRequest& request, double now = 0);
  // Matches the session hosts now.
  std::size_t MatchesOf(SessionId session) const;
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
    SessionId nHeldFor = 0;
    double fHeldUntil = 0;
    SessionId nLastHolder = 0;
    std::vector<SessionId> formerGuests;
  };
  static bool Listable(const Match& match, const MatchQuery& query);
  static int Average(const std::vector<int>& elos);
  bool HeldForAnother(const Match& match, SessionId session, double now) const;
  std::vector<const Match*> Found(const MatchQuery& query, SessionId searcher, double now) const;
  // Gives back the session's guest seats in matches it does not host.
  void LeaveGuestSeats(SessionId session);

  std::size_t m_nMaxMatchesPerSession;
  double m_fHoldSeconds;
  std::map<MatchId, Match> m_matches;
  MatchId m_nNextMatch = 1;
  SessionId m_nNextSession = 1;
  std::uint64_t m_nNextCreated = 1;
};

}  // namespace engine::net
