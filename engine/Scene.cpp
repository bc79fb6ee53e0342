/*
 * Owns a scene's objects and runs their components through the frame passes. m_objects holds the
 * objects, m_roots the top level of the tree, and m_components references in order of
 * registration, which the passes walk by index. Destroy marks and queues; FlushDestroyed and
 * DestroyImmediate free through DestroyNow, which disables, retires and then releases. Freed
 * components leave empty references behind, which Compact removes once no pass is running. Hooks
 * and builders may destroy the very thing they run on, so references are checked again after such
 * calls.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "engine/Context.h"
#include "engine/DeviceCheck.h"
#include "engine/Guard.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Registering a name again replaces the earlier builder.
void Catalogue::RegisterPrefab(const std::string& name, PrefabBuilder builder) { m_prefabs[name] = std::move(builder); }
void Catalogue::RegisterScene(const std::string& name, SceneBuilder builder) { m_scenes[name] = std::move(builder); }

const PrefabBuilder* Catalogue::FindPrefab(const std::string& name) const {
  auto it = m_prefabs.find(name);
  return it == m_prefabs.end() ? nullptr : &it->second;
}

const SceneBuilder* Catalogue::FindScene(const std::string& name) const {
  auto it = m_scenes.find(name);
  return it == m_scenes.end() ? nullptr : &it->second;
}

Scene::Scene(Context& context) : m_context(context) {}

Scene::~Scene() { Clear(); }

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
  CheckCurrentDevice(m_context, "CreateObject", name);
  m_objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject& object = *m_objects.back();
  // The object starts as a root even when it has a parent; SetParent then moves it.
  AddRoot(object);
  if (parent != nullptr) object.transform().SetParent(parent, false);
  return object;
}

GameObject* Scene::Instantiate(const std::string& prefab, Transform* parent, bool active) {
  CheckCurrentDevice(m_context, "Instantiate", prefab);
  const PrefabBuilder* builder = m_context.catalogue().FindPrefab(prefab);
  if (builder == nullptr) {
    LogError("Instantiate: no prefab named '" + prefab + "'");
    return nullptr;
  }
  GameObject& root = CreateObject(prefab, parent);
  // Built inactive, so that nothing wakes before the whole tree and its values stand.
  root.SetActive(false);
  // Remembered so that the object can later be cloned, which builds the prefab anew.
  root.m_prefabName = prefab;
  Ref<GameObject> alive(root);
  Guarded("Prefab builder", [&] { (*builder)(root); });
  // The builder may have destroyed its own root; the reference shows that where a plain pointer
  // would dangle. Activation can do the same, hence the final alive.Get().
  if (!alive) return nullptr;
  if (active) root.SetActive(true);
  return alive.Get();
}

// Runs the prefab's builder again, so changes made to the original since it was built are not
// copied, apart from its name. Position comes from the caller and rotation starts at identity.
GameObject* Scene::Instantiate(const GameObject& original, Vector3 position, Transform* parent, bool active) {
  CheckCurrentDevice(m_context, "Instantiate", original.name());
  if (original.prefabName().empty()) {
    LogError("Instantiate: '" + original.name() + "' was not made from a prefab and cannot be cloned");
    return nullptr;
  }
  // Kept inactive until name, position and rotation are set, so that nothing wakes with the
  // prefab's own values.
  GameObject* clone = Instantiate(original.prefabName(), parent, false);
  if (clone == nullptr) return nullptr;
  clone->SetName(original.name() + "(Clone)");
  clone->transform().SetPosition(position);
  clone->transform().SetRotation(Quaternion::Identity());
  if (active) clone->SetActive(true);
  return clone;
}

// Only marks and queues; the object stays in memory until FlushDestroyed. The mark also keeps a
// second call from queuing it twice.
void Scene::Destroy(GameObject& object) {
  CheckCurrentDevice(m_context, "Destroy", object.name());
  if (object.m_pendingDestroy) return;
  object.m_pendingDestroy = true;
  MarkStructureChanged();
  m_pendingObjects.emplace_back(&object);
}

void Scene::Destroy(Component& component) {
  CheckCurrentDevice(m_context, "Destroy", component.name());
  if (component.m_pendingDestroy) return;
  component.m_pendingDestroy = true;
  // A component to be destroyed is no longer found.
  MarkStructureChanged();
  m_pendingComponents.emplace_back(&component);
}

// Frees at once. Inside a frame pass, Compact does nothing and the emptied references stay until
// the pass ends.
void Scene::DestroyImmediate(GameObject& object) {
  DestroyNow(object);
  Compact();
}

void Scene::DestroyImmediate(Component& component) {
  DestroyNow(component);
  Compact();
}

void Scene::Disable(Component& c) {
  if (!c.m_enabledCalled) return;
  // Cleared before the hook, so that an OnDisable which leads back here doesn't run twice.
  c.m_enabledCalled = false;
  NoteEnabled(c, false);
  Guarded("OnDisable", [&] { c.OnDisable(); });
}

// Ends a component's life without freeing it. OnDestroy runs only for one that is awake, and at
// most once since the flag falls first. Routines and invokes are cancelled after the hook, which
// also catches those that OnDestroy itself starts.
void Scene::Retire(Component& c) {
  Ref<Component> alive(c);
  if (c.m_awake) {
    c.m_awake = false;
    Guarded("OnDestroy", [&] { c.OnDestroy(); });
  }
  if (alive) {
    c.m_pendingDestroy = true;
    m_context.routines().StopAllOf(c);
    m_context.invokes().Cancel(c, nullptr);
  }
}

void Scene::DestroyNow(Component& component) {
  if (component.IsDestroyed()) return;
  Ref<Component> alive(component);
  Disable(component);
  if (alive) Retire(component);
  // Either hook may have freed the component; nothing of it may be touched then.
  if (!alive) return;
  GameObject& owner = *component.m_gameObject;
  auto& list = owner.m_components;
  // Looked up only after the hooks, which may have added or removed components of the owner.
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &component; });
  if (it != list.end()) {
    // Taken out of the list before it is freed, so the destructor runs when the owner's list and
    // its rect transform no longer refer to it.
    auto owned = std::move(*it);
    list.erase(it);
    if (static_cast<Component*>(owner.m_rectTransform) == owned.get()) owner.FindRectTransform();
  }
  MarkStructureChanged();
  m_dirty = true;
}

// Frees an object with its whole subtree. The tree is gathered as references first, since the
// hooks called below may free parts of it or change its shape.
void Scene::DestroyNow(GameObject& object) {
  if (object.IsDestroyed()) return;
  std::vector<Ref<GameObject>> subtree;
  object.VisitDepthFirst(true, [&](GameObject& go) {
    // Marks descendants too, so a Destroy call on one of them from a hook is ignored instead of
    // queued.
    go.m_pendingDestroy = true;
    subtree.emplace_back(&go);
    return true;
  });
  // The whole tree is disabled before anything of it is destroyed.
  std::vector<Ref<Component>> components;
  for (auto& ref : subtree)
    if (GameObject* go = ref.Get())
      for (auto& c : go->m_components) components.emplace_back(c.get());
  for (auto& c : components)
    if (c) Disable(*c);
  for (auto& c : components)
    if (c) Retire(*c);
  // A hook may have destroyed the top object already, in which case that nested call has done the
  // rest.
  if (!subtree.front()) return;
  Transform& t = object.transform();
  if (t.m_parent != nullptr) {
    std::erase(t.m_parent->m_children, &t);
    t.m_parent = nullptr;
  } else {
    RemoveRoot(object);
  }
  // Backwards through a depth-first list, so children are freed before their parents.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    GameObject* go = it->Get();
    if (go == nullptr) continue;
    // Newest objects die most often (and last-created first on shutdown): search from the back.
    auto owned = std::find_if(m_objects.rbegin(), m_objects.rend(), [&](const auto& p) { return p.get() == go; });
    if (owned == m_objects.rend()) continue;
    std::unique_ptr<GameObject> doomed = std::move(*owned);
    // A reverse iterator's base lies one element further on; stepping once first makes base point
    // at the found element itself. For the last of three, next(owned).base() is index 2.
    m_objects.erase(std::next(owned).base());
    // The children were freed in earlier passes of this loop, so these pointers must be gone
    // before the object's destructor runs.
    doomed->m_transform.m_children.clear();
  }
  MarkStructureChanged();
  m_dirty = true;
}

// An unknown name returns before anything is destroyed, leaving the current scene as it was. Roots
// that survive a load stay, and the builder adds to them.
bool Scene::LoadScene(const std::string& name) {
  const SceneBuilder* builder = m_context.catalogue().FindScene(name);
  if (builder == nullptr) {
    LogError("LoadScene: no scene named '" + name + "'");
    return false;
  }
  // A copy, held on as references: DestroyNow changes m_roots, and destroying one root may run
  // hooks that free another.
  auto roots = m_roots;
  std::vector<Ref<GameObject>> doomed;
  for (GameObject* root : roots)
    if (!root->survivesSceneLoad()) doomed.emplace_back(root);
  for (auto& ref : doomed)
    if (GameObject* go = ref.Get()) DestroyNow(*go);
  Compact();
  // Set before the builder runs, so that code called from it already sees the new name.
  m_name = name;
  Guarded("Scene builder", [&] { (*builder)(*this); });
  return true;
}

// Gives the first match in depth-first order, going through the roots in turn, or null. The
// visitor returns false once it has found one.
GameObject* Scene::Find(const std::string& name) const {
  GameObject* found = nullptr;
  for (GameObject* root : Roots()) {
    root->VisitDepthFirst(false, [&](GameObject& go) {
      if (go.name() == name) found = &go;
      return found == nullptr;
    });
    if (found != nullptr) break;
  }
  return found;
}

void Scene::RegisterComponent(Component& component) { m_components.emplace_back(&component); }

void Scene::NoteEnabled(Component& /*component*/, bool /*on*/) { MarkStructureChanged(); }

// Files the component under its kind; kind None is in no list. The kind must be the same at
// Untrack, or the pointer would stay behind in the old list.
void Scene::Track(Component& component) {
  if (component.m_tracked == TrackedKind::None) return;
  m_tracked[static_cast<std::size_t>(component.m_tracked)].push_back(&component);
}

void Scene::Untrack(Component& component) {
  if (component.m_tracked == TrackedKind::None) return;
  std::erase(m_tracked[static_cast<std::size_t>(component.m_tracked)], &component);
}

namespace {

// The object's place among its siblings (the scene's roots for a root).
std::size_t SiblingIndex(const GameObject& object) {
  const Transform* parent = object.transform().parent();
  if (parent == nullptr) {
    const auto& roots = object.scene().roots();
    return static_cast<std::size_t>(std::find(roots.begin(), roots.end(), &object) - roots.begin());
  }
  const auto& siblings = parent->children();
  return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), &object.transform()) - siblings.begin());
}

// Sibling indices from the root down to the object.
std::vector<std::size_t> ScenePath(const GameObject& object) {
  std::vector<std::size_t> path;
  for (const Transform* t = &object.transform(); t != nullptr; t = t->parent())
    path.push_back(SiblingIndex(t->gameObject()));
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

// Components of one object compare by their place in its list; otherwise their objects decide.
bool Scene::InSceneOrder(const Component& a, const Component& b) const {
  const GameObject& ga = a.gameObject();
  const GameObject& gb = b.gameObject();
  if (&ga == &gb) {
    const auto& list = ga.m_components;
    const auto at = [&](const Component& c) {
      return std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    };
    return at(a) < at(b);
  }
  return InSceneOrder(ga, gb);
}

bool Scene::InSceneOrder(const GameObject& a, const GameObject& b) const {
  // Depth first: an ancestor comes before its descendants, then sibling order decides.
  return &a != &b && ScenePath(a) < ScenePath(b);
}

void Scene::AddRoot(GameObject& object, int index) {
  // An index that is negative or past the end appends.
  if (index < 0 || index > static_cast<int>(m_roots.size())) index = static_cast<int>(m_roots.size());
  m_roots.insert(m_roots.begin() + index, &object);
  MarkStructureChanged();
}

void Scene::RemoveRoot(GameObject& object) {
  std::erase(m_roots, &object);
  MarkStructureChanged();
}

void Scene::RunStarts() {
  const IterationGuard guard(*this);
  // Fixed up front, so components that a Start creates wait for the next call. Indexing is needed
  // because such additions may reallocate the vector.
  const std::size_t count = m_components.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = m_components[i].Get();
    if (c == nullptr || c->m_started || !c->isActiveAndEnabled()) continue;
    // Set before the call, so Start runs once even if it leads back here. A component skipped as
    // inactive keeps the flag unset and is started in a later pass.
    c->m_started = true;
    Guarded("Start", [&] { c->Start(); });
  }
}

// Shared by the frame passes. A component that hasn't been through RunStarts is passed over, so no
// hook run from here comes before its Start.
void Scene::RunOnStarted(const char* where, void (Component::*hook)()) {
  const IterationGuard guard(*this);
  // Components created during the pass wait for the next frame.
  const std::size_t count = m_components.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = m_components[i].Get();
    if (c == nullptr || !c->m_started || !c->isActiveAndEnabled()) continue;
    Guarded(where, [&] { (c->*hook)(); });
  }
}

void Scene::RunUpdates() { RunOnStarted("Update", &Component::Update); }
void Scene::RunLateUpdates() { RunOnStarted("LateUpdate", &Component::LateUpdate); }
void Scene::RunGUI() { RunOnStarted("OnGUI", &Component::OnGUI); }

void Scene::BroadcastPause(bool paused) {
  const IterationGuard guard(*this);
  const std::size_t count = m_components.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = m_components[i].Get();
    // Looser than the frame passes: a disabled or not yet started component is told too, as long
    // as its object is active.
    if (c == nullptr || !c->gameObject().activeInHierarchy()) continue;
    Guarded("OnApplicationPause", [&] { c->OnApplicationPause(paused); });
  }
}

void Scene::FlushDestroyed() {
  // Destruction may queue more destruction (OnDestroy destroying others): run until none is left.
  while (!m_pendingObjects.empty() || !m_pendingComponents.empty()) {
    // Moved to a local because DestroyNow runs hooks that may append to the member while this loop
    // walks it; the outer loop picks those up.
    auto components = std::move(m_pendingComponents);
    m_pendingComponents.clear();
    for (auto& ref : components)
      if (Component* c = ref.Get()) DestroyNow(*c);
    auto objects = std::move(m_pendingObjects);
    m_pendingObjects.clear();
    for (auto& ref : objects)
      if (GameObject* go = ref.Get()) DestroyNow(*go);
  }
  Compact();
}

Scene::IterationGuard::IterationGuard(Scene& scene) : m_scene(scene) { ++m_scene.m_iterating; }

Scene::IterationGuard::~IterationGuard() {
  // Passes can nest, so the references are compacted only when the outermost one ends.
  if (--m_scene.m_iterating == 0) m_scene.Compact();
}

void Scene::Compact() {
  // The frame passes walk m_components by index: never shrink it under them.
  if (!m_dirty || m_iterating > 0) return;
  // Reached only when something was freed since the last sweep; the order of the remaining
  // components is kept.
  m_dirty = false;
  std::erase_if(m_components, [](const Ref<Component>& c) { return !c; });
}

void Scene::Clear() {
  while (!m_roots.empty()) DestroyNow(*m_roots.back());
  // Hooks run during the teardown may have queued more; their targets are gone by now, so the
  // queues are simply dropped.
  m_pendingObjects.clear();
  m_pendingComponents.clear();
  m_components.clear();
}

}  // namespace engine
