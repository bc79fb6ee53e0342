#include "engine/ui/Canvas.h"

#include <algorithm>
#include <utility>

#include "engine/Context.h"
#include "engine/GameObject.h"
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

// Canvases whose subtree forms a drawing group of its own: roots, and nested ones that override.
std::vector<Canvas*> SortGroups(Scene& scene) {
  std::vector<Canvas*> groups;
  for (Canvas* c : scene.FindObjectsOfType<Canvas>()) {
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

void CollectGroup(GameObject& object, bool isGroupRoot, std::vector<Graphic*>& out) {
  if (!object.activeInHierarchy()) return;
  if (!isGroupRoot) {
    const Canvas* c = object.GetComponent<Canvas>();
    if (c != nullptr && (!c->enabled() || c->overrideSorting())) return;
  }
  for (Graphic* g : object.GetComponents<Graphic>())
    if (g->isActiveAndEnabled()) out.push_back(g);
  const auto children = object.transform().children();
  for (Transform* child : children) CollectGroup(child->gameObject(), false, out);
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
  std::vector<Graphic*> out;
  Context* device = Context::Current();
  if (device == nullptr) return out;
  for (Canvas* group : SortGroups(device->scene()))
    if (!HiddenByDisabledCanvas(*group)) CollectGroup(group->gameObject(), true, out);
  return out;
}

void Canvas::ForceUpdateCanvases() {
  Context* device = Context::Current();
  if (device == nullptr) return;
  std::vector<Ref<Canvas>> roots;
  for (Canvas* c : device->scene().FindObjectsOfType<Canvas>())
    if (c->enabled() && c->isRootCanvas()) roots.emplace_back(c);
  for (auto& root : roots) {
    if (!root) continue;
    root->FitToScreen();
    LayoutRebuilder::ForceRebuildLayoutImmediate(root->rectTransform());
  }
}

}  // namespace engine::ui
