/*
 * Plays the server for posts and GETs from scripted answers. A post is recorded, then matched with
 * the failure set for its number or else the oldest queued reply; with neither it stays pending
 * until QueueReply supplies one or a time-out aborts it. Matching just stores the answer: Advance
 * finishes the post once the reply's frame is reached.
 */
#include "engine/http/FakeHttpClient.h"

#include <algorithm>

#include "engine/Context.h"

namespace engine {

FakeHttpClient::FakeHttpClient(Context& device) : HttpClient(device) {}

FakeHttpClient::~FakeHttpClient() { AbortAll(); }

FakeHttpClient& FakeHttpClient::InstallOn(Context& device) {
  auto fake = std::make_unique<FakeHttpClient>(device);
  FakeHttpClient& result = *fake;
  HttpClient::Install(device, std::move(fake));
  return result;
}

void FakeHttpClient::QueueReply(HttpResponse response, std::uint64_t notBeforeFrame) {
  Reply reply{std::move(response), notBeforeFrame};
  // A connected post that still waits takes the reply directly, oldest first, so a reply is queued
  // only when no such post exists.
  for (auto& pending : m_pending) {
    if (!pending.answered && pending.state->connected) return Answer(pending, std::move(reply));
  }
  m_replies.push_back(std::move(reply));
}

void FakeHttpClient::QueueBody(std::string body, long status) {
  QueueReply(HttpResponse::FromStatus(status, std::move(body)));
}

void FakeHttpClient::FailPost(int n, HttpResponse failure) { m_failures[n] = std::move(failure); }

void FakeHttpClient::Answer(Pending& pending, Reply reply) {
  pending.answered = true;
  pending.reply = std::move(reply);
}

void FakeHttpClient::Begin(State& state) {
  m_posts.push_back(state.request);
  m_pending.push_back(Pending{&state, false, {}});
  Pending& pending = m_pending.back();
  // The post still counts in the numbering, but it takes neither a failure nor a reply and is left
  // for the connect time-out.
  if (m_unreachable) return;
  state.connected = true;
  const int number = static_cast<int>(m_posts.size());
  // A scripted failure leaves the reply queue untouched, so the front reply stays for a later
  // post.
  if (auto it = m_failures.find(number); it != m_failures.end()) {
    Answer(pending, Reply{it->second, 0});
  } else if (!m_replies.empty()) {
    Answer(pending, std::move(m_replies.front()));
    m_replies.pop_front();
  }
}

void FakeHttpClient::Advance() {
  const std::uint64_t frame = device().time().frameCount();
  for (auto& pending : m_pending) {
    if (pending.answered && frame >= pending.reply.notBeforeFrame) Finish(*pending.state, pending.reply.response);
  }
  std::erase_if(m_pending, [](const Pending& p) { return p.state->finished; });
}

void FakeHttpClient::Abort(State& state) {
  std::erase_if(m_pending, [&state](const Pending& p) { return p.state == &state; });
}

HttpResponse FakeHttpClient::BlockingGet(const std::string& url, double) {
  m_gets.push_back(url);
  if (m_getReplies.empty()) return HttpResponse::Failure(HttpError::Connect, "no scripted reply");
  HttpResponse response = std::move(m_getReplies.front());
  m_getReplies.pop_front();
  return response;
}

}  // namespace engine
