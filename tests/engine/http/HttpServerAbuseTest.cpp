// The loopback HTTP server under load and abuse: raw peers on loopback, polite and hostile, all
// driven from this thread together with the server, so nothing runs behind the test's back.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/http/HttpServer.h"
#include "tests/engine/http/LoopbackPeers.h"

namespace {

using engine::HttpServer;
using engine::HttpServerReply;
using engine::HttpServerRequest;
using http_testing::RawPeer;
using Clock = std::chrono::steady_clock;

// Content-Length must be the body's exact byte count: on a connection that stays open it is what
// tells the server where the next request begins.
std::string Post(const std::string& body) {
  return "POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A polite client: `count` requests one after the other on one keep-alive connection, each
// reply checked against what it sent.
class GoodClient {
 public:
  // The first request goes out here whatever the count is, so count must be at least 1.
  GoodClient(RawPeer& peer, int id, int count) : m_peer(peer), m_id(id), m_count(count) { SendNext(); }

  // Sends the next request only after a reply, so at most one is outstanding and m_answered is
  // also the number of the reply expected next. A wrong reply still counts as answered, which lets
  // the client finish and report it through wrong().
  void Step() {
    while (auto reply = m_peer.TakeReply()) {
      if (reply->status != 200 || reply->body != Body(m_answered)) ++m_wrong;
      ++m_answered;
      if (m_sent < m_count) SendNext();
    }
  }
  bool done() const { return m_answered == m_count; }
  // Finished one way or the other: every answer in, or the connection lost.
  bool over() const { return done() || m_peer.ended(); }
  int answered() const { return m_answered; }
  int wrong() const { return m_wrong; }

 private:
  std::string Body(int n) const { return "client " + std::to_string(m_id) + " request " + std::to_string(n); }
  // Numbers requests from 0, in step with the body that Step() expects.
  void SendNext() { m_peer.Send(Post(Body(m_sent++))); }

  // Owned by the fixture's m_peers, so the peer must outlive this client.
  RawPeer& m_peer;
  int m_id;
  int m_count;
  int m_sent = 0;
  int m_answered = 0;
  int m_wrong = 0;
};

// Sends one request a byte at a time, each byte well within the library's own inactivity
// time-out, and never finishes it.
class Trickler {
 public:
  explicit Trickler(RawPeer& peer) : m_peer(peer) {}
  // Sends at most one byte every 20 milliseconds, however often it is called.
  void Step() {
    if (Clock::now() < m_next || m_peer.ended()) return;
    m_peer.Send(std::string(1, m_request[m_sent++ % m_request.size()]));
    m_next = Clock::now() + std::chrono::milliseconds(20);
  }

 private:
  RawPeer& m_peer;
  // No blank line ever ends this head. Its 4125 bytes last over 80 seconds at this pace, so a
  // limit on the silence between bytes would never close the connection.
  std::string m_request = "POST /echo HTTP/1.1\r\nX-Slow: " + std::string(4096, 's');
  std::size_t m_sent = 0;
  Clock::time_point m_next = Clock::now();
};

class HttpServerAbuseTest : public ::testing::Test {
 protected:
  // Must come first in a test, as Open() needs the port and RunUntil the server.
  void Start(double idleTimeoutSeconds) {
    m_server = std::make_unique<HttpServer>(
        [this](const HttpServerRequest& request) {
          // Counts only requests that reach the handler, so a test can tell a request refused by
          // the server from one that was served.
          if (request.path == "/echo") ++m_echoed;
          return HttpServerReply::Text(200, request.body);
        },
        engine::HttpServerOptions{idleTimeoutSeconds});
    ASSERT_EQ(m_server->Listen("127.0.0.1", 0), "");
    m_started = Clock::now();
  }
  // Peers are held by pointer, so the returned reference survives later growth of the vector.
  RawPeer& Open() {
    m_peers.push_back(std::make_unique<RawPeer>(m_server->port()));
    return *m_peers.back();
  }
  GoodClient& Good(int id, int count) {
    m_good.push_back(std::make_unique<GoodClient>(Open(), id, count));
    return *m_good.back();
  }
  double Elapsed() const { return std::chrono::duration<double>(Clock::now() - m_started).count(); }

  // Polls the server and every peer until `done`; the bound only keeps a broken server from
  // hanging the test.
  bool RunUntil(const std::function<bool()>& done, const std::function<void()>& each = {}, double maxSeconds = 20) {
    const auto end = Clock::now() + std::chrono::duration<double>(maxSeconds);
    while (!done()) {
      if (Clock::now() > end) return false;
      // One round lets the server work, then the test's own step, then moves bytes on every peer,
      // and last lets the polite clients take what has just arrived.
      m_server->Poll(1);
      if (each) each();
      for (auto& peer : m_peers) peer->Pump();
      for (auto& client : m_good) client->Step();
    }
    return true;
  }
  // Also true when there are no clients.
  bool AllGoodOver() const {
    for (const auto& client : m_good)
      if (!client->over()) return false;
    return true;
  }
  void ExpectAllGoodAnswered(int count) const {
    for (std::size_t i = 0; i < m_good.size(); ++i) {
      EXPECT_EQ(m_good[i]->answered(), count) << "client " << i;
      EXPECT_EQ(m_good[i]->wrong(), 0) << "client " << i;
    }
  }
  // Opens idle peers until the server holds every place it has.
  std::vector<RawPeer*> OpenIdle(int count) {
    std::vector<RawPeer*> idle;
    for (int i = 0; i < count; ++i) idle.push_back(&Open());
    // count has to be enough to fill the server, or this waits out the full bound and records a
    // failure.
    EXPECT_TRUE(RunUntil([&] { return m_server->connectionCount() >= HttpServer::kMaxConnections; }));
    return idle;
  }

  std::unique_ptr<HttpServer> m_server;
  Clock::time_point m_started;
  std::vector<std::unique_ptr<RawPeer>> m_peers;
  // Declared after m_peers so that the clients are destroyed before the peers they refer to.
  std::vector<std::unique_ptr<GoodClient>> m_good;
  int m_echoed = 0;
};

TEST_F(HttpServerAbuseTest, FiftyClientsAreAllAnsweredWhileOthersAttack) {
  constexpr int kClients = 50;
  constexpr int kRequests = 20;
  // The short idle limit lets the server shed the 70 silent connections within the test.
  Start(0.3);
  std::vector<RawPeer*> idle = OpenIdle(70);

  RawPeer& bigHead = Open();
  bigHead.Send("GET /echo HTTP/1.1\r\nX-Big: " + std::string(HttpServer::kMaxHeaderBytes + 4096, 'h') + "\r\n\r\n");
  // The declared length is one byte over the limit and only a mebibyte is sent, so the refusal has
  // to come from the header.
  RawPeer& bigBody = Open();
  bigBody.Send("POST /echo HTTP/1.1\r\nContent-Length: " + std::to_string(HttpServer::kMaxBodyBytes + 1) + "\r\n\r\n" +
               std::string(1 << 20, 'b'));
  // The valid request in front must get its 200. It asks for /first, not /echo, so it stays out of
  // m_echoed.
  RawPeer& garbage = Open();
  garbage.Send("GET /first HTTP/1.1\r\n\r\n\x16\x03\x01\x02\x05 not http at all\r\n\r\n" + Post("never"));
  Trickler trickler(Open());
  // The peer just opened for the trickler; any Open() in between would make this a different one.
  RawPeer& trickling = *m_peers.back();

  for (int i = 0; i < kClients; ++i) Good(i, kRequests);
  ASSERT_TRUE(RunUntil(
      [&] {
        for (RawPeer* p : idle)
          if (!p->ended()) return false;
        return AllGoodOver() && bigHead.ended() && bigBody.ended() && garbage.ended() && trickling.ended();
      },
      [&] { trickler.Step(); }));

  ExpectAllGoodAnswered(kRequests);
  EXPECT_EQ(bigHead.TakeReply().value_or(http_testing::RawReply{}).status, 431);
  EXPECT_EQ(bigBody.TakeReply().value_or(http_testing::RawReply{}).status, 413);
  EXPECT_EQ(garbage.TakeReply().value_or(http_testing::RawReply{}).status, 200);
  // The first 200 has already been taken out, so another one here would be an answer to the
  // request behind the garbage.
  EXPECT_EQ(garbage.received().find("HTTP/1.1 200"), std::string::npos) << "nothing after the garbage is served";
  // Exactly 50 times 20, or 1000: neither the request behind the garbage nor the trickled one
  // reached the handler.
  EXPECT_EQ(m_echoed, kClients * kRequests);
  EXPECT_FALSE(trickling.TakeReply());
  // Clients go before the peers they refer to. From here on the peer references above are
  // dangling, which is why the last wait passes no trickler step.
  m_good.clear();
  m_peers.clear();
  EXPECT_TRUE(RunUntil([&] { return m_server->connectionCount() == 0; }));
}

TEST_F(HttpServerAbuseTest, ConnectionsHeldIdleLockNobodyOut) {
  // Long enough that no time-out helps here: the newcomers push the idle ones out.
  Start(60);
  std::vector<RawPeer*> idle = OpenIdle(70);
  for (int i = 0; i < 30; ++i) {
    GoodClient& client = Good(i, 3);
    // Each newcomer finishes before the next one starts and has 5 seconds, far less than the idle
    // limit of 60.
    ASSERT_TRUE(RunUntil([&] { return client.over(); }, {}, 5));
    // Allows one connection over the limit, for a newcomer that is in before an idle one is out.
    EXPECT_LE(m_server->connectionCount(), HttpServer::kMaxConnections + 1);
  }
  ExpectAllGoodAnswered(3);
  std::size_t stillOpen = 0;
  for (RawPeer* p : idle) stillOpen += p->ended() ? 0 : 1;
  EXPECT_GT(stillOpen, 0u) << "only as many idle connections go as newcomers need";
}

TEST_F(HttpServerAbuseTest, IdleAndTricklingConnectionsTimeOutWhileABusyOneStays) {
  // Ten times the busy connection's pace, so a loaded machine does not close it by mistake.
  constexpr double kTimeout = 1.0;
  // Fifteen requests at least 100 milliseconds apart span 1.4 seconds or more, which is longer
  // than the time-out.
  constexpr int kBusyRequests = 15;
  Start(kTimeout);
  RawPeer& idle = Open();
  Trickler trickler(Open());
  RawPeer& trickling = *m_peers.back();
  // Keeps its connection busy for longer than the time-out, a request every tenth of a second.
  RawPeer& busy = Open();
  int busyAnswers = 0;
  auto nextBusy = Clock::now();
  // Negative means still open; the time is noted once, in the first round that sees the connection
  // ended.
  double idleEnded = -1;
  double tricklingEnded = -1;
  ASSERT_TRUE(RunUntil([&] { return idleEnded >= 0 && tricklingEnded >= 0 && busyAnswers == kBusyRequests; },
                       [&] {
                         trickler.Step();
                         if (idleEnded < 0 && idle.ended()) idleEnded = Elapsed();
                         if (tricklingEnded < 0 && trickling.ended()) tricklingEnded = Elapsed();
                         if (auto reply = busy.TakeReply()) busyAnswers += reply->status == 200 ? 1 : 0;
                         // Stops sending once enough answers are in, and waits for the outbox to
                         // drain so that requests do not pile up on a slow machine.
                         if (busyAnswers < kBusyRequests && busy.outboxEmpty() && Clock::now() >= nextBusy &&
                             !busy.ended()) {
                           busy.Send(Post("still here"));
                           nextBusy = Clock::now() + std::chrono::milliseconds(100);
                         }
                       }));
  // Elapsed() counts from Start(), before the peers were opened, so these lower bounds catch only
  // a connection closed much too early.
  EXPECT_GE(idleEnded, kTimeout);
  EXPECT_GE(tricklingEnded, kTimeout);
  EXPECT_FALSE(trickling.TakeReply());
  EXPECT_FALSE(busy.ended());
  EXPECT_GT(Elapsed(), kTimeout);
}

TEST_F(HttpServerAbuseTest, HostileRequestsGetTheirStatusAndTheConnectionCloses) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<int> statuses;
  };
  std::string manyHeaders = "GET /echo HTTP/1.1\r\n";
  // Adds short headers until their total passes the limit, so it is the sum and not a single long
  // line that is refused.
  for (int i = 0; manyHeaders.size() <= HttpServer::kMaxHeaderBytes; ++i)
    manyHeaders += "X-" + std::to_string(i) + ": v\r\n";
  const Case cases[] = {
      {"a head longer than allowed, in many headers", manyHeaders + "\r\n", {431}},
      {"a body longer than allowed, streamed at once",
       "POST /echo HTTP/1.1\r\nContent-Length: 20000000\r\n\r\n" + std::string(2 << 20, 'b'),
       {413}},
      {"pipelined requests, then garbage, then one more",
       Post("one") + Post("two") + "\x01\x02\x03 \xff\xfe\r\n\r\n" + Post("never"),
       {200, 200, 400}},
      {"a chunked body", "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", {501}},
  };
  Start(5);
  for (const Case& c : cases) {
    RawPeer& peer = Open();
    peer.Send(c.bytes);
    // Waiting for the close first means that every reply is in before the statuses are collected,
    // and it proves that the server hangs up after the error.
    ASSERT_TRUE(RunUntil([&] { return peer.ended(); }, {}, 5)) << c.what;
    std::vector<int> statuses;
    while (auto reply = peer.TakeReply()) statuses.push_back(reply->status);
    EXPECT_EQ(statuses, c.statuses) << c.what;
  }
  // Only the pipelined "one" and "two" reach the handler; the refused requests and the one behind
  // the garbage do not.
  EXPECT_EQ(m_echoed, 2);
  // And the next polite client is served as ever.
  GoodClient& client = Good(0, 5);
  ASSERT_TRUE(RunUntil([&] { return client.over(); }));
  ExpectAllGoodAnswered(5);
}

// The exact limit must pass, whereas one byte more, declared in the test with fifty clients, gets
// 413.
TEST_F(HttpServerAbuseTest, ABodyOfTheWholeAllowedSizeIsServed) {
  Start(5);
  RawPeer& peer = Open();
  const std::string body(HttpServer::kMaxBodyBytes, 'x');
  peer.Send(Post(body));
  std::optional<http_testing::RawReply> reply;
  ASSERT_TRUE(RunUntil([&] {
    // Taking a reply removes it from the peer, so it is kept outside the lambda for the checks
    // below.
    reply = peer.TakeReply();
    return reply.has_value() || peer.ended();
  }));
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->body.size(), body.size());
  EXPECT_EQ(reply->body, body);
}

// All 500 requests are sent without waiting for an answer. HTTP/1.1 replies carry no request
// number, so their order is all that matches them to the requests.
TEST_F(HttpServerAbuseTest, ManyPipelinedRequestsAreAllAnsweredInOrder) {
  Start(5);
  constexpr int kCount = 500;
  std::string burst;
  for (int i = 0; i < kCount; ++i) burst += Post(std::to_string(i));
  RawPeer& peer = Open();
  peer.Send(burst);
  std::vector<std::string> bodies;
  ASSERT_TRUE(RunUntil([&] {
    while (auto reply = peer.TakeReply()) bodies.push_back(reply->body);
    return bodies.size() == kCount || peer.ended();
  }));
  // Guards the indexing below when the connection ended before all the replies came.
  ASSERT_EQ(bodies.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(bodies[i], std::to_string(i));
}

}  // namespace
