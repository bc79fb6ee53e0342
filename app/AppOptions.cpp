#include "app/AppOptions.h"

#include <cstdlib>

#include "engine/http/HttpUrlPolicy.h"

namespace {

bool ReadFrames(const std::string& sText, std::int64_t& nFrames) {
  char* end = nullptr;
  nFrames = std::strtoll(sText.c_str(), &end, 10);
  return !sText.empty() && end != nullptr && *end == '\0' && nFrames >= 0;
}

std::string ReadServer(std::string sUrl, std::string& sServerUrl) {
  while (!sUrl.empty() && sUrl.back() == '/') sUrl.pop_back();  // the game adds its own "/request.php"
  if (std::string why = engine::CheckHttpUrl(sUrl); !why.empty()) return "--server " + sUrl + ": " + why;
  sServerUrl = std::move(sUrl);
  return {};
}

}  // namespace

AppOptions AppOptions::Parse(const std::vector<std::string>& args) {
  AppOptions options;
  for (std::size_t i = 0; i < args.size() && options.sError.empty(); ++i) {
    const bool bHasValue = i + 1 < args.size();
    if (args[i] == "--frames" && bHasValue) {
      if (!ReadFrames(args[++i], options.nFrames)) options.sError = "--frames needs a count of 0 or more";
    } else if (args[i] == "--headless") {
      options.bHeadless = true;
    } else if (args[i] == "--server" && bHasValue) {
      options.sError = ReadServer(args[++i], options.sServerUrl);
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
