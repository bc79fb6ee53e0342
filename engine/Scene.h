#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

class Context;

// Builds an object tree on `root` (already created, named after the prefab, not yet active).
using PrefabBuilder = std::function<void(GameObject& root)>;
// Builds the root objects of a scene.
using SceneBuilder = std::function<void(Scene& scene)>;

// Prefabs and scenes by name. Each device has its own catalogue; each subsystem registers its
// builders through a plain function that the app (or a test) calls for the device. Registration by
// static initialisers is avoided on purpose: the linker drops unreferenced objects of a static library.
class Catalogue {
 public:
  void RegisterPrefab(const std::string& name, PrefabBuilder builder);
  void RegisterScene(const std::string& name, SceneBuilder builder);
  const PrefabBuilder* FindPrefab(const std::string& name) const;
  const SceneBuilder* FindScene(const std::string& name) const;

 private:
  std::map<std::string, PrefabBuilder> m_prefabs;
  std::map<std::string, SceneBuilder> m_scenes;
};

// The objects of one device. Owns every GameObject; keeps creation order for Update.
class Scene {
  friend class Component;

 public:
  explicit Scene(Context& context);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Context& context() const { return m_context; }
  const std::string& name() const { return m_name; }

  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // Instantiates a prefab under `parent` (top of the scene when null). The new tree is active
  // unless `active` is false; an inactive clone wakes when it is first activated. Returns null
  // (and logs) for an unknown prefab.
  GameObject* Instantiate(const std::string& prefab, Transform* parent = nullptr, bool active = true);
  // Clones an object that came from a prefab, at a world position with no rotation.
  GameObject* Instantiate(const GameObject& original, Vector3 position, Transform* parent = nullptr,
                          bool active = true);

  // Destruction at the end of the frame; until then the object still reads present.
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  // Destruction now, for tools and tests.
  void DestroyImmediate(GameObject& object);
  void DestroyImmediate(Component& component);

  // Destroys every root object not marked to survive, then builds the named scene. False (and
  // nothing destroyed) for an unknown scene.
  bool LoadScene(const std::string& name);

  const std::vector<GameObject*>& roots() const { return m_roots; }
  // First object active in hierarchy with that name, in scene order (roots, then depth first).
  GameObject* Find(const std::string& name) const;

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (GameObject* root : Roots())
      if (T* found = root->GetComponentInChildren<T>(includeInactive)) return found;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (GameObject* root : Roots())
      for (T* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
  }

  std::size_t objectCount() const { return m_objects.size(); }

  // Bumped by every change to what the scene holds and how: objects and components made or
  // destroyed, activation, enabling, parents, sibling order, a canvas's sorting. What is computed
  // from the hierarchy alone (the canvases' draw order, a graphic's canvas) is kept until it moves.
  std::uint64_t structureVersion() const { return m_structureVersion; }
  // Bumped by the above and by every change that a layout pass reads: a rectangle or the
  // placement of an object that has one, a text, a sprite, a layout setting. Canvases lay out
  // again only when it moved.
  std::uint64_t layoutVersion() const { return m_layoutVersion; }
  void MarkStructureChanged() {
    ++m_structureVersion;
    ++m_layoutVersion;
  }
  void MarkLayoutChanged() { ++m_layoutVersion; }

  // Every component of a tracked kind that the scene holds (whether enabled or active or not), in
  // the order they were added, kept as they are added and destroyed; a caller picks the ones it
  // wants, and InSceneOrder sorts them as FindObjectsOfType would list them.
  const std::vector<Component*>& Tracked(TrackedKind kind) const { return m_tracked[static_cast<std::size_t>(kind)]; }
  // a comes before b in scene order (roots in order, depth first, components in the order added).
  bool InSceneOrder(const Component& a, const Component& b) const;
  bool InSceneOrder(const GameObject& a, const GameObject& b) const;

  // Frame phases, called by Context::Frame.
  void RunStarts();
  void RunUpdates();
  void RunLateUpdates();
  void RunGUI();
  void FlushDestroyed();
  void BroadcastPause(bool paused);
  // Destroys everything, survivors included (device shutdown).
  void Clear();

 private:
  friend class GameObject;
  friend class Transform;

  std::vector<GameObject*> Roots() const { return m_roots; }
  void RegisterComponent(Component& component);
  // A component's OnEnable is about to run (on) or its OnDisable (off).
  void NoteEnabled(Component& component, bool on);
  void Track(Component& component);
  void Untrack(Component& component);
  // One per-frame hook on every started, enabled and active component, in creation order.
  void RunOnStarted(const char* where, void (Component::*hook)());
  void AddRoot(GameObject& object, int index = -1);
  void RemoveRoot(GameObject& object);
  void DestroyNow(GameObject& object);
  void DestroyNow(Component& component);
  void Disable(Component& component);
  void Retire(Component& component);
  void Compact();

  Context& m_context;
  std::string m_name;
  std::vector<std::unique_ptr<GameObject>> m_objects;
  std::vector<GameObject*> m_roots;
  // Every component in creation order; entries of destroyed ones are dropped by Compact.
  std::vector<Ref<Component>> m_components;
  std::vector<Ref<GameObject>> m_pendingObjects;
  std::vector<Ref<Component>> m_pendingComponents;
  bool m_dirty = false;
  int m_iterating = 0;
  std::uint64_t m_structureVersion = 0;
  std::uint64_t m_layoutVersion = 0;
  std::array<std::vector<Component*>, static_cast<std::size_t>(TrackedKind::Count)> m_tracked;

  struct IterationGuard {
    explicit IterationGuard(Scene& scene);
    ~IterationGuard();
    Scene& m_scene;
  };
};

}  // namespace engine
