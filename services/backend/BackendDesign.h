#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Context.h"

namespace backend {

// The game-design tables as the server reads them: the client's own readers, on a Context of
// the server's own (the tables are per-device singletons), loaded once at start-up from the
// given root or the engine's (MERRYVALE_RESOURCES, or the Resources default). Every method runs
// inside this Context, so a table lookup there is the server's, never a client device's.
class BackendDesign {
 public:
  using Logger = std::function<void(const std::string&)>;

  // A table that cannot be read is reported through fnLog and stays empty: the methods that need
  // it then refuse what they cannot check.
  BackendDesign(const std::string& sResourceRoot, const Logger& fnLog);

  engine::Context& context() { return m_context; }
  // The tables that did not load.
  const std::vector<std::string>& missingTables() const { return m_missing; }

 private:
  void Load(const char* sTable, const std::function<void()>& fnInit, const Logger& fnLog);

  engine::Context m_context;
  std::vector<std::string> m_missing;
};

}  // namespace backend
