/*
 * Runs the client's own table readers once, at construction, inside a Context this object owns,
 * and turns a reader's exception into a log line and a list entry so that the remaining tables
 * still load.
 */
#include "services/backend/BackendDesign.h"

#include <exception>

#include "account/design/CollectionData.h"
#include "account/design/MiniGameInfos.h"
#include "account/design/MiniGameLevels.h"
#include "account/design/TutorialManager.h"
#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/progression/LevelUp.h"
#include "account/quests/Quests.h"
#include "account/shop/ShopManager.h"

namespace backend {

namespace {

engine::ContextOptions DesignOptions(const std::string& sResourceRoot) {
  engine::ContextOptions options;
  options.name = "backend";
  // An empty root leaves the option at its default instead of overwriting it with an empty path.
  if (!sResourceRoot.empty()) options.resourceRoot = sResourceRoot;
  return options;
}

}  // namespace

BackendDesign::BackendDesign(const std::string& sResourceRoot, const Logger& fnLog)
    : m_context(DesignOptions(sResourceRoot)) {
  // Must precede the first Load: the Init functions take no Context argument, so they work on the
  // one that is current.
  engine::ContextScope scope(m_context);
  Load("MiniGameLevels", &MiniGameLevels::Init, fnLog);
  Load("MiniGameInfos", &MiniGameInfos::Init, fnLog);
  Load("Quests", &Quests::Init, fnLog);
  Load("Party", &PartyManager::Init, fnLog);
  Load("Event", &EventManager::Init, fnLog);
  Load("ShopList", &ShopManager::Init, fnLog);
  Load("LevelUp", &LevelUp::Init, fnLog);
  Load("Collections", &CollectionData::Init, fnLog);
  Load("Tutorials", &TutorialManager::Init, fnLog);
}

void BackendDesign::Load(const char* sTable, const std::function<void()>& fnInit, const Logger& fnLog) {
  try {
    fnInit();
  } catch (const std::exception& e) {
    m_missing.emplace_back(sTable);
    fnLog(std::string("design table ") + sTable + " not loaded: " + e.what());
  }
}

}  // namespace backend
