#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The game executable's command line.
struct AppOptions {
  // Frames to run; until stopped when negative.
  std::int64_t nFrames = -1;
  // The backend's base address (the game appends "/request.php"); empty for the embedded stand-in.
  std::string sServerUrl;
  // No window even where a display is available.
  bool bHeadless = false;
  // The match maker the battles meet through, "HOST:PORT"; the loopback service by default.
  std::string sMatchMaker = DefaultMatchMaker();
  // The file of the key that the store and advertising stand-ins share with a backend stand-in
  // of its own (the same file given to both); empty for the embedded backend's own keys.
  std::string sKeyFile;
  // Why the command line was refused; empty when it reads.
  std::string sError;

  static constexpr const char* USAGE =
      "usage: merryvale [--frames N] [--server URL] [--keys FILE] [--matchmaker HOST:PORT] [--headless]";

  static std::string DefaultMatchMaker();

  static AppOptions Parse(const std::vector<std::string>& args);
  // Whether to try a window: not --headless, and a display named by $DISPLAY or $WAYLAND_DISPLAY
  // (either may be null or empty).
  bool WantsWindow(const char* sDisplay, const char* sWaylandDisplay) const;
};
