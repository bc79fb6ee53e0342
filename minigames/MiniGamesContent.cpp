/*
 * Fills a device's catalogue with the content of the eight mini-games and the pieces they share,
 * then wraps the first scene's builder so that building that scene also installs the manager. The
 * wrapping needs a builder already registered under that name, so the flow's content has to come
 * first.
 */
#include "minigames/MiniGamesContent.h"

#include "engine/Log.h"
#include "engine/Scene.h"
#include "flow/FlowContent.h"
#include "flow/hud/HudManager.h"
#include "minigames/balloondrill/BD_BalloonDrill.h"
#include "minigames/conveyorbelt/CB_ConveyorBelt.h"
#include "minigames/drawshape/DS_DrawShape.h"
#include "minigames/expressions/EX_Expressions.h"
#include "minigames/framework/MiniGameManager.h"
#include "minigames/framework/MiniGamePlayerPanel.h"
#include "minigames/framework/MiniGameRulesPopup.h"
#include "minigames/greatclimbing/GC_GreatClimbing.h"
#include "minigames/picking/PK_Picking.h"
#include "minigames/snowarena/SA_SnowArena.h"
#include "minigames/trickortreat/TT_TrickOrTreat.h"

void RegisterMiniGamesContent(engine::Catalogue& catalogue) {
  RegisterBalloonDrillContent(catalogue);
  RegisterConveyorBeltContent(catalogue);
  RegisterGreatClimbingContent(catalogue);
  RegisterDrawShapeContent(catalogue);
  RegisterPickingContent(catalogue);
  RegisterExpressionsContent(catalogue);
  RegisterTrickOrTreatContent(catalogue);
  RegisterSnowArenaContent(catalogue);
  catalogue.RegisterPrefab(MiniGamePlayerPanel::TEMPLATE, &MiniGamePlayerPanel::Build);
  catalogue.RegisterPrefab(HudManager::PopupTemplateName(NoMainPlacePopup::FtuePopup), &MiniGameRulesPopup::Build);
  // Each game gets its own template name and a builder that captures the game by value, as the
  // loop variable is gone when the builder runs.
  for (MiniGames game : qvEnumValueList<MiniGames>)
    catalogue.RegisterPrefab(MiniGameRulesPopup::RulesAnimationTemplateName(game),
                             [game](engine::GameObject& root) { MiniGameRulesPopup::BuildRulesAnimation(root, game); });

  // The manager lives for the whole run from the first scene on.
  const engine::SceneBuilder* first = catalogue.FindScene(kFirstSceneName);
  // The templates registered above stay in place; only the manager is left out.
  if (first == nullptr) {
    engine::LogError("RegisterMiniGamesContent: the first scene is not registered yet; no mini-game manager");
    return;
  }
  // The builder is copied into the lambda, because registering under the same name may replace
  // what the pointer refers to. The flow's part of the scene is built before the manager is
  // installed.
  catalogue.RegisterScene(kFirstSceneName, [flowScene = *first](engine::Scene& scene) {
    flowScene(scene);
    MiniGameManager::Install();
  });
}
