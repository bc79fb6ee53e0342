#include "tests/engine/http/LoopbackPeers.h"

#include <poll.h>
#include <strings.h>

#include <cerrno>
#include <cstdlib>

namespace http_testing {

std::string RawExchange(std::uint16_t port, const std::string& bytes, const std::function<void()>& pump) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  std::string reply;
  std::size_t sent = 0;
  for (int round = 0; round < 2000; ++round) {
    pump();
    if (sent < bytes.size()) {
      const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
    char chunk[4096];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n > 0) {
      reply.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN)) {
      break;
    } else {
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, 1);
    }
  }
  ::close(fd);
  return reply;
}

RawPeer::RawPeer(std::uint16_t port) {
  m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
}

RawPeer::~RawPeer() { ::close(m_fd); }

void RawPeer::Pump() {
  if (m_ended) return;
  while (!m_outbox.empty()) {
    const ssize_t n = ::send(m_fd, m_outbox.data(), m_outbox.size(), MSG_NOSIGNAL);
    if (n <= 0) {
      if (errno == EPIPE || errno == ECONNRESET) m_ended = true;
      break;
    }
    m_outbox.erase(0, static_cast<std::size_t>(n));
  }
  char chunk[16384];
  for (;;) {
    const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
    if (n > 0) {
      m_inbox.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN && errno != EINTR)) m_ended = true;
    return;
  }
}

std::optional<RawReply> RawPeer::TakeReply() {
  const auto headEnd = m_inbox.find("\r\n\r\n");
  if (headEnd == std::string::npos || m_inbox.compare(0, 9, "HTTP/1.1 ") != 0) return std::nullopt;
  std::size_t length = 0;
  for (auto line = m_inbox.find("\r\n"); line < headEnd; line = m_inbox.find("\r\n", line + 2)) {
    static constexpr char kName[] = "Content-Length:";
    if (::strncasecmp(m_inbox.c_str() + line + 2, kName, sizeof kName - 1) == 0)
      length = std::strtoull(m_inbox.c_str() + line + 2 + sizeof kName - 1, nullptr, 10);
  }
  const std::size_t bodyStart = headEnd + 4;
  if (m_inbox.size() < bodyStart + length) return std::nullopt;
  RawReply reply{std::atoi(m_inbox.c_str() + 9), m_inbox.substr(bodyStart, length)};
  m_inbox.erase(0, bodyStart + length);
  return reply;
}

}  // namespace http_testing
