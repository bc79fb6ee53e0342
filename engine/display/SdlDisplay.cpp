/*
 * Shows a device's frames in an SDL window and feeds the window's mouse, key and text events to
 * the device. Open starts SDL, the fonts, the window and the renderer in that order, then
 * registers two frame steps: one pumps events, the other updates text input and draws. Input and
 * drawing share one band, which UpdateScreen works out from the output size, so touches land where
 * things are drawn. The Post methods queue SDL events that take the same path as real ones.
 */
#include "engine/display/SdlDisplay.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "engine/Context.h"
#include "engine/Log.h"
#include "engine/display/FontTextMeasurer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"

namespace engine::display {

namespace {

// A rendered text stays while it was drawn within this many frames; at most this many stay.
constexpr std::uint64_t kTextFrames = 120;
constexpr std::size_t kMaxTexts = 4096;

// Clamps first, so a colour beyond 0 to 1 cannot wrap round in the byte; 0.5 gives 127.5, which
// rounds to 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// The frame drawer's painter on an SDL renderer: triangles through SDL_RenderGeometry (plain
// rectangles through the faster fill), texts rendered white once and tinted when drawn.
class SdlPainter final : public IPainter {
 public:
  SdlPainter(SDL_Renderer* renderer, std::shared_ptr<TtfFonts> fonts)
      : m_renderer(renderer), m_fonts(std::move(fonts)) {}
  // Zero drops every text. The renderer must still exist here, because the textures belong to it.
  ~SdlPainter() override { DropTexts(0); }

  void SetClip(const PixelRect& clip) override {
    // An empty clip still goes in as a rectangle of no size, since a null one would switch
    // clipping off.
    const SDL_Rect r{clip.x, clip.y, std::max(clip.w, 0), std::max(clip.h, 0)};
    SDL_RenderSetClipRect(m_renderer, &r);
  }

  void FillTriangles(std::span<const Vertex> vertices, std::span<const int> indices) override {
    if (FillIfRectangle(vertices, indices)) return;
    // The two buffers are members so that their memory is reused from one call to the next.
    m_vertices.clear();
    for (const Vertex& v : vertices) m_vertices.push_back({{v.position.x, v.position.y}, ToSdl(v.color), {0, 0}});
    m_indices.assign(indices.begin(), indices.end());
    SDL_RenderGeometry(m_renderer, nullptr, m_vertices.data(), static_cast<int>(m_vertices.size()), m_indices.data(),
                       static_cast<int>(m_indices.size()));
  }

  void DrawText(std::string_view utf8, Vector2 topLeft, float pixelSize, bool bold, bool italic, Color color) override {
    if (utf8.empty() || color.a <= 0) return;
    const int px = TtfFonts::PixelSize(pixelSize);
    const Text* text = Find(utf8, px, bold, italic);
    if (text == nullptr || text->texture == nullptr) return;
    const SDL_Color c = ToSdl(color);
    SDL_SetTextureColorMod(text->texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(text->texture, c.a);
    // The face has a whole pixel size, so the texture is stretched to the exact size asked for:
    // 30.5 asked of a 30 pixel face scales by about 1.017.
    const float scale = pixelSize / static_cast<float>(px);
    const SDL_FRect at{topLeft.x, topLeft.y, static_cast<float>(text->w) * scale, static_cast<float>(text->h) * scale};
    SDL_RenderCopyF(m_renderer, text->texture, nullptr, &at);
  }

  const IFontMetrics& metrics() const override { return *m_fonts; }

  // Ends a frame and drops what has not been drawn lately. A text last drawn in frame 1 goes when
  // the counter reaches 122, as 122 - 120 = 2 is then the oldest frame kept.
  void EndFrame() {
    ++m_frame;
    if (m_frame > kTextFrames) DropTexts(m_frame - kTextFrames);
  }

 private:
  struct Text {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    std::uint64_t usedIn = 0;
  };

  // One colour and the corners of an upright rectangle, as FillQuad gives them.
  bool FillIfRectangle(std::span<const Vertex> v, std::span<const int> indices) {
    // Only this exact order of indices makes the two triangles cover the corners as bottom left,
    // top left, top right, bottom right, which the code below relies on.
    if (v.size() != 4 || indices.size() != 6 || indices[0] != 0 || indices[1] != 1 || indices[2] != 2 ||
        indices[3] != 0 || indices[4] != 2 || indices[5] != 3)
      return false;
    if (!(v[0].color == v[1].color && v[0].color == v[2].color && v[0].color == v[3].color)) return false;
    const Vector2 bl = v[0].position, tl = v[1].position, tr = v[2].position, br = v[3].position;
    // A rotated or skewed quad fails here and goes through SDL_RenderGeometry instead.
    if (bl.x != tl.x || tr.x != br.x || tl.y != tr.y || bl.y != br.y) return false;
    // The minimum and the absolute size let a mirrored quad pass too. Corners (10,50), (10,20),
    // (40,20), (40,50) give x 10, y 20 and a size of 30x30.
    const SDL_FRect r{std::min(bl.x, tr.x), std::min(bl.y, tr.y), std::abs(tr.x - bl.x), std::abs(bl.y - tr.y)};
    const SDL_Color c = ToSdl(v[0].color);
    SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(m_renderer, &r);
    return true;
  }

  // Gives the cached texture of a text, rendering it on first use. A text that could not be
  // rendered is cached as well, with a null texture, so it is not tried again on each draw; the
  // caller has to check for that.
  const Text* Find(std::string_view utf8, int px, bool bold, bool italic) {
    std::string key(utf8);
    // The zero byte keeps text and style apart. Without it, "1" in plain 24 (96) and "19" in
    // italic 1 (6) would both have the key "196".
    key += '\0';
    key += std::to_string(px * 4 + (bold ? 1 : 0) + (italic ? 2 : 0));
    auto it = m_texts.find(key);
    if (it == m_texts.end()) {
      // Passing the current frame keeps the texts already drawn in it and drops the rest.
      if (m_texts.size() >= kMaxTexts) DropTexts(m_frame);
      Text text;
      if (auto* face = static_cast<TTF_Font*>(m_fonts->Face(px, bold, italic))) {
        // The view need not end in a zero byte, which SDL_ttf needs, hence the copy.
        const std::string s(utf8);
        if (SDL_Surface* surface = TTF_RenderUTF8_Blended(face, s.c_str(), SDL_Color{255, 255, 255, 255})) {
          text.texture = SDL_CreateTextureFromSurface(m_renderer, surface);
          text.w = surface->w;
          text.h = surface->h;
          SDL_FreeSurface(surface);
          // A copied texture blends by its own mode, not by the renderer's draw mode, so it is set
          // here once.
          if (text.texture != nullptr) SDL_SetTextureBlendMode(text.texture, SDL_BLENDMODE_BLEND);
        }
      }
      it = m_texts.emplace(std::move(key), text).first;
    }
    it->second.usedIn = m_frame;
    return &it->second;
  }

  // Drops the texts last drawn before that frame.
  void DropTexts(std::uint64_t before) {
    // The test also destroys the texture of each entry it lets go, as Text does not free it by
    // itself.
    std::erase_if(m_texts, [&](auto& entry) {
      if (before != 0 && entry.second.usedIn >= before) return false;
      if (entry.second.texture != nullptr) SDL_DestroyTexture(entry.second.texture);
      return true;
    });
  }

  SDL_Renderer* m_renderer;
  std::shared_ptr<TtfFonts> m_fonts;
  std::unordered_map<std::string, Text> m_texts;
  std::vector<SDL_Vertex> m_vertices;
  std::vector<int> m_indices;
  // Starts at 1 so that passing the current frame to DropTexts cannot mean "drop everything",
  // which is what 0 stands for.
  std::uint64_t m_frame = 1;
};

// Only keys with a meaning of their own are told apart; typed characters arrive separately as
// SDL_TEXTINPUT.
KeyCode ToKeyCode(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::Return;
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_ESCAPE:
    // Android's back button counts as Escape, which HandleEvent also passes on as a press of the
    // back button.
    case SDLK_AC_BACK:
      return KeyCode::Escape;
    case SDLK_SPACE:
      return KeyCode::Space;
    default:
      return KeyCode::Other;
  }
}

}  // namespace

// Holds the SDL objects and takes them down in reverse order of their making. Each member may
// still be unset, because Open can give up halfway.
struct SdlDisplay::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::shared_ptr<TtfFonts> fonts;
  std::unique_ptr<SdlPainter> painter;
  bool videoStarted = false;

  ~Impl() {
    // The painter destroys its textures, so it has to go before the renderer that owns them.
    painter.reset();
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last user of SDL lets it free everything it holds.
    if (videoStarted && SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
};

SdlDisplay::SdlDisplay(Context& device) : m_device(device), m(std::make_unique<Impl>()) {}

std::unique_ptr<SdlDisplay> SdlDisplay::OpenOffscreen(Context& device, int width, int height, std::string& why) {
  // SDL picks its driver when video starts, so this has to be set before Open.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  DisplayOptions options;
  options.width = width;
  options.height = height;
  options.softwareRenderer = true;
  options.hidden = true;
  return Open(device, options, why);
}

// Returns null when any stage fails; the half-built display is then destroyed, and Impl releases
// whatever was started.
std::unique_ptr<SdlDisplay> SdlDisplay::Open(Context& device, const DisplayOptions& options, std::string& why) {
  std::unique_ptr<SdlDisplay> display(new SdlDisplay(device));
  Impl& impl = *display->m;
  // Ctrl-C and SIGTERM stay with the app's own stop handling.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = std::string("SDL has no video here: ") + SDL_GetError();
    return nullptr;
  }
  // Set straight after the start, so that each later return is matched by one SDL_QuitSubSystem.
  impl.videoStarted = true;
  const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  // SDL can start on a driver that shows nothing, so a successful start alone does not prove there
  // is a screen to see.
  if (options.visibleOnly && (driver == "offscreen" || driver == "dummy" || driver == "evdev")) {
    why = "no display reached: SDL could start only its '" + driver + "' video driver";
    return nullptr;
  }
  impl.fonts = TtfFonts::Open(options.fontPath, options.boldFontPath, why);
  if (!impl.fonts) return nullptr;
  const Uint32 flags =
      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  impl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 std::max(options.width, 1), std::max(options.height, 1), flags);
  if (impl.window == nullptr) {
    why = std::string("SDL cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  if (!options.softwareRenderer) impl.renderer = SDL_CreateRenderer(impl.window, -1, SDL_RENDERER_ACCELERATED);
  // Reached without a renderer either because software was asked for or because the accelerated
  // one failed.
  if (impl.renderer == nullptr) {
    // Software all the way: SDL would otherwise show the window's pixels through an OpenGL
    // texture, loading a GL driver for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    impl.renderer = SDL_CreateRenderer(impl.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (impl.renderer == nullptr) {
    why = std::string("SDL has no renderer for the window: ") + SDL_GetError();
    return nullptr;
  }
  // Fills and untextured triangles take their blending from this renderer state.
  SDL_SetRenderDrawBlendMode(impl.renderer, SDL_BLENDMODE_BLEND);
  impl.painter = std::make_unique<SdlPainter>(impl.renderer, impl.fonts);
  // Typed text arrives only while an input field has the focus.
  SDL_StopTextInput();

  // The frame steps keep this plain pointer. It stays valid when the unique_ptr is moved, and the
  // destructor removes the steps before the object goes.
  SdlDisplay* self = display.get();
  self->UpdateScreen();
  {
    ContextScope scope(device);
    // The measurer shares the painter's fonts, so layout and drawing agree on the size of a text.
    ui::SetTextMeasurer(std::make_unique<FontTextMeasurer>(impl.fonts));
  }
  self->m_inputStep = device.AddFrameStep(
      FramePhase::Input, [self] { self->PumpEvents(); }, StepRank::WindowEvents);
  self->m_drawStep = device.AddFrameStep(
      FramePhase::Render,
      [self] {
        // Runs in the render step, so it sees the focus as the earlier phases of the frame left
        // it.
        self->UpdateTextInput();
        self->Draw(true);
      },
      StepRank::Draw);
  return display;
}

// The device must still exist here. This body runs before Impl is destroyed, so SDL is still up
// when text input is stopped.
SdlDisplay::~SdlDisplay() {
  m_device.RemoveFrameStep(FramePhase::Input, m_inputStep);
  m_device.RemoveFrameStep(FramePhase::Render, m_drawStep);
  if (m_bTextInput) SDL_StopTextInput();
}

// Counts the renderer's output pixels, which on a HiDPI screen are more than the window's points.
int SdlDisplay::width() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(m->renderer, &w, &h);
  return w;
}

int SdlDisplay::height() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(m->renderer, &w, &h);
  return h;
}

// Fits the band to the current output and tells the application only when its size differs, so
// calling this several times a frame costs little.
void SdlDisplay::UpdateScreen() {
  m_band = ScreenBand(width(), height());
  Application& app = m_device.application();
  if (app.screenWidth() != m_band.w || app.screenHeight() != m_band.h) app.SetScreenSize(m_band.w, m_band.h);
}

// Turns a window point into a screen position with its origin at the band's bottom left and y up.
// Take a 540x1200 window with 1080x2400 output, whose band starts at y 240 and is 1920 high: point
// (270, 600) becomes pixel (540, 1200), then x 540 and y 2160 - 1200 = 960, the middle of the
// screen.
Vector2 SdlDisplay::ToScreen(int windowX, int windowY) const {
  // Window coordinates are points; the renderer's output may have more pixels (a HiDPI screen).
  int ww = 1, wh = 1;
  SDL_GetWindowSize(m->window, &ww, &wh);
  const float sx = static_cast<float>(width()) / static_cast<float>(std::max(ww, 1));
  const float sy = static_cast<float>(height()) / static_cast<float>(std::max(wh, 1));
  const float px = static_cast<float>(windowX) * sx, py = static_cast<float>(windowY) * sy;
  return {px - static_cast<float>(m_band.x), static_cast<float>(m_band.y + m_band.h) - py};
}

void SdlDisplay::PumpEvents() {
  // Comes first so that the events below are placed with the band of the window's present size.
  UpdateScreen();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) HandleEvent(&event);
}

void SdlDisplay::HandleEvent(const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  // Input::Current depends on the context in force, so the scope covers the lookup; the reference
  // is used after it ends.
  Input& input = [&]() -> Input& {
    ContextScope scope(m_device);
    return Input::Current();
  }();
  const Uint32 id = SDL_GetWindowID(m->window);
  switch (e.type) {
    case SDL_QUIT:
      m_bClosed = true;
      m_device.application().RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != id) break;
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        m_bClosed = true;
        m_device.application().RequestQuit();
      } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // Events later in the same queue are then placed with the new band.
        UpdateScreen();
      }
      break;
    case SDL_MOUSEBUTTONDOWN: {
      if (e.button.windowID != id || e.button.button != SDL_BUTTON_LEFT || m_bTouching) break;
      const Vector2 at = ToScreen(e.button.x, e.button.y);
      // A press on the bars beside the game's screen touches nothing.
      if (at.x < 0 || at.y < 0 || at.x >= static_cast<float>(m_band.w) || at.y >= static_cast<float>(m_band.h)) break;
      m_bTouching = true;
      input.TouchDown(0, at);
      break;
    }
    case SDL_MOUSEMOTION:
      // Moves are not held to the band, so a drag beyond it gives positions below zero or past the
      // screen's size.
      if (e.motion.windowID == id && m_bTouching) input.TouchMove(0, ToScreen(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.windowID != id || e.button.button != SDL_BUTTON_LEFT || !m_bTouching) break;
      // A release counts wherever it happens, so a press that was dragged onto the bars still
      // ends.
      m_bTouching = false;
      input.TouchUp(0, ToScreen(e.button.x, e.button.y));
      break;
    case SDL_TEXTINPUT:
      if (e.text.windowID == id) input.TypeText(e.text.text);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Repeats are left out, so a key held down gives one KeyDown until it is released.
      if (e.key.windowID != id || e.key.repeat != 0) break;
      const KeyCode key = ToKeyCode(e.key.keysym.sym);
      if (e.type == SDL_KEYDOWN) {
        input.KeyDown(key);
        if (key == KeyCode::Escape) m_device.application().PressBackButton();
      } else {
        input.KeyUp(key);
      }
      break;
    }
    default:
      break;
  }
}

// Switches SDL's text input to match whether a field has the focus. It calls SDL only on a change;
// no event system counts as no focus.
void SdlDisplay::UpdateTextInput() {
  const ui::EventSystem* events = m_device.registry().Find<ui::EventSystem>();
  const ui::InputField* field = events != nullptr ? events->focusedInputField() : nullptr;
  if ((field != nullptr) == m_bTextInput) return;
  m_bTextInput = field != nullptr;
  if (m_bTextInput) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

void SdlDisplay::Draw(bool present) {
  // The window may have changed size since the input step.
  UpdateScreen();
  SDL_SetRenderDrawBlendMode(m->renderer, SDL_BLENDMODE_BLEND);
  SDL_RenderSetClipRect(m->renderer, nullptr);
  SDL_SetRenderDrawColor(m->renderer, 0, 0, 0, 255);
  // Clears the whole output, not just the band, which is what makes the bars black.
  SDL_RenderClear(m->renderer);
  m_drawer.Draw(m_device, *m->painter, m_band);
  // Lifts the last clip the drawer set, so that it does not outlast the frame.
  SDL_RenderSetClipRect(m->renderer, nullptr);
  // Comes after the drawing, so that the texts of this frame are marked as used before old ones
  // are dropped.
  m->painter->EndFrame();
  if (present) SDL_RenderPresent(m->renderer);
}

void SdlDisplay::DrawFrame() { Draw(true); }

// Draws a fresh frame and returns its pixels, which come back empty if reading fails. The read
// comes before the present, because the back buffer's content is not defined afterwards.
SdlDisplay::Pixels SdlDisplay::Capture() {
  Draw(false);
  Pixels pixels;
  pixels.width = width();
  pixels.height = height();
  pixels.rgba.resize(static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height) * 4);
  // RGBA32 means the bytes lie in the order red, green, blue, alpha on any machine, which At
  // relies on.
  if (SDL_RenderReadPixels(m->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.rgba.data(), pixels.width * 4) != 0) {
    ContextScope scope(m_device);
    LogError(std::string("display: the window's pixels could not be read: ") + SDL_GetError());
    pixels = {};
  }
  SDL_RenderPresent(m->renderer);
  return pixels;
}

Color SdlDisplay::Pixels::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
  // Four bytes a pixel, row by row: in a picture 1080 wide, (2, 1) starts at (1080 + 2) * 4 =
  // 4328.
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return Color::FromBytes(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
}

// Takes window points, as a real mouse event does. The event only waits in SDL's queue; it acts
// when PumpEvents next runs.
void SdlDisplay::PostMouseButton(int x, int y, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  // HandleEvent skips events with another window's id, so each Post method fills it in.
  e.button.windowID = SDL_GetWindowID(m->window);
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

void SdlDisplay::PostMouseMotion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(m->window);
  // Reflects the touches handled so far, so a press still in the queue does not show here;
  // HandleEvent does not read it.
  e.motion.state = m_bTouching ? SDL_BUTTON_LMASK : 0;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

void SdlDisplay::PostKey(Key key, bool down) {
  // Indexed by the value of Key, so the order here has to follow that enum.
  static constexpr SDL_Keycode kKeys[] = {SDLK_RETURN, SDLK_BACKSPACE, SDLK_ESCAPE, SDLK_SPACE};
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(m->window);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = kKeys[static_cast<int>(key)];
  e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
  SDL_PushEvent(&e);
}

void SdlDisplay::PostText(const std::string& utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = SDL_GetWindowID(m->window);
  // The event holds its text in a fixed array, 32 bytes in SDL 2, so one post carries at most 31
  // bytes and the closing zero.
  SDL_strlcpy(e.text.text, utf8.c_str(), sizeof(e.text.text));
  SDL_PushEvent(&e);
}

// Asks for the same quit as a person closing the window, once the event is pumped.
void SdlDisplay::PostClose() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(m->window);
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
}

// Sizes are in window points and at least 1; the band follows at the next UpdateScreen.
void SdlDisplay::Resize(int width, int height) {
  SDL_SetWindowSize(m->window, std::max(width, 1), std::max(height, 1));
}

}  // namespace engine::display
