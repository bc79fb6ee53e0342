#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/http/HttpClient.h"

namespace engine {

// Scripted stand-in for unit tests: records every post and answers from a script. Answers come
// in the Receive phase, like the real client's, and the device's time-outs apply to posts that
// get none, so a test can play a hung server by queueing nothing.
class FakeHttpClient final : public HttpClient {
 public:
  explicit FakeHttpClient(Context& device);
  ~FakeHttpClient() override;

  // Installs a new fake as the device's client and returns it.
  static FakeHttpClient& InstallOn(Context& device);

  // The next unanswered post gets this reply, at the earliest in the frame numbered
  // `notBeforeFrame` (the device's frame count); posts take replies in order.
  void QueueReply(HttpResponse response, std::uint64_t notBeforeFrame = 0);
  void QueueBody(std::string body, long status = 200);
  // Post number `n` (from 1, over the fake's life) gets this failure instead of a queued reply.
  void FailPost(int n, HttpResponse failure);
  // Posts made from now on never connect, until set back.
  void SetUnreachable(bool unreachable) { m_unreachable = unreachable; }
  // Replies for Get, in order; a Get with none fails to connect.
  void QueueGetReply(HttpResponse response) { m_getReplies.push_back(std::move(response)); }

  const std::vector<HttpFormRequest>& posts() const { return m_posts; }
  const std::vector<std::string>& gets() const { return m_gets; }
  std::size_t queuedReplies() const { return m_replies.size(); }

 protected:
  void Begin(State& state) override;
  void Advance() override;
  void Abort(State& state) override;
  HttpResponse BlockingGet(const std::string& url, double timeoutSeconds) override;

 private:
  struct Reply {
    HttpResponse response;
    std::uint64_t notBeforeFrame = 0;
  };
  struct Pending {
    State* state;
    bool answered = false;
    Reply reply;
  };
  void Answer(Pending& pending, Reply reply);

  std::vector<HttpFormRequest> m_posts;
  std::vector<std::string> m_gets;
  std::deque<Reply> m_replies;
  std::deque<HttpResponse> m_getReplies;
  std::map<int, HttpResponse> m_failures;
  std::vector<Pending> m_pending;
  bool m_unreachable = false;
};

}  // namespace engine
