#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace engine {

class Context;
class Scene;

namespace ui {
class RectTransform;
}

namespace detail {

// The component as a T, or null: dynamic_cast's answer, remembered per dynamic type. Lookups ask
// it of every component they pass, and a failing dynamic_cast compares type names all along the
// class hierarchy. The answer (and where the T sits in the object) is a fact about the types
// alone, the same on every device, so one table per thread serves them all.
template <class T>
T* ComponentAs(Component* c) {
  constexpr std::ptrdiff_t kNotA = std::numeric_limits<std::ptrdiff_t>::min();
  static thread_local std::unordered_map<const std::type_info*, std::ptrdiff_t> known;
  const std::type_info* type = &typeid(*c);
  auto it = known.find(type);
  if (it == known.end()) {
    T* t = dynamic_cast<T*>(c);
    const std::ptrdiff_t offset =
        t != nullptr ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : kNotA;
    it = known.emplace(type, offset).first;
  }
  if (it->second == kNotA) return nullptr;
  return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + it->second);
}

}  // namespace detail

// A node of the scene: name, active flag, transform and components. Owned by its Scene; create
// one through Scene::CreateObject or a prefab, remove it with Scene::Destroy.
class GameObject : public Object {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

  const std::string& name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  Transform& transform() { return m_transform; }
  const Transform& transform() const { return m_transform; }
  Scene& scene() const { return m_scene; }
  Context& context() const;

  bool activeSelf() const { return m_activeSelf; }
  bool activeInHierarchy() const;
  // Awake/OnEnable/OnDisable of the whole subtree run inside this call, in depth-first order.
  void SetActive(bool active);

  // Marks the object (with its subtree) to survive the loading of another scene.
  void DontDestroyOnLoad() { m_survivesSceneLoad = true; }
  bool survivesSceneLoad() const { return m_survivesSceneLoad; }

  const std::string& prefabName() const { return m_prefabName; }
  int layer() const { return m_layer; }
  void SetLayer(int layer) { m_layer = layer; }
  bool IsPendingDestroy() const { return m_pendingDestroy; }
  // This object or an ancestor is to be destroyed at the end of the frame: engine services that
  // run later in the frame (animation events, contacts, ray casts) already treat it as gone.
  bool IsPendingDestroyInHierarchy() const;

  // The component is constructed, attached, and (on an active object) woken and enabled at once.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : m_components)
      if (!c->m_pendingDestroy)
        if (auto* t = detail::ComponentAs<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : m_components)
      if (!c->m_pendingDestroy)
        if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T& GetOrAddComponent() {
    if (T* existing = GetComponent<T>()) return *existing;
    return AddComponent<T>();
  }
  // Depth first, this object first; inactive objects only when asked for.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) {
    T* found = nullptr;
    VisitDepthFirst(includeInactive, [&](GameObject& go) {
      if (!found) found = go.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
    std::vector<T*> out;
    VisitDepthFirst(includeInactive, [&](GameObject& go) {
      for (T* t : go.GetComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  template <class T>
  T* GetComponentInParent() {
    for (Transform* t = &m_transform; t != nullptr; t = t->parent())
      if (T* found = t->gameObject().GetComponent<T>()) return found;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

  // Visits this object and its descendants depth first, children in sibling order; stops when the
  // visitor returns false. Inactive subtrees are skipped unless includeInactive.
  template <class F>
  bool VisitDepthFirst(bool includeInactive, F&& visit) {
    if (!includeInactive && !activeInHierarchy()) return true;
    if (!visit(*this)) return false;
    auto children = m_transform.children();
    for (Transform* child : children)
      if (!child->gameObject().VisitDepthFirst(includeInactive, visit)) return false;
    return true;
  }

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  friend class ui::RectTransform;

  void Attach(std::unique_ptr<Component> component);
  // Brings every component of the subtree in line with its new "active in hierarchy" value.
  void PropagateActivation();
  void RefreshComponent(Component& component);
  // Finds the RectTransform to keep after one was added or removed.
  void FindRectTransform();

  Scene& m_scene;
  std::string m_name;
  Transform m_transform{*this};
  std::vector<std::unique_ptr<Component>> m_components;
  std::string m_prefabName;
  // The object's RectTransform once found (it is asked for all the time); cleared by its destructor.
  mutable ui::RectTransform* m_rectTransform = nullptr;
  int m_layer = 0;
  bool m_activeSelf = true;
  bool m_survivesSceneLoad = false;
  bool m_pendingDestroy = false;
};

template <class T>
T* Component::GetComponent() const {
  return m_gameObject->GetComponent<T>();
}

}  // namespace engine
