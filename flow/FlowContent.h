#pragma once

namespace engine {
class Catalogue;
}

// The game's first scene: the root object carrying GameSingleton.
inline constexpr const char* kFirstSceneName = "Main";

// Registers the game flow's scenes and prefabs with a device.
void RegisterFlowContent(engine::Catalogue& catalogue);
