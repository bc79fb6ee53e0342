// The loopback match maker as its own process: the match directory for game processes on this
// machine (or the LAN, with --bind 0.0.0.0).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/StopSignal.h"
#include "engine/net/EnetTransport.h"
#include "engine/net/NetworkSettings.h"
#include "services/matchmaker/MatchMakerServer.h"

namespace {

// The defaults hold for each option not given. maxLinks is a double so that it goes through the
// same ParseNumber as the others; Parse makes sure it is a whole number.
struct Arguments {
  long port = engine::net::NetworkSettings::kDefaultMatchMakerPort;
  std::string bind = "127.0.0.1";
  double seconds = -1;  // run until stopped when negative
  double maxLinks = static_cast<double>(matchmaker::MatchMakerSettings::kDefaultMaxLinks);
  bool ok = true;
};

// ENet slots beyond the links served, so that a new link still reaches the service when all are
// taken and can push out one that does nothing.
constexpr std::size_t kSpareSlots = 64;

// The whole text must be a number: empty text leaves end at its start, and "12x" stops at the "x".
// Forms known to strtod, such as "1e3" for 1000, are accepted.
bool ParseNumber(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

Arguments Parse(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    double number = 0;
    if (std::strcmp(argv[i], "--port") == 0 && hasValue && ParseNumber(argv[++i], number) && number >= 0 &&
        number <= 65535) {
      args.port = static_cast<long>(number);
    } else if (std::strcmp(argv[i], "--bind") == 0 && hasValue) {
      args.bind = argv[++i];
    } else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue && ParseNumber(argv[++i], number)) {
      args.seconds = number;
    } else if (std::strcmp(argv[i], "--max-links") == 0 && hasValue && ParseNumber(argv[++i], number) && number >= 1 &&
               number <= static_cast<double>(engine::net::EnetOptions::kMostPeers - kSpareSlots) &&
               number == static_cast<double>(static_cast<long>(number))) {
      // Only whole numbers get here: 2.5 would be cut to 2 and no longer equal itself. The range
      // is tested before that cast, which would be undefined for a value too large for a long.
      args.maxLinks = number;
    } else {
      args.ok = false;
    }
  }
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments args = Parse(argc, argv);
  if (!args.ok) {
    std::fprintf(stderr, "usage: matchmaker [--port N] [--bind ADDRESS] [--seconds S] [--max-links N]\n");
    return 2;
  }
  // Installed before the service listens, so that a stop requested during start-up is seen by the
  // first test of the loop.
  const std::atomic<bool>& stopRequested = engine::InstallStopSignals();

  matchmaker::MatchMakerSettings settings;
  settings.nMaxLinks = static_cast<std::size_t>(args.maxLinks);
  engine::net::EnetOptions options;
  options.sBindHost = args.bind;
  // With --max-links 100 the transport gets 164 slots while the service is told 100. Parse caps
  // the links at kMostPeers less the spare ones, so the sum stays within what ENet takes.
  options.nMaxPeers = settings.nMaxLinks + kSpareSlots;
  const engine::SystemClock clock;
  matchmaker::MatchMakerServer server(std::make_unique<engine::net::EnetTransport>(options), clock, settings);
  if (!server.Listen(static_cast<std::uint16_t>(args.port))) {
    std::fprintf(stderr, "matchmaker: cannot listen on %s:%ld\n", args.bind.c_str(), args.port);
    return 1;
  }
  // The port is asked of the server and not taken from the arguments, since --port 0 is accepted
  // and names no particular port.
  engine::LogInfo("matchmaker listening on " + args.bind + ":" + std::to_string(server.port()));

  // The steady clock keeps --seconds right when the machine's wall clock is set forward or back.
  const auto start = std::chrono::steady_clock::now();
  while (!stopRequested.load()) {
    // Tested before the first Poll, so --seconds 0 ends without serving anything; a negative value
    // turns the limit off.
    if (args.seconds >= 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= args.seconds)
      break;
    server.Poll();
    // The stop flag and the time limit are looked at once per pass, so either takes effect only
    // after the current Poll and Wait have returned.
    server.Wait(50);
  }
  engine::LogInfo("matchmaker stopped");
  return 0;
}
