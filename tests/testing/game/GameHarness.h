#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/Simulation.h"
#include "engine/http/InProcessHttpClient.h"
#include "engine/net/MemoryNetwork.h"
#include "flow/minigame/IMiniGame.h"
#include "services/backend/BackendServer.h"

namespace testing_support {

// Whole games in one process, for the battle tests: N devices on one simulated clock, each with
// the game's first scene (the root, its design tables, the backend client and state machine),
// all on one in-memory network with its shared match maker, and one backend stand-in that
// keeps every account rule and reads the same clock. The backend is reached through each
// device's in-process HTTP client, so a reply arrives in a known frame; every step serves it.
class GameHarness {
 public:
  struct Options {
    int nDevices = 2;
    double fStep = engine::Simulation::kDefaultStep;
    // Frames between a post and its reply (at least 1: the next frame's Receive phase).
    std::uint64_t nBackendDelayFrames = 1;
    // The devices reach the stand-in through their real HTTP client over a loopback socket
    // instead of the in-process client: replies then come when the socket brings them, and the
    // delay above does not apply.
    bool bLoopbackHttp = false;
    // Load the first scene on every device at construction (its root then logs in).
    bool bStartGames = true;
    bool bEchoLogs = false;
    // Content registered on every device beside the flow's (the screens library's, say), before
    // the first scene loads.
    std::vector<std::function<void(engine::Catalogue&)>> contentRegistrars;
    // The mini-game manager of device n, registered for it before its first scene loads (none
    // when empty); the harness keeps it alive as long as the device.
    std::function<std::shared_ptr<IMiniGameManager>(int nDevice)> miniGameManager;
  };

  explicit GameHarness(Options options);
  GameHarness() : GameHarness(Options{}) {}
  ~GameHarness();
  GameHarness(const GameHarness&) = delete;
  GameHarness& operator=(const GameHarness&) = delete;

  engine::Simulation& sim() { return m_sim; }
  engine::Context& device(int n) { return m_sim.device(n); }
  int deviceCount() const { return m_sim.deviceCount(); }
  backend::BackendServer& backend() { return *m_backend; }
  engine::net::MemoryNetwork& network() { return *m_network; }
  // Device n's in-process client (not over loopback HTTP).
  engine::InProcessHttpClient& http(int n) { return *m_http.at(static_cast<std::size_t>(n)); }
  // Device n's mini-game manager, null without one.
  IMiniGameManager* miniGameManager(int n) const { return m_miniGameManagers.at(static_cast<std::size_t>(n)).get(); }
  // The stand-in's own log lines, oldest first.
  const std::vector<std::string>& backendLog() const { return m_backendLog; }
  // Every remote method the stand-in answered, in the order it answered them.
  struct BackendCall {
    int nDevice = 0;
    std::string sMethod;
    std::string sParams;  // the "oParams" object as JSON text
    int nError = 0;       // the reply's "nError"
  };
  const std::vector<BackendCall>& backendCalls() const { return m_backendCalls; }
  // The methods device n sent, in order, leaving out the login, the situation poll and logs.
  std::vector<std::string> BackendMethods(int n) const;

  // Frames between a post and its reply from now on, on every device (at least 1).
  void SetBackendDelayFrames(std::uint64_t nFrames);

  // Loads the game's first scene on device n: its root wakes, starts and logs in.
  void StartGame(int n);

  // Runs fn with device n current (a button of device 1 is pressed while device 1 is current).
  template <class F>
  decltype(auto) On(int n, F&& fn) {
    engine::ContextScope scope(device(n));
    return std::forward<F>(fn)();
  }

  void Steps(int nFrames) { m_sim.Steps(nFrames); }
  void RunFor(double fSeconds) { m_sim.RunFor(fSeconds); }
  bool RunUntil(const std::function<bool()>& done, int nMaxFrames = 3000) { return m_sim.RunUntil(done, nMaxFrames); }
  // Until every device's account mirror is filled by its login reply.
  bool RunUntilLoggedIn(int nMaxFrames = 600);
  bool IsLoggedIn(int n);

  // Entries of device n's log of that type whose message contains `part`.
  std::size_t CountLogged(int n, engine::LogType type, const std::string& part = {});

 private:
  void Record(int n, const engine::HttpServerRequest& request, const engine::HttpServerReply& reply);

  Options m_options;
  engine::Simulation m_sim;
  std::vector<std::string> m_backendLog;
  std::vector<BackendCall> m_backendCalls;
  std::unique_ptr<backend::BackendServer> m_backend;
  std::unique_ptr<engine::net::MemoryNetwork> m_network;
  std::vector<engine::InProcessHttpClient*> m_http;
  std::vector<std::shared_ptr<IMiniGameManager>> m_miniGameManagers;
  engine::EventToken m_pollToken;
};

}  // namespace testing_support
