#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/http/HttpServer.h"
#include "tests/engine/http/LoopbackPeers.h"

namespace {

using engine::HttpServerReply;
using engine::HttpServerRequest;

class HttpServerTest : public ::testing::Test {
 protected:
  HttpServerTest() { EXPECT_EQ(m_server.Listen("127.0.0.1", 0), ""); }
  std::string Exchange(const std::string& bytes) {
    return http_testing::RawExchange(m_server.port(), bytes, [this] { m_server.Poll(0); });
  }
  static std::string StatusLine(const std::string& reply) { return reply.substr(0, reply.find("\r\n")); }

  std::vector<std::string> m_bodies;
  engine::HttpServer m_server{[this](const HttpServerRequest& request) {
    if (request.path == "/throw") throw std::runtime_error("handler failed");
    m_bodies.push_back(request.body);
    return HttpServerReply::Text(200, request.method + " " + request.target);
  }};
};

TEST_F(HttpServerTest, BrokenRequestsGetAnErrorStatusAndAClosedConnection) {
  const std::pair<std::string, const char*> cases[] = {
      {"garbage\r\n\r\n", ""},  // not even a request line: closed unanswered
      {"GET garbage\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /x HTTP/2.0\r\n\r\n", "HTTP/1.1 505 HTTP Version Not Supported"},
      {"GET x HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET /x HTTP/1.1\r\nno colon\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"POST /x HTTP/1.1\r\nContent-Length: -5\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"POST /x HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n", "HTTP/1.1 413 Content Too Large"},
      {"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 501 Not Implemented"},
      {"GET /x HTTP/1.1\r\nX: " + std::string(engine::HttpServer::kMaxHeaderBytes, 'a'),
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"GET /throw HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 500 Internal Server Error"},
  };
  for (const auto& [request, status] : cases) {
    EXPECT_EQ(StatusLine(Exchange(request)), status) << request.substr(0, 40);
  }
  EXPECT_TRUE(m_bodies.empty());
  m_server.Poll(0);
  EXPECT_EQ(m_server.connectionCount(), 0u);
}

TEST_F(HttpServerTest, PipelinedRequestsAreAnsweredInOrder) {
  const std::string reply = Exchange(
      "POST /a?q=1 HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc"
      "GET /b HTTP/1.1\r\n\r\n"
      "GET /c HTTP/1.1\r\nConnection: close\r\n\r\n"
      "GET /never HTTP/1.1\r\n\r\n");
  const auto a = reply.find("POST /a?q=1");
  const auto b = reply.find("GET /b");
  const auto c = reply.find("GET /c");
  ASSERT_NE(a, std::string::npos) << reply;
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_EQ(reply.find("/never"), std::string::npos);
  ASSERT_EQ(m_bodies.size(), 3u);
  EXPECT_EQ(m_bodies[0], "abc");
}

TEST(HttpServerListenTest, ServesLoopbackOnly) {
  engine::HttpServer server([](const HttpServerRequest&) { return HttpServerReply{}; });
  EXPECT_NE(server.Listen("0.0.0.0", 0), "");
  EXPECT_FALSE(server.listening());
  EXPECT_EQ(server.Listen("::1", 0), "");
  EXPECT_NE(server.port(), 0);
}

}  // namespace
