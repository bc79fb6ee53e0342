/*
 * Leaves the build to BuildCover, giving it the new component, a string and the fade time's key.
 */
#include "flow/hud/LogoScreenHud.h"

#include "engine/GameObject.h"

void LogoScreenHud::Build(engine::GameObject& root) {
  BuildCover(root, root.AddComponent<LogoScreenHud>(), "Thornwick", "LogoScreen.FadeTime");
}
