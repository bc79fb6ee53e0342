/*
 * Drives an SDL display on the offscreen driver and checks both directions of its traffic: what
 * the scene and the canvas leave in the captured pixels, and what posted mouse, key, text and
 * close events do to input, UI and the frame loop. The drawing and input tests place objects
 * through the fixture's helpers, run frames with Step, and only then read pixels, counters or
 * journals. Three coordinate systems meet here: window pixels with y down, canvas units at two to
 * a pixel with y up, and world units at 96 pixels each.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/FrameLoop.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/display/SdlDisplay.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/mesh/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/testing/Testing.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::display::SdlDisplay;
namespace ui = engine::ui;

// A 540x1200 window, narrower than 9:16: the device's screen is the 540x960 band from y 120 to
// 1080, the canvas is laid out for 1080x1920 at half scale, and the camera shows 10 units of
// height, 96 pixels each.
constexpr int kWidth = 540, kHeight = 1200, kBandTop = 120, kBandBottom = 1080;
constexpr Color kBackground{0, 0, 0.2f, 1};

// The canvas point of a window pixel.
Vector2 Canvas(int x, int y) { return {(static_cast<float>(x) - 270) * 2, (600 - static_cast<float>(y)) * 2}; }

::testing::AssertionResult Near(Color actual, Color expected) {
  // Allows a channel to be off by three steps of 255, which absorbs rounding in blending; a fourth
  // step fails. Alpha is not compared.
  const auto off = [](float a, float b) { return std::abs(a - b) > 3.5f / 255; };
  if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b))
    return ::testing::AssertionFailure() << "drawn (" << actual.r * 255 << ", " << actual.g * 255 << ", "
                                         << actual.b * 255 << "), expected (" << expected.r * 255 << ", "
                                         << expected.g * 255 << ", " << expected.b * 255 << ")";
  return ::testing::AssertionSuccess();
}

// The constructor opens the display and builds the canvas root, but a fatal gtest assertion cannot
// be used in a constructor, so SetUp is where a failed opening is reported. gtest then skips the
// test body, which may therefore use the display without checking it.
class SdlDisplayTest : public testing_support::DeviceTest {
 protected:
  SdlDisplayTest() {
    // The offscreen driver needs no display, so CI draws exactly what a desktop would.
    display = SdlDisplay::OpenOffscreen(device(), kWidth, kHeight, why);
    GameObject& root = scene().CreateObject("Canvas");
    root.AddComponent<ui::CanvasScaler>();
    canvas = &root.AddComponent<ui::Canvas>();
  }

  void SetUp() override {
    // Without SDL there is no display to test: that is a failure, never a silent skip.
    ASSERT_TRUE(display) << "the display did not open: " << why;
  }

  void TearDown() override {
    // The scene is emptied while the display is still open, and the display closes before the base
    // fixture gives up the device it was opened on.
    scene().Clear();
    display.reset();
  }

  // Makes an object with a RectTransform, directly under the canvas unless a parent is given.
  // Position and size are in canvas units, so a size of 150 covers 75 window pixels. The tests
  // pass the Canvas() point of a pixel to centre a rectangle there, and {0, 0} to centre a child
  // in its parent.
  GameObject& Rect(const std::string& name, Vector2 position, Vector2 size, GameObject* parent = nullptr) {
    GameObject& go = scene().CreateObject(name, &(parent != nullptr ? *parent : canvas->gameObject()).transform());
    auto& rect = go.AddComponent<ui::RectTransform>();
    rect.SetSize(size);
    rect.SetAnchoredPosition(position);
    return go;
  }

  ui::Image& Panel(const std::string& name, Vector2 position, Vector2 size, Color color, GameObject* parent = nullptr) {
    auto& image = Rect(name, position, size, parent).AddComponent<ui::Image>();
    image.SetColor(color);
    return image;
  }

  // Stands 10 units back from z = 0, where the tests put their world objects. With the camera at x
  // and y 0, a world point lands on window pixel (270 + 96x, 600 - 96y); the probes of world
  // objects rest on this.
  GameObject& AddCamera() {
    GameObject& go = scene().CreateObject("Main Camera");
    go.transform().SetPosition({0, 0, -10});
    auto& camera = go.AddComponent<engine::Camera>();
    camera.SetBackgroundColor(kBackground);
    return go;
  }

  // A press and release of the left button at a window pixel, each followed by a frame.
  void Click(Vector2 at) {
    display->PostMouseButton(static_cast<int>(at.x), static_cast<int>(at.y), true);
    Step();
    display->PostMouseButton(static_cast<int>(at.x), static_cast<int>(at.y), false);
    Step();
  }

  // Filled in by the opening when it fails, and printed by SetUp.
  std::string why;
  std::unique_ptr<SdlDisplay> display;
  // Belongs to the scene, so it is valid only until TearDown clears that.
  ui::Canvas* canvas = nullptr;
};

TEST_F(SdlDisplayTest, OpensOnTheOffscreenDriverWithTheBandAsTheDevicesScreen) {
  EXPECT_EQ(display->width(), kWidth);
  EXPECT_EQ(display->height(), kHeight);
  EXPECT_EQ(display->band(), (engine::display::PixelRect{0, kBandTop, kWidth, kBandBottom - kBandTop}));
  EXPECT_EQ(device().application().screenWidth(), 540);
  EXPECT_EQ(device().application().screenHeight(), 960);
  Step();
  // 540 screen pixels for a layout 1080 wide give the scale of one half.
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
}

TEST_F(SdlDisplayTest, DrawsTheSceneAndTheCanvasWhereTheLayoutPutsThem) {
  AddCamera();
  // The 2D scene: a sprite without art and a coloured mesh, under the canvas. The sprite's 100
  // pixels are 100 world units, scaled down to one: 96 window pixels.
  GameObject& balloon = scene().CreateObject("Balloon");
  // Lands on pixel (270 + 1.5 * 96, 600 + 2.5 * 96) = (414, 840), where the probe and the bounds
  // check look for it.
  balloon.transform().SetPosition({1.5f, -2.5f, 0});
  balloon.transform().SetLocalScale({0.01f, 0.01f, 1});
  auto& balloonRenderer = balloon.AddComponent<engine::SpriteRenderer>();
  balloonRenderer.SetSprite(ui::Sprite::Create("Minigames/Balloon", 100, 100));
  engine::Mesh line("Line");
  // In window pixels the strip runs from x 366 to 558, past the right edge at 540, and from y 984
  // to 1032. The probe at (462, 1008) is its middle.
  line.SetVertices({{1, -4.5f, 0}, {1, -4, 0}, {3, -4, 0}, {3, -4.5f, 0}});
  ASSERT_TRUE(line.SetTriangles({0, 1, 2, 0, 2, 3}));
  const Color orange{1, 0.5f, 0, 1};
  ASSERT_TRUE(line.SetColors({orange, orange, orange, orange}));
  GameObject& stroke = scene().CreateObject("Stroke");
  // The filter gets a pointer to the local mesh, which stays in scope through the frame and the
  // capture.
  stroke.AddComponent<engine::MeshFilter>().SetSharedMesh(&line);
  stroke.AddComponent<engine::MeshRenderer>();

  Panel("Red", Canvas(135, 220), {150, 150}, {1, 0, 0, 1});
  Panel("Green", Canvas(405, 220), {150, 150}, {0, 1, 0, 1});
  // Reaches 240 units above the canvas's top edge, into the bar.
  Panel("Tall", {0, 900}, {200, 600}, {1, 0, 1, 1});
  // The mask covers pixels 220 to 320 across and 370 to 470 down, while its child is 300 pixels
  // wide and only 50 high. So x 340 is inside the child but outside the mask, and (240, 380) is
  // inside the mask but above the child, where the mask's own white would show if it were drawn.
  ui::Image& window = Panel("Window", Canvas(270, 420), {200, 200}, Color::White());
  window.gameObject().AddComponent<ui::Mask>().SetShowMaskGraphic(false);
  Panel("Wide", {0, 0}, {600, 100}, {0, 0, 1, 1}, &window.gameObject());
  GameObject& faded = Rect("Faded", Canvas(135, 420), {150, 150});
  faded.AddComponent<ui::CanvasGroup>().SetAlpha(0.5f);
  Panel("Ghost", {0, 0}, {150, 150}, Color::White(), &faded);
  // 100 pixels wide around x 405, so the filled half runs from 355 to 405 and the empty one from
  // there to 455; the probes sit in the middle of each.
  ui::Image& bar = Panel("Bar", Canvas(405, 420), {200, 100}, {1, 1, 0, 1});
  bar.SetType(ui::Image::Type::Filled);
  bar.SetFillMethod(ui::Image::FillMethod::Horizontal);
  bar.SetFillAmount(0.5f);
  // A quarter of a radial fill from the bottom, clockwise: the bottom left quarter.
  ui::Image& dial = Panel("Dial", Canvas(470, 520), {100, 100}, {1, 0.3f, 0.3f, 1});
  // The dial spans 445 to 495 across and 495 to 545 down. Its four probes take one point in each
  // quarter, so a fill that started elsewhere or ran the other way would be caught.
  dial.SetType(ui::Image::Type::Filled);
  dial.SetFillAmount(0.25f);
  // 500 by 200 canvas units are 250 by 100 pixels around (270, 620): x 145 to 395 and y 570 to
  // 670, the very box in which green pixels are counted at the end.
  auto& label = Rect("Label", Canvas(270, 620), {500, 200}).AddComponent<ui::RichTextLabel>();
  label.SetText("<color=#00FF00>GO</color>");
  label.SetFontSize(120);
  label.SetAlignment(ui::TextAnchor::MiddleCenter);
  Step();

  const SdlDisplay::Pixels pixels = display->Capture();
  ASSERT_EQ(pixels.width, kWidth);
  struct Probe {
    const char* what;
    int x, y;
    Color expected;
  };
  // White at half alpha over the background: red and green are 0.5 * 1 + 0.5 * 0 = 0.5, and blue
  // is 0.5 + 0.5 * 0.2 = 0.6.
  const Color faint{0.5f, 0.5f, 0.5f + 0.5f * kBackground.b, 1};
  const std::vector<Probe> probes = {
      {"red image", 135, 220, {1, 0, 0, 1}},
      {"green image", 405, 220, {0, 1, 0, 1}},
      {"the tall image inside the band", 270, kBandTop + 2, {1, 0, 1, 1}},
      {"the masked child inside its mask", 270, 420, {0, 0, 1, 1}},
      {"the masked child outside its mask", 340, 420, kBackground},
      {"the mask's hidden graphic", 240, 380, kBackground},
      {"half alpha from the canvas group", 135, 420, faint},
      {"the filled half of the bar", 380, 420, {1, 1, 0, 1}},
      {"the empty half of the bar", 430, 420, kBackground},
      {"the filled quarter of the dial", 457, 532, {1, 0.3f, 0.3f, 1}},
      {"the empty quarters of the dial", 482, 507, kBackground},
      {"the empty quarters of the dial", 457, 507, kBackground},
      {"the empty quarters of the dial", 482, 532, kBackground},
      {"the sprite placeholder", 414, 840, engine::display::PlaceholderTint("Balloon")},
      {"the line mesh", 462, 1008, orange},
      {"the camera's background", 30, 700, kBackground},
  };
  for (const Probe& p : probes) EXPECT_TRUE(Near(pixels.At(p.x, p.y), p.expected)) << p.what;
  // The drawer tells where it drew the sprite: its 96 pixels around (414, 840).
  const auto& drawn = display->lastDrawn();
  // Looked up by its renderer, so the test does not depend on the order in which things were
  // drawn.
  const auto sprite =
      std::find_if(drawn.begin(), drawn.end(), [&](const auto& d) { return d.renderer == &balloonRenderer; });
  ASSERT_NE(sprite, drawn.end());
  EXPECT_NEAR(sprite->bounds.x, 366, 1);
  EXPECT_NEAR(sprite->bounds.y, 792, 1);
  EXPECT_NEAR(sprite->bounds.w, 96, 1);
  EXPECT_NEAR(sprite->bounds.h, 96, 1);

  // Nothing is drawn on the bars, though the tall image reaches into the top one.
  int lit = 0;
  for (int y = 0; y < kHeight; ++y) {
    if (y >= kBandTop && y < kBandBottom) continue;
    for (int x = 0; x < kWidth; ++x) {
      const Color c = pixels.At(x, y);
      // Bars must be exactly black: unlike Near, this allows no tolerance, so even the camera's
      // dark blue would count as lit.
      lit += c.r + c.g + c.b > 0 ? 1 : 0;
    }
  }
  EXPECT_EQ(lit, 0);

  // The label's green glyphs lie inside its rectangle and nowhere else around it.
  auto green = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Color c = pixels.At(x, y);
        // The limits are loose enough to count the softened edges of glyphs too, where green is
        // mixed with the dark blue behind it.
        n += c.g > 0.6f && c.r < 0.3f && c.b < 0.4f ? 1 : 0;
      }
    return n;
  };
  EXPECT_GT(green(145, 570, 395, 670), 200);
  // Strips of 70 rows across the whole window, right above and below the label's box. The upper
  // one also holds part of the dial, whose red keeps it out of the count.
  EXPECT_EQ(green(0, 500, kWidth, 570) + green(0, 670, kWidth, 740), 0);
  EXPECT_GT(display->lastFrame().texts, 0);
}

// A world sprite is as many world units wide as it has pixels, times its object's scale, and an
// art-less sprite that carries a colour of its own is drawn in it rather than in its name's.
TEST_F(SdlDisplayTest, AWorldSpriteTakesItsSizeFromItsPixelsAndItsOwnPlaceholderColour) {
  AddCamera();
  GameObject& piece = scene().CreateObject("Piece");
  piece.transform().SetPosition({-1.5f, -2.5f, 0});
  // 2 by 4 pixels times these scales make one unit each way. The unequal factors would show up a
  // swap of width and height.
  piece.transform().SetLocalScale({0.5f, 0.25f, 1});
  auto sprite = ui::Sprite::Create("Minigames/Piece", 2, 4);
  const Color red = Color::FromBytes(232, 62, 62);
  sprite->SetPlaceholderColor(red);
  auto& renderer = piece.AddComponent<engine::SpriteRenderer>();
  renderer.SetSprite(sprite);
  Step();

  const SdlDisplay::Pixels pixels = display->Capture();
  EXPECT_TRUE(Near(pixels.At(126, 840), red));
  // One entry only: the camera and the empty canvas add none.
  ASSERT_EQ(display->lastDrawn().size(), 1u);
  EXPECT_EQ(display->lastDrawn().front().renderer, &renderer);
  // One unit each way: 96 window pixels around (126, 840).
  const auto bounds = display->lastDrawn().front().bounds;
  EXPECT_NEAR(bounds.x, 78, 1);
  EXPECT_NEAR(bounds.y, 792, 1);
  EXPECT_NEAR(bounds.w, 96, 1);
  EXPECT_NEAR(bounds.h, 96, 1);
}

TEST_F(SdlDisplayTest, AnEffectThatStopsEmittingIsNoLongerDrawn) {
  AddCamera();
  auto effect = [&](const char* name, engine::Vector3 at) -> engine::ParticleSystem& {
    GameObject& go = scene().CreateObject(name);
    go.transform().SetPosition(at);
    auto& ps = go.AddComponent<engine::ParticleSystem>();
    ps.SetStartColor({1, 1, 1, 1});
    return ps;
  };
  effect("Emitting", {1.5f, -2.5f, 0});
  engine::ParticleSystem& quiet = effect("Quiet", {-1.5f, -2.5f, 0});
  // Emission is turned off without stopping the effect, which still counts as playing at the end.
  // What is drawn thus depends on emission and not on the playing state alone.
  quiet.SetEmissionEnabled(false);
  Step();
  const SdlDisplay::Pixels pixels = display->Capture();
  // It is enough that the pixel differs from the background; the exact look of the sparkle is left
  // open.
  EXPECT_FALSE(Near(pixels.At(414, 840), kBackground)) << "the emitting effect's sparkle";
  EXPECT_TRUE(Near(pixels.At(126, 840), kBackground)) << "the effect that does not emit";
  EXPECT_TRUE(quiet.isPlaying());
}

TEST_F(SdlDisplayTest, AClickOfTheMouseGoesThroughInputAndTheEventSystemToTheButton) {
  // 75 pixels square around (135, 820), so the later click at x 405 misses it by far. The one at y
  // 40 shares its column but lies above the band, which begins at 120.
  ui::Image& image = Panel("Play", Canvas(135, 820), {150, 150}, {0, 1, 1, 1});
  int clicks = 0;
  image.gameObject().AddComponent<ui::Button>().onClick().Add([&] { ++clicks; });
  Step();

  Click({135, 820});
  EXPECT_EQ(clicks, 1);
  // The bars are not part of the screen: a press there touches nothing.
  Click({135, 40});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(engine::Input::Current().touchCount(), 0);
  // Elsewhere on the screen, away from the button, nothing is clicked either.
  Click({405, 820});
  EXPECT_EQ(clicks, 1);
}

TEST_F(SdlDisplayTest, APressDragAndReleaseIsOneTouchWithItsPhases) {
  auto& events = Rect("Card", Canvas(270, 600), {300, 300}).AddComponent<ui::PointerEvents>();
  events.gameObject().AddComponent<ui::Image>();
  std::vector<std::string> journal;
  events.onPointerDown().Add([&](ui::PointerEventData&) { journal.push_back("down"); });
  events.onBeginDrag().Add([&](ui::PointerEventData&) { journal.push_back("begin drag"); });
  events.onDrag().Add([&](ui::PointerEventData& e) { journal.push_back("drag " + std::to_string(int(e.delta.x))); });
  events.onEndDrag().Add([&](ui::PointerEventData&) { journal.push_back("end drag"); });
  events.onPointerUp().Add([&](ui::PointerEventData&) { journal.push_back("up"); });
  std::vector<engine::TouchPhase> phases;
  // Notes the phase of finger 0 once in each frame's input phase, so the list has one entry for
  // each frame in which the touch exists.
  device().AddFrameStep(engine::FramePhase::Input, [&] {
    for (const engine::Touch& t : engine::Input::Current().touches())
      if (t.fingerId == 0) phases.push_back(t.phase);
  });
  Step();

  display->PostMouseButton(270, 600, true);
  Step();
  display->PostMouseMotion(300, 600);
  Step();
  display->PostMouseMotion(330, 600);
  // Posted together with the last motion, yet the release is seen one frame later: the touch is
  // Moved in one frame and Ended in the next. That is why two steps follow.
  display->PostMouseButton(330, 600, false);
  Step(2);
  using P = engine::TouchPhase;
  EXPECT_EQ(phases, (std::vector<P>{P::Began, P::Moved, P::Moved, P::Ended}));
  // Each delta is the way since the previous event in window pixels, 300 - 270 and then 330 - 300,
  // neither the total nor canvas units. The release is reported before the end of the drag.
  EXPECT_EQ(journal, (std::vector<std::string>{"down", "begin drag", "drag 30", "drag 30", "up", "end drag"}));
}

TEST_F(SdlDisplayTest, TheKeyboardTypesIntoTheFocusedFieldAndEscapeIsTheBackButton) {
  ui::Image& box = Panel("Name", Canvas(270, 600), {600, 120}, Color::White());
  auto& field = box.gameObject().AddComponent<ui::InputField>();
  auto& shown = Rect("Text", {0, 0}, {580, 100}, &box.gameObject()).AddComponent<ui::Text>();
  field.SetTextComponent(&shown);
  std::vector<std::string> ended;
  field.onEndEdit().Add([&](const std::string& text) { ended.push_back(text); });
  int backs = 0;
  device().application().onBackButton().Add([&] { ++backs; });
  Step();

  // Typing before any field has the focus goes nowhere.
  display->PostText("lost");
  Step();
  Click({270, 600});
  // Fatal, because without the focus the rest of the typing would go nowhere and the later checks
  // would say little.
  ASSERT_TRUE(field.isFocused());
  display->PostText("Mo");
  display->PostText("e");
  Step();
  display->PostKey(SdlDisplay::Key::Backspace, true);
  display->PostKey(SdlDisplay::Key::Backspace, false);
  // Queued behind the backspace and applied in that order: "Moe" becomes "Mo" and then "Mox". Had
  // the text overtaken the key, the result would be "Moe" again.
  display->PostText("x");
  Step(3);
  EXPECT_EQ(field.text(), "Mox");
  EXPECT_EQ(shown.text(), "Mox");
  display->PostKey(SdlDisplay::Key::Return, true);
  display->PostKey(SdlDisplay::Key::Return, false);
  Step(2);
  EXPECT_FALSE(field.isFocused());
  // Return ends the edit once, with the final text; the keystrokes before it raise no such event.
  EXPECT_EQ(ended, (std::vector<std::string>{"Mox"}));

  display->PostKey(SdlDisplay::Key::Escape, true);
  Step();
  // Read in the frame of the press, before the release is posted.
  EXPECT_TRUE(engine::Input::Current().GetKeyDown(engine::KeyCode::Escape));
  display->PostKey(SdlDisplay::Key::Escape, false);
  Step();
  EXPECT_EQ(backs, 1);
}

TEST_F(SdlDisplayTest, ClosingTheWindowEndsTheFrameLoop) {
  display->PostClose();
  engine::FrameLoopOptions options;
  // A bound in case the close goes unnoticed: the loop would still end, but not with the single
  // frame expected below.
  options.maxFrames = 1000;
  options.paced = false;
  EXPECT_EQ(engine::RunFrameLoop(device(), options), 1);
  EXPECT_TRUE(display->closed());
  EXPECT_TRUE(device().application().quitRequested());
}

TEST_F(SdlDisplayTest, TextsAreMeasuredWithTheFontTheyAreDrawnWith) {
  // The rectangle is far wider than either text, and the widths are read straight after each
  // change, with no frame between.
  auto& text = Rect("Label", {0, 0}, {2000, 100}).AddComponent<ui::Text>();
  text.SetFontSize(40);
  text.SetText("iiii");
  const float narrow = text.preferredWidth();
  text.SetText("WWWW");
  const float wide = text.preferredWidth();
  // The headless estimate gives every glyph the same width; a real font does not.
  EXPECT_GT(narrow, 0);
  // Both texts have four characters, so an estimate by count would make them equal and fail here.
  EXPECT_GT(wide, narrow * 2);
}

TEST_F(SdlDisplayTest, AResizedWindowGivesTheDeviceItsNewScreen) {
  // 800x600 is wider than 9:16, so the band is the whole window. Back at 540x1200 the bars return,
  // and the device gets the 960 rows of the band rather than the window's 1200.
  display->Resize(800, 600);
  Step();
  EXPECT_EQ(display->band(), (engine::display::PixelRect{0, 0, 800, 600}));
  EXPECT_EQ(device().application().screenWidth(), 800);
  EXPECT_EQ(device().application().screenHeight(), 600);
  display->Resize(540, 1200);
  Step();
  EXPECT_EQ(device().application().screenHeight(), 960);
}

}  // namespace

namespace {

TEST(SdlDisplayDriverTest, TheAppsWindowRefusesTheDriversThatShowNothing) {
  // The last argument overwrites a driver chosen by the environment, so the test asks for the same
  // one on every machine.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  engine::Simulation sim(1);
  engine::display::DisplayOptions options;
  options.visibleOnly = true;
  std::string why;
  EXPECT_EQ(SdlDisplay::Open(sim.device(0), options, why), nullptr);
  EXPECT_NE(why.find("offscreen"), std::string::npos) << why;
  // The refused opening leaves the device's screen as the simulation made it.
  EXPECT_EQ(sim.device(0).application().screenHeight(), 1920);
}

}  // namespace
