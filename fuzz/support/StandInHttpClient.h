#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/http/HttpClient.h"

namespace backend {
class BackendDispatcher;
}

// A device's HTTP client answered in-process by the stand-in backend's dispatch, in the next
// Receive phase, so that a fuzz target runs the real client against the real stand-in and puts
// its own bytes in place of the replies it chooses.
class StandInHttpClient final : public engine::HttpClient {
 public:
  // The body to answer a post of that method with instead of the stand-in's; nothing lets the
  // stand-in answer.
  using Override = std::function<std::optional<std::string>(std::string_view sMethod)>;

  StandInHttpClient(engine::Context& device, backend::BackendDispatcher& dispatcher);
  ~StandInHttpClient() override;

  static StandInHttpClient& InstallOn(engine::Context& device, backend::BackendDispatcher& dispatcher);

  void SetOverride(Override fnOverride) { m_fnOverride = std::move(fnOverride); }

 protected:
  void Begin(State& state) override;
  void Advance() override {}
  void Abort(State& /*state*/) override {}
  engine::HttpResponse BlockingGet(const std::string& url, double timeoutSeconds) override;

 private:
  backend::BackendDispatcher& m_dispatcher;
  Override m_fnOverride;
};
