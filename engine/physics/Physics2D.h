#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/physics/LayerMask.h"

namespace engine {

class Collider2D;
class Context;

// The device's 2D collision world: its colliders in creation order, the layer collision matrix,
// point queries, and the contact step of the physics phase (after every motion of the frame,
// LateUpdate included). Moving objects are not swept: a contact is what overlaps at the step.
class Physics2D {
 public:
  Physics2D() = default;
  ~Physics2D();
  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;

  // The current device's world; its physics step is installed on first use.
  static Physics2D& Current();

  // Every layer meets every layer until told otherwise; the matrix is symmetric. Layers outside
  // 0..31 meet nothing.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;

  // Colliders that count (see Collider2D::counts) on the mask's layers whose shape holds the
  // point, in creation order.
  std::vector<Collider2D*> OverlapPointAll(Vector2 point, std::uint32_t layerMask = LayerMask::kAllLayers) const;
  // The pair overlapped at the last contact step and neither has stopped counting since.
  bool AreTouching(const Collider2D& a, const Collider2D& b) const;

  // Finds the overlaps of the frame and reports the new ones, pair by pair in creation order
  // (the earlier collider's object first, then the other's). A handler that disables or destroys
  // a collider stops the reports of its pairs that come after; what a handler moves counts at the
  // next step.
  void Step();

 private:
  friend class Collider2D;
  using Pair = std::pair<std::uint64_t, std::uint64_t>;  // serials, earlier first

  void Install(Context& context);
  std::uint64_t Add(Collider2D& collider);
  // Its contacts end at once, so that enabling it again inside an overlap begins a new one.
  void Forget(const Collider2D& collider);
  bool LayersMeet(int layerA, int layerB) const;

  Context* m_context = nullptr;
  EventToken m_stepToken;
  std::vector<Ref<Collider2D>> m_colliders;
  std::vector<Pair> m_contacts;  // sorted
  std::array<std::uint32_t, LayerMask::kLayerCount> m_matrix = [] {
    std::array<std::uint32_t, LayerMask::kLayerCount> all{};
    all.fill(LayerMask::kAllLayers);
    return all;
  }();
  std::uint64_t m_nextSerial = 0;
};

}  // namespace engine
