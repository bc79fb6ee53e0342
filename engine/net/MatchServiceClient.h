#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/IMatchService.h"
#include "engine/net/ITransport.h"
#include "engine/net/MatchProtocol.h"
#include "engine/net/NetworkReader.h"

namespace engine::net {

// Client of the loopback match maker (services/matchmaker), over any transport. It connects on
// the first request; requests wait for the link, and every one still open when the link fails or
// its time-out passes is answered with success false. While the link is open it never falls
// silent for longer than the keep-alive interval, so the service keeps this client's matches.
class MatchServiceClient final : public IMatchService {
 public:
  static constexpr double kDefaultRequestTimeout = 10.0;

  MatchServiceClient(std::unique_ptr<ITransport> transport, std::string serviceAddress,
                     double requestTimeoutSeconds = kDefaultRequestTimeout,
                     double keepAliveSeconds = MatchProtocol::kKeepAliveSeconds);
  ~MatchServiceClient() override;

  void List(const MatchQuery& query, ListMatchesCallback done) override;
  void Create(const MatchCreateRequest& request, MatchInfoCallback done) override;
  void Join(const MatchJoinRequest& request, MatchInfoCallback done) override;
  void Drop(MatchId match, BasicMatchCallback done) override;
  void SetAddress(MatchId match, const std::string& address, BasicMatchCallback done) override;
  void Poll(double nowSeconds) override;

 private:
  // Called with the reply's fields when it succeeded, or with null and the reason.
  using Answer = std::function<void(bool success, const std::string& info, NetworkReader* fields)>;
  struct Pending {
    std::vector<std::uint8_t> vFrame;
    Answer answer;
    double fDeadline = -1;
    bool bSent = false;
    std::string sFailure;  // answered with this at the next poll, never sent
  };
  enum class LinkState { Idle, Connecting, Open };

  void Queue(std::uint32_t id, std::vector<std::uint8_t> frame, Answer answer);
  void SendWaiting();
  void KeepAlive(double nowSeconds);
  void HandleReply(const std::vector<std::uint8_t>& bytes);
  void FailAll(const std::string& reason);
  void Finish(std::uint32_t id, bool success, const std::string& info, NetworkReader* fields);

  std::unique_ptr<ITransport> m_transport;
  std::string m_sServiceAddress;
  double m_fRequestTimeout;
  double m_fKeepAlive;
  double m_fKeepAliveDue = -1;  // unset until the next poll after something was sent
  bool m_bSentSinceKeepAlive = false;
  LinkState m_eLink = LinkState::Idle;
  TransportConnId m_nConn = 0;
  std::uint32_t m_nNextRequest = 1;
  std::map<std::uint32_t, Pending> m_pending;
  std::vector<TransportEvent> m_events;
};

}  // namespace engine::net
