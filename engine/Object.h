#pragma once

#include <memory>
#include <type_traits>

namespace engine {

class Object;

// Shared by an object and every Ref to it; the engine clears it when the object is destroyed.
struct ObjectHandle {
  Object* object = nullptr;
};

// Base of scene objects and components: what a Ref can point at.
class Object {
 public:
  Object() : m_handle(std::make_shared<ObjectHandle>(ObjectHandle{this})) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { m_handle->object = nullptr; }

  const std::shared_ptr<ObjectHandle>& Handle() const { return m_handle; }
  bool IsDestroyed() const { return m_handle->object == nullptr; }

 protected:
  // The engine marks an object destroyed before it runs its last callbacks and frees it.
  void MarkDestroyed() { m_handle->object = nullptr; }

 private:
  std::shared_ptr<ObjectHandle> m_handle;
};

// Weak reference to a scene object or component. It reads absent when never set, when cleared,
// and when the engine has destroyed its object - without anybody clearing it. Two absent
// references are equal.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {  // NOLINT: implicit, like assigning a component to a field
    if (object != nullptr && !object->IsDestroyed()) {
      m_handle = object->Handle();
      m_ptr = object;
    }
  }
  Ref(T& object) : Ref(&object) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : m_handle(other.RawHandle()), m_ptr(other.RawPointer()) {}

  T* Get() const { return IsAlive() ? m_ptr : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return IsAlive(); }
  void Reset() {
    m_handle.reset();
    m_ptr = nullptr;
  }

  template <class U>
  friend bool operator==(const Ref<T>& a, const Ref<U>& b) {
    return static_cast<const void*>(a.Get()) == static_cast<const void*>(b.Get());
  }
  friend bool operator==(const Ref<T>& a, std::nullptr_t) { return !a; }

  const std::shared_ptr<ObjectHandle>& RawHandle() const { return m_handle; }
  T* RawPointer() const { return m_ptr; }

 private:
  bool IsAlive() const { return m_handle && m_handle->object != nullptr; }
  std::shared_ptr<ObjectHandle> m_handle;
  T* m_ptr = nullptr;
};

}  // namespace engine
