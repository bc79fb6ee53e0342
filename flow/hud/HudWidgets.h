#pragma once

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

// Small builders shared by the HUD templates: every template is a tree of UI objects placed in
// the 1080x1920 reference layout (origin at the centre, y up).
namespace hud_widgets {

// Gives the object a rectangle that fills its parent.
engine::ui::RectTransform& Stretch(engine::GameObject& object);
// A child with a rectangle of that size at that anchored position (centre anchors).
engine::GameObject& Child(engine::GameObject& parent, const std::string& sName, engine::Vector2 vPos = {},
                          engine::Vector2 vSize = {100, 100});
// A child filling its parent.
engine::GameObject& StretchedChild(engine::GameObject& parent, const std::string& sName);
// The colour of a panel, button or picture not given one: a light parchment, so that it reads as
// a panel over the sky and the dark backgrounds, and its texts are inked dark over it.
inline constexpr engine::Color kPanelColor{0.97f, 0.94f, 0.86f, 1};
engine::ui::Image& AddImage(engine::GameObject& object, engine::Color color = kPanelColor);
engine::ui::Text& AddLabel(engine::GameObject& parent, const std::string& sName, engine::Vector2 vPos,
                           engine::Vector2 vSize);
engine::ui::RichTextLabel& AddRichLabel(engine::GameObject& parent, const std::string& sName, engine::Vector2 vPos,
                                        engine::Vector2 vSize);
// A child with an image and a button on it.
engine::ui::Button& AddButton(engine::GameObject& parent, const std::string& sName, engine::Vector2 vPos,
                              engine::Vector2 vSize);
engine::Animator& AddAnimator(engine::GameObject& object, std::shared_ptr<const engine::AnimatorController> controller);

}  // namespace hud_widgets
