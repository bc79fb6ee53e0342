/*
 * Drives one device's networking from two frame steps. Receive runs queued local calls and
 * deferred events, then polls host, client and match maker; Send writes changed state and flushes
 * the transports. The host's own client has no link, so its messages wait in a local queue that is
 * drained between these steps. Dispatch takes an incoming command or remote call from its two ids,
 * through the call table and the object table, to the behaviour that runs it. A session number
 * voids events that were deferred before a stop.
 */
#include "engine/net/NetworkSystem.h"

#include <algorithm>
#include <cstdio>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/net/EnetTransport.h"
#include "engine/net/MatchServiceClient.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkMessage.h"

namespace engine::net {

namespace {

// A queue that refills itself without end is a bug in the game's handlers, not a reason to hang.
constexpr std::size_t kMaxLocalSteps = 100000;

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

}  // namespace

// Templates and classes are copied from the defaults, while the call table stays shared and is
// read from Defaults() at each use. The factories set here can be replaced through the settings.
NetworkSystem::NetworkSystem() : m_context(&Context::Require()), m_server(*this), m_client(*this) {
  const NetworkRegistry& defaults = NetworkRegistry::Defaults();
  m_spawnable = defaults.spawnablePrefabs();
  m_classes = defaults.networkedClasses();
  m_settings.createTransport = [] { return std::make_unique<EnetTransport>(); };
  m_settings.createMatchService = [] {
    return std::make_unique<MatchServiceClient>(std::make_unique<EnetTransport>(),
                                                "127.0.0.1:" + std::to_string(NetworkSettings::kDefaultMatchMakerPort));
  };
  m_receiveStep = m_context->AddFrameStep(
      FramePhase::Receive, [this] { Receive(); }, StepRank::Network);
  m_sendStep = m_context->AddFrameStep(
      FramePhase::Send, [this] { Send(); }, StepRank::Network);
}

NetworkSystem::~NetworkSystem() {
  // The steps hold this pointer, so they go before anything they use is torn down.
  m_context->RemoveFrameStep(FramePhase::Receive, m_receiveStep);
  m_context->RemoveFrameStep(FramePhase::Send, m_sendStep);
  m_matchMaker.reset();
  m_retiredMatchMakers.clear();
  m_server.Stop();
  m_client.Stop();
}

NetworkSystem& NetworkSystem::Current() { return Of(Context::Require()); }

NetworkSystem& NetworkSystem::Of(Context& device) {
  if (NetworkSystem* system = device.registry().Find<NetworkSystem>()) return *system;
  // The constructor takes its context from Context::Require(), so the given device has to be the
  // current one while Get may build the system.
  ContextScope scope(device);
  return device.registry().Get<NetworkSystem>();
}

NetworkSystem* NetworkSystem::Find(Context& device) { return device.registry().Find<NetworkSystem>(); }

std::uint32_t NetworkSystem::ConsistencyHash() const {
  std::uint32_t h = HashText(NetworkRegistry::Defaults().CallTableHash(), std::to_string(kProtocolVersion));
  for (const auto& [name, value] : m_classes) h = HashText(h, name + "=" + std::to_string(value));
  return h;
}

NetworkIdentity* NetworkSystem::FindObject(std::uint32_t netId) const {
  auto it = m_objects.find(netId);
  return it == m_objects.end() ? nullptr : it->second.Get();
}

// Returns a copy of the live pointers, skipping references whose object is gone, so callers can
// destroy or unregister objects while they loop.
std::vector<NetworkIdentity*> NetworkSystem::Objects() const {
  std::vector<NetworkIdentity*> out;
  out.reserve(m_objects.size());
  for (const auto& [id, ref] : m_objects)
    if (NetworkIdentity* identity = ref.Get()) out.push_back(identity);
  return out;
}

void NetworkSystem::Register(NetworkIdentity& identity) { m_objects[identity.m_nNetId] = &identity; }

void NetworkSystem::Unregister(NetworkIdentity& identity) {
  auto it = m_objects.find(identity.m_nNetId);
  if (it != m_objects.end() && (!it->second || it->second.Get() == &identity)) m_objects.erase(it);
}

// An id of 0 means the object was never spawned. If Destroy or DestroyAllObjects started this, the
// handled flag is already set and nothing is broadcast a second time.
void NetworkSystem::OnIdentityDestroyed(NetworkIdentity& identity) {
  if (identity.m_nNetId == 0) return;
  // Destroying the host's copy destroys it on every client too.
  const bool propagate = isHosting() && identity.m_bIsServer && !identity.m_bIsDestroyHandled;
  identity.m_bIsDestroyHandled = true;
  Unregister(identity);
  if (propagate) m_server.BroadcastDestroy(identity.m_nNetId);
}

void NetworkSystem::DestroyAllObjects() {
  auto objects = Objects();
  m_objects.clear();
  for (NetworkIdentity* identity : objects) {
    identity->m_bIsDestroyHandled = true;
    m_context->scene().Destroy(identity->gameObject());
  }
}

void NetworkSystem::SetManager(NetworkManager* manager) { m_manager = manager; }

void NetworkSystem::StartMatchMaker() {
  if (m_matchMaker) return;
  auto service = m_settings.createMatchService ? m_settings.createMatchService() : nullptr;
  if (!service) {
    LogError("StartMatchMaker: this device has no match-making service");
    return;
  }
  m_matchMaker = std::make_unique<NetworkMatch>(std::move(service));
}

void NetworkSystem::StopMatchMaker() {
  if (!m_matchMaker) return;
  m_matchMaker->Close();
  // Kept instead of freed, because the stop can come from within its own Poll; Receive clears the
  // list after polling.
  m_retiredMatchMakers.push_back(std::move(m_matchMaker));
}

double NetworkSystem::LastHeardFromPeers() const {
  double fLast = -1;
  for (const ConnectionPtr& conn : m_server.connections())
    if (conn && !conn->isLocal()) fLast = std::max(fLast, conn->lastHeardTime());
  if (const ConnectionPtr& conn = m_client.connection(); conn && !conn->isLocal())
    fLast = std::max(fLast, conn->lastHeardTime());
  return fLast;
}

// Both roles stop before the objects go. Clearing the list cannot reach events that Receive has
// already moved out, so the raised session number is what turns those off.
void NetworkSystem::StopSession() {
  m_server.Stop();
  m_client.Stop();
  DestroyAllObjects();
  m_localQueue.clear();
  m_deferred.clear();
  ++m_nSession;
}

bool NetworkSystem::BecomeNewHost(int port) {
  if (m_client.state() != NetworkClient::State::Lost) {
    LogError("BecomeNewHost: this device has not lost its host");
    return false;
  }
  // The server goes first because it makes the local connection that the client and the objects
  // then take. The local player's object gets that connection as owner; the others get none, but
  // the host has authority over all of them.
  m_server.BecomeHostAfterMigration(port);
  const ConnectionPtr& local = m_server.localConnection();
  m_client.BecomeLocalAfterMigration(local);
  for (NetworkIdentity* identity : Objects()) {
    identity->m_bIsServer = true;
    identity->m_bIsClient = true;
    identity->m_toServer = local;
    identity->m_bHasAuthority = true;
    identity->m_owner = identity->m_bIsLocalPlayer ? local : nullptr;
    if (identity->m_bIsLocalPlayer) local->m_playerObject = identity;
  }
  Notify(
      "OnStartHost", [](NetworkManager& m) { m.OnStartHost(); }, [] {});
  return true;
}

void NetworkSystem::QueueLocal(std::function<void()> step) { m_localQueue.push_back(std::move(step)); }

// A step that calls DrainLocal itself returns from it at once, and the outer loop picks up what
// was queued, so steps run in order and never nested.
void NetworkSystem::DrainLocal() {
  if (m_bDraining) return;
  m_bDraining = true;
  std::size_t steps = 0;
  while (!m_localQueue.empty()) {
    if (++steps > kMaxLocalSteps) {
      LogError("the host's own message queue does not settle: " + std::to_string(m_localQueue.size()) +
               " messages dropped");
      m_localQueue.clear();
      break;
    }
    // Taken out before it runs, since a step may add to the queue or clear it by ending the
    // session.
    auto step = std::move(m_localQueue.front());
    m_localQueue.pop_front();
    Guarded("Network delivery to the host's own client", step);
  }
  m_bDraining = false;
}

void NetworkSystem::Defer(std::function<void()> event) {
  m_deferred.push_back([this, session = m_nSession, event = std::move(event)] {
    if (session == m_nSession) event();
  });
}

// Gives 0, a free port, for anything outside 1 to 65535: 7777 stays 7777 unless ephemeral ports
// are set, 70000 becomes 0. A negative number becomes 0 too, so a caller that means no listening
// has to test for it first.
std::uint16_t NetworkSystem::ListenPort(int requested) const {
  if (m_settings.bEphemeralPorts || requested <= 0 || requested > 65535) return 0;
  return static_cast<std::uint16_t>(requested);
}

void NetworkSystem::Receive() {
  DrainLocal();
  // Moved out first, so events deferred by these handlers wait for the next receive phase.
  auto deferred = std::move(m_deferred);
  m_deferred.clear();
  for (auto& event : deferred) {
    Guarded("Network event", event);
    DrainLocal();
  }
  m_server.Poll();
  m_client.Poll();
  if (NetworkMatch* match = m_matchMaker.get()) match->Poll(m_context->time().realtimeSinceStartup());
  m_retiredMatchMakers.clear();
  DrainLocal();
}

void NetworkSystem::Send() {
  // State changes are written first, and local calls run before the flush, so that what they send
  // is handed over ahead of it.
  if (m_server.active()) m_server.FlushDirtyState(false);
  DrainLocal();
  m_server.Flush();
  m_client.Flush();
}

void NetworkSystem::LogDropped(const std::string& reason, std::uint16_t type, const ConnectionPtr& from) const {
  LogError(reason + "; message of type " + std::to_string(type) + " from connection " +
           (from ? std::to_string(from->connectionId()) : std::string("?")) + " dropped");
}

// Entries are tried in registration order and match derived classes too, as isInstance is a
// dynamic_cast. Without a match, target stays as the caller set it, so Dispatch passes null and
// tests it.
const NetworkCallEntry* NetworkSystem::FindReceiver(const std::vector<NetworkCallEntry>& entries, CallKind kind,
                                                    NetworkIdentity& identity, NetworkBehaviour*& target) {
  for (const auto& e : entries) {
    if (e.eKind != kind) continue;
    for (NetworkBehaviour* b : identity.behaviours()) {
      if (e.isInstance(*b)) {
        target = b;
        return &e;
      }
    }
  }
  return nullptr;
}

void NetworkSystem::Dispatch(CallKind kind, NetworkReader& body, const ConnectionPtr& from, bool roleOk) {
  const bool isCommand = kind == CallKind::Command;
  const std::uint16_t type = ToWire(isCommand ? MsgType::Command : MsgType::Rpc);
  const std::uint32_t id = body.ReadPackedUInt32();
  const std::uint32_t netId = body.ReadPackedUInt32();
  if (!body.ok()) return LogDropped(body.error(), type, from);
  const std::vector<NetworkCallEntry>* entries = NetworkRegistry::Defaults().FindCalls(id);
  // The first entry of the right kind gives a name for the log until the object decides which
  // class's entry applies.
  const NetworkCallEntry* named = nullptr;
  if (entries != nullptr)
    for (const auto& e : *entries)
      if (e.eKind == kind && named == nullptr) named = &e;
  if (named == nullptr)
    return LogDropped(std::string(isCommand ? "unknown command id " : "unknown remote call id ") + Hex(id), type, from);
  if (!roleOk) {
    LogError(isCommand ? "Command " + named->sName + " called on client."
                       : "RPC " + named->sName + " called on server.");
    return;
  }
  NetworkIdentity* identity = FindObject(netId);
  if (identity == nullptr) {
    LogWarning(named->sName + " for unknown object " + std::to_string(netId) + " dropped");
    return;
  }
  NetworkBehaviour* target = nullptr;
  const NetworkCallEntry* entry = FindReceiver(*entries, kind, *identity, target);
  if (target == nullptr) {
    LogError(named->sName + ": object " + std::to_string(netId) + " has no behaviour that takes it");
    return;
  }
  // Only a player's own device may act through its object; bots and host objects take none.
  if (isCommand && from && identity->connectionToClient() != from) {
    LogWarning("Command " + entry->sName + " for object " + std::to_string(netId) + " refused: connection " +
               std::to_string(from->connectionId()) + " does not own it");
    return;
  }
  RunCall(*entry, *target, body, type, from);
}

void NetworkSystem::RunCall(const NetworkCallEntry& entry, NetworkBehaviour& target, NetworkReader& body,
                            std::uint16_t type, const ConnectionPtr& from) {
  // The body runs only once every argument has decoded and nothing is left over.
  NetworkCall call;
  // The receiver only reads the arguments and gives back the body to run later; a false from
  // Guarded ends the call here.
  if (!Guarded(entry.sName.c_str(), [&] { call = entry.receiver(target, body); })) return;
  if (!body.ok()) return LogDropped(entry.sName + ": " + body.error(), type, from);
  if (!body.AtEnd())
    return LogDropped(entry.sName + ": " + std::to_string(body.remaining()) + " bytes after the arguments", type, from);
  if (call) Guarded(entry.sName.c_str(), call);
}

}  // namespace engine::net
