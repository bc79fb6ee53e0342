#pragma once

#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

class GameObject;

// Placement of a scene object in its parent and its place among its siblings. Every GameObject
// has exactly one; the object owns it.
class Transform {
 public:
  explicit Transform(GameObject& owner) : m_owner(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return m_owner; }

  Transform* parent() const { return m_parent; }
  // Reparents; with worldPositionStays the world placement is kept. A null parent puts the object
  // at the top of the scene. Refuses (and logs) a parent inside the object's own subtree.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform& root();

  int childCount() const { return static_cast<int>(m_children.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return m_children; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // Direct child by name, or a '/'-separated path of names.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;

  Vector3 localPosition() const { return m_localPosition; }
  void SetLocalPosition(Vector3 v);
  Quaternion localRotation() const { return m_localRotation; }
  void SetLocalRotation(Quaternion q);
  Vector3 localScale() const { return m_localScale; }
  void SetLocalScale(Vector3 v);

  Vector3 position() const;
  void SetPosition(Vector3 world);
  Quaternion rotation() const;
  void SetRotation(Quaternion world);
  // World scale as the product of the local scales up the chain (exact without rotated shear).
  Vector3 lossyScale() const;

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 up() const { return rotation() * Vector3::Up(); }
  Vector3 forward() const { return rotation() * Vector3::Forward(); }

  // Bumped on every change of this transform or an ancestor's; lets caches know when to refresh.
  unsigned version() const;

 private:
  friend class GameObject;
  friend class Scene;
  // A change of this transform's placement: a layout pass reads it on objects with a rectangle.
  void Touch();

  GameObject& m_owner;
  Transform* m_parent = nullptr;
  std::vector<Transform*> m_children;
  Vector3 m_localPosition{};
  Quaternion m_localRotation{};
  Vector3 m_localScale = Vector3::One();
  unsigned m_version = 0;
};

}  // namespace engine
