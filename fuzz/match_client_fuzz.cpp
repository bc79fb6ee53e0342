// Any bytes from the match maker's side into the game's client of it: reply splitting and the
// readers of every reply kind. Each request is answered exactly once (by a reply, or as failed
// at its time-out), and nothing may crash.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/net/MatchServiceClient.h"
#include "engine/net/MemoryNetwork.h"
#include "fuzz/FuzzDevice.h"

using namespace engine::net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::ContextScope scope(FuzzDevice());
  engine::ManualClock clock;
  MemoryNetwork network(clock);
  const std::unique_ptr<ITransport> service = network.CreateTransport("mm");
  if (!service->Listen(9010)) std::abort();
  constexpr double kTimeout = 1.0;
  MatchServiceClient client(network.CreateTransport("game"), "mm:9010", kTimeout);

  // One request of each kind, ids 1 to 5.
  int nAnswers[5] = {};
  client.List({}, [&](bool, const std::string&, const std::vector<MatchDesc>&) { ++nAnswers[0]; });
  client.Create({}, [&](bool, const std::string&, const MatchInfo&) { ++nAnswers[1]; });
  client.Join({}, [&](bool, const std::string&, const MatchInfo&) { ++nAnswers[2]; });
  client.Drop(7, [&](bool, const std::string&) { ++nAnswers[3]; });
  client.SetAddress(7, "127.0.0.1:9000", [&](bool, const std::string&) { ++nAnswers[4]; });

  double fNow = 0;
  TransportConnId nLink = 0;
  std::vector<TransportEvent> events;
  const auto pump = [&] {
    events.clear();
    service->Poll(events);
    for (const TransportEvent& event : events)
      if (event.eKind == TransportEvent::Kind::Connected) nLink = event.nConn;
    clock.Advance(1.0 / 32);
    client.Poll(fNow += 1.0 / 32);
  };
  for (int nFrame = 0; nFrame < 4 && nLink == 0; ++nFrame) pump();
  if (nLink == 0) std::abort();

  FuzzedDataProvider input(data, size);
  for (int nMessage = 0; nMessage < 16 && input.remaining_bytes() > 0; ++nMessage) {
    const std::vector<std::uint8_t> bytes =
        input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 1024));
    service->Send(nLink, bytes);
    if (input.ConsumeBool()) pump();
  }
  // Past every time-out: whatever was not answered is now answered as failed.
  for (int nFrame = 0; nFrame < 48; ++nFrame) pump();
  for (const int n : nAnswers)
    if (n != 1) std::abort();
  FuzzDevice().log().ClearHistory();
  return 0;
}
