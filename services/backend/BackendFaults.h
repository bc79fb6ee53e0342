#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/http/HttpServer.h"

namespace backend {

// Failures a test makes the stand-in play, to drive the client's error paths end to end. All
// off by default; the one-shot faults clear themselves once used.
class BackendFaults {
 public:
  // The next n requests get HTTP 500 and are not served at all.
  int nHttpErrors = 0;
  // Methods answered with this "nError" (and no parameters) without being run.
  std::map<std::string, int, std::less<>> forcedErrors;
  // The next reply's body is not JSON.
  bool bNonJsonBody = false;
  // The next reply names its method with the first letter's case flipped.
  bool bWrongMethodCase = false;
  // Login replies leave out "PHPSESSID" while set.
  bool bDropSession = false;

  // A reply that stands in for serving the request, or none.
  std::optional<engine::HttpServerReply> Before(std::string_view sRequest);
  // Spoils a served reply's body as set.
  void After(std::string& sBody);
};

}  // namespace backend
