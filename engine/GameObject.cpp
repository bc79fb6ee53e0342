/*
 * Runs the component callbacks that follow from an object's activity. SetActive, through
 * PropagateActivation, and Attach both lead to RefreshComponent, which compares the state a
 * component should have with the flags of what it was last told, so repeating it without a change
 * calls no Awake, OnEnable or OnDisable.
 */
#include "engine/GameObject.h"

#include "engine/Context.h"
#include "engine/DeviceCheck.h"
#include "engine/Guard.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : m_scene(scene), m_name(std::move(name)) {}

GameObject::~GameObject() {
  // Components go first, while their object is still whole.
  MarkDestroyed();
  m_rectTransform = nullptr;
  while (!m_components.empty()) m_components.pop_back();
}

Context& GameObject::context() const { return m_scene.context(); }

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &m_transform; t != nullptr; t = t->parent())
    if (!t->gameObject().m_activeSelf) return false;
  return true;
}

bool GameObject::IsPendingDestroyInHierarchy() const {
  for (const Transform* t = &m_transform; t != nullptr; t = t->parent())
    if (t->gameObject().m_pendingDestroy) return true;
  return false;
}

void GameObject::SetActive(bool active) {
  CheckCurrentDevice(context(), "SetActive", m_name);
  if (m_activeSelf == active) return;
  m_activeSelf = active;
  m_scene.MarkStructureChanged();
  PropagateActivation();
}

void GameObject::PropagateActivation() {
  // The Refs are gathered before any callback runs: a callback may add or destroy components,
  // which would upset a walk over m_components itself. A destroyed one gives null below.
  std::vector<Ref<Component>> components;
  for (auto& c : m_components) components.emplace_back(c.get());
  for (auto& ref : components)
    if (Component* c = ref.Get()) RefreshComponent(*c);
  std::vector<Ref<GameObject>> children;
  for (Transform* child : m_transform.children()) children.emplace_back(&child->gameObject());
  for (auto& child : children)
    if (GameObject* go = child.Get()) go->PropagateActivation();
}

void GameObject::RefreshComponent(Component& c) {
  if (c.m_pendingDestroy) return;
  Ref<Component> alive(c);
  if (!c.m_awake && activeInHierarchy()) {
    c.m_awake = true;
    Guarded("Awake", [&] { c.Awake(); });
    // Awake may have destroyed the component, and the lines below read its fields.
    if (!alive) return;
  }
  const bool on = c.m_enabled && activeInHierarchy() && !c.m_pendingDestroy;
  if (on && !c.m_enabledCalled) {
    // Set before the callback, so that a SetActive(false) made inside OnEnable finds the component
    // enabled and calls its OnDisable.
    c.m_enabledCalled = true;
    m_scene.NoteEnabled(c, true);
    Guarded("OnEnable", [&] { c.OnEnable(); });
  } else if (!on && c.m_enabledCalled) {
    c.m_enabledCalled = false;
    m_scene.NoteEnabled(c, false);
    Guarded("OnDisable", [&] { c.OnDisable(); });
  }
  // Deactivating an object stops its routines; disabling a component alone does not.
  if (alive && !activeInHierarchy()) context().routines().StopAllOf(c);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  CheckCurrentDevice(context(), "AddComponent", m_name);
  Component& c = *component;
  c.m_gameObject = this;
  m_components.push_back(std::move(component));
  if (m_rectTransform == nullptr) FindRectTransform();
  m_scene.MarkStructureChanged();
  m_scene.Track(c);
  m_scene.RegisterComponent(c);
  // Comes last because Awake and OnEnable run in here: they find the component owned, tracked and
  // registered, and may destroy it, so c must not be used afterwards.
  RefreshComponent(c);
}

}  // namespace engine

namespace engine {

void GameObject::FindRectTransform() {
  // Stays null when the search finds none; otherwise the first in order of attachment is kept.
  m_rectTransform = nullptr;
  for (const auto& c : m_components)
    if (auto* rect = detail::ComponentAs<ui::RectTransform>(c.get())) {
      m_rectTransform = rect;
      return;
    }
}

}  // namespace engine
