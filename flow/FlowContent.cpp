#include "flow/FlowContent.h"

#include "engine/Scene.h"
#include "flow/GameSingleton.h"

void RegisterFlowContent(engine::Catalogue& catalogue) {
  catalogue.RegisterScene(kFirstSceneName,
                          [](engine::Scene& scene) { scene.CreateObject("Root").AddComponent<GameSingleton>(); });
}
