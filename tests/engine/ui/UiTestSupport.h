#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/testing/Testing.h"

namespace ui_test {

// One device with a 1080x1920 screen and one root canvas: world units are reference pixels with
// the origin at the centre, and screen = world + (540, 960).
class UiTest : public testing_support::DeviceTest {
 protected:
  UiTest() { NewCanvas(); }

  // Clears the scene and starts again from an empty root canvas.
  void ResetScene() {
    scene().Clear();
    NewCanvas();
  }

  engine::ui::EventSystem& events() { return engine::ui::EventSystem::Current(); }

  // A rectangle centred on `position` (world units) under `parent` (the canvas when null).
  engine::GameObject& Rect(const std::string& name, engine::Vector2 position, engine::Vector2 size,
                           engine::GameObject* parent = nullptr) {
    engine::GameObject& go =
        scene().CreateObject(name, &(parent != nullptr ? *parent : canvas->gameObject()).transform());
    auto& rect = go.AddComponent<engine::ui::RectTransform>();
    rect.SetSize(size);
    rect.SetAnchoredPosition(position);
    return go;
  }

  // A rectangle with an image that takes pointers.
  engine::GameObject& Panel(const std::string& name, engine::Vector2 position, engine::Vector2 size,
                            engine::GameObject* parent = nullptr) {
    engine::GameObject& go = Rect(name, position, size, parent);
    go.AddComponent<engine::ui::Image>();
    return go;
  }

  static engine::ui::RectTransform& R(engine::GameObject& go) { return *engine::ui::RectTransform::Of(go); }

  static engine::Vector2 Screen(engine::Vector2 world) { return {world.x + 540, world.y + 960}; }

  engine::ui::Canvas* canvas = nullptr;

 private:
  void NewCanvas() {
    canvas = &scene().CreateObject("Canvas").AddComponent<engine::ui::Canvas>();
    engine::ui::Canvas::ForceUpdateCanvases();
  }
};

}  // namespace ui_test
