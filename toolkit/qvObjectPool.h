/*
 * Reuses clones of a template object by moving them between a parked queue and a used list. Init
 * records the template and fills the queue; GetInstance takes the oldest parked clone or makes a
 * new one, and PoolObject deactivates an instance and parks it again. Before Init, and again after
 * Destroy, GetInstance returns null and PoolObject does nothing. Parked entries are checked when
 * taken, since their objects may have been destroyed elsewhere in the meantime.
 */
#pragma once

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "toolkit/qvTools.h"

// A growing pool of clones of one template, handled through their PoolObjectType component. The
// template must come from a prefab, since clones are made from it; clones are made inactive and
// wake when first handed out.
template <class PoolObjectType>
class qvObjectPool {
 public:
  using InstanceRef = engine::Ref<PoolObjectType>;

  void Init(PoolObjectType* prefab, int nCount, engine::Transform* trContainer) {
    Init(prefab, nCount, trContainer, engine::Vector3{});
  }

  // A pool that is already initialised ignores the call, so changing the template needs Destroy
  // first. With nCount of zero or less the pool starts empty and clones on demand.
  void Init(PoolObjectType* prefab, int nCount, engine::Transform* trContainer, engine::Vector3 v3Position) {
    if (prefab == nullptr || prefab->IsDestroyed() || IsInitialised()) return;
    m_prefab = prefab;
    m_trContainer = trContainer != nullptr ? &trContainer->gameObject() : nullptr;
    // Both lists must exist before the loop, since PoolObject returns at once on an uninitialised
    // pool and searches both.
    m_instanceList.emplace();
    m_usedList.emplace();
    for (int i = 0; i < nCount; ++i)
      if (PoolObjectType* clone = Clone(v3Position)) PoolObject(clone);
  }

  PoolObjectType* GetInstance() { return GetInstance(engine::Vector3{}, nullptr); }
  PoolObjectType* GetInstance(engine::Transform* trans) { return GetInstance(engine::Vector3{}, trans); }
  PoolObjectType* GetInstance(engine::Vector3 v3Position) { return GetInstance(v3Position, nullptr); }

  // There is no upper limit: an empty queue leads to a new clone. Null comes back when the pool is
  // uninitialised, the template is gone or cloning fails; without the template even parked
  // instances are not handed out.
  PoolObjectType* GetInstance(engine::Vector3 v3Position, engine::Transform* trans) {
    if (!IsInitialised() || !m_prefab) return nullptr;
    PoolObjectType* instance = TakeParked();
    if (instance == nullptr) instance = Clone(v3Position);
    if (instance == nullptr) return nullptr;
    m_usedList->emplace_back(instance);
    instance->transform().SetParent(trans, true);
    instance->transform().SetLocalPosition(v3Position);
    // Activation comes last, so component code that runs on waking sees the final parent and
    // position and is already in the used list.
    instance->gameObject().SetActive(true);
    return instance;
  }

  // Gives an instance back; an instance already parked here is left alone.
  void PoolObject(PoolObjectType* instance) {
    if (!IsInitialised() || instance == nullptr || instance->IsDestroyed()) return;
    const InstanceRef ref(instance);
    // Parking twice would let two callers receive the same instance. The search is linear, so
    // giving back costs more as the pool grows.
    if (std::find(m_instanceList->begin(), m_instanceList->end(), ref) != m_instanceList->end()) {
      engine::LogWarning("Pool instance given back twice!");
      return;
    }
    instance->gameObject().SetActive(false);
    engine::Transform* container = m_trContainer ? &m_trContainer->transform() : nullptr;
    qvTools::SetParent(&instance->transform(), container, engine::Vector3{}, engine::Vector3::One());
    instance->transform().SetLocalRotation(engine::Quaternion::Identity());
    m_instanceList->push_back(ref);
    // Fresh clones from Init were never in use, so not finding one here is normal. Erasing, rather
    // than swapping with the last entry, keeps the order in which instances were taken.
    auto used = std::find(m_usedList->begin(), m_usedList->end(), ref);
    if (used != m_usedList->end()) m_usedList->erase(used);
  }

  // Destroys every instance's object (at the end of the frame) and returns to uninitialised.
  void Destroy() {
    if (IsInitialised()) {
      for (auto& ref : *m_instanceList) DestroyObjectOf(ref);
      for (auto& ref : *m_usedList) DestroyObjectOf(ref);
    }
    // Clearing the lists makes IsInitialised false, so Init can be called again, with another
    // template if wanted.
    m_prefab.Reset();
    m_instanceList.reset();
    m_usedList.reset();
    m_trContainer.Reset();
  }

  PoolObjectType* GetPrefab() const { return m_prefab.Get(); }
  // -1 before Init and after Destroy.
  int GetPooledInstanceCount() const { return m_instanceList ? static_cast<int>(m_instanceList->size()) : -1; }
  // Instances destroyed while in use still count, because their entries stay until Destroy.
  int GetUsedInstanceCount() const { return m_usedList ? static_cast<int>(m_usedList->size()) : -1; }
  // None before Init.
  std::optional<std::vector<InstanceRef>> CopyInstanceArray() const {
    if (!m_instanceList) return std::nullopt;
    return std::vector<InstanceRef>(m_instanceList->begin(), m_instanceList->end());
  }
  std::optional<std::vector<InstanceRef>> CopyUsedInstanceArray() const { return m_usedList; }
  // The live used list, in the order the instances were taken; empty before Init.
  const std::vector<InstanceRef>& UsedInstanceArray() const {
    // Gives callers a valid reference before Init. The returned list is live: GetInstance and
    // PoolObject change it, so a loop that gives instances back should run over
    // CopyUsedInstanceArray.
    static const std::vector<InstanceRef> kNone;
    return m_usedList ? *m_usedList : kNone;
  }

 private:
  // Both lists are created and reset together, so testing one is enough.
  bool IsInitialised() const { return m_instanceList.has_value(); }

  // The oldest parked instance still alive; those destroyed while parked are dropped.
  PoolObjectType* TakeParked() {
    while (!m_instanceList->empty()) {
      PoolObjectType* instance = m_instanceList->front().Get();
      m_instanceList->pop_front();
      if (instance != nullptr) return instance;
      engine::LogWarning("Pool instance is null!");
    }
    return nullptr;
  }

  // Callers must have checked m_prefab, which is dereferenced at once.
  PoolObjectType* Clone(engine::Vector3 v3Position) {
    engine::GameObject& original = m_prefab->gameObject();
    engine::GameObject* clone = original.scene().Instantiate(original, v3Position, nullptr, false);
    if (clone == nullptr) return nullptr;
    if (auto* instance = clone->GetComponent<PoolObjectType>()) return instance;
    engine::LogError("Pool template '" + original.name() + "' does not carry its pooled component");
    // Removes the unusable clone so that no stray object stays in the scene.
    clone->scene().Destroy(*clone);
    return nullptr;
  }

  static void DestroyObjectOf(const InstanceRef& ref) {
    if (PoolObjectType* instance = ref.Get()) instance->gameObject().scene().Destroy(instance->gameObject());
  }

  InstanceRef m_prefab;
  // Taken from the front and refilled at the back, so the longest-parked instance goes out first.
  std::optional<std::deque<InstanceRef>> m_instanceList;
  std::optional<std::vector<InstanceRef>> m_usedList;
  engine::Ref<engine::GameObject> m_trContainer;
};
