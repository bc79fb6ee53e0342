#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/http/HttpTypes.h"

namespace engine {

class Context;
class HttpClient;

using HttpCallback = std::function<void(const HttpResponse&)>;

namespace detail {
// Shared by a client and the handle of one of its transfers.
struct HttpTransferState {
  HttpFormRequest request;
  HttpCallback onDone;
  HttpResponse response;
  double startedAt = 0;    // the device's real time when the post was made
  bool connected = false;  // the request is going out: the connect time-out no longer applies
  bool finished = false;   // the response is final; delivery follows in the same step
  bool delivered = false;  // Done: the caller may read the response
  HttpClient* owner = nullptr;
};
}  // namespace detail

// A transfer in progress, owned by whoever waits for it. Dropping it cancels the transfer, so a
// routine that is stopped never leaves a request running behind it.
class HttpTransfer {
 public:
  HttpTransfer() = default;
  HttpTransfer(HttpTransfer&& other) noexcept = default;
  HttpTransfer& operator=(HttpTransfer&& other) noexcept;
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;
  ~HttpTransfer();

  bool Valid() const { return m_state != nullptr; }
  // True once the response is final; it becomes true in a frame's Receive phase.
  bool Done() const { return m_state && m_state->delivered; }
  // The final response; a Cancelled failure before Done.
  const HttpResponse& Response() const;
  // Stops the transfer without calling its callback; it then reads Done with a Cancelled failure.
  void Cancel();

 private:
  friend class HttpClient;
  explicit HttpTransfer(std::shared_ptr<detail::HttpTransferState> state) : m_state(std::move(state)) {}
  std::shared_ptr<detail::HttpTransferState> m_state;
};

// The device's HTTP client. Game code never sees libcurl: it posts forms here and reads the
// results on its own thread, in the Receive phase of the frame pump. Plain http is allowed for
// this machine only; every other host needs https with a verified certificate.
class HttpClient {
 public:
  static constexpr double kConnectTimeoutSeconds = 10;
  static constexpr double kTotalTimeoutSeconds = 30;

  explicit HttpClient(Context& device);
  virtual ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The device's client: libcurl unless a test installed another one.
  static HttpClient& Of(Context& device);
  static void Install(Context& device, std::unique_ptr<HttpClient> client);

  // Posts a form with chunked transfer off. Never completes inside this call: the response comes
  // in the Receive phase of a later frame, when `onDone` (guarded) runs and the transfer reads
  // Done. A connect that takes over kConnectTimeoutSeconds, or a transfer over
  // kTotalTimeoutSeconds of the device's real time, ends as a Timeout failure.
  HttpTransfer PostForm(HttpFormRequest request, HttpCallback onDone = {});

  // Blocking GET, for the toolkit's URL loaders only; it holds the calling thread for at most
  // `timeoutSeconds`.
  HttpResponse Get(const std::string& url, double timeoutSeconds);

  std::size_t ActiveCount() const { return m_active.size(); }

 protected:
  using State = detail::HttpTransferState;

  // Starts the transfer. May Finish it at once; the caller still hears of it in the next step.
  virtual void Begin(State& state) = 0;
  // Drives the running transfers and Finishes those that ended.
  virtual void Advance() = 0;
  // Stops a transfer that has not finished and releases what it holds.
  virtual void Abort(State& state) = 0;
  virtual HttpResponse BlockingGet(const std::string& url, double timeoutSeconds) = 0;

  void Finish(State& state, HttpResponse response);
  // Derived destructors call this first, while their Abort still works.
  void AbortAll();
  Context& device() const { return m_device; }
  const std::vector<std::shared_ptr<State>>& active() const { return m_active; }

 private:
  friend class HttpTransfer;
  void Step();
  void ApplyTimeouts();
  void Deliver();
  void Cancel(State& state);
  // Ends a transfer without a callback: it reads Done with a Cancelled failure.
  void Drop(State& state, const char* why);

  Context& m_device;
  EventToken m_step;
  std::vector<std::shared_ptr<State>> m_active;
};

}  // namespace engine
