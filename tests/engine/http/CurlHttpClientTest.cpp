/*
 * Drives the HTTP client installed on a test device over real loopback sockets, through form
 * posts, failures, time-outs, cancellation and a blocking GET. The fixture's server records each
 * request in m_seen and then answers through m_answer, which a test may replace before it posts. A
 * post moves on only while frames run, so a test posts, calls RunUntilDone and then reads the
 * transfer's response and m_seen. Tests of dead peers post to a SilentListener instead and advance
 * the simulated clock. The blocking GET stops frames altogether, so its fixture polls the server
 * from a second thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/http/CurlHttpClient.h"
#include "engine/http/HttpForm.h"
#include "engine/http/HttpServer.h"
#include "tests/engine/http/LoopbackPeers.h"
#include "tests/testing/Testing.h"

namespace {

using engine::HttpError;
using engine::HttpFormField;
using engine::HttpFormRequest;
using engine::HttpResponse;
using engine::HttpServerReply;
using engine::HttpServerRequest;

// The real client against a loopback server that this thread pumps between frames, so a round
// trip takes a few frames of the manual clock and nothing runs behind the test's back.
class CurlHttpClientTest : public testing_support::DeviceTest {
 protected:
  // Port 0 lets the system choose a free port, which Url() reads back from the server. Listen
  // reports its error as text, so an empty string means it is listening.
  CurlHttpClientTest() { EXPECT_EQ(m_server.Listen("127.0.0.1", 0), ""); }

  // Looked up on each call, so after Install it gives the new client. A reference kept across
  // Install would not.
  engine::HttpClient& client() { return engine::HttpClient::Of(device()); }
  std::string Url(const std::string& path = "/Merryvale/request.php") const {
    return "http://127.0.0.1:" + std::to_string(m_server.port()) + path;
  }
  // The server is polled inside the predicate, so it gets a turn whenever RunUntil asks whether
  // the transfer is over. The result is false if maxFrames pass first, so callers assert on it
  // before they read the response.
  bool RunUntilDone(const engine::HttpTransfer& transfer, int maxFrames = 200) {
    return sim().RunUntil(
        [&] {
          m_server.Poll(0);
          return transfer.Done();
        },
        maxFrames);
  }

  // Filled on whichever thread polls the server. In BlockingGetTest that is the server thread, so
  // a test there must not read it while the thread runs.
  std::vector<HttpServerRequest> m_seen;
  std::function<HttpServerReply(const HttpServerRequest&)> m_answer = [](const HttpServerRequest&) {
    return HttpServerReply::Text(200, "pong");
  };
  // Declared after m_seen and m_answer because its handler uses both: members are destroyed in
  // reverse order, so the server goes first.
  engine::HttpServer m_server{[this](const HttpServerRequest& request) {
    m_seen.push_back(request);
    // Read anew for each request, so a test can swap m_answer after the server has started
    // listening.
    return m_answer(request);
  }};
};

TEST_F(CurlHttpClientTest, FormPostArrivesInOrderAndTheReplyComesBackOnTheGameThread) {
  m_answer = [](const HttpServerRequest&) {
    HttpServerReply reply = HttpServerReply::Text(200, "{\"nError\":0}");
    reply.headers.push_back({"Set-Cookie", "PHPSESSID=abc; path=/"});
    return reply;
  };
  // Holds the characters that have a meaning in a URL-encoded form (& = + % and the blank), a
  // backslash escape spelled out and a raw two-byte UTF-8 letter. Escaping that is left out or
  // done twice changes the value that arrives.
  const std::string tricky = "{\"sMethod\":\"user.login\",\"s\":\"a b&c=d+e%\\u00e9\xC3\xA9\"}";
  int calls = 0;
  engine::Context* callbackDevice = nullptr;
  std::thread::id callbackThread;
  HttpFormRequest request{Url(), {HttpFormField::Text("sRequest", tricky), HttpFormField::Text("SID", "s1d")}, {}};
  auto transfer = client().PostForm(std::move(request), [&](const HttpResponse&) {
    ++calls;
    callbackDevice = engine::Context::Current();
    callbackThread = std::this_thread::get_id();
  });
  // The server has not been polled since the post, so no answer can exist yet.
  EXPECT_FALSE(transfer.Done());
  ASSERT_TRUE(RunUntilDone(transfer));

  EXPECT_EQ(calls, 1);
  // The callback must find the posting device current and run on this thread, since game code may
  // touch device state from it.
  EXPECT_EQ(callbackDevice, &device());
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
  const HttpResponse& response = transfer.Response();
  EXPECT_FALSE(response.HasError()) << response.errorText;
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "{\"nError\":0}");
  // Both lookups spell the name differently from the reply, as header names do not depend on case.
  ASSERT_NE(response.FindHeader("SET-COOKIE"), nullptr);
  EXPECT_EQ(*response.FindHeader("set-cookie"), "PHPSESSID=abc; path=/");

  ASSERT_EQ(m_seen.size(), 1u);
  const HttpServerRequest& seen = m_seen[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.path, "/Merryvale/request.php");
  ASSERT_NE(seen.FindHeader("Content-Length"), nullptr);
  EXPECT_EQ(*seen.FindHeader("Content-Length"), std::to_string(seen.body.size()));
  // The body goes out with a known length, not chunked. An Expect header, which libcurl can add to
  // larger posts, would make the client wait for an interim reply before it sends the body.
  EXPECT_EQ(seen.FindHeader("Transfer-Encoding"), nullptr);
  EXPECT_EQ(seen.FindHeader("Expect"), nullptr);
  auto fields = engine::ParseHttpForm(*seen.FindHeader("Content-Type"), seen.body);
  ASSERT_TRUE(fields);
  ASSERT_EQ(fields->size(), 2u);
  EXPECT_EQ((*fields)[0].name, "sRequest");
  EXPECT_EQ((*fields)[0].value, tricky);
  EXPECT_EQ((*fields)[1].name, "SID");
  EXPECT_EQ((*fields)[1].value, "s1d");
  // The transfer object is still in scope here, but a finished transfer no longer counts as
  // active.
  EXPECT_EQ(client().ActiveCount(), 0u);
}

TEST_F(CurlHttpClientTest, FileFieldMakesAMultipartFormWithTheBytesIntact) {
  // A zero byte, a byte that is not valid UTF-8 and a line that looks like a multipart delimiter.
  // The length is passed explicitly because a plain C string would end at the leading zero; the
  // minus 1 drops only the literal's own terminator, which leaves 17 bytes.
  const char raw[] = "\0\x01\xFF\r\n--boundary\r\n";
  const std::string bytes(raw, sizeof raw - 1);
  HttpFormRequest request{Url(),
                          {HttpFormField::Text("sRequest", "{}"), HttpFormField::File("pBinData", bytes, "data.bin"),
                           HttpFormField::Text("SID", "x")},
                          {{"Cookie", "PHPSESSID=abc"}}};
  auto transfer = client().PostForm(std::move(request));
  ASSERT_TRUE(RunUntilDone(transfer));
  EXPECT_FALSE(transfer.Response().HasError()) << transfer.Response().errorText;
  ASSERT_EQ(m_seen.size(), 1u);
  const HttpServerRequest& seen = m_seen[0];
  ASSERT_NE(seen.FindHeader("Content-Type"), nullptr);
  // With position 0, rfind tests only for a prefix; the boundary parameter follows it.
  EXPECT_EQ(seen.FindHeader("Content-Type")->rfind("multipart/form-data", 0), 0u);
  EXPECT_NE(seen.FindHeader("Content-Length"), nullptr);
  EXPECT_EQ(seen.FindHeader("Transfer-Encoding"), nullptr);
  ASSERT_NE(seen.FindHeader("Cookie"), nullptr);
  EXPECT_EQ(*seen.FindHeader("Cookie"), "PHPSESSID=abc");
  auto fields = engine::ParseHttpForm(*seen.FindHeader("Content-Type"), seen.body);
  ASSERT_TRUE(fields);
  ASSERT_EQ(fields->size(), 3u);
  EXPECT_EQ((*fields)[1].name, "pBinData");
  EXPECT_TRUE((*fields)[1].isFile);
  EXPECT_EQ((*fields)[1].value, bytes);
  EXPECT_EQ((*fields)[2].value, "x");
}

// A reply did arrive, so status and body stay readable although the transfer counts as failed.
TEST_F(CurlHttpClientTest, ErrorStatusIsAFailureThatKeepsTheBody) {
  m_answer = [](const HttpServerRequest&) { return HttpServerReply::Text(500, "boom"); };
  auto transfer = client().PostForm({Url(), {HttpFormField::Text("a", "1")}, {}});
  ASSERT_TRUE(RunUntilDone(transfer));
  EXPECT_EQ(transfer.Response().error, HttpError::Status);
  EXPECT_EQ(transfer.Response().status, 500);
  EXPECT_EQ(transfer.Response().body, "boom");
  EXPECT_EQ(transfer.Response().errorText, "HTTP 500");
}

// Each transfer object dies at the end of its pass, and the connection has to outlive it for the
// next post to use.
TEST_F(CurlHttpClientTest, KeptAliveConnectionServesTheNextPost) {
  for (int i = 0; i < 3; ++i) {
    auto transfer = client().PostForm({Url(), {HttpFormField::Text("n", std::to_string(i))}, {}});
    ASSERT_TRUE(RunUntilDone(transfer));
    EXPECT_FALSE(transfer.Response().HasError()) << transfer.Response().errorText;
  }
  EXPECT_EQ(m_seen.size(), 3u);
  EXPECT_EQ(m_server.connectionCount(), 1u);
}

TEST_F(CurlHttpClientTest, NobodyListeningIsAConnectFailure) {
  auto transfer = client().PostForm({"http://127.0.0.1:" + std::to_string(http_testing::ClosedPort()) + "/", {}, {}});
  ASSERT_TRUE(RunUntilDone(transfer));
  EXPECT_EQ(transfer.Response().error, HttpError::Connect);
  EXPECT_FALSE(transfer.Response().errorText.empty());
}

// One second short of the limit the transfer must still be open, and 64 more frames must carry it
// over. The time is simulated, so the test does not wait for it.
TEST_F(CurlHttpClientTest, HungServerEndsInTheTotalTimeOutOfTheDeviceClock) {
  http_testing::SilentListener hung;
  int calls = 0;
  auto transfer =
      client().PostForm({hung.Url(), {HttpFormField::Text("a", "1")}, {}}, [&](const HttpResponse&) { ++calls; });
  sim().RunFor(engine::HttpClient::kTotalTimeoutSeconds - 1);
  EXPECT_FALSE(transfer.Done());
  ASSERT_TRUE(RunUntilDone(transfer, 64));
  EXPECT_EQ(transfer.Response().error, HttpError::Timeout);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(client().ActiveCount(), 0u);
}

// The listener's backlog is full, so the connection is never established and the connect limit
// applies, not the total one.
TEST_F(CurlHttpClientTest, ConnectThatNeverCompletesEndsInTheConnectTimeOut) {
  http_testing::SilentListener unreachable(/*fillBacklog=*/true);
  auto transfer = client().PostForm({unreachable.Url(), {}, {}});
  sim().RunFor(engine::HttpClient::kConnectTimeoutSeconds - 1);
  EXPECT_FALSE(transfer.Done());
  ASSERT_TRUE(RunUntilDone(transfer, 64));
  EXPECT_EQ(transfer.Response().error, HttpError::Timeout);
  // Both limits report HttpError::Timeout; only the text tells that the connection phase ran out.
  EXPECT_NE(transfer.Response().errorText.find("connection"), std::string::npos);
}

// The inner block destroys the transfer while it is in flight. The active count must drop at once,
// without a frame, and running past the total time-out shows that no late callback comes.
TEST_F(CurlHttpClientTest, DroppedTransferIsCancelledAndNeverCallsBack) {
  http_testing::SilentListener hung;
  int calls = 0;
  {
    auto transfer = client().PostForm({hung.Url(), {}, {}}, [&](const HttpResponse&) { ++calls; });
    Step(3);
    EXPECT_EQ(client().ActiveCount(), 1u);
  }
  EXPECT_EQ(client().ActiveCount(), 0u);
  sim().RunFor(engine::HttpClient::kTotalTimeoutSeconds + 1);
  EXPECT_EQ(calls, 0);
}

// Here the transfer outlives its client. It must be finished as Cancelled during Install itself,
// as the old client gets no further frame to do it in.
TEST_F(CurlHttpClientTest, ReplacedClientCancelsWhatWasInFlight) {
  http_testing::SilentListener hung;
  auto transfer = client().PostForm({hung.Url(), {}, {}});
  engine::HttpClient::Install(device(), std::make_unique<engine::CurlHttpClient>(device()));
  EXPECT_TRUE(transfer.Done());
  EXPECT_EQ(transfer.Response().error, HttpError::Cancelled);
  Step();
}

// The blocking GET holds the calling thread, so its server runs on a thread of its own here.
class BlockingGetTest : public CurlHttpClientTest {
 protected:
  // The answer is set before the thread starts, because the handler reads it on that thread
  // without a lock.
  BlockingGetTest() {
    m_answer = [](const HttpServerRequest& r) {
      return HttpServerReply::Text(r.path == "/texts" ? 200 : 404, "hello");
    };
    m_thread = std::thread([this] {
      while (!m_stop) m_server.Poll(5);
    });
  }
  // Joins before the base class destroys m_server, which the thread is using. Destroying a thread
  // that is still joinable would also end the process.
  ~BlockingGetTest() override {
    m_stop = true;
    m_thread.join();
  }
  // Written by the test thread and read by the server thread, hence atomic.
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

TEST_F(BlockingGetTest, ReturnsTheBodyOrTheErrorStatus) {
  HttpResponse found = client().Get(Url("/texts"), 5);
  EXPECT_FALSE(found.HasError()) << found.errorText;
  EXPECT_EQ(found.body, "hello");
  HttpResponse missing = client().Get(Url("/nothing"), 5);
  EXPECT_EQ(missing.error, HttpError::Status);
  EXPECT_EQ(missing.status, 404);
}

// No frame can run while the call blocks, so the limit has to run out without the simulated clock
// being stepped.
TEST_F(BlockingGetTest, HungServerEndsInItsTimeOut) {
  http_testing::SilentListener hung;
  HttpResponse response = client().Get(hung.Url(), 0.2);
  EXPECT_EQ(response.error, HttpError::Timeout);
}

}  // namespace
