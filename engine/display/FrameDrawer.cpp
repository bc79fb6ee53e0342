/*
 * Paints one frame of a device into a band of the window: world renderers and particle effects
 * first, then the UI graphics in canvas order, as coloured quads, meshes and text. Draw builds a
 * Frame that both passes share; it turns screen positions with y up into window pixels with y
 * down, caches clip rectangles and logs the coloured rectangles drawn. Text without a given colour
 * picks its ink from that log, so what lies behind a text must be noted before the text is drawn.
 * Text layouts are kept from frame to frame as long as they are drawn.
 */
#include "engine/display/FrameDrawer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/input/Camera.h"
#include "engine/mesh/Mesh.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::display {

namespace {

constexpr float kPi = 3.14159265358979f;

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// Scales the alpha the colour already has instead of replacing it: 0.9 given 0.5 ends at 0.45.
Color WithAlpha(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

// Hue runs from 0 to 1 over six sectors, and the remainder wraps a hue of 1 back to the first. It
// must not be negative, since the sector indexes the table. Hue 0.5 with saturation 0.35 and value
// 0.95 falls in sector 3 with f = 0, which gives (0.6175, 0.95, 0.95).
Color FromHsv(float hue, float saturation, float value) {
  const float h = hue * 6;
  const int sector = static_cast<int>(h) % 6;
  const float f = h - std::floor(h);
  const float p = value * (1 - saturation), q = value * (1 - saturation * f), t = value * (1 - saturation * (1 - f));
  const std::array<Color, 6> rgb = {
      {{value, t, p}, {q, value, p}, {p, value, t}, {p, q, value}, {t, p, value}, {value, p, q}}};
  return rgb[static_cast<std::size_t>(sector)];
}

// A control that does not answer now is drawn greyed out, as toolkits draw a disabled one.
Color Greyed(Color c) {
  // The weighted grey is squeezed into 0.35 to 0.70, so dark and bright controls both end as a
  // middling grey with a trace of blue: white becomes (0.70, 0.70, 0.728). Alpha is kept, so a
  // fading control goes on fading.
  const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  const float g = 0.35f + grey * 0.35f;
  return {g, g, g * 1.04f, c.a};
}

// Counts only for the graphic that a selectable on the same object names as its target; other
// graphics of a disabled control keep their colours.
bool IsSpentControlOf(const ui::Graphic& graphic) {
  const auto* selectable = graphic.GetComponent<ui::Selectable>();
  return selectable != nullptr && selectable->targetGraphic() == &graphic && !selectable->IsInteractable();
}

// A quadrilateral in window pixels, corners as the rect transforms give them.
struct Quad {
  // Bottom left, top left, top right, bottom right; code that builds a quad must keep this order.
  // Window y grows downwards, so for an upright quad bl has a larger y than tl.
  Vector2 bl, tl, tr, br;
  // A point given in fractions of the quad's width and height.
  Vector2 At(float u, float v) const {
    // A bilinear blend of the corners: (0, 0) gives bl and (1, 1) gives tr, with v rising from
    // bottom to top. It follows turned and skewed quads, so shapes given in fractions turn with
    // them.
    return bl * ((1 - u) * (1 - v)) + br * (u * (1 - v)) + tl * ((1 - u) * v) + tr * (u * v);
  }
  // The upright box around the quad, rounded outwards so that no partly covered pixel is lost: x
  // from 10.2 to 19.5 gives x = 10 and a width of 10.
  PixelRect Bounds() const {
    const float x0 = std::min({bl.x, tl.x, tr.x, br.x}), x1 = std::max({bl.x, tl.x, tr.x, br.x});
    const float y0 = std::min({bl.y, tl.y, tr.y, br.y}), y1 = std::max({bl.y, tl.y, tr.y, br.y});
    const int ix = static_cast<int>(std::floor(x0)), iy = static_cast<int>(std::floor(y0));
    return {ix, iy, static_cast<int>(std::ceil(x1)) - ix, static_cast<int>(std::ceil(y1)) - iy};
  }
  // Lengths along the left and bottom edges, so a turned quad keeps its own size here while its
  // Bounds grow.
  float Height() const { return (tl - bl).Magnitude(); }
  float Width() const { return (br - bl).Magnitude(); }
  Quad Offset(Vector2 d) const { return {bl + d, tl + d, tr + d, br + d}; }
};

void FillQuad(IPainter& painter, const Quad& q, Color color) {
  const std::array<Vertex, 4> v = {{{q.bl, color}, {q.tl, color}, {q.tr, color}, {q.br, color}}};
  static constexpr std::array<int, 6> kIndices = {0, 1, 2, 0, 2, 3};
  painter.FillTriangles(v, kIndices);
}

// A fan from the first point of a polygon given in the quad's fractions.
void FillFan(IPainter& painter, const Quad& q, const std::vector<Vector2>& polygon, Color color) {
  if (polygon.size() < 3) return;
  std::vector<Vertex> vertices;
  vertices.reserve(polygon.size());
  for (const Vector2& p : polygon) vertices.push_back({q.At(p.x, p.y), color});
  std::vector<int> indices;
  // The fan covers the polygon properly only when all of it can be seen from point 0, as is so for
  // the rectangles and sectors of FilledArea. Five points give the triangles 0 1 2, 0 2 3 and 0 3
  // 4.
  for (int i = 1; i + 1 < static_cast<int>(polygon.size()); ++i) indices.insert(indices.end(), {0, i, i + 1});
  painter.FillTriangles(vertices, indices);
}

// Where a ray from a point inside the unit square leaves it.
Vector2 RayToEdge(Vector2 from, float angle) {
  const float dx = std::cos(angle), dy = std::sin(angle);
  // The nearest of the sides the ray heads for ends it. A component of nearly zero is skipped,
  // because the ray then runs along those sides and the division would explode. From (0.5, 0.5) at
  // angle 0, t is 0.5 and the exit is (1, 0.5).
  float t = 1e9f;
  if (dx > 1e-6f) t = std::min(t, (1 - from.x) / dx);
  if (dx < -1e-6f) t = std::min(t, -from.x / dx);
  if (dy > 1e-6f) t = std::min(t, (1 - from.y) / dy);
  if (dy < -1e-6f) t = std::min(t, -from.y / dy);
  // Rounding can carry the point a little past the edge, so it is clamped back onto the square.
  return {std::clamp(from.x + dx * t, 0.0f, 1.0f), std::clamp(from.y + dy * t, 0.0f, 1.0f)};
}

// The part of the unit square swept by a ray turning from `start` by `sweep` radians (negative
// for clockwise) around `centre`: a fan with the corners it passes.
std::vector<Vector2> Sector(Vector2 centre, float start, float sweep) {
  // Holds fractions of the sweep from 0 to 1, not radians, so that the regular steps and the
  // corners can be sorted together whichever way the ray turns.
  std::vector<float> angles;
  // Steps of at most 15 degrees, and at least one, so a sweep of 20 degrees takes 2 steps and a
  // sweep of 0 still has a start and an end.
  const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 12))));
  for (int i = 0; i <= steps; ++i) angles.push_back(static_cast<float>(i) / static_cast<float>(steps));
  // Corners passed by the ray become points of their own; without them the straight line between
  // two steps would cut the corner off.
  for (const Vector2 corner : {Vector2{0, 0}, Vector2{1, 0}, Vector2{1, 1}, Vector2{0, 1}}) {
    const Vector2 d = corner - centre;
    // A centre that sits on this corner, as with Radial90, has no direction to it.
    if (d.Magnitude() < 1e-6f) continue;
    float offset = std::atan2(d.y, d.x) - start;
    if (sweep < 0) offset = -offset;
    // Brings the turn needed to reach the corner into 0 to 2 pi, also when it was negative: -90
    // degrees becomes 270. The sign was flipped beforehand for a clockwise sweep, so the offset is
    // measured in the direction of turning.
    offset = std::fmod(std::fmod(offset, 2 * kPi) + 2 * kPi, 2 * kPi);
    // Corners beyond the sweep are left out. The test also prevents a division by zero, since no
    // offset is below a sweep of 0.
    if (offset < std::abs(sweep)) angles.push_back(offset / std::abs(sweep));
  }
  std::sort(angles.begin(), angles.end());
  std::vector<Vector2> fan{centre};
  for (const float f : angles) fan.push_back(RayToEdge(centre, start + sweep * f));
  return fan;
}

// The filled part of an image, in fractions of its rectangle.
std::vector<Vector2> FilledArea(const ui::Image& image) {
  using Method = ui::Image::FillMethod;
  const float amount = image.fillAmount();
  const int origin = image.fillOrigin();
  // Angles grow anticlockwise while v points up, so turning clockwise is negative.
  const float dir = image.fillClockwise() ? -1.0f : 1.0f;
  switch (image.fillMethod()) {
    case Method::Horizontal:
      // Origin 1 fills from the right, and other values fill from the left: an amount of 0.3 from
      // the right covers u from 0.7 to 1. Vertical does the same with the top and the bottom.
      return origin == 1 ? std::vector<Vector2>{{1 - amount, 0}, {1 - amount, 1}, {1, 1}, {1, 0}}
                         : std::vector<Vector2>{{0, 0}, {0, 1}, {amount, 1}, {amount, 0}};
    case Method::Vertical:
      return origin == 1 ? std::vector<Vector2>{{0, 1 - amount}, {0, 1}, {1, 1}, {1, 1 - amount}}
                         : std::vector<Vector2>{{0, 0}, {0, amount}, {1, amount}, {1, 0}};
    case Method::Radial90: {
      // Origins: bottom left, top left, top right, bottom right; the sweep spans the corner.
      static constexpr std::array<Vector2, 4> kCorners = {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}};
      const Vector2 c = kCorners[static_cast<std::size_t>(std::clamp(origin, 0, 3))];
      // Points from the corner to the middle of the square. Starting 45 degrees to one side of it
      // puts the ray on an edge: from the bottom left, a clockwise fill starts straight up at 90
      // degrees, and an amount of 0.5 ends it at 45.
      const float inward = std::atan2(0.5f - c.y, 0.5f - c.x);
      return Sector(c, inward - dir * kPi / 4, dir * amount * kPi / 2);
    }
    case Method::Radial180: {
      // Origins: bottom, left, top, right edge; the sweep spans the half turn over that edge.
      static constexpr std::array<Vector2, 4> kEdges = {{{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}}};
      const Vector2 c = kEdges[static_cast<std::size_t>(std::clamp(origin, 0, 3))];
      // Points from the edge's middle straight across. The sweep starts a quarter turn to one
      // side, along the edge itself: from the bottom, a clockwise fill starts pointing left, and
      // an amount of 0.5 fills the left half.
      const float inward = std::atan2(0.5f - c.y, 0.5f - c.x);
      return Sector(c, inward - dir * kPi / 2, dir * amount * kPi);
    }
    case Method::Radial360: {
      // Origins: bottom, right, top, left; the ray starts pointing there.
      static constexpr std::array<float, 4> kStarts = {-kPi / 2, 0, kPi / 2, kPi};
      // With origin 1, clockwise and an amount of 0.25, the ray turns from (1, 0.5) to (0.5, 0)
      // and passes the corner (1, 0) at fraction 0.5. An origin out of range uses the nearest
      // entry.
      return Sector({0.5f, 0.5f}, kStarts[static_cast<std::size_t>(std::clamp(origin, 0, 3))], dir * amount * 2 * kPi);
    }
  }
  // An unhandled method has no area, and FillFan draws nothing for an empty polygon.
  return {};
}

// The text styles of the named font materials: a shadow or an outline, in a colour named by the
// material ("CurseCasual_shadowBrown").
struct MaterialStyle {
  enum class Kind { None, Shadow, Outline } kind = Kind::None;
  Color color{0, 0, 0, 0.6f};
};

MaterialStyle StyleOfMaterial(std::string_view material) {
  MaterialStyle style;
  std::string lower(material);
  // The cast matters because tolower is undefined for negative char values other than EOF, which
  // bytes above 127 become where char is signed.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.find("outline") != std::string::npos) style.kind = MaterialStyle::Kind::Outline;
  // Tested after the outline, so a name that holds both words gives a shadow.
  if (lower.find("shadow") != std::string::npos) style.kind = MaterialStyle::Kind::Shadow;
  struct Named {
    std::string_view name;
    Color color;
  };
  static constexpr std::array<Named, 7> kColors = {{{"brown", {0.36f, 0.2f, 0.09f, 0.9f}},
                                                    {"black", {0, 0, 0, 0.8f}},
                                                    {"blue", {0.1f, 0.2f, 0.5f, 0.9f}},
                                                    {"red", {0.55f, 0.08f, 0.08f, 0.9f}},
                                                    {"green", {0.1f, 0.4f, 0.1f, 0.9f}},
                                                    {"purple", {0.35f, 0.1f, 0.45f, 0.9f}},
                                                    {"white", {1, 1, 1, 0.9f}}}};
  // The search does not stop at a match, so the last one in table order wins: a name with both
  // "black" and "white" gets white. Without a colour word the default black at alpha 0.6 stays.
  for (const Named& n : kColors)
    if (lower.find(n.name) != std::string::npos) style.color = n.color;
  return style;
}

// Offsets of the copies drawn behind a graphic for an outline (four) or a shadow (one).
std::vector<Vector2> EffectOffsets(MaterialStyle::Kind kind, Vector2 d) {
  // The offset is in window pixels, so positive values put the shadow below and to the right. An
  // outline uses the four diagonal directions, and no style gives an empty list, so callers can
  // loop without checking.
  if (kind == MaterialStyle::Kind::Shadow) return {d};
  if (kind == MaterialStyle::Kind::Outline) return {{d.x, d.y}, {-d.x, d.y}, {d.x, -d.y}, {-d.x, -d.y}};
  return {};
}

}  // namespace

// Undoes the sRGB curve of each channel before weighting, because luminance adds up in linear
// light. The result runs from 0 for black to 1 for white; a grey of 0.5 gives about 0.214.
float RelativeLuminance(Color c) {
  auto channel = [](float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}

// The order of the arguments does not matter. Equal colours give 1, and black with white gives
// 1.05 / 0.05 = 21, the largest ratio possible.
float ContrastRatio(Color a, Color b) {
  const float la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Picks whichever ink contrasts more with the backdrop; a tie goes to the dark one.
Color InkOver(Color backdrop) {
  return ContrastRatio(kDarkInk, backdrop) >= ContrastRatio(kLightInk, backdrop) ? kDarkInk : kLightInk;
}

Color PlaceholderTint(std::string_view spriteName) {
  std::uint32_t hash = 2166136261u;
  // This is FNV-1a over the bytes of the name, relying on unsigned wraparound, so a name has the
  // same colour in every run. The cast keeps bytes above 127 from being sign-extended into the
  // high bits.
  for (const char c : spriteName) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  // Pale, so that a tinted image still reads its own colour and black labels stay legible.
  return FromHsv(static_cast<float>(hash % 360) / 360.0f, 0.35f, 0.95f);
}

namespace {

// A sprite's own placeholder colour when its game gave one, else the one of its name.
Color TintOf(const ui::Sprite& sprite) { return sprite.placeholderColor().value_or(PlaceholderTint(sprite.name())); }

}  // namespace

// What the steps of one Draw call share. It lives on Draw's stack, so its references, cached clips
// and drawing log hold for that call only.
struct FrameDrawer::Frame {
  Context& device;
  IPainter& painter;
  PixelRect band;
  std::unordered_map<const Transform*, PixelRect> clips;
  // What has been drawn so far, as rectangles of one colour each, in order: the backdrop a text
  // left at its default colour is inked against.
  Color base{0, 0, 0, 1};
  std::vector<std::pair<PixelRect, Color>> drawn;
  // Empty rectangles and nearly clear colours are left out, as they would lengthen the search
  // without visibly changing the backdrop.
  void Note(const PixelRect& r, Color c) {
    if (!r.empty() && c.a > 0.02f) drawn.emplace_back(r, c);
  }
  Color BackdropAt(int x, int y) const {
    auto inside = [x, y](const PixelRect& r) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; };
    // From the last opaque rectangle under the point on: what lies below it is hidden.
    std::size_t from = 0;
    Color c = base;
    for (std::size_t i = drawn.size(); i-- > 0;)
      if (drawn[i].second.a >= 0.99f && inside(drawn[i].first)) {
        c = drawn[i].second;
        from = i + 1;
        break;
      }
    // Blends the later rectangles over the opaque one in drawing order: black at alpha 0.5 over
    // white gives a grey of 0.5. The log holds bounding boxes, so beside a turned quad the result
    // is an approximation.
    for (std::size_t i = from; i < drawn.size(); ++i) {
      const auto& [r, d] = drawn[i];
      if (!inside(r)) continue;
      const float a = std::clamp(d.a, 0.0f, 1.0f);
      c = {c.r + (d.r - c.r) * a, c.g + (d.g - c.g) * a, c.b + (d.b - c.b) * a, 1};
    }
    c.a = 1;
    return c;
  }
  // Screen y counts up from the bottom of the band. With a band at y = 100 and 600 high, screen y
  // 0 lands on window y 700 and screen y 600 on 100.
  Vector2 ToWindow(Vector2 screen) const {
    return {static_cast<float>(band.x) + screen.x, static_cast<float>(band.y + band.h) - screen.y};
  }
  PixelRect ScreenRectToWindow(ScreenRect r) const {
    const int x = static_cast<int>(std::lround(r.x)), y = static_cast<int>(std::lround(r.y));
    const int w = static_cast<int>(std::lround(r.width)), h = static_cast<int>(std::lround(r.height));
    // A PixelRect extends downwards from its y, so the upper edge y + h is the one converted: in a
    // band at y = 100 and 600 high, a rectangle at y = 0 and 200 high starts at window y 500.
    // Cutting it to the band keeps the drawing out of the rest of the window.
    return Intersect(band, {band.x + x, band.y + band.h - (y + h), w, h});
  }
  Quad CanvasQuad(const ui::Canvas& canvas, const std::array<Vector3, 4>& corners) const {
    return {ToWindow(canvas.WorldToScreenPoint(corners[0])), ToWindow(canvas.WorldToScreenPoint(corners[1])),
            ToWindow(canvas.WorldToScreenPoint(corners[2])), ToWindow(canvas.WorldToScreenPoint(corners[3]))};
  }
};

// A sprite without art: its colour, a darker frame so that overlapping ones read apart, and its
// short name when there is room for it.
void DrawPlaceholder(IPainter& painter, const Quad& q, const std::string& name, Color color, PixelRect clip) {
  FillQuad(painter, q, color);
  const float w = q.Width(), h = q.Height();
  // Leaves a tiny quad as plain colour; this also keeps the divisions by w and h below away from
  // zero.
  if (w < 4 || h < 4) return;
  // The frame takes 4% of the shorter side, kept within 1 to 3 pixels: a side of 50 gives 2, a
  // side of 200 gives 3.
  const float edge = std::clamp(std::min(w, h) * 0.04f, 1.0f, 3.0f);
  const Color frame{color.r * 0.55f, color.g * 0.55f, color.b * 0.55f, color.a};
  const float eu = edge / w, ev = edge / h;
  // The bottom and top bars run the full width and the side bars fit between them, so no corner is
  // painted twice, which would show as a darker spot in a translucent frame.
  const std::array<std::array<Vector2, 2>, 4> bars = {
      {{{{0, 0}, {1, ev}}}, {{{0, 1 - ev}, {1, 1}}}, {{{0, ev}, {eu, 1 - ev}}}, {{{1 - eu, ev}, {1, 1 - ev}}}}};
  for (const auto& b : bars)
    FillQuad(painter, {q.At(b[0].x, b[0].y), q.At(b[0].x, b[1].y), q.At(b[1].x, b[1].y), q.At(b[1].x, b[0].y)}, frame);
  // The name's size is 22% of the height, at most 18 pixels. Below 7 pixels it is dropped, so a
  // quad needs a height of about 32 to show one.
  float px = std::min(h * 0.22f, 18.0f);
  // Names are written level: a turned placeholder keeps its frame and colour only.
  const bool level = std::abs(q.bl.y - q.br.y) < 1 && std::abs(q.bl.x - q.tl.x) < 1;
  if (px < 7 || name.empty() || !level) return;
  // The whole name or none of it: smaller until it fits inside the frame.
  const float room = w - 2 * edge - 4;
  const float wide = painter.metrics().Advance(name, px, false);
  // One scaling step is enough when the width grows in proportion to the size: a name at 10 pixels
  // that runs 100 wide in a room of 80 becomes 8 pixels. A negative room gives a negative size,
  // which the next check drops.
  if (wide > room) px *= room / wide;
  if (px < 7) return;
  const PixelRect inside = Intersect(clip, q.Bounds());
  if (inside.empty()) return;
  // The early returns all come before this line, so the caller's clip is in force again whichever
  // way the function ends.
  painter.SetClip(inside);
  // DrawText takes the top left of the text, so the name is lifted from the bottom left corner by
  // 1.25 times its size plus the frame.
  const Vector2 at = q.At(0, 0) + Vector2{edge + 2, -px * 1.25f - edge};
  painter.DrawText(name, at, px, false, false, {0.1f, 0.1f, 0.1f, 0.8f * color.a});
  painter.SetClip(clip);
}

void FrameDrawer::Draw(Context& device, IPainter& painter, PixelRect band) {
  // Makes this device current for the whole draw, since Camera::main and Canvas::DrawOrder are
  // called without naming one.
  ContextScope scope(device);
  // Advanced before any layout: LayoutFor stamps the texts it serves with this number, and the
  // cleanup at the end compares against it.
  ++m_frame;
  m_stats = {};
  m_drawn.clear();
  Frame frame{device, painter, band, {}, {0, 0, 0, 1}, {}};
  if (const Camera* camera = Camera::main()) frame.base = camera->backgroundColor();
  // BackdropAt blends over this colour and treats it as solid, whatever alpha the camera's
  // background has.
  frame.base.a = 1;
  painter.SetClip(band);
  DrawScene(frame);
  DrawCanvases(frame);
  // The cache is keyed by the address of the graphic, so entries not used in this frame are
  // dropped to keep it from filling up with texts that are gone. A text that was hidden is laid
  // out again when it returns.
  std::erase_if(m_texts, [&](const auto& entry) { return entry.second.usedIn != m_frame; });
}

void FrameDrawer::DrawScene(Frame& frame) {
  const Camera* camera = Camera::main();
  // Without a camera no world is drawn, but Draw goes on to the canvases.
  if (camera == nullptr) return;
  const PixelRect view = frame.ScreenRectToWindow(camera->pixelRect());
  if (view.empty()) return;
  IPainter& painter = frame.painter;
  painter.SetClip(view);
  const Color bg = camera->backgroundColor();
  FillQuad(painter,
           {{static_cast<float>(view.x), static_cast<float>(view.y + view.h)},
            {static_cast<float>(view.x), static_cast<float>(view.y)},
            {static_cast<float>(view.x + view.w), static_cast<float>(view.y)},
            {static_cast<float>(view.x + view.w), static_cast<float>(view.y + view.h)}},
           {bg.r, bg.g, bg.b, 1});

  // World objects only: what hangs under a canvas is the UI's.
  std::vector<Renderer*> renderers;
  std::vector<const ParticleSystem*> particles;
  // The lambda is handed to itself as `self` because it has no name to recurse by. An inactive
  // object ends the walk of its branch, children included.
  auto collect = [&](auto& self, GameObject& go) -> void {
    if (!go.activeInHierarchy() || go.GetComponent<ui::Canvas>() != nullptr) return;
    for (Renderer* r : go.GetComponents<Renderer>())
      if (r->isVisible()) renderers.push_back(r);
    // No particles are simulated, so an effect whose emission is turned off vanishes at once
    // instead of dying out.
    for (ParticleSystem* p : go.GetComponents<ParticleSystem>())
      if (p->isActiveAndEnabled() && p->isPlaying() && p->emissionEnabled()) particles.push_back(p);
    for (Transform* child : go.transform().children()) self(self, child->gameObject());
  };
  for (GameObject* root : frame.device.scene().roots()) collect(collect, *root);
  const Vector3 forward = camera->transform().forward();
  const Vector3 eye = camera->transform().position();
  // Paints from back to front: a lower sorting order first, then the greater distance along the
  // camera's forward direction, so depth 10 comes before depth 5. The stable sort keeps the
  // hierarchy order for ties, so equal objects do not swap places between frames.
  std::stable_sort(renderers.begin(), renderers.end(), [&](const Renderer* a, const Renderer* b) {
    if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
    return Vector3::Dot(a->transform().position() - eye, forward) >
           Vector3::Dot(b->transform().position() - eye, forward);
  });

  auto toWindow = [&](Vector3 world) {
    const Vector3 s = camera->WorldToScreenPoint(world);
    return frame.ToWindow({s.x, s.y});
  };
  for (Renderer* renderer : renderers) {
    // White leaves a colour unchanged when multiplied, so a renderer without a material is simply
    // untinted.
    const Color tint = renderer->sharedMaterial() != nullptr ? renderer->sharedMaterial()->color() : Color::White();
    if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(renderer)) {
      if (!sprite->sprite()) continue;
      const Transform& t = sprite->transform();
      // Half the width in world units, because the sprite is centred on its transform; the corners
      // then go through the transform and the camera, so turning and scaling show.
      const float hw = static_cast<float>(sprite->sprite()->width()) / kPixelsPerUnit / 2;
      const float hh = static_cast<float>(sprite->sprite()->height()) / kPixelsPerUnit / 2;
      const Quad q{toWindow(t.TransformPoint({-hw, -hh, 0})), toWindow(t.TransformPoint({-hw, hh, 0})),
                   toWindow(t.TransformPoint({hw, hh, 0})), toWindow(t.TransformPoint({hw, -hh, 0}))};
      const Color color = Multiply(Multiply(sprite->color(), tint), TintOf(*sprite->sprite()));
      DrawPlaceholder(painter, q, sprite->sprite()->name(), color, view);
      frame.Note(Intersect(view, q.Bounds()), color);
      // Records the full bounds, while the rectangle noted above for the backdrop is cut to the
      // view.
      m_drawn.push_back({renderer, q.Bounds()});
      ++m_stats.renderers;
    } else if (dynamic_cast<const MeshRenderer*>(renderer) != nullptr) {
      const MeshFilter* filter = renderer->GetComponent<MeshFilter>();
      const Mesh* mesh = filter != nullptr ? filter->sharedMesh() : nullptr;
      // Without a filter, a mesh or triangles there is nothing to draw, and the renderer is
      // neither recorded nor counted.
      if (mesh == nullptr || mesh->triangles().empty()) continue;
      std::vector<Vertex> vertices;
      vertices.reserve(mesh->vertices().size());
      // Vertex colours are all or nothing: a mesh that has them needs one for each vertex, as they
      // are read by the same index.
      const bool colored = !mesh->colors().empty();
      // Starts inside out, so the first vertex sets both corners of the bounds.
      Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
      for (std::size_t i = 0; i < mesh->vertices().size(); ++i) {
        const Vector2 at = toWindow(renderer->transform().TransformPoint(mesh->vertices()[i]));
        lo = {std::min(lo.x, at.x), std::min(lo.y, at.y)};
        hi = {std::max(hi.x, at.x), std::max(hi.y, at.y)};
        vertices.push_back({at, colored ? Multiply(mesh->colors()[i], tint) : tint});
      }
      painter.FillTriangles(vertices, mesh->triangles());
      // A mesh is recorded for its bounds but not noted for BackdropAt, whose log holds rectangles
      // of a single colour.
      m_drawn.push_back({renderer, Quad{lo, {lo.x, hi.y}, hi, {hi.x, lo.y}}.Bounds()});
      ++m_stats.renderers;
    }
  }
  // A particle effect as a tinted sparkle: a four-pointed star of its start size.
  for (const ParticleSystem* p : particles) {
    const Vector3 c = p->transform().position();
    // The start size is the full width of the star, so a size of 2 reaches 1 unit from the centre;
    // the floor of 0.05 keeps the star from collapsing to a point.
    const float r = std::max(p->startSize(), 0.05f) * 0.5f;
    const Color color = WithAlpha(Multiply(p->startColor(), p->tint()), 0.85f);
    const float k = r * 0.25f;
    // Vertex 0 is the centre; then tips and inner corners alternate clockwise from the top. The
    // inner corners lie only a quarter of the radius out on each axis, which gives the narrow
    // waist. The star lies in the world's xy plane and ignores the effect's rotation.
    const std::array<Vertex, 9> star = {{{toWindow(c), color},
                                         {toWindow(c + Vector3{0, r, 0}), color},
                                         {toWindow(c + Vector3{k, k, 0}), color},
                                         {toWindow(c + Vector3{r, 0, 0}), color},
                                         {toWindow(c + Vector3{k, -k, 0}), color},
                                         {toWindow(c + Vector3{0, -r, 0}), color},
                                         {toWindow(c + Vector3{-k, -k, 0}), color},
                                         {toWindow(c + Vector3{-r, 0, 0}), color},
                                         {toWindow(c + Vector3{-k, k, 0}), color}}};
    // Eight triangles around the centre; the last one, 0 8 1, joins the ring back to the top tip.
    static constexpr std::array<int, 24> kFan = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5,
                                                 0, 5, 6, 0, 6, 7, 0, 7, 8, 0, 8, 1};
    painter.FillTriangles(star, kFan);
  }
  painter.SetClip(frame.band);
}

PixelRect FrameDrawer::ClipOf(Frame& frame, const Transform* transform) {
  // Above the root of the hierarchy only the band limits the drawing, which ends the recursion.
  if (transform == nullptr) return frame.band;
  if (auto it = frame.clips.find(transform); it != frame.clips.end()) return it->second;
  // The parent's clip comes first and is then only ever narrowed, so nested masks combine.
  // Siblings find the parent's answer in the cache.
  PixelRect clip = ClipOf(frame, transform->parent());
  GameObject& go = transform->gameObject();
  bool clips = false;
  if (const ui::Mask* mask = go.GetComponent<ui::Mask>(); mask != nullptr && mask->enabled()) clips = true;
  // A scroll area without a viewport clips to its own rectangle. With one, the clipping belongs to
  // the viewport, which the next check recognises by looking at the scroll area on its parent.
  if (const ui::ScrollRect* scroll = go.GetComponent<ui::ScrollRect>();
      scroll != nullptr && scroll->enabled() && scroll->viewport() == nullptr)
    clips = true;
  if (const Transform* parent = transform->parent()) {
    const ui::ScrollRect* scroll = parent->gameObject().GetComponent<ui::ScrollRect>();
    if (scroll != nullptr && scroll->enabled() && scroll->viewport() == ui::RectTransform::Of(go)) clips = true;
  }
  const ui::RectTransform* rect = ui::RectTransform::Of(go);
  const ui::Canvas* canvas = rect != nullptr ? go.GetComponentInParent<ui::Canvas>() : nullptr;
  // Clips are upright rectangles, so a turned mask clips to its bounding box. An object without a
  // rectangle or a canvas passes on its parent's clip.
  if (clips && canvas != nullptr) clip = Intersect(clip, frame.CanvasQuad(*canvas, rect->GetWorldCorners()).Bounds());
  frame.clips.emplace(transform, clip);
  return clip;
}

void FrameDrawer::DrawCanvases(Frame& frame) {
  // Later graphics cover earlier ones, and each text sees in the log only what came before it.
  for (const ui::Graphic* graphic : ui::Canvas::DrawOrder()) {
    const ui::Canvas* canvas = graphic->canvas();
    if (canvas != nullptr) DrawGraphic(frame, *graphic, *canvas);
  }
  frame.painter.SetClip(frame.band);
}

void FrameDrawer::DrawGraphic(Frame& frame, const ui::Graphic& graphic, const ui::Canvas& canvas) {
  // The mask's own graphic stays hidden, yet its children are still clipped, since ClipOf looks at
  // the mask component and not at what was drawn.
  if (const ui::Mask* mask = graphic.GetComponent<ui::Mask>();
      mask != nullptr && mask->enabled() && !mask->showMaskGraphic())
    return;
  const Color color = graphic.EffectiveColor();
  if (color.a <= 0.001f) return;
  const PixelRect clip = ClipOf(frame, &graphic.transform());
  if (clip.empty()) return;
  // Set before any helper draws; DrawPlaceholder narrows it for a name and then puts the same clip
  // back.
  frame.painter.SetClip(clip);
  // Counts the graphics that pass the checks above, including a filled image whose amount is 0.
  ++m_stats.graphics;
  if (const auto* text = dynamic_cast<const ui::TextGraphic*>(&graphic)) {
    DrawText(frame, *text, canvas, color);
  } else if (const auto* image = dynamic_cast<const ui::Image*>(&graphic)) {
    DrawImage(frame, *image, canvas, color);
  } else {
    const Quad q = frame.CanvasQuad(canvas, graphic.rectTransform().GetWorldCorners());
    FillQuad(frame.painter, q, color);
    frame.Note(Intersect(clip, q.Bounds()), color);
  }
}

void FrameDrawer::DrawImage(Frame& frame, const ui::Image& image, const ui::Canvas& canvas, Color color) {
  const bool spent = IsSpentControlOf(image);
  if (spent) color = Greyed(color);
  Quad q = frame.CanvasQuad(canvas, image.rectTransform().GetWorldCorners());
  const auto& sprite = image.sprite();
  if (sprite && image.preserveAspect() && sprite->width() > 0 && sprite->height() > 0 && q.Width() > 0 &&
      q.Height() > 0) {
    const float want = static_cast<float>(sprite->width()) / static_cast<float>(sprite->height());
    const float have = q.Width() / q.Height();
    // Shrinks one direction around the centre until the proportions match: a square sprite in a
    // 200x100 quad has want = 1 and have = 2, so u = 0.5 and v = 1 keep the middle half of the
    // width. The conditions above rule out a division by zero.
    const float u = want < have ? want / have : 1, v = want < have ? 1 : have / want;
    q = {q.At(0.5f - u / 2, 0.5f - v / 2), q.At(0.5f - u / 2, 0.5f + v / 2), q.At(0.5f + u / 2, 0.5f + v / 2),
         q.At(0.5f + u / 2, 0.5f - v / 2)};
  }
  if (const ui::Outline* outline = image.GetComponent<ui::Outline>(); outline != nullptr && outline->enabled()) {
    const float s = canvas.scaleFactor();
    // The effect distance is in canvas units, and the scale factor turns it into pixels. Its sign
    // does not matter, because the four copies go in all diagonal directions.
    const Vector2 d{std::abs(outline->effectDistance().x) * s, std::abs(outline->effectDistance().y) * s};
    const Color c = WithAlpha(outline->effectColor(), color.a);
    // Drawn before the image so that the copies stay behind it, with an alpha that fades along
    // with the image.
    for (const Vector2 o : EffectOffsets(MaterialStyle::Kind::Outline, d)) FillQuad(frame.painter, q.Offset(o), c);
  }
  // At an amount of 1 or more the image takes the ordinary path, with its frame and name. A
  // partial fill is a bare fan and is not noted as a backdrop.
  const bool filled = image.type() == ui::Image::Type::Filled && image.fillAmount() < 1;
  if (filled && image.fillAmount() <= 0) return;
  const PixelRect clip = ClipOf(frame, &image.transform());
  if (!sprite) {
    if (filled) {
      FillFan(frame.painter, q, FilledArea(image), color);
    } else if (color.a >= 0.95f) {
      // An opaque panel without art reads as a panel: framed like a placeholder.
      DrawPlaceholder(frame.painter, q, {}, color, clip);
      frame.Note(Intersect(clip, q.Bounds()), color);
    } else {
      FillQuad(frame.painter, q, color);
      frame.Note(Intersect(clip, q.Bounds()), color);
    }
    return;
  }
  // A disabled control keeps its plain grey; multiplying by the sprite's colour would tint it
  // again.
  const Color tinted = spent ? color : Multiply(color, TintOf(*sprite));
  if (filled) {
    FillFan(frame.painter, q, FilledArea(image), tinted);
    return;
  }
  DrawPlaceholder(frame.painter, q, sprite->name(), tinted, clip);
  frame.Note(Intersect(clip, q.Bounds()), tinted);
}

const TextBlock& FrameDrawer::LayoutFor(const ui::TextGraphic& text, const IFontMetrics& metrics) {
  const ui::Rect rect = text.rectTransform().rect();
  // A wrap width of 0 stands for no wrapping, so a wrapping text in a collapsed rectangle gets a
  // width of 1 instead.
  const float wrap = text.wrapping() ? std::max(rect.width, 1.0f) : 0;
  CachedText& cached = m_texts[&text];
  // The layout is reused only while everything it depends on is unchanged; a new property that
  // shapes it must be both compared here and stored below. The usedIn test rejects a fresh entry,
  // whose defaults could otherwise match. The canvas scale is absent because it is applied when
  // drawing.
  const bool same = cached.usedIn != 0 && cached.source == text.text() && cached.rich == text.richText() &&
                    cached.fontSize == text.fontSize() && cached.wrap == wrap &&
                    cached.rectSize == Vector2{rect.width, rect.height} &&
                    cached.anchor == static_cast<int>(text.alignment()) &&
                    cached.maxVisible == text.maxVisibleCharacters();
  if (!same) {
    cached.source = text.text();
    cached.rich = text.richText();
    cached.fontSize = text.fontSize();
    cached.wrap = wrap;
    cached.rectSize = {rect.width, rect.height};
    cached.anchor = static_cast<int>(text.alignment());
    cached.maxVisible = text.maxVisibleCharacters();
    // A text too big for its rectangle is drawn smaller rather than cut.
    const float size = FitFontSize(text.runs(), text.fontSize(), cached.rectSize, text.wrapping(), metrics);
    cached.block = LayoutText(text.runs(), size, wrap, metrics);
    AlignText(cached.block, cached.rectSize, text.alignment());
    // Comes after the alignment, which is worked out for the whole text, so a text revealed
    // character by character does not shift as it grows.
    LimitGlyphs(cached.block, text.maxVisibleCharacters(), metrics);
  }
  // Stamped for reused layouts too, or Draw would remove them at the end of the frame.
  cached.usedIn = m_frame;
  return cached.block;
}

void FrameDrawer::DrawText(Frame& frame, const ui::TextGraphic& text, const ui::Canvas& canvas, Color color) {
  IPainter& painter = frame.painter;
  const TextBlock& block = LayoutFor(text, painter.metrics());
  if (block.pieces.empty()) return;
  const ui::Rect rect = text.rectTransform().rect();
  const Transform& t = text.transform();
  // Layout sizes are in the text's own units, and this turns them into pixels. The absolute value
  // keeps a mirrored text visible, and a scale of 0 draws nothing.
  const float pxPerUnit = canvas.scaleFactor() * std::abs(t.lossyScale().y);
  if (pxPerUnit <= 0) return;
  auto at = [&](float x, float y) {
    // The layout counts y down from the top of the rectangle while the rectangle's y goes up,
    // hence yMax minus y.
    return frame.ToWindow(canvas.WorldToScreenPoint(t.TransformPoint({rect.x + x, rect.yMax() - y, 0})));
  };

  // The material's style is the first choice. The halo below replaces it only when it is none, and
  // an enabled Outline component replaces either.
  MaterialStyle style = StyleOfMaterial(text.material());
  if (!text.colorGiven()) {
    // The ink that reads best over where the glyphs stand (sampled on a grid), and a halo of the
    // other ink where they straddle light and dark. The glyphs' own extent, not the rectangle's:
    // a short text in a wide rectangle must read over what passes under the text itself.
    float left = block.pieces.front().x, top = block.pieces.front().y, right = left, bottom = top;
    for (const TextPiece& piece : block.pieces) {
      left = std::min(left, piece.x);
      top = std::min(top, piece.y);
      right = std::max(right, piece.x + piece.width);
      bottom = std::max(bottom, piece.y + piece.height);
    }
    const PixelRect b =
        Intersect(frame.band, Quad{at(left, bottom), at(left, top), at(right, top), at(right, bottom)}.Bounds());
    // Starts at the largest possible ratio, so the samples can only lower it.
    float worstDark = 21, worstLight = 21;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // Samples at 1/6, 3/6 and 5/6 of the width and height: in a box 60 wide these are the
        // offsets 10, 30 and 50, clear of the edges.
        const Color under = frame.BackdropAt(b.x + b.w * (1 + 2 * i) / 6, b.y + b.h * (1 + 2 * j) / 6);
        worstDark = std::min(worstDark, ContrastRatio(kDarkInk, under));
        worstLight = std::min(worstLight, ContrastRatio(kLightInk, under));
      }
    // Each ink is judged by its worst sample, so one bad spot counts even if the rest reads well.
    // If dark scores 3 at worst and light scores 2, dark is taken, and as 3 is below 4.5 it gets a
    // light halo.
    const bool dark = worstDark >= worstLight;
    color = WithAlpha(dark ? kDarkInk : kLightInk, color.a);
    if (std::max(worstDark, worstLight) < 4.5f && style.kind == MaterialStyle::Kind::None)
      style = {MaterialStyle::Kind::Outline, WithAlpha(dark ? kLightInk : kDarkInk, 0.9f)};
  }
  const ui::Outline* outline = text.GetComponent<ui::Outline>();
  if (outline != nullptr && outline->enabled()) style = {MaterialStyle::Kind::Outline, outline->effectColor()};
  for (const TextPiece& piece : block.pieces) {
    const Vector2 topLeft = at(piece.x, piece.y);
    const float px = piece.size * pxPerUnit;
    if (piece.spriteIndex >= 0) {
      // An icon of the currency atlas: a rounded tile in the icon's colour.
      const float inset = piece.size * 0.08f;
      const Quad q{at(piece.x + inset, piece.y + piece.height - inset), at(piece.x + inset, piece.y + inset),
                   at(piece.x + piece.width - inset, piece.y + inset),
                   at(piece.x + piece.width - inset, piece.y + piece.height - inset)};
      // Steps the hue by 67 degrees for each index so that neighbouring icons differ clearly: 0,
      // 67, 134, and index 6 wraps from 402 to 42. The icon takes only its alpha from the text.
      const Color icon = FromHsv(static_cast<float>((piece.spriteIndex * 67) % 360) / 360.0f, 0.6f, 0.95f);
      FillQuad(painter, q, WithAlpha(icon, color.a));
      ++m_stats.texts;
      continue;
    }
    // A colour set inside the text overrides the chosen ink but still fades with the graphic.
    const Color c = piece.color ? WithAlpha(*piece.color, color.a) : color;
    // The component's distance is scaled like the text. Otherwise it is 6% of the glyph size and
    // at least 1 pixel: 3 pixels for text 50 pixels high.
    const float distance = outline != nullptr && outline->enabled() ? std::abs(outline->effectDistance().x) * pxPerUnit
                                                                    : std::max(1.0f, px * 0.06f);
    // The copies are drawn first so that the text lies on top, and they take its alpha so that
    // they fade together.
    for (const Vector2 o : EffectOffsets(style.kind, {distance, distance}))
      painter.DrawText(piece.text, topLeft + o, px, piece.bold, piece.italic, WithAlpha(style.color, c.a));
    painter.DrawText(piece.text, topLeft, px, piece.bold, piece.italic, c);
    // Counts pieces, so one text of several pieces adds more than one.
    ++m_stats.texts;
  }
}

}  // namespace engine::display
