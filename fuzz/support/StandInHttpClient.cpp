/*
 * Answers the posts of the device's HTTP client within the process. Begin pulls the request and
 * session out of the form fields, offers the method name to the override, falls back to the
 * dispatcher and finishes the request at once, which leaves Advance and Abort nothing to do.
 */
#include "fuzz/support/StandInHttpClient.h"

#include <memory>

#include "services/backend/BackendDispatcher.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

StandInHttpClient::StandInHttpClient(engine::Context& device, backend::BackendDispatcher& dispatcher)
    : engine::HttpClient(device), m_dispatcher(dispatcher) {}

// Runs here because virtual calls no longer reach this class's Abort once the base destructor is
// running.
StandInHttpClient::~StandInHttpClient() { AbortAll(); }

StandInHttpClient& StandInHttpClient::InstallOn(engine::Context& device, backend::BackendDispatcher& dispatcher) {
  auto client = std::make_unique<StandInHttpClient>(device, dispatcher);
  // Taken before the move: ownership passes to the device, while the object itself stays at the
  // same address.
  StandInHttpClient& installed = *client;
  engine::HttpClient::Install(device, std::move(client));
  return installed;
}

void StandInHttpClient::Begin(State& state) {
  std::string sRequest;
  std::string sSessionId;
  for (const engine::HttpFormField& field : state.request.fields) {
    if (field.name == "sRequest") sRequest = field.value;
    if (field.name == "SID") sSessionId = field.value;
  }
  const std::string sMethod =
      qvDicTools::GetValueString(qvJSON::Deserialize(sRequest).AsObject(), "sMethod", std::string());
  // Only nullopt hands over to the dispatcher; an empty string from the override counts as a reply
  // body.
  std::optional<std::string> sBody = m_fnOverride ? m_fnOverride(sMethod) : std::nullopt;
  if (!sBody) sBody = m_dispatcher.Dispatch(sRequest, sSessionId);
  Finish(state, engine::HttpResponse::FromStatus(200, std::move(*sBody)));
}

engine::HttpResponse StandInHttpClient::BlockingGet(const std::string& /*url*/, double /*timeoutSeconds*/) {
  return engine::HttpResponse::Failure(engine::HttpError::Network, "no downloads while fuzzing");
}
