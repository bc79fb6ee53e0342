#pragma once

namespace engine {
class Catalogue;
}

// Registers the screens' templates (the hub by day and by night, the header bar, the building
// popups, the popups the flow opens and the tutorial bubbles) with a device, under the names the
// HUD manager looks them up by.
void RegisterScreensContent(engine::Catalogue& catalogue);
