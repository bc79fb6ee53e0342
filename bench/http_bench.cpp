// Throughput of the loopback HTTP server that stands in for the game's backend: requests answered
// per second on keep-alive connections, one after the other and pipelined. A pipelined burst of n
// requests should cost n times one request (items per second flat across n), never n squared.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "engine/http/HttpServer.h"

namespace {

const std::string kRequest =
    "POST /request.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
    "Content-Length: 30\r\n\r\nsRequest=%7B%22sMethod%22%3A1%7D";

// One keep-alive connection, non-blocking, pumped together with the server on this thread.
class Connection {
 public:
  explicit Connection(std::uint16_t port) : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  ~Connection() { ::close(m_fd); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Sends `count` requests in one burst and polls the server until every reply is in; false when
  // the connection failed.
  bool Exchange(engine::HttpServer& server, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += kRequest;
    std::size_t sent = 0;
    int replies = 0;
    while (replies < count) {
      server.Poll(1);
      if (sent < out.size()) {
        const ssize_t n = ::send(m_fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n > 0) sent += static_cast<std::size_t>(n);
      }
      char chunk[65536];
      const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN)) return false;
      if (n > 0) m_in.append(chunk, static_cast<std::size_t>(n));
      // Every reply has the same length and ends in its body "ok".
      for (auto end = m_in.find("\r\n\r\nok"); end != std::string::npos; end = m_in.find("\r\n\r\nok")) {
        m_in.erase(0, end + 6);
        ++replies;
      }
    }
    return true;
  }

 private:
  int m_fd;
  std::string m_in;
};

engine::HttpServerReply Answer(const engine::HttpServerRequest&) { return engine::HttpServerReply::Text(200, "ok"); }

void BM_HttpPipelinedBurst(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::HttpServer server(Answer);
  if (!server.Listen("127.0.0.1", 0).empty()) return state.SkipWithError("cannot listen");
  Connection connection(server.port());
  for (auto _ : state)
    if (!connection.Exchange(server, count)) return state.SkipWithError("connection lost");
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_HttpPipelinedBurst)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
