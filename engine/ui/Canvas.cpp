#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {

Canvas* EnabledCanvas(const GameObject& object) {
  Canvas* c = object.GetComponent<Canvas>();
  return c != nullptr && c->enabled() ? c : nullptr;
}

// What the canvases of a device computed from its hierarchy, kept until the hierarchy changes, and
// the layout version at which a layout pass last found nothing to change.
struct CanvasCache {
  static constexpr std::uint64_t kNever = ~std::uint64_t{0};
  std::uint64_t canvasesAt = kNever;
  std::vector<Canvas*> canvases;
  std::uint64_t drawOrderAt = kNever;
  std::vector<Graphic*> drawOrder;
  std::uint64_t layoutCleanAt = kNever;
  int nScreenWidth = -1;
  int nScreenHeight = -1;
};

CanvasCache& CacheOf(Context& device) { return device.registry().Get<CanvasCache>(); }

// The canvases FindObjectsOfType would list (on objects active in hierarchy, not to be destroyed,
// enabled or not), in scene order, from the scene's list of canvases rather than a walk of it.
const std::vector<Canvas*>& Canvases(Context& device) {
  CanvasCache& cache = CacheOf(device);
  Scene& scene = device.scene();
  if (cache.canvasesAt == scene.structureVersion()) return cache.canvases;
  cache.canvases.clear();
  for (Component* c : scene.Tracked(TrackedKind::Canvas))
    if (!c->isPendingDestroy() && c->gameObject().activeInHierarchy())
      cache.canvases.push_back(static_cast<Canvas*>(c));
  std::sort(cache.canvases.begin(), cache.canvases.end(),
            [&scene](const Canvas* a, const Canvas* b) { return scene.InSceneOrder(*a, *b); });
  cache.canvasesAt = scene.structureVersion();
  return cache.canvases;
}

// Canvases whose subtree forms a drawing group of its own: roots, and nested ones that override.
std::vector<Canvas*> SortGroups(Context& device) {
  std::vector<Canvas*> groups;
  for (Canvas* c : Canvases(device)) {
    if (!c->enabled()) continue;
    if (c->isRootCanvas() || c->overrideSorting()) groups.push_back(c);
  }
  // Same order: scene (hierarchy) order decides, which stable_sort keeps.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
  return groups;
}

bool HiddenByDisabledCanvas(const Canvas& canvas) {
  for (const Transform* t = canvas.transform().parent(); t != nullptr; t = t->parent()) {
    const Canvas* above = t->gameObject().GetComponent<Canvas>();
    if (above != nullptr && !above->enabled()) return true;
    if (above != nullptr && above->overrideSorting()) return false;
  }
  return false;
}

// Below a group's root (active in hierarchy), an object is active in hierarchy when it is active
// itself, and its graphics are drawn when enabled: no walk up to the root for each of them.
void CollectGroup(GameObject& object, bool isGroupRoot, std::vector<Graphic*>& out) {
  if (isGroupRoot ? !object.activeInHierarchy() : !object.activeSelf()) return;
  if (!isGroupRoot) {
    const Canvas* c = object.GetComponent<Canvas>();
    if (c != nullptr && (!c->enabled() || c->overrideSorting())) return;
  }
  for (const auto& component : object.components())
    if (!component->isPendingDestroy())
      if (Graphic* g = detail::ComponentAs<Graphic>(component.get()); g != nullptr && g->enabled()) out.push_back(g);
  for (Transform* child : object.transform().children()) CollectGroup(child->gameObject(), false, out);
}

}  // namespace

void Canvas::Awake() {
  gameObject().GetOrAddComponent<RectTransform>();
  // Pointer dispatch and the layout pass run for every device that has a canvas.
  EventSystem::Current();
}

bool Canvas::isRootCanvas() const {
  for (const Transform* t = transform().parent(); t != nullptr; t = t->parent())
    if (EnabledCanvas(t->gameObject()) != nullptr) return false;
  return true;
}

const Canvas& Canvas::rootCanvas() const {
  const Canvas* root = this;
  for (const Transform* t = transform().parent(); t != nullptr; t = t->parent())
    if (const Canvas* c = EnabledCanvas(t->gameObject())) root = c;
  return *root;
}

Canvas& Canvas::rootCanvas() { return const_cast<Canvas&>(std::as_const(*this).rootCanvas()); }

RectTransform& Canvas::rectTransform() const { return gameObject().GetOrAddComponent<RectTransform>(); }

float Canvas::scaleFactor() const {
  const Canvas& root = rootCanvas();
  const CanvasScaler* scaler = root.GetComponent<CanvasScaler>();
  const Application& app = context().application();
  return scaler != nullptr ? scaler->ComputeScaleFactor(app.screenWidth(), app.screenHeight()) : 1.0f;
}

Vector3 Canvas::ScreenToWorldPoint(Vector2 screen) const {
  const Application& app = context().application();
  const float s = scaleFactor();
  const Vector3 origin = rootCanvas().transform().position();
  return origin + Vector3{(screen.x - app.screenWidth() * 0.5f) / s, (screen.y - app.screenHeight() * 0.5f) / s, 0};
}

Vector2 Canvas::WorldToScreenPoint(Vector3 world) const {
  const Application& app = context().application();
  const float s = scaleFactor();
  const Vector3 local = world - rootCanvas().transform().position();
  return {local.x * s + app.screenWidth() * 0.5f, local.y * s + app.screenHeight() * 0.5f};
}

void Canvas::FitToScreen() {
  const Application& app = context().application();
  const float s = scaleFactor();
  RectTransform& rect = rectTransform();
  const Vector2 size{app.screenWidth() / s, app.screenHeight() / s};
  if (!(rect.size() == size)) {
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetSize(size);
  }
  if (!(transform().position() == Vector3{})) transform().SetPosition({});
}

std::vector<Graphic*> Canvas::DrawOrder() {
  Context* device = Context::Current();
  if (device == nullptr) return {};
  // The order depends on the hierarchy alone (activation, enabling, parents, siblings, sorting):
  // it is computed again only after that changed, however many pointers and frames ask.
  CanvasCache& cache = CacheOf(*device);
  const std::uint64_t version = device->scene().structureVersion();
  if (cache.drawOrderAt != version) {
    std::vector<Graphic*> out;
    for (Canvas* group : SortGroups(*device))
      if (!HiddenByDisabledCanvas(*group)) CollectGroup(group->gameObject(), true, out);
    cache.drawOrder = std::move(out);
    cache.drawOrderAt = version;
  }
  return cache.drawOrder;
}

void Canvas::ForceUpdateCanvases() {
  Context* device = Context::Current();
  if (device == nullptr) return;
  std::vector<Ref<Canvas>> roots;
  for (Canvas* c : Canvases(*device))
    if (c->enabled() && c->isRootCanvas()) roots.emplace_back(c);
  for (auto& root : roots)
    if (root) root->FitToScreen();
  // The layout pass gives the same result from the same tree: it runs again only once something
  // it reads changed since a pass that changed nothing (a pass that moved something runs once
  // more, to be sure it settled).
  Scene& scene = device->scene();
  CanvasCache& cache = CacheOf(*device);
  const Application& app = device->application();
  if (app.screenWidth() != cache.nScreenWidth || app.screenHeight() != cache.nScreenHeight) {
    cache.nScreenWidth = app.screenWidth();
    cache.nScreenHeight = app.screenHeight();
    cache.layoutCleanAt = CanvasCache::kNever;
  }
  const std::uint64_t before = scene.layoutVersion();
  if (cache.layoutCleanAt == before) return;
  for (auto& root : roots)
    if (root) LayoutRebuilder::ForceRebuildLayoutImmediate(root->rectTransform());
  cache.layoutCleanAt = scene.layoutVersion() == before ? before : CanvasCache::kNever;
}

}  // namespace engine::ui
