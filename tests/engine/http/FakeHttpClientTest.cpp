/*
 * Exercises the scripted HTTP client: queued replies go to posts in order, a chosen post can fail,
 * a reply can be held until a frame, and unanswered posts run into the time-outs. Each test
 * scripts m_fake, posts through it and steps the device, since the outcomes are delivered by
 * frames.
 */
#include <gtest/gtest.h>

#include "engine/http/FakeHttpClient.h"
#include "tests/testing/Testing.h"

namespace {

using engine::HttpError;
using engine::HttpResponse;

class FakeHttpClientTest : public testing_support::DeviceTest {
 protected:
  engine::HttpTransfer Post(const std::string& tag) {
    return m_fake.PostForm({"http://127.0.0.1/request.php", {engine::HttpFormField::Text("tag", tag)}, {}});
  }
  engine::FakeHttpClient& m_fake = engine::FakeHttpClient::InstallOn(device());
};

// Posts are numbered from 1. The second one fails by its number and uses up no queued reply, so
// "second" goes to the third post, although it was queued after all three were sent.
TEST_F(FakeHttpClientTest, ScriptedRepliesGoToPostsInOrderAndTheNthPostCanFail) {
  m_fake.QueueBody("first");
  m_fake.FailPost(2, HttpResponse::Failure(HttpError::Network, "reset"));
  auto a = Post("a");
  auto b = Post("b");
  auto c = Post("c");
  EXPECT_FALSE(a.Done());
  m_fake.QueueBody("second", 503);
  Step();
  ASSERT_TRUE(a.Done() && b.Done() && c.Done());
  EXPECT_EQ(a.Response().body, "first");
  EXPECT_EQ(b.Response().error, HttpError::Network);
  EXPECT_EQ(c.Response().error, HttpError::Status);
  EXPECT_EQ(c.Response().body, "second");
  ASSERT_EQ(m_fake.posts().size(), 3u);
  EXPECT_EQ(m_fake.posts()[1].fields[0].value, "b");
}

TEST_F(FakeHttpClientTest, HeldReplyWaitsForItsFrame) {
  // With the due frame five ahead, four steps leave the post open and the fifth completes it.
  const auto due = device().time().frameCount() + 5;
  m_fake.QueueReply(HttpResponse::FromStatus(200, "late"), due);
  auto transfer = Post("x");
  Step(4);
  EXPECT_FALSE(transfer.Done());
  Step();
  ASSERT_TRUE(transfer.Done());
  EXPECT_EQ(device().time().frameCount(), due);
  EXPECT_EQ(transfer.Response().body, "late");
}

TEST_F(FakeHttpClientTest, UnansweredPostsEndInTheDeviceTimeOuts) {
  m_fake.SetUnreachable(true);
  auto unreachable = Post("unreachable");
  m_fake.QueueBody("kept");
  EXPECT_EQ(m_fake.queuedReplies(), 1u) << "a post that never connected takes no reply";
  sim().RunFor(engine::HttpClient::kConnectTimeoutSeconds + 0.1);
  EXPECT_EQ(unreachable.Response().error, HttpError::Timeout);

  m_fake.SetUnreachable(false);
  auto answered = Post("answered");
  // The only queued reply went to the post before, so this one runs into the total limit: still
  // open one second short of it, over 0.1 seconds past it.
  auto hung = Post("hung");
  sim().RunFor(engine::HttpClient::kTotalTimeoutSeconds - 1);
  EXPECT_EQ(answered.Response().body, "kept");
  EXPECT_FALSE(hung.Done());
  sim().RunFor(1.1);
  EXPECT_EQ(hung.Response().error, HttpError::Timeout);
  EXPECT_EQ(m_fake.ActiveCount(), 0u);
}

}  // namespace
