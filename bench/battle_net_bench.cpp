// Network cost of a battle's mini-game phase with the game's own player objects: two devices over
// the in-memory network, past the launch of the battle, both players scoring; each player object
// synchronises its round score at most three times a second (the host by RpcSetCurrentScore, the
// client by CmdSetCurrentScore, the host echoing its own to the client). Reports the bytes and
// messages each device sends per second of play, and the CPU of one frame of both devices.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Simulation.h"
#include "engine/net/MemoryNetwork.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkSystem.h"
#include "flow/battle/BattleContext.h"
#include "flow/network/MV_NetworkPlayer.h"

namespace {

using namespace engine::net;

constexpr double kFrame = 1.0 / 30;

struct Battle {
  engine::Simulation sim{2, kFrame};
  MemoryNetwork wire{sim.clock()};
  std::map<std::string, std::uint64_t> messages;

  Battle() {
    wire.SetTap(
        [this](const std::string& from, const std::string&, std::span<const std::uint8_t>) { ++messages[from]; });
    NetworkManager* managers[2] = {};
    for (int i = 0; i < 2; ++i) {
      engine::Context& d = sim.device(i);
      wire.Attach(d);
      engine::ContextScope scope(d);
      MV_NetworkPlayer::RegisterTemplates(d.catalogue());
      managers[i] = &d.scene().CreateObject("NetworkManager").AddComponent<NetworkManager>();
      managers[i]->SetPlayerPrefab(MV_NetworkPlayer::PLAYER_TEMPLATE);
      managers[i]->SetMaxConnections(2);
      BattleContext::instance()->m_onGoToVsState = [] {};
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
    // Until the battle is launched on both devices.
    sim.RunUntil([this] { return Launched(0) && Launched(1); }, 300);
    sim.Steps(10);
  }
  ~Battle() { wire.SetTap(nullptr); }

  bool Launched(int i) {
    engine::ContextScope scope(sim.device(i));
    const auto battle = BattleContext::instance();
    return battle->playerCount() == 2 &&
           battle->GetPlayer(1)->currentReadyState() == MV_NetworkPlayer::readyState::initReady &&
           battle->GetPlayer(0)->currentReadyState() == MV_NetworkPlayer::readyState::initReady;
  }
  // Both players score as a mini-game reports points: every frame.
  void Step(bool bScoring) {
    if (bScoring) {
      for (int i = 0; i < 2; ++i) {
        engine::ContextScope scope(sim.device(i));
        BattleContext::instance()->GetPlayer(0)->AddLocalCurrentScore(10);
      }
    }
    sim.Step();
  }
};

void Run(benchmark::State& state, bool bScoring) {
  Battle battle;
  const std::uint64_t hostBytes = battle.wire.bytesSent("device0");
  const std::uint64_t clientBytes = battle.wire.bytesSent("device1");
  const std::uint64_t hostMessages = battle.messages["device0"];
  const std::uint64_t clientMessages = battle.messages["device1"];
  for (auto _ : state) battle.Step(bScoring);
  const double seconds = static_cast<double>(state.iterations()) * kFrame;
  auto rate = [seconds](std::uint64_t n) { return static_cast<double>(n) / seconds; };
  state.counters["host_bytes_per_s"] = rate(battle.wire.bytesSent("device0") - hostBytes);
  state.counters["client_bytes_per_s"] = rate(battle.wire.bytesSent("device1") - clientBytes);
  state.counters["host_messages_per_s"] = rate(battle.messages["device0"] - hostMessages);
  state.counters["client_messages_per_s"] = rate(battle.messages["device1"] - clientMessages);
  state.counters["device_frames"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Both players score every frame: each device sends a score message every third of a second.
void BM_PlayerObjectsSyncScores(benchmark::State& state) { Run(state, true); }
// The same battle with nothing to say, for comparison.
void BM_PlayerObjectsIdle(benchmark::State& state) { Run(state, false); }

BENCHMARK(BM_PlayerObjectsSyncScores)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_PlayerObjectsIdle)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace
