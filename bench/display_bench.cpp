// Cost of one drawn frame of a busy screen on SDL's software renderer, offscreen (no display
// needed): a 540x960 window, N panels each with an image (half of them art-less sprites drawn as
// named placeholders) and a rich-text label, under a masked scroll list, over a 2D scene of 60
// sprites and a line mesh laid out as a mini-game lays its world (in pixels of the 1080x1920
// reference screen, 160-pixel sprites, a camera of orthographic size 960). BM_DrawFrame draws and shows the frame;
// BM_WalkFrame is the same walk of the model into a painter that draws nothing, the display's own share of the cost.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Simulation.h"
#include "engine/display/FrameDrawer.h"
#include "engine/display/SdlDisplay.h"
#include "engine/input/Camera.h"
#include "engine/mesh/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"

namespace {

namespace ui = engine::ui;

void BuildScreen(engine::Context& device, int panels, engine::Mesh& line) {
  engine::Scene& scene = device.scene();
  auto& cam = scene.CreateObject("Main Camera");
  cam.transform().SetPosition({0, 0, -10});
  auto& camera = cam.AddComponent<engine::Camera>();
  camera.SetBackgroundColor({0.1f, 0.2f, 0.3f, 1});
  camera.SetOrthographicSize(960);
  constexpr float kCell = 180;
  for (int i = 0; i < 60; ++i) {
    auto& go = scene.CreateObject("Piece");
    go.transform().SetPosition(
        {(static_cast<float>(i % 6) - 2.5f) * kCell, (static_cast<float>(i / 6) - 4.5f) * kCell, 0});
    go.AddComponent<engine::SpriteRenderer>().SetSprite(
        ui::Sprite::Create("Minigames/Piece" + std::to_string(i % 7), 160, 160));
  }
  std::vector<engine::Vector3> points;
  std::vector<int> triangles;
  for (int i = 0; i < 200; ++i) {
    const float x = (-2.5f + 0.025f * static_cast<float>(i)) * kCell;
    const float y = std::sin(static_cast<float>(i) * 0.1f) * kCell;
    points.insert(points.end(), {{x, y, 0}, {x, y + 0.08f * kCell, 0}});
    if (i > 0) triangles.insert(triangles.end(), {2 * i - 2, 2 * i - 1, 2 * i + 1, 2 * i - 2, 2 * i + 1, 2 * i});
  }
  line.SetVertices(points);
  line.SetTriangles(triangles);
  auto& stroke = scene.CreateObject("Stroke");
  stroke.AddComponent<engine::MeshFilter>().SetSharedMesh(&line);
  stroke.AddComponent<engine::MeshRenderer>();

  auto& root = scene.CreateObject("Canvas");
  root.AddComponent<ui::CanvasScaler>();
  auto& canvas = root.AddComponent<ui::Canvas>();
  auto& view = scene.CreateObject("View", &canvas.transform());
  view.AddComponent<ui::RectTransform>().SetSize({1000, 1800});
  view.AddComponent<ui::Image>().SetColor({1, 1, 1, 0.2f});
  view.AddComponent<ui::Mask>();
  for (int i = 0; i < panels; ++i) {
    auto& panel = scene.CreateObject("Panel", &view.transform());
    auto& rect = panel.AddComponent<ui::RectTransform>();
    rect.SetSize({320, 90});
    rect.SetAnchoredPosition(
        {-330.0f + 330.0f * static_cast<float>(i % 3), 860.0f - 100.0f * static_cast<float>(i / 3 % 18)});
    auto& image = panel.AddComponent<ui::Image>();
    image.SetColor({0.9f, 0.8f, 0.6f, 1});
    if (i % 2 == 0) image.SetSprite(ui::Sprite::Create("Hub/Card" + std::to_string(i % 11), 320, 90));
    if (i % 5 == 0) panel.AddComponent<ui::CanvasGroup>().SetAlpha(0.7f);
    auto& label = scene.CreateObject("Label", &panel.transform()).AddComponent<ui::RichTextLabel>();
    label.rectTransform().SetSize({300, 80});
    label.SetFontSize(30);
    label.SetText("Player " + std::to_string(i) + " <color=#FFD000>" + std::to_string(i * 37 % 1000) +
                  "</color><sprite=1>");
  }
  ui::Canvas::ForceUpdateCanvases();
}

class NullPainter final : public engine::display::IPainter {
 public:
  explicit NullPainter(const engine::display::IFontMetrics& metrics) : m_metrics(metrics) {}
  void SetClip(const engine::display::PixelRect&) override {}
  void FillTriangles(std::span<const engine::display::Vertex>, std::span<const int>) override {}
  void DrawText(std::string_view, engine::Vector2, float, bool, bool, engine::Color) override {}
  const engine::display::IFontMetrics& metrics() const override { return m_metrics; }

 private:
  const engine::display::IFontMetrics& m_metrics;
};

std::unique_ptr<engine::display::SdlDisplay> OpenOffscreen(engine::Context& device, benchmark::State& state) {
  std::string why;
  auto display = engine::display::SdlDisplay::OpenOffscreen(device, 540, 960, why);
  if (!display) state.SkipWithError(("no display: " + why).c_str());
  return display;
}

void BM_DrawFrame(benchmark::State& state) {
  engine::Simulation sim(1);
  engine::ContextScope scope(sim.device(0));
  auto display = OpenOffscreen(sim.device(0), state);
  if (!display) return;
  engine::Mesh line;
  BuildScreen(sim.device(0), static_cast<int>(state.range(0)), line);
  display->DrawFrame();  // texts rendered once, as after the first frame of a screen
  for (auto _ : state) display->DrawFrame();
  state.counters["graphics"] = display->lastFrame().graphics;
  state.counters["texts"] = display->lastFrame().texts;
  state.counters["renderers"] = display->lastFrame().renderers;
  sim.device(0).scene().Clear();
}

void BM_WalkFrame(benchmark::State& state) {
  engine::Simulation sim(1);
  engine::ContextScope scope(sim.device(0));
  std::string why;
  auto fonts = engine::display::TtfFonts::Open(engine::display::kDefaultFontPath, "", why);
  if (!fonts) {
    state.SkipWithError(why.c_str());
    return;
  }
  engine::Mesh line;
  BuildScreen(sim.device(0), static_cast<int>(state.range(0)), line);
  NullPainter painter(*fonts);
  engine::display::FrameDrawer drawer;
  for (auto _ : state) drawer.Draw(sim.device(0), painter, {0, 0, 1080, 1920});
  sim.device(0).scene().Clear();
}

// Arg 0: a mini-game's world alone, under no panel.
BENCHMARK(BM_DrawFrame)->Arg(0)->Arg(60)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkFrame)->Arg(0)->Arg(60)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
