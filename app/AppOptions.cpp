/*
 * Turns the words of the command line into an AppOptions and decides whether a window is worth
 * trying. Parse walks the words once and hands each value to a helper, which either stores it or
 * refuses it. The first refusal fills sError and ends the walk, while fields read before it keep
 * their values, so a caller has to look at sError before using the rest.
 */
#include "app/AppOptions.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "engine/http/HttpUrlPolicy.h"
#include "engine/net/NetworkSettings.h"

namespace {

// A count too large for the frame counter is refused, never cut down to the largest one.
bool ReadFrames(const std::string& sText, std::int64_t& nFrames) {
  const char* const end = sText.data() + sText.size();
  // The number must fill the whole text: "10x" stops before the end, and a value beyond 64 bits
  // comes back with an error code. "-1" does parse, and is refused by the sign test.
  const auto [stop, error] = std::from_chars(sText.data(), end, nFrames);
  return !sText.empty() && error == std::errc{} && stop == end && nFrames >= 0;
}

std::string ReadServer(std::string sUrl, std::string& sServerUrl) {
  while (!sUrl.empty() && sUrl.back() == '/') sUrl.pop_back();  // the game adds its own "/request.php"
  // The check sees the address after its trailing slashes are gone, and sServerUrl changes only
  // when it passes.
  if (std::string why = engine::CheckHttpUrl(sUrl); !why.empty())
    return "--server " + engine::UrlForLog(sUrl) + ": " + why;
  sServerUrl = std::move(sUrl);
  return {};
}

// HOST:PORT with a port from 1 to 65535.
std::string ReadMatchMaker(const std::string& sAddress, std::string& sMatchMaker) {
  // The last colon splits the address, so a host may hold colons itself: "::1:7000" reads as host
  // "::1" and port 7000.
  const std::size_t nColon = sAddress.rfind(':');
  int nPort = 0;
  const char* const end = sAddress.data() + sAddress.size();
  // A port too large for an int leaves nPort at 0 although all its digits are consumed, so the
  // lower bound refuses it, as it does "host:0".
  const bool bPort = nColon != std::string::npos && nColon + 1 < sAddress.size() &&
                     std::from_chars(sAddress.data() + nColon + 1, end, nPort).ptr == end && nPort >= 1 &&
                     nPort <= 65535;
  if (nColon == 0 || !bPort) return "--matchmaker needs HOST:PORT, a port from 1 to 65535";
  sMatchMaker = sAddress;
  return {};
}

}  // namespace

std::string AppOptions::DefaultMatchMaker() {
  return "127.0.0.1:" + std::to_string(engine::net::NetworkSettings::kDefaultMatchMakerPort);
}

AppOptions AppOptions::Parse(const std::vector<std::string>& args) {
  AppOptions options;
  for (std::size_t i = 0; i < args.size() && options.sError.empty(); ++i) {
    // An option that needs a value but stands last fails its own branch and ends in the final
    // else, which reports it as incomplete.
    const bool bHasValue = i + 1 < args.size();
    if (args[i] == "--frames" && bHasValue) {
      if (!ReadFrames(args[++i], options.nFrames))
        options.sError = "--frames needs a count from 0 to " + std::to_string(INT64_MAX);
    } else if (args[i] == "--headless") {
      options.bHeadless = true;
    } else if (args[i] == "--matchmaker" && bHasValue) {
      options.sError = ReadMatchMaker(args[++i], options.sMatchMaker);
    } else if (args[i] == "--server" && bHasValue) {
      options.sError = ReadServer(args[++i], options.sServerUrl);
    } else if (args[i] == "--keys" && bHasValue && !args[i + 1].empty()) {
      options.sKeyFile = args[++i];
    } else {
      options.sError = "unknown or incomplete option '" + args[i] + "'";
    }
  }
  return options;
}

bool AppOptions::WantsWindow(const char* sDisplay, const char* sWaylandDisplay) const {
  const auto named = [](const char* s) { return s != nullptr && *s != '\0'; };
  return !bHeadless && (named(sDisplay) || named(sWaylandDisplay));
}
