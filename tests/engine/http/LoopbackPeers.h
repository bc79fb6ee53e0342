#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace http_testing {

// A loopback listener that never accepts: the kernel completes the handshake, takes the request
// and nothing ever answers - a hung server. With `fillBacklog` a first connection fills the
// queue, so a later connect is never completed - an unreachable one.
class SilentListener {
 public:
  explicit SilentListener(bool fillBacklog = false) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_fd, fillBacklog ? 0 : 16);
    socklen_t size = sizeof address;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    if (fillBacklog) {
      m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
      ::connect(m_filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
  }
  ~SilentListener() {
    if (m_filler >= 0) ::close(m_filler);
    ::close(m_fd);
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  std::uint16_t port() const { return m_port; }
  std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

 private:
  int m_fd = -1;
  int m_filler = -1;
  std::uint16_t m_port = 0;
};

// A port on which nothing listens (taken from a socket that is closed again at once).
inline std::uint16_t ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Sends raw bytes to a loopback port and returns what comes back until the peer closes (or a
// second of silence, so a broken server fails the test instead of hanging it).
std::string RawExchange(std::uint16_t port, const std::string& bytes, const std::function<void()>& pump);

struct RawReply {
  int status = 0;
  std::string body;
};

// One raw client connection to a loopback port that never blocks: the test's own loop pumps it
// beside the server, so many peers - polite or hostile - run in one thread.
class RawPeer {
 public:
  explicit RawPeer(std::uint16_t port);
  ~RawPeer();
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  // Queued, and written as the socket takes it.
  void Send(std::string_view bytes) { m_outbox.append(bytes); }
  // Moves what it can both ways without waiting.
  void Pump();
  // The peer closed or reset the connection (what came before it stays readable).
  bool ended() const { return m_ended; }
  bool outboxEmpty() const { return m_outbox.empty(); }
  // The first whole reply not yet taken (it must carry a Content-Length); null while incomplete.
  std::optional<RawReply> TakeReply();
  const std::string& received() const { return m_inbox; }

 private:
  int m_fd = -1;
  std::string m_outbox;
  std::string m_inbox;
  bool m_ended = false;
};

}  // namespace http_testing
