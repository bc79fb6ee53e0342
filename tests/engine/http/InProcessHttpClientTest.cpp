#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/http/HttpForm.h"
#include "engine/http/InProcessHttpClient.h"
#include "tests/testing/Testing.h"

namespace {

class InProcessHttpClientTest : public testing_support::DeviceTest {
 protected:
  std::vector<engine::HttpServerRequest> served;
  engine::InProcessHttpClient& client = engine::InProcessHttpClient::InstallOn(
      device(), [this](const engine::HttpServerRequest& request) -> engine::HttpServerReply {
        served.push_back(request);
        if (request.path == "/boom") throw std::runtime_error("server fault");
        return engine::HttpServerReply::Text(request.path == "/missing" ? 404 : 200, "reply to " + request.target);
      });

  engine::HttpTransfer Post(const std::string& url, std::vector<engine::HttpFormField> fields = {}) {
    return engine::HttpClient::Of(device()).PostForm({url, std::move(fields), {}});
  }
};

TEST_F(InProcessHttpClientTest, APostReachesTheHandlerAsTheSocketServerWouldSeeItInAKnownFrame) {
  client.SetDelayFrames(3);
  auto transfer = Post("http://127.0.0.1:1/Merryvale/request.php?x=1",
                       {engine::HttpFormField::Text("sRequest", "{\"a\":\"b&c\"}")});
  const std::uint64_t posted = device().time().frameCount();
  while (!transfer.Done()) Step();
  EXPECT_EQ(device().time().frameCount(), posted + 3);
  ASSERT_EQ(served.size(), 1u);
  EXPECT_EQ(served[0].method, "POST");
  EXPECT_EQ(served[0].target, "/Merryvale/request.php?x=1");
  EXPECT_EQ(served[0].path, "/Merryvale/request.php");
  const std::string* type = served[0].FindHeader("content-type");
  ASSERT_NE(type, nullptr);
  const auto fields = engine::ParseHttpForm(*type, served[0].body);
  ASSERT_TRUE(fields);
  EXPECT_EQ(engine::FindFormField(*fields, "sRequest")->value, "{\"a\":\"b&c\"}");
  EXPECT_FALSE(transfer.Response().HasError());
  EXPECT_EQ(transfer.Response().body, "reply to /Merryvale/request.php?x=1");
}

TEST_F(InProcessHttpClientTest, ServerFaultsAndRefusalsReachTheCallerAsErrors) {
  const struct {
    const char* url;
    long status;
  } cases[] = {{"http://127.0.0.1/boom", 500}, {"http://127.0.0.1/missing", 404}};
  for (const auto& c : cases) {
    auto transfer = Post(c.url);
    while (!transfer.Done()) Step();
    EXPECT_EQ(transfer.Response().error, engine::HttpError::Status) << c.url;
    EXPECT_EQ(transfer.Response().status, c.status) << c.url;
  }
  EXPECT_EQ(CountLogged(engine::LogType::Exception, "server fault"), 1u);
}

TEST_F(InProcessHttpClientTest, AnUnreachableServerTimesOutAndADroppedTransferIsNeverServed) {
  client.SetUnreachable(true);
  auto lost = Post("http://127.0.0.1/x");
  sim().RunFor(engine::HttpClient::kConnectTimeoutSeconds + 0.5);
  ASSERT_TRUE(lost.Done());
  EXPECT_EQ(lost.Response().error, engine::HttpError::Timeout);
  client.SetUnreachable(false);
  { auto dropped = Post("http://127.0.0.1/y"); }
  Step(3);
  EXPECT_TRUE(served.empty());
}

}  // namespace
