#pragma once

namespace engine {
class Catalogue;
}

// The game's first scene: the root object carrying GameSingleton and the HUD canvas carrying
// HudManager.
inline constexpr const char* kFirstSceneName = "Main";

// Registers the game flow's scenes and HUD templates with a device. The screens library
// registers its own (the hub, the header, the popups) beside them.
void RegisterFlowContent(engine::Catalogue& catalogue);
