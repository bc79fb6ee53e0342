/*
 * Answers match-making questions from one map of matches keyed by id. Listing runs through Found,
 * which filters, sorts and cuts out a page of pointers into the map, and the List overloads copy
 * the descriptions out. Calls that change a match make all their checks first, so a refused one
 * leaves the directory as it was. In a match, members and elos are parallel arrays, and the listed
 * size and average are worked out again from them when a guest comes or goes. Nothing here locks,
 * so calls must not overlap.
 */
#include "engine/net/MatchDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace engine::net {

// Ids start at 1, which leaves 0 free to mean "nobody" in nHeldFor and "no named searcher" in
// Found.
MatchDirectory::SessionId MatchDirectory::OpenSession() { return m_nNextSession++; }

void MatchDirectory::CloseSession(SessionId session) {
  // Hosted matches go whole, with their guests' seats; LeaveGuestSeats then deals only with
  // matches that others host.
  std::erase_if(m_matches, [session](const auto& entry) { return entry.second.nOwner == session; });
  LeaveGuestSeats(session);
}

void MatchDirectory::LeaveGuestSeats(SessionId session) {
  for (auto& [id, match] : m_matches) {
    // The host keeps its seat: Create made it the first member, and only Drop or CloseSession ends
    // its match.
    if (match.nOwner == session) continue;
    const auto it = std::find(match.members.begin(), match.members.end(), session);
    if (it == match.members.end()) continue;
    // The rating at the same index goes first, because erasing the member invalidates the iterator
    // that gives the index. With members {1, 5, 7} and elos {1000, 1200, 1400}, session 5 is at
    // index 1; what remains is {1, 7}, averaging 1200.
    match.elos.erase(match.elos.begin() + (it - match.members.begin()));
    match.members.erase(it);
    // The oldest entry makes room. A session can appear twice, since Join does not consult this
    // list and a guest may come back by id and leave again.
    if (match.formerGuests.size() >= kMaxFormerGuests) match.formerGuests.erase(match.formerGuests.begin());
    match.formerGuests.push_back(session);
    match.desc.currentSize = static_cast<int>(match.members.size());
    match.desc.averageEloScore = Average(match.elos);
  }
}

std::size_t MatchDirectory::MatchesOf(SessionId session) const {
  return static_cast<std::size_t>(std::count_if(
      m_matches.begin(), m_matches.end(), [session](const auto& entry) { return entry.second.nOwner == session; }));
}

bool MatchDirectory::HeldForAnother(const Match& match, SessionId session, double now) const {
  // The end is exclusive: at exactly fHeldUntil the match is free again.
  return match.nHeldFor != 0 && match.nHeldFor != session && now < match.fHeldUntil;
}

int MatchDirectory::Average(const std::vector<int>& elos) {
  if (elos.empty()) return 0;
  // Summed in 64 bits so that large ratings cannot overflow an int. The division drops the
  // fraction: {1000, 1001} gives 1000.
  std::int64_t sum = 0;
  for (int elo : elos) sum += elo;
  return static_cast<int>(sum / static_cast<std::int64_t>(elos.size()));
}

bool MatchDirectory::Listable(const Match& match, const MatchQuery& query) {
  const MatchDesc& d = match.desc;
  // The name test is case-sensitive, and an empty filter is found at position 0 of any name.
  return d.domain == query.domain && match.bAdvertise && !match.sAddress.empty() && d.currentSize < d.maxSize &&
         d.name.find(query.nameFilter) != std::string::npos && !(query.filterOutPrivate && d.isPrivate);
}

// The pointers refer to entries of m_matches and hold only until those entries are erased. The
// caller must have checked the page numbers.
std::vector<const MatchDirectory::Match*> MatchDirectory::Found(const MatchQuery& query, SessionId searcher,
                                                                double now) const {
  std::vector<const Match*> found;
  for (const auto& [id, match] : m_matches) {
    if (!Listable(match, query) || HeldForAnother(match, searcher, now)) continue;
    // A searcher is not shown a match it is in, or was in.
    const auto was = [searcher](const std::vector<SessionId>& ids) {
      return std::find(ids.begin(), ids.end(), searcher) != ids.end();
    };
    if (searcher != 0 && (was(match.members) || was(match.formerGuests))) continue;
    found.push_back(&match);
  }
  // Widening to long long keeps the difference of two extreme ratings from overflowing. nCreated
  // is unique, so equal distances still sort in one fixed order. For target 1000, averages 1100,
  // 900 and 1050, created in that order, list as 1050, 1100, 900.
  auto key = [&query](const Match* m) {
    return std::make_tuple(std::llabs(static_cast<long long>(m->desc.averageEloScore) - query.eloTarget), m->nCreated);
  };
  std::sort(found.begin(), found.end(), [&](const Match* a, const Match* b) { return key(a) < key(b); });
  // Pages count from 0: page 2 of size 10 starts at index 20, so 25 matches leave 5 on it, and
  // page 3 is empty but still a success.
  const auto first = static_cast<std::size_t>(query.startPage) * static_cast<std::size_t>(query.pageSize);
  if (first >= found.size()) return {};
  found.erase(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(first));
  if (found.size() > static_cast<std::size_t>(query.pageSize)) found.resize(static_cast<std::size_t>(query.pageSize));
  return found;
}

MatchListResult MatchDirectory::List(const MatchQuery& query) const {
  if (query.pageSize <= 0 || query.pageSize > kMaxPageSize || query.startPage < 0)
    return {false, "bad page request", {}};
  MatchListResult result{true, {}, {}};
  for (const Match* match : Found(query, 0, 0)) result.matches.push_back(match->desc);
  return result;
}

MatchListResult MatchDirectory::List(const MatchQuery& query, SessionId searcher, double now) {
  // Found casts both numbers to size_t, where a negative one would turn into a huge offset or
  // length.
  if (query.pageSize <= 0 || query.pageSize > kMaxPageSize || query.startPage < 0)
    return {false, "bad page request", {}};
  MatchListResult result{true, {}, {}};
  for (const Match* found : Found(query, searcher, now)) result.matches.push_back(found->desc);
  if (m_fHoldSeconds <= 0 || searcher == 0 || result.matches.empty()) return result;
  // Found has already left out matches held for others, so this one is free or the searcher's own,
  // and taking it overrides nobody.
  Match& first = m_matches.at(result.matches.front().networkId);
  // A hold that just ran out is not taken again by the same searcher at once.
  const bool bHolding = first.nHeldFor == searcher && now < first.fHeldUntil;
  // With a hold of 10 s taken at 100, the match is held until 110. The same searcher listing at
  // 115 gets no new hold; at 120 it may take one, until 130.
  const bool bJustHeld = first.nLastHolder == searcher && now < first.fHeldUntil + m_fHoldSeconds;
  if (!bHolding && !bJustHeld) {
    first.nHeldFor = searcher;
    first.nLastHolder = searcher;
    first.fHeldUntil = now + m_fHoldSeconds;
  }
  return result;
}

MatchResult MatchDirectory::Create(SessionId session, const MatchCreateRequest& request) {
  if (request.name.size() > kMaxTextBytes || request.password.size() > kMaxTextBytes)
    return {false, "name or password too long", {}};
  if (request.size < 1 || request.size > kMaxMatchSize) return {false, "bad match size", {}};
  if (MatchesOf(session) >= m_nMaxMatchesPerSession) return {false, "too many matches", {}};
  // Done after the last check, so a refused request does not cost the session its guest seat.
  LeaveGuestSeats(session);
  Match match;
  match.desc.networkId = m_nNextMatch++;
  match.desc.name = request.name;
  match.desc.maxSize = request.size;
  match.desc.currentSize = 1;
  match.desc.isPrivate = !request.password.empty();
  match.desc.averageEloScore = request.elo;
  match.desc.domain = request.domain;
  match.sPassword = request.password;
  match.bAdvertise = request.advertise;
  match.nOwner = session;
  match.nCreated = m_nNextCreated++;
  match.members.push_back(session);
  match.elos.push_back(request.elo);
  // Copied out before the match is moved into the map. The address stays empty, as the host has
  // not given one yet.
  const MatchInfo info{match.desc.networkId, {}, request.domain};
  m_matches.emplace(match.desc.networkId, std::move(match));
  return {true, {}, info};
}

MatchResult MatchDirectory::Join(SessionId session, const MatchJoinRequest& request, double now) {
  auto it = m_matches.find(request.networkId);
  // A match of another domain is reported exactly like one that does not exist.
  if (it == m_matches.end() || it->second.desc.domain != request.domain) return {false, "match not found", {}};
  Match& match = it->second;
  // This also turns away the host, which is a member of its own match.
  if (std::find(match.members.begin(), match.members.end(), session) != match.members.end())
    return {false, "already in this match", {}};
  if (match.sAddress.empty()) return {false, "match not ready", {}};
  if (match.desc.currentSize >= match.desc.maxSize) return {false, "match full", {}};
  if (match.desc.isPrivate && request.password != match.sPassword) return {false, "wrong password", {}};
  // The hold time is tested first because callers without holds leave `now` at its default of 0,
  // which says nothing about expiry.
  if (m_fHoldSeconds > 0 && HeldForAnother(match, session, now)) return {false, "match held for another player", {}};
  // `match` stays valid here: seats are removed inside matches, but no map entry is erased. This
  // match is not affected, as the session was found not to be in it.
  LeaveGuestSeats(session);
  match.members.push_back(session);
  match.elos.push_back(request.elo);
  match.desc.currentSize = static_cast<int>(match.members.size());
  match.desc.averageEloScore = Average(match.elos);
  return {true, {}, MatchInfo{match.desc.networkId, match.sAddress, match.desc.domain}};
}

MatchBasicResult MatchDirectory::Drop(SessionId session, MatchId id) {
  auto it = m_matches.find(id);
  if (it == m_matches.end()) return {false, "match not found"};
  if (it->second.nOwner != session) return {false, "not the match's host"};
  m_matches.erase(it);
  return {true, {}};
}

MatchBasicResult MatchDirectory::SetAddress(SessionId session, MatchId id, const std::string& address) {
  auto it = m_matches.find(id);
  if (it == m_matches.end()) return {false, "match not found"};
  if (it->second.nOwner != session) return {false, "not the match's host"};
  if (address.size() > kMaxTextBytes) return {false, "address too long"};
  // Setting an empty address takes the match out of lists and closes it to joining again.
  it->second.sAddress = address;
  return {true, {}};
}

}  // namespace engine::net
