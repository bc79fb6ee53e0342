// Any bytes as network messages into a host and its client in session: the frame splitting and
// the message handlers of both sides (handshake, spawns, state updates, commands, remote calls,
// destroys). A device drops what it must not run, with a logged error; nothing may crash, and a
// link that stays up still carries a command and its state.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/engine/net/NetTestSession.h"

namespace {

constexpr std::uint32_t kClientPlayer = 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  net_test::NetSession session;
  if (!session.Connect()) std::abort();
  FuzzedDataProvider input(data, size);
  for (int nMessage = 0; nMessage < 32 && input.remaining_bytes() > 0; ++nMessage) {
    const bool bToHost = input.ConsumeBool();
    const std::vector<std::uint8_t> bytes =
        input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 512));
    if (bToHost)
      session.wire().Inject("device1", "device0", bytes);
    else
      session.wire().Inject("device0", "device1", bytes);
    if (input.ConsumeBool()) session.Step();
  }
  session.Step(2);

  // Where both sides still hold the client's player, a command goes up and its state comes back.
  net_test::TestPlayer* onClient = session.Player(1, kClientPlayer);
  net_test::TestPlayer* onHost = session.Player(0, kClientPlayer);
  if (onClient != nullptr && onHost != nullptr && session.net(0).isHosting() && session.net(1).isClientActive()) {
    {
      engine::ContextScope scope(session.client());
      onClient->CallCmdSetReady(77);
    }
    const bool bCarried = session.RunUntil(
        [&] {
          net_test::TestPlayer* player = session.Player(1, kClientPlayer);
          return player == nullptr || player->m_nReady == 77 || !session.net(1).isClientActive();
        },
        40);
    if (!bCarried) std::abort();  // the link is up, yet the session no longer works
  }
  return 0;
}
