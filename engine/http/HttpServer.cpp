#include "engine/http/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/Guard.h"
#include "engine/http/HttpUrlPolicy.h"

namespace engine {

struct HttpServer::Connection {
  int fd = -1;
  std::string in;
  std::string out;
  bool closeAfterWrite = false;
  bool dead = false;

  ~Connection() {
    if (fd >= 0) ::close(fd);
  }
};

namespace {

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 411:
      return "Length Required";
    case 413:
      return "Content Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// What the buffer holds: nothing complete yet, a request, or a fault to answer before closing.
struct Parsed {
  enum class Kind { Incomplete, Request, Fault } kind = Kind::Incomplete;
  int faultStatus = 0;
  std::size_t consumed = 0;
  bool close = false;
  HttpServerRequest request;

  static Parsed Fault(int status) {
    Parsed p;
    p.kind = Kind::Fault;
    p.faultStatus = status;
    return p;
  }
};

bool ParseRequestLine(std::string_view line, HttpServerRequest& request, bool& http10) {
  const auto first = line.find(' ');
  const auto last = line.rfind(' ');
  if (first == std::string_view::npos || first == last || first == 0) return false;
  const std::string_view version = line.substr(last + 1);
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return false;
  http10 = version == "HTTP/1.0";
  request.method = std::string(line.substr(0, first));
  request.target = std::string(line.substr(first + 1, last - first - 1));
  if (request.target.empty() || request.target.front() != '/') return false;
  request.path = request.target.substr(0, request.target.find('?'));
  return true;
}

bool ParseLength(const std::string& text, std::size_t& length) {
  if (text.empty() || text.size() > 12 || !std::all_of(text.begin(), text.end(), ::isdigit)) return false;
  length = static_cast<std::size_t>(std::stoull(text));
  return true;
}

Parsed ParseRequest(const std::string& buffer) {
  const auto headEnd = buffer.find("\r\n\r\n");
  if (headEnd == std::string::npos) {
    return buffer.size() > HttpServer::kMaxHeaderBytes ? Parsed::Fault(431) : Parsed{};
  }
  if (headEnd > HttpServer::kMaxHeaderBytes) return Parsed::Fault(431);
  Parsed parsed;
  const std::string_view head(buffer.data(), headEnd);
  std::size_t lineEnd = head.find("\r\n");
  bool http10 = false;
  if (!ParseRequestLine(head.substr(0, lineEnd), parsed.request, http10)) return Parsed::Fault(400);
  while (lineEnd != std::string_view::npos) {
    const std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string_view line = head.substr(start, lineEnd == std::string_view::npos ? head.npos : lineEnd - start);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return Parsed::Fault(400);
    parsed.request.headers.push_back(
        HttpHeader{std::string(line.substr(0, colon)), std::string(Trim(line.substr(colon + 1)))});
  }
  if (parsed.request.FindHeader("Transfer-Encoding") != nullptr) return Parsed::Fault(501);
  std::size_t length = 0;
  if (const std::string* text = parsed.request.FindHeader("Content-Length")) {
    if (!ParseLength(*text, length)) return Parsed::Fault(400);
    if (length > HttpServer::kMaxBodyBytes) return Parsed::Fault(413);
  }
  const std::size_t bodyStart = headEnd + 4;
  if (buffer.size() - bodyStart < length) return Parsed{};
  parsed.request.body = buffer.substr(bodyStart, length);
  parsed.consumed = bodyStart + length;
  const std::string* connection = parsed.request.FindHeader("Connection");
  parsed.close = connection != nullptr ? SameText(*connection, "close") : http10;
  parsed.kind = Parsed::Kind::Request;
  return parsed;
}

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

}  // namespace

const std::string* HttpServerRequest::FindHeader(std::string_view name) const {
  for (const auto& header : headers)
    if (SameText(header.name, name)) return &header.value;
  return nullptr;
}

HttpServerReply HttpServerReply::Text(int status, std::string body) {
  HttpServerReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

HttpServer::HttpServer(Handler handler) : m_handler(std::move(handler)) {}

HttpServer::~HttpServer() { Close(); }

std::string HttpServer::Listen(const std::string& host, std::uint16_t port) {
  Close();
  // The stand-ins have no authentication: they must never be reachable from another machine.
  if (!IsLoopbackHost(host)) return "only loopback addresses may be served";
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string name = host.size() > 2 && host.front() == '[' ? host.substr(1, host.size() - 2) : host;
  if (::getaddrinfo(name.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr)
    return "cannot resolve " + host;
  std::string error = "no usable address";
  for (addrinfo* a = found; a != nullptr && m_listener < 0; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 64) == 0) {
      m_listener = fd;
    } else {
      error = std::strerror(errno);
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  if (m_listener < 0) return error;
  SetNonBlocking(m_listener);
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&bound), &size);
  m_port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                             : reinterpret_cast<sockaddr_in&>(bound).sin_port);
  return {};
}

void HttpServer::Close() {
  m_connections.clear();
  if (m_listener >= 0) ::close(m_listener);
  m_listener = -1;
  m_port = 0;
}

void HttpServer::Poll(int timeoutMs) {
  if (m_listener < 0) return;
  std::vector<pollfd> fds;
  fds.push_back(pollfd{m_listener, POLLIN, 0});
  for (auto& c : m_connections)
    fds.push_back(pollfd{c->fd, static_cast<short>(POLLIN | (c->out.empty() ? 0 : POLLOUT)), 0});
  if (::poll(fds.data(), fds.size(), std::max(timeoutMs, 0)) <= 0) return;
  // Connections accepted now are served from the next poll; the list below matches `fds`.
  const std::size_t existing = m_connections.size();
  for (std::size_t i = 0; i < existing; ++i) {
    Connection& c = *m_connections[i];
    const short events = fds[i + 1].revents;
    if (events & (POLLIN | POLLHUP | POLLERR)) Read(c);
    if (!c.dead && !c.out.empty()) Write(c);
  }
  if (fds[0].revents & POLLIN) Accept();
  std::erase_if(m_connections, [](const std::unique_ptr<Connection>& c) { return c->dead; });
}

void HttpServer::Accept() {
  for (;;) {
    const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (m_connections.size() >= kMaxConnections) {
      ::close(fd);
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    m_connections.push_back(std::move(connection));
  }
}

void HttpServer::Read(Connection& c) {
  char chunk[16384];
  bool peerClosed = false;
  while (c.in.size() <= kMaxHeaderBytes + kMaxBodyBytes) {
    const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
    if (n > 0) {
      // Bytes after a request that closes the connection are never served.
      if (!c.closeAfterWrite) c.in.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    peerClosed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    break;
  }
  Serve(c);
  if (peerClosed) {
    c.closeAfterWrite = true;
    if (c.out.empty()) c.dead = true;
  }
}

void HttpServer::Serve(Connection& c) {
  while (!c.closeAfterWrite) {
    Parsed parsed = ParseRequest(c.in);
    if (parsed.kind == Parsed::Kind::Incomplete) return;
    if (parsed.kind == Parsed::Kind::Fault) {
      c.in.clear();
      return Queue(c, HttpServerReply::Text(parsed.faultStatus, Reason(parsed.faultStatus)), true);
    }
    c.in.erase(0, parsed.consumed);
    HttpServerReply reply = HttpServerReply::Text(500, "internal error");
    Guarded("HTTP server handler", [&] { reply = m_handler(parsed.request); });
    Queue(c, reply, parsed.close);
  }
}

void HttpServer::Queue(Connection& c, const HttpServerReply& reply, bool close) {
  std::string& out = c.out;
  out += "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
  out += "Content-Type: " + reply.contentType + "\r\n";
  out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  for (const auto& header : reply.headers) out += header.name + ": " + header.value + "\r\n";
  out += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
  out += reply.body;
  if (close) c.closeAfterWrite = true;
  Write(c);
}

void HttpServer::Write(Connection& c) {
  while (!c.out.empty()) {
    const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
    if (n > 0) {
      c.out.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    c.dead = true;
    return;
  }
  if (c.closeAfterWrite) c.dead = true;
}

}  // namespace engine
