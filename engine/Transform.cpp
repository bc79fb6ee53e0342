/*
 * Keeps an object's local placement and its links in the transform tree, and computes world
 * placement on demand by walking the parents, so no world value is stored. An object without a
 * parent is listed by the scene as a root, so reparenting and reordering edit either the parent's
 * child list or the scene's root list. Placement changes end in Touch, which raises the version
 * and may mark the layout as changed.
 */
#include "engine/Transform.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

Transform& Transform::root() {
  Transform* t = this;
  while (t->m_parent != nullptr) t = t->m_parent;
  return *t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return m_children[static_cast<std::size_t>(index)];
}

// A transform counts as its own child here, which also makes SetParent refuse an object as its own
// parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t != nullptr; t = t->m_parent)
    if (t == &ancestor) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == m_parent) return;
  if (parent != nullptr && parent->IsChildOf(*this)) {
    LogError("SetParent refused: '" + m_owner.name() + "' cannot become a child of its own descendant");
    return;
  }
  // Read before the links change, because these values come from the old ancestors.
  const bool wasActive = m_owner.activeInHierarchy();
  const Vector3 worldPos = position();
  const Quaternion worldRot = rotation();
  const Vector3 worldScale = lossyScale();

  Scene& scene = m_owner.scene();
  if (m_parent != nullptr) {
    std::erase(m_parent->m_children, this);
  } else {
    scene.RemoveRoot(m_owner);
  }
  m_parent = parent;
  if (m_parent != nullptr) {
    m_parent->m_children.push_back(this);
  } else {
    scene.AddRoot(m_owner);
  }

  if (worldPositionStays) {
    if (m_parent != nullptr) {
      const Vector3 ps = m_parent->lossyScale();
      m_localPosition = m_parent->InverseTransformPoint(worldPos);
      m_localRotation = m_parent->rotation().Inverse() * worldRot;
      // World scale 6 under a parent scale of 2 gives local scale 3. An axis the parent scales by
      // 0 cannot be divided back and becomes 0.
      m_localScale = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                      ps.z != 0 ? worldScale.z / ps.z : 0};
    } else {
      m_localPosition = worldPos;
      m_localRotation = worldRot;
      m_localScale = worldScale;
    }
  }
  Touch();
  scene.MarkStructureChanged();
  // Comes last, when links and placement are settled, and only if the new ancestors changed the
  // effective state.
  if (wasActive != m_owner.activeInHierarchy()) m_owner.PropagateActivation();
}

int Transform::GetSiblingIndex() const {
  if (m_parent == nullptr) {
    const auto& roots = m_owner.scene().roots();
    return static_cast<int>(std::find(roots.begin(), roots.end(), &m_owner) - roots.begin());
  }
  const auto& list = m_parent->m_children;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  m_owner.scene().MarkStructureChanged();
  if (m_parent == nullptr) {
    m_owner.scene().RemoveRoot(m_owner);
    m_owner.scene().AddRoot(m_owner, index);
    return;
  }
  auto& list = m_parent->m_children;
  std::erase(list, this);
  // Clamped after the removal: of 3 siblings 2 remain, so index 5 becomes 2, the end of the list.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Descends one name at a time into the first child that matches, without going back to try a later
// child of the same name. "a/b" finds "a", then "b" below it; an empty path gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* child : current->m_children)
      if (child->m_owner.name() == part) {
        next = child;
        break;
      }
    if (next == nullptr) return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return current == this ? nullptr : const_cast<Transform*>(current);
}

void Transform::Touch() {
  ++m_version;
  if (m_owner.m_rectTransform != nullptr) m_owner.scene().MarkLayoutChanged();
}

void Transform::SetLocalPosition(Vector3 v) {
  m_localPosition = v;
  Touch();
}
void Transform::SetLocalRotation(Quaternion q) {
  m_localRotation = q;
  Touch();
}
void Transform::SetLocalScale(Vector3 v) {
  m_localScale = v;
  Touch();
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  Vector3 p = local;
  // Each level scales, rotates, then moves: with scale 2, no rotation and position 10, the
  // coordinate 3 becomes 16 in the parent.
  for (const Transform* t = this; t != nullptr; t = t->m_parent)
    p = t->m_localPosition + t->m_localRotation * Vector3::Scale(t->m_localScale, p);
  return p;
}

// Recurses to the root first, then undoes move, rotation and scale on the way back down. An axis
// scaled by 0 comes out as 0.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  const Vector3 local = m_parent != nullptr ? m_parent->InverseTransformPoint(world) : world;
  const Vector3 unrotated = m_localRotation.Inverse() * (local - m_localPosition);
  const Vector3 s = m_localScale;
  return {s.x != 0 ? unrotated.x / s.x : 0, s.y != 0 ? unrotated.y / s.y : 0, s.z != 0 ? unrotated.z / s.z : 0};
}

Vector3 Transform::position() const {
  return m_parent != nullptr ? m_parent->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(Vector3 world) {
  m_localPosition = m_parent != nullptr ? m_parent->InverseTransformPoint(world) : world;
  Touch();
}

Quaternion Transform::rotation() const {
  return m_parent != nullptr ? m_parent->rotation() * m_localRotation : m_localRotation;
}

void Transform::SetRotation(Quaternion world) {
  m_localRotation = m_parent != nullptr ? m_parent->rotation().Inverse() * world : world;
  Touch();
}

Vector3 Transform::lossyScale() const {
  return m_parent != nullptr ? Vector3::Scale(m_parent->lossyScale(), m_localScale) : m_localScale;
}

// Summed on demand, so a moved ancestor need not visit its descendants: own count 2 and the
// parent's 3 give 5, then 6 once the parent moves.
unsigned Transform::version() const {
  unsigned v = 0;
  for (const Transform* t = this; t != nullptr; t = t->m_parent) v += t->m_version;
  return v;
}

}  // namespace engine
