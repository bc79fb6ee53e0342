#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Guard.h"
#include "engine/Object.h"

namespace engine {

// Handle of one subscription, returned by Event::Add and given back to Event::Remove.
struct EventToken {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(EventToken, EventToken) = default;
};

// Multicast callback. Handlers may add or remove subscriptions (their own included) while the
// event is being raised: a handler removed during dispatch is not called afterwards, one added
// during dispatch is first called on the next raise. A subscription bound to an owner (a scene
// object or component) lasts as long as the owner: once it is destroyed, the handler is skipped
// and the subscription dropped, so a screen that forgets to unsubscribe is never called dead.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  EventToken Add(Handler handler) { return AddSlot(std::move(handler), nullptr); }
  EventToken Add(const Object& owner, Handler handler) { return AddSlot(std::move(handler), owner.Handle()); }

  bool Remove(EventToken token) {
    for (auto it = m_slots.begin(); it != m_slots.end(); ++it) {
      if ((*it)->id == token.id) {
        (*it)->alive = false;
        m_slots.erase(it);
        return true;
      }
    }
    return false;
  }

  // Direct assignment: replaces every subscriber by this one (or by none when empty).
  EventToken Set(Handler handler) {
    Clear();
    if (!handler) return {};
    return Add(std::move(handler));
  }

  void Clear() {
    for (auto& slot : m_slots) slot->alive = false;
    m_slots.clear();
  }

  // Subscriptions whose owner is gone count only until the next raise drops them.
  bool Empty() const { return Count() == 0; }
  std::size_t Count() const {
    std::size_t n = 0;
    for (const auto& slot : m_slots) n += slot->OwnerGone() ? 0 : 1;
    return n;
  }
  explicit operator bool() const { return !Empty(); }

  // Each handler is guarded on its own: one that throws is logged and the others still run.
  void Invoke(Args... args) const {
    auto snapshot = m_slots;
    bool bOwnerGone = false;
    for (auto& slot : snapshot) {
      if (!slot->alive) continue;
      if (slot->OwnerGone()) {
        bOwnerGone = true;
        continue;
      }
      Guarded("Event handler", [&] { slot->handler(args...); });
    }
    if (bOwnerGone) DropOwnerless();
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  struct Slot {
    std::uint64_t id;
    Handler handler;
    bool alive;
    std::shared_ptr<ObjectHandle> owner;  // null for a subscription without owner
    bool OwnerGone() const { return owner && owner->object == nullptr; }
  };

  EventToken AddSlot(Handler handler, std::shared_ptr<ObjectHandle> owner) {
    auto slot = std::make_shared<Slot>(Slot{++m_nextId, std::move(handler), true, std::move(owner)});
    m_slots.push_back(slot);
    return EventToken{slot->id};
  }
  void DropOwnerless() const {
    std::erase_if(m_slots, [](const std::shared_ptr<Slot>& slot) {
      if (!slot->OwnerGone()) return false;
      slot->alive = false;
      return true;
    });
  }

  // Mutable: a raise drops the subscriptions of destroyed owners.
  mutable std::vector<std::shared_ptr<Slot>> m_slots;
  std::uint64_t m_nextId = 0;
};

}  // namespace engine
