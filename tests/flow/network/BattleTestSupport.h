#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/net/MemoryNetwork.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkWriter.h"
#include "flow/battle/BattleContext.h"
#include "flow/network/MV_NetworkPlayer.h"
#include "tests/testing/game/GameHarness.h"

namespace battle_test {

// What the screen-flow hooks of one device's battle saw.
struct FlowHookCounts {
  int nDisableCancel = 0;
  int nLaunchVs = 0;
  int nGoToVsState = 0;
  int nMiniGameState = 0;
};

// Fills the battle's hooks of the current device with counters; the curtain closes at once.
void CountFlowHooks(FlowHookCounts& counts);

// The game's traffic between two hosts, one line per frame: "H>C RPC RpcLaunchVs #1 []",
// "C>H CMD CmdSetReady #2 [01]", "H>C STATE #2 mask=0x08", "H>C SPAWN NetworkPlayer #1".
// The handshake is left out.
class WireLog {
 public:
  WireLog(engine::net::MemoryNetwork& network, std::string sHost, std::string sClient);
  ~WireLog();
  WireLog(const WireLog&) = delete;
  WireLog& operator=(const WireLog&) = delete;

  const std::vector<std::string>& lines() const { return m_lines; }
  // Every frame of the game's traffic whole, in hexadecimal, header included.
  const std::vector<std::string>& frames() const { return m_frames; }
  // The lines that contain `part`.
  std::vector<std::string> With(const std::string& part) const;
  std::size_t Count(const std::string& part) const { return With(part).size(); }
  void Clear() {
    m_lines.clear();
    m_frames.clear();
  }

 private:
  void Decode(const std::string& from, std::span<const std::uint8_t> bytes);

  engine::net::MemoryNetwork& m_network;
  std::string m_sHost, m_sClient;
  std::vector<std::string> m_lines;
  std::vector<std::string> m_frames;
};

// One command or remote-call frame, as a device would send it, for injection.
std::vector<std::uint8_t> CallFrame(bool bCommand, std::uint32_t nId, std::uint32_t nNetId,
                                    const std::function<void(engine::net::NetworkWriter&)>& args = nullptr);

// Two whole games (device 0 hosts, device 1 joins) over the in-memory network, logged in to the
// backend stand-in, each with a network manager whose player template is the game's.
class TwoDeviceBattle : public ::testing::Test {
 protected:
  static constexpr int kHost = 0;
  static constexpr int kClient = 1;

  explicit TwoDeviceBattle(double fLatency = 0, std::uint64_t nBackendDelayFrames = 1);

  testing_support::GameHarness& harness() { return m_harness; }
  template <class F>
  decltype(auto) On(int n, F&& fn) {
    return m_harness.On(n, std::forward<F>(fn));
  }
  void Steps(int nFrames) { m_harness.Steps(nFrames); }
  bool RunUntil(const std::function<bool()>& done, int nMaxFrames = 600) {
    return m_harness.RunUntil(done, nMaxFrames);
  }
  WireLog& wire() { return *m_wire; }
  FlowHookCounts& hooks(int n) { return m_hooks[static_cast<std::size_t>(n)]; }

  // Host creates and starts its match, the client joins it; runs until both devices hold both
  // player objects and they have started.
  void Connect();
  // Connect, then until both devices went to the versus state.
  void RunToVersus();
  // The player of that index in the device's battle (0 is the device's own).
  MV_NetworkPlayer* Player(int n, int nIndex);
  // The copy of that network object on the device.
  MV_NetworkPlayer* Object(int n, std::uint32_t nNetId);
  std::size_t Logged(int n, engine::LogType type, const std::string& part) {
    return m_harness.CountLogged(n, type, part);
  }
  // Raw frames from one device to the other, delivered as if sent.
  void Inject(int nFrom, const std::vector<std::uint8_t>& frame);
  std::string PlayerName(int n);

 private:
  FlowHookCounts m_hooks[2];  // before the devices, whose hooks point here
  testing_support::GameHarness m_harness;
  std::unique_ptr<WireLog> m_wire;
  engine::net::NetworkManager* m_managers[2] = {};
};

// One device that hosts alone (a solo battle), with the game's design tables and templates.
class LocalBattle : public ::testing::Test {
 protected:
  LocalBattle();
  ~LocalBattle() override;

  engine::Context& device() { return m_sim.device(0); }
  engine::Simulation& sim() { return m_sim; }
  void Step(int nFrames = 1) { m_sim.Steps(nFrames); }
  // Host with its own client; runs until its player object has started.
  void StartLocalHost();
  // The bot template spawned through the battle, made a bot; it starts at the next frame.
  MV_NetworkPlayer* SpawnBot();
  MV_NetworkPlayer* Player(int nIndex) { return BattleContext::instance()->GetPlayer(nIndex); }
  std::size_t Logged(engine::LogType type, const std::string& part);
  FlowHookCounts& hooks() { return m_hooks; }

 private:
  FlowHookCounts m_hooks;  // before the device, whose hooks point here
  engine::Simulation m_sim{1};
  std::optional<engine::ContextScope> m_scope;
  engine::net::NetworkManager* m_manager = nullptr;
};

}  // namespace battle_test
