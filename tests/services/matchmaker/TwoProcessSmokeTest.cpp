// Two processes on 127.0.0.1 over ENet: this one runs the loopback match maker and hosts, a
// forked one finds the match through the service, joins, and plays a few messages. Free ports
// only; every wait has a wall-clock deadline and the guest is killed if it overstays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/net/EnetTransport.h"
#include "engine/net/MatchServiceClient.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkMatch.h"
#include "engine/net/NetworkRegistry.h"
#include "engine/net/NetworkSystem.h"
#include "services/matchmaker/MatchMakerServer.h"

namespace {

using namespace engine::net;
using Clock = std::chrono::steady_clock;

// The test brings up the service, forks, and lets each process build its own Device and drive its
// own frames through RunUntil. The parent polls the service between host frames, so the guest's
// list and join requests are answered only while the parent is looping. Play is one chain:
// CmdHello carries the guest's name to the host, which sets its score to 42 and sends a welcome
// back. The guest waits for both, then leaves, and the host waits for its object count to drop to
// one. The guest's exit code tells the parent how it went.
constexpr auto kDeadline = std::chrono::seconds(10);

// A player with one synchronised score, a greeting command and a welcome remote call.
class SmokePlayer : public NetworkBehaviour {
 public:
  // Senders and registrar share these ids, so a call sent by one process meets the reader
  // registered under the same id in the other.
  static constexpr std::uint32_t kCmdHello = 0x5E0C0001;
  static constexpr std::uint32_t kRpcWelcome = 0x5E0C0101;
  std::uint32_t m_nScore = 0;
  std::string m_sHello;  // what its command said, on the host
  std::string m_sHeard;  // what the welcome said, on every device

  // 0x01 is this variable's bit in the dirty mask that OnSerialize writes.
  void WriteScore(std::uint32_t v) { SetSyncVar(m_nScore, v, 0x01); }
  void CallCmdHello(const std::string& who) {
    // The same call in two forms: one writes the argument for the wire, the other runs CmdHello
    // directly. Both capture `who` by value, so neither depends on the caller's string.
    SendCommand(
        kCmdHello, "CmdHello", [who](NetworkWriter& w) { w.WriteString(who); }, [this, who] { CmdHello(who); });
  }
  void CmdHello(const std::string& who);
  void CallRpcWelcome(const std::string& text) {
    SendRpc(kRpcWelcome, "RpcWelcome", [text](NetworkWriter& w) { w.WriteString(text); });
  }
  // An update is the dirty mask followed by the score; an initial state is the score alone.
  // OnDeserialize has to read in the same order.
  bool OnSerialize(NetworkWriter& w, bool initial) override {
    if (!initial) w.WritePackedUInt32(syncVarDirtyBits());
    w.WritePackedUInt32(m_nScore);
    return true;
  }
  void OnDeserialize(NetworkReader& r, bool initial) override {
    // The mask is dropped, since there is only one variable, but it must be consumed: left in the
    // stream, a mask of 1 would be read as the score instead of 42.
    if (!initial) r.ReadPackedUInt32();
    m_nScore = r.ReadPackedUInt32();
  }
};

// Built during static initialisation, before the fork, so both processes hold the same
// registrations.
const NetworkRegistrar s_registrar([](NetworkRegistry& r) {
  // Each reader takes its argument out of the stream at once and returns a call that owns the
  // copy, so the call no longer needs the reader. The player is held by reference and must still
  // exist when the call runs.
  r.RegisterCommand<SmokePlayer>(SmokePlayer::kCmdHello, "CmdHello", [](SmokePlayer& p, NetworkReader& in) {
    std::string who = in.ReadString();
    return NetworkCall([&p, who] { p.CmdHello(who); });
  });
  r.RegisterRpc<SmokePlayer>(SmokePlayer::kRpcWelcome, "RpcWelcome", [](SmokePlayer& p, NetworkReader& in) {
    std::string text = in.ReadString();
    return NetworkCall([&p, text] { p.m_sHeard = text; });
  });
  r.RegisterNetworkedClass("SmokePlayer", 0);
});

// On the host: the guest said hello; the host answers with its score and a welcome.
void SmokePlayer::CmdHello(const std::string& who) {
  m_sHello = who;
  // The command arrives on the guest's player object, but the score belongs to the host's own
  // player, which is the local one on this device. The guest later reads it through Player(false).
  for (NetworkIdentity* id : NetworkSystem::Of(context()).Objects()) {
    if (id->isLocalPlayer()) id->gameObject().GetComponent<SmokePlayer>()->WriteScore(42);
  }
  // Sent from the guest's player, so on the guest the text lands in m_sHeard of Player(true).
  CallRpcWelcome("welcome " + who);
}

engine::ContextOptions Named(const std::string& name) {
  engine::ContextOptions options;
  options.name = name;
  return options;
}

struct Device {
  engine::Context context;
  NetworkManager* manager = nullptr;

  explicit Device(const std::string& name, const std::string& serviceAddress) : context(Named(name)) {
    engine::ContextScope scope(context);
    NetworkSystem& net = NetworkSystem::Of(context);
    net.settings().bEphemeralPorts = true;
    // The address is captured by value because the factory can run after the constructor's
    // argument is gone.
    net.settings().createMatchService = [serviceAddress] {
      return std::make_unique<MatchServiceClient>(std::make_unique<EnetTransport>(), serviceAddress);
    };
    // Both processes run this constructor, so the prefab name stands for the same components on
    // either side.
    context.catalogue().RegisterPrefab("SmokePlayer", [](engine::GameObject& root) {
      root.AddComponent<NetworkIdentity>();
      root.AddComponent<SmokePlayer>();
    });
    manager = &context.scene().CreateObject("NetworkManager").AddComponent<NetworkManager>();
    manager->SetPlayerPrefab("SmokePlayer");
    manager->SetMaxConnections(2);
  }
  NetworkSystem& net() { return NetworkSystem::Of(context); }
  // With two players in the scene, Player(false) is the other device's. It is null until that
  // object has appeared, so the waiting conditions check for it.
  SmokePlayer* Player(bool local) {
    for (NetworkIdentity* id : net().Objects())
      if (id->isLocalPlayer() == local) return id->gameObject().GetComponent<SmokePlayer>();
    return nullptr;
  }
};

// Frames on the wall clock until done; `between` runs after each frame (the service, here).
bool RunUntil(Device& device, const std::function<bool()>& done, const std::function<void()>& between = {}) {
  auto last = Clock::now();
  // Each call gets its own ten seconds; the guest's five waits do not share one deadline.
  const auto deadline = last + kDeadline;
  // Tested before the first frame, so a condition that already holds costs no frame.
  while (!done()) {
    const auto now = Clock::now();
    if (now > deadline) return false;
    device.context.Frame(std::chrono::duration<double>(now - last).count());
    last = now;
    if (between) between();
    std::this_thread::yield();
  }
  return true;
}

// The forked guest; its exit code tells how far it got (0: all the way).
int RunGuest(const std::string& serviceAddress) {
  Device guest("guest", serviceAddress);
  engine::ContextScope scope(guest.context);
  guest.manager->StartMatchMaker();
  NetworkMatch& match = *guest.manager->matchMaker();
  MatchDesc found;
  bool asking = false;
  if (!RunUntil(guest, [&] {
        // This runs before each frame, so `asking` keeps a single request in flight. The host may
        // not have created its match yet; an empty or failed answer clears the flag and the next
        // check asks again. A networkId of 0 means nothing has been found.
        if (found.networkId == 0 && !asking) {
          asking = true;
          match.ListMatches(0, 10, "Merryvale", true, 1000, 7,
                            [&](bool ok, const std::string&, const std::vector<MatchDesc>& list) {
                              if (ok && !list.empty()) found = list.front();
                              asking = false;
                            });
        }
        return found.networkId != 0;
      }))
    return 10;
  bool joined = false;
  bool failed = false;
  match.JoinMatch(found.networkId, "", "", "", 1000, 7, [&](bool ok, const std::string&, const MatchInfo& info) {
    // Joining counts only if the client also starts; a refusal sets `failed`, which ends the wait
    // below early instead of running out the deadline.
    joined = ok && guest.manager->StartClient(info);
    failed = !joined;
  });
  if (!RunUntil(guest, [&] { return joined || failed; }) || failed) return 11;
  // Two objects are the host's player and the guest's own.
  if (!RunUntil(guest, [&] { return guest.net().Objects().size() == 2 && guest.Player(true) != nullptr; })) return 12;
  guest.Player(true)->CallCmdHello("guest");
  // The score and the welcome travel by different routes, so the condition waits until both are
  // there.
  if (!RunUntil(guest, [&] {
        SmokePlayer* host = guest.Player(false);
        return host != nullptr && host->m_nScore == 42 && guest.Player(true)->m_sHeard == "welcome guest";
      }))
    return 13;
  guest.manager->StopClient();
  // The counter gives false at 1, 2 and 3 and true at 4, so three frames run.
  RunUntil(guest, [n = 0]() mutable { return ++n > 3; });  // let the goodbye go out
  return 0;
}

TEST(TwoProcessSmokeTest, AGuestFindsTheHostThroughTheMatchMakerAndTheyPlayOverEnet) {
  engine::SystemClock clock;
  matchmaker::MatchMakerServer service(std::make_unique<EnetTransport>(), clock);
  ASSERT_TRUE(service.Listen(0));
  const std::string serviceAddress = "127.0.0.1:" + std::to_string(service.port());

  // Forked before the host's Device exists, so the child inherits the service address but no host
  // engine state.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  // _exit keeps the child from going on with the test or running the parent's exit handlers and
  // static destructors.
  if (child == 0) _exit(RunGuest(serviceAddress));

  Device host("host", serviceAddress);
  {
    engine::ContextScope scope(host.context);
    host.manager->StartMatchMaker();
    // The answer comes during the frames below. An ASSERT in the callback leaves only the
    // callback, so a failure there is recorded and the test goes on to its waits.
    host.manager->matchMaker()->CreateMatch("Merryvale", 2, true, "", "", "", 1000, 7,
                                            [&](bool ok, const std::string&, const MatchInfo& info) {
                                              ASSERT_TRUE(ok);
                                              ASSERT_TRUE(host.manager->ResetServerAndListen(info, 9000));
                                              ASSERT_TRUE(host.manager->StartHost(info));
                                            });
  }
  // The service runs on this thread; without the polling, neither the host's CreateMatch nor the
  // guest's requests would get an answer.
  auto serve = [&] { service.Poll(); };
  const bool played = RunUntil(
      host,
      [&] {
        SmokePlayer* guestPlayer = host.Player(false);
        return guestPlayer != nullptr && guestPlayer->m_sHello == "guest";
      },
      serve);
  // Skipped when the play failed, which saves a second full wait. One object left means only the
  // host's own player remains.
  const bool guestLeft = played && RunUntil(
                                       host, [&] { return host.net().Objects().size() == 1; }, serve);

  int status = -1;
  const auto deadline = Clock::now() + kDeadline;
  // WNOHANG gives 0 while the guest still runs. After a kill, the blocking waitpid reaps it and
  // leaves a signal status, which the WIFEXITED check reports.
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    service.Poll();
    service.Wait(5);
  }
  EXPECT_TRUE(played) << "the guest's command never reached the host";
  EXPECT_TRUE(guestLeft) << "the guest's leaving was not noticed";
  // Has to stop the test here, because WEXITSTATUS means something only for a child that exited by
  // itself.
  ASSERT_TRUE(WIFEXITED(status)) << "the guest did not end by itself";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the guest stopped at stage " << WEXITSTATUS(status);
  engine::ContextScope scope(host.context);
  host.manager->StopHost();
}

}  // namespace
