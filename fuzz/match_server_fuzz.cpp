// Any bytes from a client link into the loopback match maker: its frame splitting and request
// decoding. A bad request gets a refusal, never a crash, and the service goes on answering the
// game's own client afterwards.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/Clock.h"
#include "engine/net/MatchServiceClient.h"
#include "engine/net/MemoryNetwork.h"
#include "engine/net/NetworkMatch.h"
#include "fuzz/FuzzDevice.h"
#include "services/matchmaker/MatchMakerServer.h"

using namespace engine::net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::ContextScope scope(FuzzDevice());
  engine::ManualClock clock;
  MemoryNetwork network(clock);
  matchmaker::MatchMakerServer server(network.CreateTransport("mm"), clock);
  if (!server.Listen(9010)) std::abort();
  const std::unique_ptr<ITransport> hostile = network.CreateTransport("hostile");
  const TransportConnId nLink = hostile->Connect("mm:9010");
  std::vector<TransportEvent> events;
  const auto pump = [&] {
    server.Poll();
    events.clear();
    hostile->Poll(events);
    clock.Advance(1.0 / 32);
  };
  pump();

  FuzzedDataProvider input(data, size);
  for (int nMessage = 0; nMessage < 16 && input.remaining_bytes() > 0; ++nMessage) {
    const std::vector<std::uint8_t> bytes =
        input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 1024));
    hostile->Send(nLink, bytes);
    if (input.ConsumeBool()) pump();
  }
  pump();

  // The game's own client is still served.
  NetworkMatch game(std::make_unique<MatchServiceClient>(network.CreateTransport("game"), "mm:9010"));
  bool bAnswered = false;
  game.ListMatches(0, 10, "", false, 1000, 7,
                   [&](bool bOk, const std::string&, const std::vector<MatchDesc>&) { bAnswered = bOk; });
  double fNow = 0;
  for (int nFrame = 0; nFrame < 20 && !bAnswered; ++nFrame) {
    pump();
    game.Poll(fNow += 1.0 / 32);
  }
  if (!bAnswered) std::abort();
  FuzzDevice().log().ClearHistory();
  return 0;
}
