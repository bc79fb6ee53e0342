#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/display/FrameDrawer.h"
#include "engine/display/Letterbox.h"
#include "engine/display/TtfFonts.h"
#include "engine/input/Input.h"

namespace engine {
class Context;
}

namespace engine::display {

struct DisplayOptions {
  std::string title = "Merryvale";
  // The window's size in pixels: portrait, half the 1080x1920 reference by default.
  int width = 540;
  int height = 960;
  // SDL's software renderer instead of the first accelerated one (tests and benchmarks).
  bool softwareRenderer = false;
  bool hidden = false;
  // Refuses SDL's drivers that show nothing (offscreen, dummy), which SDL falls back to when it
  // finds no display: the app then runs headless instead of drawing for nobody.
  bool visibleOnly = false;
  std::string fontPath = kDefaultFontPath;
  std::string boldFontPath = kDefaultBoldFontPath;
};

// The device's window, through SDL2 and SDL_ttf: the platform piece under the game, which never
// calls it. Once open it takes part in every Context::Frame of its device: in the input phase it
// turns the window's events into the raw input the engine already takes (a left-button press,
// drag and release as one touch with its phases; typed text, Enter and Backspace for the focused
// input field; Escape as the back button; closing the window as a quit request), and last in
// the render phase it draws the frame. The device's screen is the window, or its 9:16 band when
// the window is narrower; it uses the fonts' real metrics for its texts from then on. SDL has one
// event queue per process, so one display per process reads it.
class SdlDisplay {
 public:
  // Null, with the reason, when SDL has no video here or the font cannot be read.
  static std::unique_ptr<SdlDisplay> Open(Context& device, const DisplayOptions& options, std::string& why);
  // A hidden window of that size on SDL's offscreen driver with the software renderer: it draws
  // exactly what a desktop would, with no display at all (tests, benchmarks).
  static std::unique_ptr<SdlDisplay> OpenOffscreen(Context& device, int width, int height, std::string& why);
  ~SdlDisplay();
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  // The window's drawable size and the band the device's screen fills, in pixels.
  int width() const;
  int height() const;
  PixelRect band() const { return m_band; }
  bool closed() const { return m_bClosed; }
  const FrameDrawer::Stats& lastFrame() const { return m_drawer.stats(); }
  const std::vector<FrameDrawer::DrawnRenderer>& lastDrawn() const { return m_drawer.drawnRenderers(); }

  // The window's pixels, row by row from the top.
  struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    Color At(int x, int y) const;
  };
  // Draws the device's frame as it stands and reads it back before showing it.
  Pixels Capture();
  // Draws and shows the frame now (the render step does this every frame).
  void DrawFrame();

  // Events for SDL's queue as the window system would send them (window pixels), for tests and
  // tools: they reach the device through the same step as real ones, at its next frame.
  enum class Key { Return, Backspace, Escape, Space };
  void PostMouseButton(int x, int y, bool down);
  void PostMouseMotion(int x, int y);
  void PostKey(Key key, bool down);
  void PostText(const std::string& utf8);
  void PostClose();
  // Changes the window's size as a user dragging its border would.
  void Resize(int width, int height);

 private:
  struct Impl;
  explicit SdlDisplay(Context& device);
  void PumpEvents();
  void HandleEvent(const void* event);
  void UpdateScreen();
  void UpdateTextInput();
  Vector2 ToScreen(int windowX, int windowY) const;
  void Draw(bool present);

  Context& m_device;
  std::unique_ptr<Impl> m;
  FrameDrawer m_drawer;
  PixelRect m_band;
  EventToken m_inputStep;
  EventToken m_drawStep;
  bool m_bTouching = false;
  bool m_bClosed = false;
  bool m_bTextInput = false;
};

}  // namespace engine::display
