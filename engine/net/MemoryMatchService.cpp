/*
 * Serves match-making requests in process from a MatchDirectory that several services can share,
 * each under its own session. A request is carried out at once, and its result waits in m_answers
 * with the callback until Poll delivers it. When Reachable() is false the directory is left alone
 * and the answer is kMatchMakerUnreachable.
 */
#include "engine/net/MemoryMatchService.h"

#include "engine/Guard.h"

namespace engine::net {

// The directory must not be null. The session is opened through the member, since the parameter
// has been moved from, so m_directory must be declared before m_nSession.
MemoryMatchService::MemoryMatchService(std::shared_ptr<MatchDirectory> directory, std::function<bool()> reachable)
    : m_directory(std::move(directory)), m_reachable(std::move(reachable)), m_nSession(m_directory->OpenSession()) {}

// Ends the hosted matches and gives back a guest seat. Answers not yet polled are dropped
// uncalled.
MemoryMatchService::~MemoryMatchService() { m_directory->CloseSession(m_nSession); }

void MemoryMatchService::List(const MatchQuery& query, ListMatchesCallback done) {
  // This overload names no searcher, so it takes no hold and does not leave out matches this
  // session is in.
  MatchListResult r = Reachable() ? m_directory->List(query) : MatchListResult{false, kMatchMakerUnreachable, {}};
  // The result is stored by value: the callback sees the directory as it was when asked, even if
  // it has changed by the poll.
  m_answers.push_back([r = std::move(r), done = std::move(done)] {
    if (done) done(r.bSuccess, r.sInfo, r.matches);
  });
}

void MemoryMatchService::Create(const MatchCreateRequest& request, MatchInfoCallback done) {
  MatchResult r =
      Reachable() ? m_directory->Create(m_nSession, request) : MatchResult{false, kMatchMakerUnreachable, {}};
  m_answers.push_back([r = std::move(r), done = std::move(done)] {
    if (done) done(r.bSuccess, r.sInfo, r.match);
  });
}

void MemoryMatchService::Join(const MatchJoinRequest& request, MatchInfoCallback done) {
  MatchResult r = Reachable() ? m_directory->Join(m_nSession, request) : MatchResult{false, kMatchMakerUnreachable, {}};
  m_answers.push_back([r = std::move(r), done = std::move(done)] {
    if (done) done(r.bSuccess, r.sInfo, r.match);
  });
}

void MemoryMatchService::Drop(MatchId match, BasicMatchCallback done) {
  // The match is gone for other sessions from here on, before the callback reports it.
  MatchBasicResult r =
      Reachable() ? m_directory->Drop(m_nSession, match) : MatchBasicResult{false, kMatchMakerUnreachable};
  m_answers.push_back([r = std::move(r), done = std::move(done)] {
    if (done) done(r.bSuccess, r.sInfo);
  });
}

void MemoryMatchService::SetAddress(MatchId match, const std::string& address, BasicMatchCallback done) {
  MatchBasicResult r = Reachable() ? m_directory->SetAddress(m_nSession, match, address)
                                   : MatchBasicResult{false, kMatchMakerUnreachable};
  m_answers.push_back([r = std::move(r), done = std::move(done)] {
    if (done) done(r.bSuccess, r.sInfo);
  });
}

void MemoryMatchService::Poll(double /*nowSeconds*/) {
  // An answer may ask again: those wait for the next poll.
  auto answers = std::move(m_answers);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly before callbacks
  // add to it.
  m_answers.clear();
  // Answers run in the order of the requests, from the local list, which a callback's push_back
  // cannot disturb.
  for (auto& answer : answers) Guarded("Match maker callback", answer);
}

}  // namespace engine::net
