#include "flow/FlowContent.h"

#include "engine/Scene.h"
#include "flow/GameSingleton.h"
#include "flow/network/MV_NetworkPlayer.h"

void RegisterFlowContent(engine::Catalogue& catalogue) {
  catalogue.RegisterScene(kFirstSceneName,
                          [](engine::Scene& scene) { scene.CreateObject("Root").AddComponent<GameSingleton>(); });
  MV_NetworkPlayer::RegisterTemplates(catalogue);
}
