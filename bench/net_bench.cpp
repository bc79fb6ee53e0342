// Network cost of a battle's steady state: two devices over the in-memory network, each player
// object syncing its round score three times a second when it changed (the host by remote call,
// the client by command), as the battle does during a mini-game. Reports the bytes each device
// sends per second of play and the CPU of one frame of both devices.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Simulation.h"
#include "engine/net/MemoryNetwork.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkRegistry.h"
#include "engine/net/NetworkSystem.h"

namespace {

using namespace engine::net;

constexpr double kFrame = 1.0 / 30;
constexpr double kScoreSyncInterval = 1.0 / 3;

// The score part of the game's player object: a predicted score that changes as the player
// scores, a confirmed one, a synchronised total.
class ScorePlayer : public NetworkBehaviour {
 public:
  static constexpr std::uint32_t kCmdSetCurrentScore = 0xEAA17FC7;
  static constexpr std::uint32_t kRpcSetCurrentScore = 0x9F987531;
  int m_currentLocalScore = 0;
  int m_currentScore = 0;
  std::uint32_t m_nTotal = 0;
  double m_fScoreSyncTimer = -1;
  bool m_bScoring = true;

 protected:
  void Update() override {
    if (!isLocalPlayer()) return;
    if (m_bScoring) m_currentLocalScore += 10;
    const double now = context().time().realtimeSinceStartup();
    if (now <= m_fScoreSyncTimer) return;
    m_fScoreSyncTimer = now + kScoreSyncInterval;
    if (m_currentScore == m_currentLocalScore) return;
    m_currentScore = m_currentLocalScore;
    const int points = m_currentScore;
    auto write = [points](NetworkWriter& w) { w.WritePackedInt32(points); };
    if (isServer())
      SendRpc(kRpcSetCurrentScore, "RpcSetCurrentScore", write);
    else
      SendCommand(kCmdSetCurrentScore, "CmdSetCurrentScore", write, nullptr);
  }
  bool OnSerialize(NetworkWriter& w, bool initial) override {
    if (!initial) w.WritePackedUInt32(syncVarDirtyBits());
    w.WritePackedUInt32(m_nTotal);
    return true;
  }
  void OnDeserialize(NetworkReader& r, bool initial) override {
    if (!initial) r.ReadPackedUInt32();
    m_nTotal = r.ReadPackedUInt32();
  }
};

const NetworkRegistrar s_registrar([](NetworkRegistry& r) {
  auto setScore = [](ScorePlayer& p, NetworkReader& in) {
    const int points = in.ReadPackedInt32();
    return NetworkCall([&p, points] { p.m_currentScore = points; });
  };
  r.RegisterCommand<ScorePlayer>(ScorePlayer::kCmdSetCurrentScore, "CmdSetCurrentScore", setScore);
  r.RegisterRpc<ScorePlayer>(ScorePlayer::kRpcSetCurrentScore, "RpcSetCurrentScore", setScore);
  r.RegisterNetworkedClass("ScorePlayer", 0);
});

struct Battle {
  engine::Simulation sim{2, kFrame};
  MemoryNetwork wire{sim.clock()};
  NetworkManager* managers[2] = {};

  Battle() {
    for (int i = 0; i < 2; ++i) {
      engine::Context& d = sim.device(i);
      wire.Attach(d);
      engine::ContextScope scope(d);
      d.catalogue().RegisterPrefab("ScorePlayer", [](engine::GameObject& root) {
        root.AddComponent<NetworkIdentity>();
        root.AddComponent<ScorePlayer>();
      });
      managers[i] = &d.scene().CreateObject("NetworkManager").AddComponent<NetworkManager>();
      managers[i]->SetPlayerPrefab("ScorePlayer");
      managers[i]->SetMaxConnections(2);
    }
    {
      engine::ContextScope scope(sim.device(0));
      const MatchInfo match{1, {}, 7};
      managers[0]->ResetServerAndListen(match, NetworkManager::kDefaultMatchPort);
      managers[0]->StartHost(match);
    }
    {
      engine::ContextScope scope(sim.device(1));
      managers[1]->StartClient(MatchInfo{1, "device0:9000", 7});
    }
    sim.RunUntil([this] { return Objects(0) == 2 && Objects(1) == 2; }, 100);
    sim.Steps(2);
  }
  std::size_t Objects(int i) { return NetworkSystem::Of(sim.device(i)).Objects().size(); }
  void SetScoring(bool scoring) {
    for (int i = 0; i < 2; ++i)
      for (auto* p : sim.device(i).scene().FindObjectsOfType<ScorePlayer>()) p->m_bScoring = scoring;
  }
};

void Run(benchmark::State& state, bool scoring) {
  Battle battle;
  battle.SetScoring(scoring);
  const std::uint64_t hostBefore = battle.wire.bytesSent("device0");
  const std::uint64_t clientBefore = battle.wire.bytesSent("device1");
  for (auto _ : state) battle.sim.Step();
  const double seconds = static_cast<double>(state.iterations()) * kFrame;
  state.counters["host_bytes_per_s"] = static_cast<double>(battle.wire.bytesSent("device0") - hostBefore) / seconds;
  state.counters["client_bytes_per_s"] = static_cast<double>(battle.wire.bytesSent("device1") - clientBefore) / seconds;
  state.counters["device_frames"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Both players score every frame: a score message per device every third of a second.
void BM_ScoreSyncThreeTimesASecond(benchmark::State& state) { Run(state, true); }
// The same session with nothing to say, for comparison.
void BM_IdleSession(benchmark::State& state) { Run(state, false); }

BENCHMARK(BM_ScoreSyncThreeTimesASecond)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_IdleSession)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace
