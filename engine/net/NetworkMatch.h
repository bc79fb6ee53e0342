#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/net/IMatchService.h"
#include "engine/net/MatchTypes.h"

namespace engine::net {

// The game's match maker: list, create, join and drop matches. Answers arrive on the game thread
// in the network receive phase; once the match maker is stopped, no answer is delivered.
class NetworkMatch {
 public:
  explicit NetworkMatch(std::unique_ptr<IMatchService> service);
  ~NetworkMatch();
  NetworkMatch(const NetworkMatch&) = delete;
  NetworkMatch& operator=(const NetworkMatch&) = delete;

  void ListMatches(int startPage, int pageSize, const std::string& nameFilter, bool filterOutPrivate, int eloTarget,
                   int domain, ListMatchesCallback done);
  void CreateMatch(const std::string& name, int size, bool advertise, const std::string& password,
                   const std::string& publicAddress, const std::string& privateAddress, int elo, int domain,
                   MatchInfoCallback done);
  void JoinMatch(MatchId networkId, const std::string& password, const std::string& publicAddress,
                 const std::string& privateAddress, int elo, int domain, MatchInfoCallback done);
  void DestroyMatch(MatchId networkId, BasicMatchCallback done);
  // The host tells the service where its clients reach it.
  void SetMatchAddress(MatchId networkId, const std::string& address, BasicMatchCallback done);

  void Poll(double nowSeconds);
  // From now on no answer is delivered, even one that already arrived.
  void Close() { *m_alive = false; }

 private:
  // Wraps a callback so that it is skipped once this match maker is gone.
  template <class F>
  F Guard(F done) const;

  std::unique_ptr<IMatchService> m_service;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace engine::net
