#pragma once

#include <memory>
#include <unordered_map>

#include "engine/http/HttpClient.h"

typedef void CURLM;

namespace engine {

namespace detail {
struct CurlTransfer;
}

// The real client: libcurl's multi interface, driven from the device's frame pump so that no
// game code ever runs on another thread. Redirects are not followed; certificates are verified.
class CurlHttpClient final : public HttpClient {
 public:
  // Larger bodies end the transfer: a reply this big is no reply of ours.
  static constexpr std::size_t kMaxBodyBytes = 16u << 20;

  explicit CurlHttpClient(Context& device);
  ~CurlHttpClient() override;

 protected:
  void Begin(State& state) override;
  void Advance() override;
  void Abort(State& state) override;
  HttpResponse BlockingGet(const std::string& url, double timeoutSeconds) override;

 private:
  void Release(const State& state);

  CURLM* m_multi = nullptr;
  std::unordered_map<const State*, std::unique_ptr<detail::CurlTransfer>> m_easies;
};

}  // namespace engine
