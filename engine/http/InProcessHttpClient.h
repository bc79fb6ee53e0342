#pragma once

#include <cstdint>
#include <vector>

#include "engine/http/HttpClient.h"
#include "engine/http/HttpServer.h"

namespace engine {

// A device's HTTP client whose server lives in the same process (a stand-in run by a test): each
// post is encoded as the real client sends it and handed to the server's handler, with no
// socket between them, so that whole-game tests answer in a known frame. The handler runs in the
// device's Receive phase `delayFrames` frames after the post (at the earliest the next frame's),
// and its reply is delivered there.
class InProcessHttpClient final : public HttpClient {
 public:
  using Handler = HttpServer::Handler;

  InProcessHttpClient(Context& device, Handler handler);
  ~InProcessHttpClient() override;

  static InProcessHttpClient& InstallOn(Context& device, Handler handler);

  void SetDelayFrames(std::uint64_t frames) { m_delayFrames = frames; }
  // While unreachable, posts never connect (the device's time-outs then end them).
  void SetUnreachable(bool unreachable) { m_unreachable = unreachable; }
  std::size_t postCount() const { return m_postCount; }

 protected:
  void Begin(State& state) override;
  void Advance() override;
  void Abort(State& state) override;
  HttpResponse BlockingGet(const std::string& url, double timeoutSeconds) override;

 private:
  struct Pending {
    State* state;
    std::uint64_t dueFrame;
  };
  HttpResponse Serve(const HttpFormRequest& request) const;

  Handler m_handler;
  std::vector<Pending> m_pending;
  std::uint64_t m_delayFrames = 1;
  std::size_t m_postCount = 0;
  bool m_unreachable = false;
};

}  // namespace engine
