#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/net/IMatchService.h"
#include "engine/net/MatchDirectory.h"

namespace engine::net {

// The match-making service of the devices of one process: every device's client shares one
// directory. Answers wait for the asking device's next poll, as a remote service's would.
class MemoryMatchService final : public IMatchService {
 public:
  MemoryMatchService(std::shared_ptr<MatchDirectory> directory, std::function<bool()> reachable);
  ~MemoryMatchService() override;

  void List(const MatchQuery& query, ListMatchesCallback done) override;
  void Create(const MatchCreateRequest& request, MatchInfoCallback done) override;
  void Join(const MatchJoinRequest& request, MatchInfoCallback done) override;
  void Drop(MatchId match, BasicMatchCallback done) override;
  void SetAddress(MatchId match, const std::string& address, BasicMatchCallback done) override;
  void Poll(double nowSeconds) override;

 private:
  bool Reachable() const { return !m_reachable || m_reachable(); }

  std::shared_ptr<MatchDirectory> m_directory;
  std::function<bool()> m_reachable;
  MatchDirectory::SessionId m_nSession;
  std::vector<std::function<void()>> m_answers;
};

}  // namespace engine::net
