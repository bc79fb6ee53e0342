/*
 * Builds the splash cover by handing its new component to the inherited BuildCover.
 */
#include "flow/hud/SplashScreenHud.h"

#include "engine/GameObject.h"

void SplashScreenHud::Build(engine::GameObject& root) {
  BuildCover(root, root.AddComponent<SplashScreenHud>(), "Merryvale", "SplashScreen.FadeTime");
}
