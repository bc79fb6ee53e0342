#include "screens/quests/QuestScreens.h"

#include "account/backend/NetworkBDDManager.h"
#include "engine/Context.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "flow/SceneData.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvTools.h"

namespace quest_screens {

const SceneData& Data() { return SceneData::Of(kSceneData); }

NetworkBDDManager* Backend() {
  NetworkBDDManager* backend = engine::Context::Require().scene().FindObjectOfType<NetworkBDDManager>();
  if (backend == nullptr) engine::LogError("No backend client: the request is not sent");
  return backend;
}

std::string Replaced(std::string sText, std::string_view sToken, std::string_view sValue) {
  qvTools::ReplaceAll(sText, sToken, sValue);
  return sText;
}

std::string LocalisedWith(const std::string& sId, std::string_view sToken, std::string_view sValue) {
  return Replaced(qvLanguageManager::instance()->GetString(sId), sToken, sValue);
}

}  // namespace quest_screens
