#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/Scene.h"

// Registers the screens' templates (the hub by day and by night, the header bar, the building
// popups, the popups the flow opens and the tutorial bubbles) with a device, under the names the
// HUD manager looks them up by. Developer builds also get the launcher and, on the first scene the
// flow registered before, the developer entry.
void RegisterScreensContent(engine::Catalogue& catalogue);

// Every template the screens ship, by the name it is registered under; what RegisterScreensContent
// registers, so that a test can build each one.
std::vector<std::pair<std::string, engine::PrefabBuilder>> ScreensTemplates();
