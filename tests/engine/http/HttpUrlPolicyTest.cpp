#include <gtest/gtest.h>

#include "engine/http/FakeHttpClient.h"
#include "engine/http/HttpUrlPolicy.h"
#include "tests/testing/Testing.h"

namespace {

struct UrlCase {
  const char* url;
  bool allowed;
};

// Plain http may only reach this machine; a host that merely starts like a loopback one, or
// carries it as a user name, is another machine.
const UrlCase kCases[] = {
    {"http://127.0.0.1:18080/Merryvale/request.php", true},
    {"http://127.10.20.30/", true},
    {"http://localhost:8080/x", true},
    {"http://LOCALHOST/x", true},
    {"http://[::1]:9000/x", true},
    {"https://backend.example/request.php", true},
    {"HTTPS://backend.example/", true},
    {"http://backend.example/request.php", false},
    {"http://10.0.0.1/", false},
    {"http://127.0.0.1.evil.example/", false},
    {"http://127.0.0.1@evil.example/", false},
    {"http://localhost.evil.example/", false},
    {"http://[::2]/", false},
    {"ftp://127.0.0.1/", false},
    {"file:///etc/passwd", false},
    {"backend.example/request.php", false},
    {"", false},
    {"http://", false},
};

TEST(HttpUrlPolicyTest, CredentialsNeverReachTheLog) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://play.example/Merryvale", "https://play.example/Merryvale"},
      {"https://ann:s3cret@play.example/Merryvale", "https://***@play.example/Merryvale"},
      {"https://ann@play.example:8443/", "https://***@play.example:8443/"},
      {"http://a:b@c@127.0.0.1/x?at=@y", "http://***@127.0.0.1/x?at=@y"},
      {"http://ann:pa/ss@127.0.0.1/", "http://***@127.0.0.1/"},
      {"ann:s3cret@play.example", "***@play.example"},
      {"", ""},
  };
  for (const auto& [sUrl, sLogged] : cases) EXPECT_EQ(engine::UrlForLog(sUrl), sLogged) << sUrl;
}

TEST(HttpUrlPolicyTest, PlainHttpOnlyForThisMachine) {
  for (const auto& c : kCases) {
    EXPECT_EQ(engine::CheckHttpUrl(c.url).empty(), c.allowed) << c.url << ": " << engine::CheckHttpUrl(c.url);
  }
}

class HttpRefusalTest : public testing_support::DeviceTest {};

TEST_F(HttpRefusalTest, RefusedAddressFailsInTheNextFrameWithoutReachingTheNetwork) {
  auto& fake = engine::FakeHttpClient::InstallOn(device());
  int calls = 0;
  engine::HttpResponse seen;
  auto transfer = fake.PostForm({"http://backend.example/request.php", {}, {}}, [&](const engine::HttpResponse& r) {
    ++calls;
    seen = r;
  });
  EXPECT_FALSE(transfer.Done());
  Step();
  ASSERT_TRUE(transfer.Done());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen.error, engine::HttpError::Refused);
  EXPECT_TRUE(fake.posts().empty());
  EXPECT_EQ(fake.Get("http://backend.example/x", 1).error, engine::HttpError::Refused);
  EXPECT_TRUE(fake.gets().empty());
}

}  // namespace
