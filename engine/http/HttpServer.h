#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/http/HttpTypes.h"

namespace engine {

struct HttpServerRequest {
  std::string method;
  std::string target;  // as sent: path and query
  std::string path;    // the target without its query
  std::vector<HttpHeader> headers;
  std::string body;

  // The first header of that name, compared without letter case; null when there is none.
  const std::string* FindHeader(std::string_view name) const;
};

struct HttpServerReply {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::vector<HttpHeader> headers;

  static HttpServerReply Text(int status, std::string body);
};

struct HttpServerOptions {
  static constexpr double kDefaultIdleTimeoutSeconds = 10;

  // A connection that has not delivered a whole request this long after it opened or after its
  // last reply (idle, or trickling its request byte by byte) is closed; so is one that stalls
  // this long while its reply is written.
  double idleTimeoutSeconds = kDefaultIdleTimeoutSeconds;
  static constexpr std::size_t kDefaultBodyBudgetBytes = 64u << 20;
  // The bodies of all requests being read at once, counted by their declared lengths: a request
  // whose body would go past it is answered 503 and its connection closed.
  std::size_t bodyBudgetBytes = kDefaultBodyBudgetBytes;
};

// A small HTTP/1.1 server for the local stand-ins of outside services: loopback only, one
// thread, driven by Poll. Requests must carry their body with a Content-Length (no chunked
// bodies); keep-alive and pipelining are honoured. Whatever a peer sends, it gets an error status
// or a closed connection, never a stuck server: sizes are bounded, broken requests are answered
// with a 4xx status, idle and slow connections time out, a new connection pushes out the one
// that has waited longest without a request when all places are taken, and the bodies held at
// once stay within a memory budget (503 past it).
class HttpServer {
 public:
  // The whole head of a request (request line and headers) must fit in this.
  static constexpr std::size_t kMaxHeaderBytes = 64u << 10;
  static constexpr std::size_t kMaxBodyBytes = 8u << 20;
  static constexpr std::size_t kMaxConnections = 64;

  using Handler = std::function<HttpServerReply(const HttpServerRequest&)>;

  explicit HttpServer(Handler handler, HttpServerOptions options = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on a loopback address ("127.0.0.1", "::1", "localhost"); port 0 takes a free one.
  // Returns why it could not, or an empty text.
  std::string Listen(const std::string& host, std::uint16_t port);
  bool listening() const;
  std::uint16_t port() const;
  // Connections open now; ones the server has closed are not counted.
  std::size_t connectionCount() const;

  // Accepts, reads and answers whatever is ready, waiting at most timeoutMs for something to
  // happen (0: not at all). A handler that throws gives a 500.
  void Poll(int timeoutMs);
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
