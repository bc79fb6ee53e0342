#pragma once

#include <functional>
#include <string>

#include "engine/Object.h"

class NetworkBDDManager;
namespace engine {
class Component;
class GameObject;
class ParticleSystem;
namespace ui {
class Button;
class Image;
}  // namespace ui
}  // namespace engine

// What the friends, inbox, duel and social-network screens share.
namespace social_screens {

// The device's backend client; null when there is none.
NetworkBDDManager* Backend();
// Binds the button at that path under the owner; nothing when it is absent.
void BindButton(engine::Component& owner, const char* sPath, std::function<void()> action);
void BindButton(engine::Component& owner, engine::ui::Button* button, std::function<void()> action);
// The blason of that id on the image, with the small sparkle effect of a blason of the table.
void ShowBlason(engine::ui::Image& image, engine::Ref<engine::ParticleSystem>& sparkles, const std::string& sBlasonId);
// A page whose cells stack from the top in a scrolling content; returns the content, the cells'
// parent.
engine::GameObject& ScrollList(engine::GameObject& page, float fSpacing);
// The player holds less energy than a friendly duel costs, and has no unlimited energy.
bool LacksDuelEnergy();
// A duel refused for lack of energy: the energy-shortage popup, with the popup root's animation.
void ShowDuelEnergyShortage();

}  // namespace social_screens
