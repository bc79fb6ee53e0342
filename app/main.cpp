// The game's executable: one device on the real clock, headless.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Context.h"
#include "engine/FrameLoop.h"
#include "flow/FlowContent.h"

namespace {

std::atomic<bool> g_stop{false};  // the only process-wide state: what a signal handler may touch

void OnSignal(int) { g_stop.store(true); }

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
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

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

  const std::int64_t frames = engine::RunFrameLoop(device, {args.frames, &g_stop, true});

  engine::ContextScope scope(device);
  engine::LogInfo("Merryvale stopped after " + std::to_string(frames) + " frames");
  return 0;
}
