#include "tests/testing/game/GameHarness.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "account/game/GameSettings.h"
#include "account/player/PlayerData.h"
#include "engine/Scene.h"
#include "engine/SigningKey.h"
#include "engine/ads/ScriptedAdvertising.h"
#include "engine/http/CurlHttpClient.h"
#include "engine/http/HttpForm.h"
#include "engine/store/StoreSdkStandIn.h"
#include "flow/FlowContent.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace testing_support {

namespace {

// Any address on this machine passes the client's policy; the in-process client ignores it.
constexpr const char* kServerUrl = "http://127.0.0.1/Merryvale";
// Over loopback HTTP: "/Merryvale/device<n>" is device n's server address path.
constexpr const char* kDevicePath = "/Merryvale/device";

}  // namespace

// The simulation starts with no devices; they are added once the backend and the network exist,
// because each is wired to both.
GameHarness::GameHarness(Options options) : m_options(options), m_sim(0, options.fStep) {
  // The backend gets time in whole seconds: 2,500,000 microseconds read as 2. Its callbacks hold
  // `this`, so it must not run after the harness is gone.
  backend::BackendConfig config;
  // The stand-in and the devices agree on the time of day.
  config.fnNow = [this] { return m_sim.clock().UtcMicros() / 1000000; };
  config.fnLog = [this](engine::LogType, const std::string& sLine) { m_backendLog.push_back(sLine); };
  // As the app does: the devices' store and advertising stand-ins sign with the keys the backend
  // checks, so that a purchase or an advert reward is accepted as on a player's phone.
  config.pStoreKey = engine::SigningKey::Generate();
  config.pAdvertKey = engine::SigningKey::Generate();
  // Copied out because config is moved into the backend below, while the devices still need the
  // keys.
  const std::shared_ptr<const engine::SigningKey> storeKey = config.pStoreKey;
  const std::shared_ptr<const engine::SigningKey> advertKey = config.pAdvertKey;
  if (m_options.bLoopbackHttp) {
    // Each device posts under its own path, so the record knows who sent what.
    config.fnOnExchange = [this](const engine::HttpServerRequest& request, const engine::HttpServerReply& reply) {
      const std::size_t nAt = request.path.find(kDevicePath);
      // Requests outside the device paths are served but not recorded.
      if (nAt == std::string::npos) return;
      // The number is read from the digits after the prefix, so "/Merryvale/device12" is recorded
      // for device 12.
      Record(std::atoi(request.path.c_str() + nAt + std::strlen(kDevicePath)), request, reply);
    };
  }
  m_backend = std::make_unique<backend::BackendServer>(std::move(config));
  m_network = std::make_unique<engine::net::MemoryNetwork>(m_sim.clock());
  if (m_options.bLoopbackHttp) {
    // Start answers with an empty text on success and the reason otherwise. Only the loopback
    // route needs it; in-process calls go straight to Handle.
    if (const std::string sWhy = m_backend->Start(); !sWhy.empty())
      throw std::runtime_error("the backend stand-in cannot listen: " + sWhy);
    // Served at every step, before the devices' frames.
    m_pollToken = m_sim.AddStepHook([this] { m_backend->Poll(1); });
  }

  for (int n = 0; n < m_options.nDevices; ++n) {
    engine::ContextOptions device;
    device.name = "device" + std::to_string(n);
    device.uniqueDeviceId = "harness-device-" + std::to_string(n);
    // A different seed for each device, yet the same on every run, so that runs can be repeated.
    device.randomSeed = 0x5EED + static_cast<std::uint64_t>(n);
    device.echoLog = m_options.bEchoLogs;
    engine::Context& context = m_sim.AddDevice(std::move(device));
    // Calls such as SetServerUrl take no context, so the device being built has to be current
    // until the end of the loop body.
    engine::ContextScope scope(context);
    m_network->Attach(context);
    // The cast leaves a device with some other store implementation as it is.
    if (auto* store = dynamic_cast<engine::StoreSdkStandIn*>(&engine::IStoreSdk::Of(context)))
      store->AttachSigningKey(storeKey);
    if (auto* adverts = dynamic_cast<engine::ScriptedAdvertising*>(&engine::Advertising::Of(context)))
      adverts->AttachSigningKey(advertKey);
    if (m_options.bLoopbackHttp) {
      engine::HttpClient::Install(context, std::make_unique<engine::CurlHttpClient>(context));
      // The path ends in the device's number, which fnOnExchange reads back to tell who sent the
      // request.
      GameSettings::SetServerUrl(m_backend->BaseUrl() + kDevicePath + std::to_string(n));
    } else {
      // n is captured by value, so each client keeps recording under its own device.
      auto& http = engine::InProcessHttpClient::InstallOn(context, [this, n](const engine::HttpServerRequest& request) {
        engine::HttpServerReply reply = m_backend->Handle(request);
        Record(n, request, reply);
        return reply;
      });
      http.SetDelayFrames(m_options.nBackendDelayFrames);
      // Kept, without ownership, so that SetBackendDelayFrames can reach the clients later.
      m_http.push_back(&http);
      GameSettings::SetServerUrl(kServerUrl);
    }
    RegisterFlowContent(context.catalogue());
    for (const auto& registrar : m_options.contentRegistrars) registrar(context.catalogue());
    // Null is stored as well, so that the index stays equal to the device number.
    m_miniGameManagers.push_back(m_options.miniGameManager ? m_options.miniGameManager(n) : nullptr);
    if (m_miniGameManagers.back()) IMiniGameManager::Register(m_miniGameManagers.back());
  }
  // Games start only after the loop, when all devices are fully set up.
  if (m_options.bStartGames)
    for (int n = 0; n < m_options.nDevices; ++n) StartGame(n);
}

GameHarness::~GameHarness() {
  // Each device's objects go while it is current, before the services they point at.
  for (int n = deviceCount() - 1; n >= 0; --n) On(n, [&] { device(n).scene().Clear(); });
  // The hook calls m_backend, so it must be gone before the members are destroyed. The token is
  // set only on the loopback route.
  if (m_pollToken) m_sim.RemoveStepHook(m_pollToken);
}

// A delay below one frame is raised to one.
void GameHarness::SetBackendDelayFrames(std::uint64_t nFrames) {
  // Over loopback HTTP m_http is empty: the socket decides.
  for (engine::InProcessHttpClient* http : m_http) http->SetDelayFrames(nFrames < 1 ? 1 : nFrames);
}

void GameHarness::StartGame(int n) {
  On(n, [&] { device(n).scene().LoadScene(kFirstSceneName); });
}

bool GameHarness::IsLoggedIn(int n) {
  return On(n, [] { return PlayerData::instance()->isReady(); });
}

// True once all devices are logged in within the frame limit; a harness without devices passes at
// once.
bool GameHarness::RunUntilLoggedIn(int nMaxFrames) {
  return RunUntil(
      [&] {
        for (int n = 0; n < deviceCount(); ++n)
          if (!IsLoggedIn(n)) return false;
        return true;
      },
      nMaxFrames);
}

void GameHarness::Record(int n, const engine::HttpServerRequest& request, const engine::HttpServerReply& reply) {
  const std::string* type = request.FindHeader("Content-Type");
  const auto fields = engine::ParseHttpForm(type != nullptr ? *type : "", request.body);
  // A body that does not parse as a form leaves no record.
  if (!fields) return;
  for (const auto& field : *fields) {
    // Each sRequest field makes one entry, and other fields are skipped.
    if (field.name != "sRequest") continue;
    const qvJsonObjectPtr envelope = qvJSON::Deserialize(field.value).AsObject();
    const qvJsonObjectPtr answer = qvJSON::Deserialize(reply.body).AsObject();
    BackendCall call;
    call.nDevice = n;
    call.sMethod = qvDicTools::GetValueString(envelope, "sMethod", "");
    // The envelope is null when the text was not a JSON object; the parameters then stay empty.
    const qvJsonValue* params = envelope ? envelope->Find("oParams") : nullptr;
    call.sParams = params != nullptr ? qvJSON::Serialize(*params) : "";
    // An answer without nError counts as 0.
    call.nError = qvDicTools::GetValueInt32(answer, "nError", 0);
    m_backendCalls.push_back(std::move(call));
  }
}

// Keeps the order of the calls and any repeats, but leaves out login, situation updates and debug
// logging, so that tests can compare just the remaining calls.
std::vector<std::string> GameHarness::BackendMethods(int n) const {
  std::vector<std::string> methods;
  for (const BackendCall& call : m_backendCalls)
    if (call.nDevice == n && call.sMethod != "user.login" && call.sMethod != "user.updateSituationAndCheckChange" &&
        call.sMethod != "debug.addLog")
      methods.push_back(call.sMethod);
  return methods;
}

// An empty `part` is found in any message, so it counts all entries of the type.
std::size_t GameHarness::CountLogged(int n, engine::LogType type, const std::string& part) {
  std::size_t count = 0;
  for (const auto& entry : device(n).log().history())
    if (entry.type == type && entry.message.find(part) != std::string::npos) ++count;
  return count;
}

}  // namespace testing_support
