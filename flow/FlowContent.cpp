/*
 * Fills the device's catalogue with what the game flow can instantiate: HUD templates, the network
 * player's templates and the first scene. What is registered is a builder function under a name,
 * to be run when that template or scene is wanted. The names come from HudManager's functions and
 * constants, so that registration and lookup share one spelling. The scene's builder puts together
 * the root object, the HUD canvas and the network manager.
 */
#include "flow/FlowContent.h"

#include "engine/Scene.h"
#include "flow/GameSingleton.h"
#include "flow/hud/CountdownHud.h"
#include "flow/hud/GameBkgHud.h"
#include "flow/hud/GenericTransitionHud.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudScorePop.h"
#include "flow/hud/LogoScreenHud.h"
#include "flow/hud/MatchMakingHud.h"
#include "flow/hud/SplashScreenHud.h"
#include "flow/hud/VsChampionHud.h"
#include "flow/hud/VsHud.h"
#include "flow/hud/VsInstructorHud.h"
#include "flow/hud/WaitingOpponentHud.h"
#include "flow/network/MV_NetworkManager.h"
#include "flow/network/MV_NetworkPlayer.h"
#include "flow/round/RoundHud.h"

namespace {

void RegisterHudTemplates(engine::Catalogue& catalogue) {
  // A HUD type that follows the plain pattern of one type, one builder needs only a row here; the
  // loop below derives its template name.
  const std::pair<GameHudType, engine::PrefabBuilder> huds[] = {
      {GameHudType::background, &GameBkgHud::Build},
      {GameHudType::matchMaking, &MatchMakingHud::Build},
      {GameHudType::vs, &VsHud::Build},
      {GameHudType::countdown, &CountdownHud::Build},
      {GameHudType::genericTransition, &GenericTransitionHud::Build},
      {GameHudType::SplashScreen, &SplashScreenHud::Build},
      {GameHudType::logoScreen, &LogoScreenHud::Build},
      {GameHudType::waitingOpponent, &WaitingOpponentHud::Build},
  };
  for (const auto& [eType, build] : huds) catalogue.RegisterPrefab(HudManager::HudTemplateName(eType), build);
  for (auto eSkin : qvEnumValueList<PartyTypes::partySpecialEvent>) {
    const std::string sSkin(qvEnumName(eSkin));
    // The skin name is captured by value: sSkin ends with each pass of the loop, and the builder
    // may run long after that. Each event value so gets a template of its own from the same Build.
    catalogue.RegisterPrefab(HudManager::VsChampionTemplateName(eSkin),
                             [sSkin](engine::GameObject& root) { VsChampionHud::Build(root, sSkin); });
  }
  // All sizes share one builder and differ here only in their template name.
  for (auto eSize : qvEnumValueList<HudManager::SparklesSize>)
    catalogue.RegisterPrefab(HudManager::SparklesTemplateName(eSize), &HudManager::BuildSparkles);
  catalogue.RegisterPrefab(HudManager::kVsInstructorTemplate, &VsInstructorHud::Build);
  catalogue.RegisterPrefab(HudManager::kWaitingMaskTemplate, &HudManager::BuildWaitingMask);
  catalogue.RegisterPrefab(HudManager::kHandTemplate, &HudManager::BuildHandCursor);
  // Winning and losing scores are separate templates with the same builder, so a change to
  // HudScorePop::Build affects both.
  catalogue.RegisterPrefab(HudManager::kScorePopWinTemplate, &HudScorePop::Build);
  catalogue.RegisterPrefab(HudManager::kScorePopLoseTemplate, &HudScorePop::Build);
  RegisterRoundTemplates(catalogue);
}

}  // namespace

void RegisterFlowContent(engine::Catalogue& catalogue) {
  RegisterHudTemplates(catalogue);
  MV_NetworkPlayer::RegisterTemplates(catalogue);
  catalogue.RegisterScene(kFirstSceneName, [](engine::Scene& scene) {
    scene.CreateObject("Root").AddComponent<GameSingleton>();
    HudManager::BuildCanvas(scene);
    // The battle's network sessions: one player object per connection, a bot for a lost one.
    auto& network = scene.CreateObject("NetworkManager").AddComponent<MV_NetworkManager>();
    // Player and bot are given as template names, the constants of MV_NetworkPlayer, whose
    // templates are registered above.
    network.SetPlayerPrefab(MV_NetworkPlayer::PLAYER_TEMPLATE);
    network.bootPrefab = MV_NetworkPlayer::BOT_TEMPLATE;
    network.migration();
  });
}
