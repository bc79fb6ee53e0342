/*
 * Forwards match-making calls to the match service, wrapping each callback so that it falls silent
 * once the match maker is closed or destroyed. The wrappers share one flag with this object; it
 * starts true and is never set again after being cleared.
 */
#include "engine/net/NetworkMatch.h"

#include <utility>

namespace engine::net {

NetworkMatch::NetworkMatch(std::unique_ptr<IMatchService> service) : m_service(std::move(service)) {}

NetworkMatch::~NetworkMatch() { *m_alive = false; }

template <class F>
F NetworkMatch::Guard(F done) const {
  // An empty callback stays empty. Wrapped, it would look callable to the service and throw when
  // called.
  if (!done) return done;
  // The wrapper owns a share of the flag and captures nothing else of this object, so it can still
  // test the flag after the match maker is gone. The answer's arguments are passed on unchanged.
  return [alive = m_alive, done = std::move(done)](auto&&... args) {
    if (*alive) done(std::forward<decltype(args)>(args)...);
  };
}

void NetworkMatch::ListMatches(int startPage, int pageSize, const std::string& nameFilter, bool filterOutPrivate,
                               int eloTarget, int domain, ListMatchesCallback done) {
  m_service->List(MatchQuery{startPage, pageSize, nameFilter, filterOutPrivate, eloTarget, domain},
                  Guard(std::move(done)));
}

void NetworkMatch::CreateMatch(const std::string& name, int size, bool advertise, const std::string& password,
                               const std::string& publicAddress, const std::string& privateAddress, int elo, int domain,
                               MatchInfoCallback done) {
  m_service->Create(MatchCreateRequest{name, size, advertise, password, publicAddress, privateAddress, elo, domain},
                    Guard(std::move(done)));
}

void NetworkMatch::JoinMatch(MatchId networkId, const std::string& password, const std::string& publicAddress,
                             const std::string& privateAddress, int elo, int domain, MatchInfoCallback done) {
  m_service->Join(MatchJoinRequest{networkId, password, publicAddress, privateAddress, elo, domain},
                  Guard(std::move(done)));
}

void NetworkMatch::DestroyMatch(MatchId networkId, BasicMatchCallback done) {
  m_service->Drop(networkId, Guard(std::move(done)));
}

void NetworkMatch::SetMatchAddress(MatchId networkId, const std::string& address, BasicMatchCallback done) {
  m_service->SetAddress(networkId, address, Guard(std::move(done)));
}

void NetworkMatch::Poll(double nowSeconds) { m_service->Poll(nowSeconds); }

}  // namespace engine::net
