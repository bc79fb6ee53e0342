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

// A small HTTP/1.1 server for the local stand-ins of outside services: loopback only, one
// thread, driven by Poll. Requests must carry their body with a Content-Length (no chunked
// bodies); keep-alive is honoured. Whatever a peer sends, it gets an error status or a closed
// connection, never a stuck server: sizes are bounded and broken requests are answered 400.
class HttpServer {
 public:
  static constexpr std::size_t kMaxHeaderBytes = 64u << 10;
  static constexpr std::size_t kMaxBodyBytes = 8u << 20;
  static constexpr std::size_t kMaxConnections = 64;

  using Handler = std::function<HttpServerReply(const HttpServerRequest&)>;

  explicit HttpServer(Handler handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on a loopback address ("127.0.0.1", "::1", "localhost"); port 0 takes a free one.
  // Returns why it could not, or an empty text.
  std::string Listen(const std::string& host, std::uint16_t port);
  bool listening() const { return m_listener >= 0; }
  std::uint16_t port() const { return m_port; }
  std::size_t connectionCount() const { return m_connections.size(); }

  // Accepts, reads and answers whatever is ready, waiting at most timeoutMs for something to
  // happen (0: not at all). A handler that throws gives a 500.
  void Poll(int timeoutMs);
  void Close();

 private:
  struct Connection;
  void Accept();
  void Read(Connection& connection);
  void Write(Connection& connection);
  // Answers every complete request in the buffer, in order.
  void Serve(Connection& connection);
  void Queue(Connection& connection, const HttpServerReply& reply, bool close);

  Handler m_handler;
  int m_listener = -1;
  std::uint16_t m_port = 0;
  std::vector<std::unique_ptr<Connection>> m_connections;
};

}  // namespace engine
