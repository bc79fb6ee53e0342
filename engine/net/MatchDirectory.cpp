#include "engine/net/MatchDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace engine::net {

MatchDirectory::SessionId MatchDirectory::OpenSession() { return m_nNextSession++; }

void MatchDirectory::CloseSession(SessionId session) {
  std::erase_if(m_matches, [session](const auto& entry) { return entry.second.nOwner == session; });
}

int MatchDirectory::Average(const std::vector<int>& elos) {
  if (elos.empty()) return 0;
  std::int64_t sum = 0;
  for (int elo : elos) sum += elo;
  return static_cast<int>(sum / static_cast<std::int64_t>(elos.size()));
}

bool MatchDirectory::Listable(const Match& match, const MatchQuery& query) {
  const MatchDesc& d = match.desc;
  return d.domain == query.domain && match.bAdvertise && !match.sAddress.empty() && d.currentSize < d.maxSize &&
         d.name.find(query.nameFilter) != std::string::npos && !(query.filterOutPrivate && d.isPrivate);
}

MatchListResult MatchDirectory::List(const MatchQuery& query) const {
  if (query.pageSize <= 0 || query.pageSize > kMaxPageSize || query.startPage < 0)
    return {false, "bad page request", {}};
  std::vector<const Match*> found;
  for (const auto& [id, match] : m_matches)
    if (Listable(match, query)) found.push_back(&match);
  auto key = [&query](const Match* m) {
    return std::make_tuple(std::llabs(static_cast<long long>(m->desc.averageEloScore) - query.eloTarget), m->nCreated);
  };
  std::sort(found.begin(), found.end(), [&](const Match* a, const Match* b) { return key(a) < key(b); });
  MatchListResult result{true, {}, {}};
  const auto first = static_cast<std::size_t>(query.startPage) * static_cast<std::size_t>(query.pageSize);
  for (std::size_t i = first; i < found.size() && result.matches.size() < static_cast<std::size_t>(query.pageSize); ++i)
    result.matches.push_back(found[i]->desc);
  return result;
}

MatchResult MatchDirectory::Create(SessionId session, const MatchCreateRequest& request) {
  if (request.name.size() > kMaxTextBytes || request.password.size() > kMaxTextBytes)
    return {false, "name or password too long", {}};
  if (request.size < 1 || request.size > kMaxMatchSize) return {false, "bad match size", {}};
  const auto owned = std::count_if(m_matches.begin(), m_matches.end(),
                                   [session](const auto& entry) { return entry.second.nOwner == session; });
  if (static_cast<std::size_t>(owned) >= m_nMaxMatchesPerSession) return {false, "too many matches", {}};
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
  const MatchInfo info{match.desc.networkId, {}, request.domain};
  m_matches.emplace(match.desc.networkId, std::move(match));
  return {true, {}, info};
}

MatchResult MatchDirectory::Join(SessionId session, const MatchJoinRequest& request) {
  auto it = m_matches.find(request.networkId);
  if (it == m_matches.end() || it->second.desc.domain != request.domain) return {false, "match not found", {}};
  Match& match = it->second;
  if (std::find(match.members.begin(), match.members.end(), session) != match.members.end())
    return {false, "already in this match", {}};
  if (match.sAddress.empty()) return {false, "match not ready", {}};
  if (match.desc.currentSize >= match.desc.maxSize) return {false, "match full", {}};
  if (match.desc.isPrivate && request.password != match.sPassword) return {false, "wrong password", {}};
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
  it->second.sAddress = address;
  return {true, {}};
}

}  // namespace engine::net
