/*
 * Carries a posted form from request to callback. PostForm puts a shared state in the active list
 * and either starts it or finishes it as refused; after that the Receive step advances the
 * transfers, applies the time-outs and delivers what has finished, in that order. Finished means
 * the response is fixed, delivered means the caller can read it. Client and handle share the
 * state, and its owner pointer is cleared once the client is done with it.
 */
#include "engine/http/HttpClient.h"

#include <algorithm>

#include "engine/Context.h"
#include "engine/DeviceService.h"
#include "engine/Guard.h"
#include "engine/http/CurlHttpClient.h"
#include "engine/http/HttpUrlPolicy.h"

namespace engine {

namespace {

const HttpResponse& NotDoneResponse() {
  static const HttpResponse response = HttpResponse::Failure(HttpError::Cancelled, "transfer not finished");
  return response;
}

}  // namespace

HttpTransfer& HttpTransfer::operator=(HttpTransfer&& other) noexcept {
  if (this != &other) {
    // The transfer held so far is cancelled before its state is replaced; otherwise it would run
    // on with no handle to stop it.
    Cancel();
    m_state = std::move(other.m_state);
  }
  return *this;
}

HttpTransfer::~HttpTransfer() { Cancel(); }

const HttpResponse& HttpTransfer::Response() const { return Done() ? m_state->response : NotDoneResponse(); }

void HttpTransfer::Cancel() {
  if (m_state && m_state->owner != nullptr) m_state->owner->Cancel(*m_state);
}

HttpClient::HttpClient(Context& device) : m_device(device) {
  m_step = device.AddFrameStep(
      FramePhase::Receive, [this] { Step(); }, StepRank::Http);
}

HttpClient::~HttpClient() {
  // A handle may outlive the client; without an owner its Cancel does nothing instead of reaching
  // a destroyed object.
  for (auto& state : m_active) state->owner = nullptr;
  m_device.RemoveFrameStep(FramePhase::Receive, m_step);
}

HttpClient& HttpClient::Of(Context& device) {
  return DeviceService<HttpClient>::Of(device, [&device] { return std::make_unique<CurlHttpClient>(device); });
}

void HttpClient::Install(Context& device, std::unique_ptr<HttpClient> client) {
  DeviceService<HttpClient>::Install(device, std::move(client));
}

HttpTransfer HttpClient::PostForm(HttpFormRequest request, HttpCallback onDone) {
  auto state = std::make_shared<State>();
  state->request = std::move(request);
  state->onDone = std::move(onDone);
  state->startedAt = m_device.time().realtimeSinceStartup();
  state->owner = this;
  // Filed before Begin, which may finish the state at once: Step then delivers it from the list
  // like any other.
  m_active.push_back(state);
  if (std::string refusal = CheckHttpUrl(state->request.url); !refusal.empty()) {
    Finish(*state, HttpResponse::Failure(HttpError::Refused, refusal));
  } else {
    Begin(*state);
  }
  return HttpTransfer(state);
}

HttpResponse HttpClient::Get(const std::string& url, double timeoutSeconds) {
  if (std::string refusal = CheckHttpUrl(url); !refusal.empty())
    return HttpResponse::Failure(HttpError::Refused, refusal);
  return BlockingGet(url, timeoutSeconds);
}

void HttpClient::Finish(State& state, HttpResponse response) {
  if (state.finished) return;
  state.finished = true;
  state.response = std::move(response);
}

void HttpClient::AbortAll() {
  auto active = std::move(m_active);
  m_active.clear();
  for (auto& state : active) Drop(*state, "the HTTP client was shut down");
}

// A reply that completes in the same step as its time-out still counts, because Advance runs first
// and ApplyTimeouts skips finished states.
void HttpClient::Step() {
  Advance();
  ApplyTimeouts();
  Deliver();
}

void HttpClient::ApplyTimeouts() {
  const double now = m_device.time().realtimeSinceStartup();
  for (auto& state : m_active) {
    if (state->finished) continue;
    const double elapsed = now - state->startedAt;
    // A post still unconnected at 10 s ends here; one that connected at 9 s may go on until 30 s.
    // Both are counted from the post.
    if (!state->connected && elapsed >= kConnectTimeoutSeconds) {
      Abort(*state);
      Finish(*state, HttpResponse::Failure(HttpError::Timeout, "no connection within 10 s"));
    } else if (elapsed >= kTotalTimeoutSeconds) {
      Abort(*state);
      Finish(*state, HttpResponse::Failure(HttpError::Timeout, "no complete reply within 30 s"));
    }
  }
}

void HttpClient::Deliver() {
  std::vector<std::shared_ptr<State>> done;
  std::erase_if(m_active, [&done](const std::shared_ptr<State>& state) {
    if (!state->finished) return false;
    done.push_back(state);
    return true;
  });
  // Callbacks may post again or drop other transfers: they run after the list is settled.
  for (auto& state : done) {
    if (state->delivered) continue;  // cancelled by an earlier callback
    state->delivered = true;
    state->owner = nullptr;
    if (state->onDone) Guarded("HTTP callback", [&] { state->onDone(state->response); });
  }
}

void HttpClient::Cancel(State& state) {
  if (state.delivered) return;
  // A callback run by Deliver can cancel a state that has already left the list. It is not found
  // here, and Drop marks it delivered so that its own callback is skipped.
  auto it = std::find_if(m_active.begin(), m_active.end(), [&state](const auto& s) { return s.get() == &state; });
  std::shared_ptr<State> keep;  // the caller's handle may hold the only other reference
  if (it != m_active.end()) {
    keep = *it;
    m_active.erase(it);
  }
  Drop(state, "cancelled");
}

void HttpClient::Drop(State& state, const char* why) {
  if (!state.finished) Abort(state);
  state.finished = true;
  state.delivered = true;
  state.response = HttpResponse::Failure(HttpError::Cancelled, why);
  state.owner = nullptr;
}

}  // namespace engine
