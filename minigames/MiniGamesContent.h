#pragma once

namespace engine {
class Catalogue;
}

// Registers the mini-games' templates with a device (the controllers, their HUDs and network
// configurations, the player panel, the rules popup and its animations) and makes the game's first
// scene, registered by the flow beforehand, create the mini-game manager. Call it after the flow's
// and the screens' content: the rules popup's template is the mini-games'.
void RegisterMiniGamesContent(engine::Catalogue& catalogue);
