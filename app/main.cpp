// The game's executable: one device on the real clock, headless.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Context.h"
#include "engine/FrameLoop.h"
#include "engine/StopSignal.h"
#include "flow/FlowContent.h"

namespace {

struct Arguments {
  std::int64_t frames = -1;
  bool ok = true;
};

Arguments Parse(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      char* end = nullptr;
      args.frames = std::strtoll(argv[++i], &end, 10);
      if (end == nullptr || *end != '\0' || args.frames < 0) args.ok = false;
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
    std::fprintf(stderr, "usage: merryvale [--frames N]\n");
    return 2;
  }
  const std::atomic<bool>& stopRequested = engine::InstallStopSignals();

  engine::ContextOptions options;
  options.name = "merryvale";
  options.echoLog = true;
  options.preferences = std::make_unique<engine::SqlitePreferenceStore>(engine::UserDataDirectory() / "prefs.sqlite");
  engine::Context device(std::move(options));
  {
    engine::ContextScope scope(device);
    engine::LogInfo("Merryvale starting (headless); resources at " + device.resources().Root().string());
    RegisterFlowContent(device.catalogue());
    device.scene().LoadScene(kFirstSceneName);
  }

  const std::int64_t frames = engine::RunFrameLoop(device, {args.frames, &stopRequested, true});

  engine::ContextScope scope(device);
  engine::LogInfo("Merryvale stopped after " + std::to_string(frames) + " frames");
  return 0;
}
