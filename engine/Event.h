#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Guard.h"

namespace engine {

// Handle of one subscription, returned by Event::Add and given back to Event::Remove.
struct EventToken {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(EventToken, EventToken) = default;
};

// Multicast callback. Handlers may add or remove subscriptions (their own included) while the
// event is being raised: a handler removed during dispatch is not called afterwards, one added
// during dispatch is first called on the next raise.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  EventToken Add(Handler handler) {
    auto slot = std::make_shared<Slot>(Slot{++m_nextId, std::move(handler), true});
    m_slots.push_back(slot);
    return EventToken{slot->id};
  }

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

  bool Empty() const { return m_slots.empty(); }
  std::size_t Count() const { return m_slots.size(); }
  explicit operator bool() const { return !Empty(); }

  // Each handler is guarded on its own: one that throws is logged and the others still run.
  void Invoke(Args... args) const {
    auto snapshot = m_slots;
    for (auto& slot : snapshot) {
      if (!slot->alive) continue;
      Guarded("Event handler", [&] { slot->handler(args...); });
    }
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  struct Slot {
    std::uint64_t id;
    Handler handler;
    bool alive;
  };
  std::vector<std::shared_ptr<Slot>> m_slots;
  std::uint64_t m_nextId = 0;
};

}  // namespace engine
