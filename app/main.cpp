// The game's executable: one device on the real clock, in a window where a display is available
// (headless otherwise, or with --headless), logged in to the embedded stand-in backend unless
// --server names another, meeting other games through the loopback match maker unless
// --matchmaker names another.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/AppSession.h"
#include "engine/Context.h"
#include "engine/FrameLoop.h"
#include "engine/PreferenceStore.h"
#include "engine/StopSignal.h"
#include "engine/display/SdlDisplay.h"

int main(int argc, char** argv) {
  const AppOptions args = AppOptions::Parse(std::vector<std::string>(argv + 1, argv + argc));
  if (!args.sError.empty()) {
    std::fprintf(stderr, "merryvale: %s\n%s\n", args.sError.c_str(), AppOptions::USAGE);
    return 2;
  }
  const std::atomic<bool>& stopRequested = engine::InstallStopSignals();

  engine::Context device(AppSession::GameDeviceOptions());
  // Before the game starts, so that it lays itself out for the window's screen from the first frame.
  std::unique_ptr<engine::display::SdlDisplay> window;
  std::string sWhyNoWindow;
  if (args.WantsWindow(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) {
    engine::display::DisplayOptions windowOptions;
    windowOptions.visibleOnly = true;
    window = engine::display::SdlDisplay::Open(device, windowOptions, sWhyNoWindow);
  }
  {
    engine::ContextScope scope(device);
    const std::string sHow = window ? "in a window" : sWhyNoWindow.empty() ? "headless" : "headless: " + sWhyNoWindow;
    engine::LogInfo("Merryvale starting (" + sHow + "); resources at " + device.resources().Root().string());
  }
  AppSession session(device);
  session.UseMatchMaker(args.sMatchMaker);
  if (!args.sKeyFile.empty()) {
    if (const std::string why = session.UseStandInKeys(args.sKeyFile); !why.empty()) {
      std::fprintf(stderr, "merryvale: --keys: %s\n", why.c_str());
      return 2;
    }
  }
  backend::BackendConfig embedded;
  embedded.sDatabasePath = AppSession::DefaultDatabasePath();
  if (const std::string why = session.Start(args.sServerUrl, std::move(embedded)); !why.empty()) {
    std::fprintf(stderr, "merryvale: %s\n", why.c_str());
    return 1;
  }

  const std::int64_t frames = engine::RunFrameLoop(device, {args.nFrames, &stopRequested, true, {}});

  engine::ContextScope scope(device);
  engine::LogInfo("Merryvale stopped after " + std::to_string(frames) + " frames");
  return 0;
}
