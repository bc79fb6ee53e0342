/*
 * Holds the 2D colliders and works out which of them overlap at each physics step. Current() hooks
 * Step into the frame on first use; Step measures the colliders that count, finds the overlapping
 * pairs, compares them with m_contacts from the step before and reports the new ones to trigger
 * handlers. m_contacts must stay sorted by serial pair, since Step and AreTouching search it by
 * bisection, and that order rests on m_colliders growing in serial order.
 */
#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/physics/Collider2D.h"

namespace engine {

namespace {

struct Counted {
  Collider2D* collider;
  Shape2D shape;
  std::array<float, 4> bounds;  // min x, max x, min y, max y
};

// The shape's axis-aligned bounds; false when they are not finite.
bool Bounds(const Shape2D& s, std::array<float, 4>& out) {
  float hx = s.radius, hy = s.radius;
  if (s.kind == Shape2D::Kind::Box) {
    // The box's other axis is perpendicular, so its absolute components are these two swapped.
    // Half extents (2, 1) turned by 90 degrees have ux 0 and uy 1, giving hx 1 and hy 2.
    const float ux = std::fabs(s.axisX.x), uy = std::fabs(s.axisX.y);
    hx = s.halfExtents.x * ux + s.halfExtents.y * uy;
    hy = s.halfExtents.x * uy + s.halfExtents.y * ux;
  }
  out = {s.center.x - hx, s.center.x + hx, s.center.y - hy, s.center.y + hy};
  return std::all_of(out.begin(), out.end(), [](float v) { return std::isfinite(v); });
}

// Tells the handlers of `self`'s object that `self` began to touch `other`; stops as soon as
// either collider stops counting, since the contact is then over.
void Report(const Ref<Collider2D>& self, const Ref<Collider2D>& other) {
  if (!self || !other || !self->counts() || !other->counts()) return;
  // Collected before the first call, as a handler may add or remove components of this object
  // while the loop runs.
  std::vector<Ref<Component>> handlers;
  for (const auto& c : self->gameObject().components())
    if (dynamic_cast<ITriggerEnter2DHandler*>(c.get()) != nullptr) handlers.emplace_back(c.get());
  for (const Ref<Component>& ref : handlers) {
    if (!self || !other || !self->counts() || !other->counts()) return;
    Component* c = ref.Get();
    if (c == nullptr || !c->isActiveAndEnabled()) continue;
    Guarded("OnTriggerEnter2D", [&] { dynamic_cast<ITriggerEnter2DHandler*>(c)->OnTriggerEnter2D(*other); });
  }
}

}  // namespace

Physics2D::~Physics2D() {
  // The installed step captures `this`, so it must not outlive the world.
  if (m_context != nullptr) m_context->RemoveFrameStep(FramePhase::Physics, m_stepToken);
}

Physics2D& Physics2D::Current() {
  Context& context = Context::Require();
  Physics2D& physics = context.registry().Get<Physics2D>();
  if (physics.m_context == nullptr) physics.Install(context);
  return physics;
}

void Physics2D::Install(Context& context) {
  m_context = &context;
  m_stepToken = context.AddFrameStep(FramePhase::Physics, [this] { Step(); });
}

std::uint64_t Physics2D::Add(Collider2D& collider) {
  m_colliders.emplace_back(&collider);
  return ++m_nextSerial;
}

void Physics2D::Forget(const Collider2D& collider) {
  const std::uint64_t serial = collider.serial();
  // Erasing keeps the order of the rest, so m_contacts stays sorted.
  std::erase_if(m_contacts, [serial](const Pair& p) { return p.first == serial || p.second == serial; });
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (!LayerMask::IsValidLayer(layerA) || !LayerMask::IsValidLayer(layerB)) {
    LogError("Physics2D: IgnoreLayerCollision with layer " + std::to_string(layerA) + " and " + std::to_string(layerB) +
             "; layers run from 0 to 31");
    return;
  }
  // Both rows are written to keep the matrix symmetric: ignoring 3 with 5 clears bit 5 in row 3
  // and bit 3 in row 5.
  auto set = [ignore](std::uint32_t& row, int layer) {
    row = ignore ? row & ~LayerMask::Bit(layer) : row | LayerMask::Bit(layer);
  };
  set(m_matrix[static_cast<std::size_t>(layerA)], layerB);
  set(m_matrix[static_cast<std::size_t>(layerB)], layerA);
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) const { return !LayersMeet(layerA, layerB); }

bool Physics2D::LayersMeet(int layerA, int layerB) const {
  return LayerMask::IsValidLayer(layerA) && LayerMask::Contains(m_matrix[static_cast<std::size_t>(layerA)], layerB);
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, std::uint32_t layerMask) const {
  std::vector<Collider2D*> hits;
  for (const Ref<Collider2D>& ref : m_colliders) {
    Collider2D* c = ref.Get();
    // Step prunes dead references; between steps some may remain, hence the null check.
    if (c != nullptr && c->counts() && LayerMask::Contains(layerMask, c->gameObject().layer()) &&
        c->OverlapPoint(point))
      hits.push_back(c);
  }
  return hits;
}

bool Physics2D::AreTouching(const Collider2D& a, const Collider2D& b) const {
  // The same order as Step stores, so the arguments may come either way round.
  const Pair pair{std::min(a.serial(), b.serial()), std::max(a.serial(), b.serial())};
  return std::binary_search(m_contacts.begin(), m_contacts.end(), pair);
}

void Physics2D::Step() {
  std::erase_if(m_colliders, [](const Ref<Collider2D>& c) { return !c; });
  std::vector<Counted> counted;
  for (const Ref<Collider2D>& ref : m_colliders) {
    Collider2D* c = ref.Get();
    if (!c->counts()) continue;
    Counted entry{c, c->WorldShape(), {}};
    // A shape placed at a non-finite point meets nothing (and would break the sort below).
    if (Bounds(entry.shape, entry.bounds)) counted.push_back(entry);
  }

  // Sweep along x for candidates, then put the pairs back in creation order: `counted` follows
  // m_colliders, whose serials grow.
  std::vector<std::size_t> byX(counted.size());
  for (std::size_t i = 0; i < byX.size(); ++i) byX[i] = i;
  std::stable_sort(byX.begin(), byX.end(),
                   [&](std::size_t a, std::size_t b) { return counted[a].bounds[0] < counted[b].bounds[0]; });
  std::vector<std::pair<std::size_t, std::size_t>> found;
  for (std::size_t k = 0; k < byX.size(); ++k) {
    const Counted& a = counted[byX[k]];
    // Sorted by min x, so the first box starting right of a's max x ends the search. With x spans
    // [0, 2], [1, 3] and [4, 5], the first is tested against the second alone.
    for (std::size_t m = k + 1; m < byX.size() && counted[byX[m]].bounds[0] <= a.bounds[1]; ++m) {
      const Counted& b = counted[byX[m]];
      if (b.bounds[2] > a.bounds[3] || a.bounds[2] > b.bounds[3]) continue;
      if (!a.collider->isTrigger() && !b.collider->isTrigger()) continue;
      if (!LayersMeet(a.collider->gameObject().layer(), b.collider->gameObject().layer())) continue;
      if (!a.shape.Overlaps(b.shape)) continue;
      found.emplace_back(std::min(byX[k], byX[m]), std::max(byX[k], byX[m]));
    }
  }
  // A lower index means a lower serial, so sorting the index pairs also leaves `touching` sorted
  // by serials, as the searches need.
  std::sort(found.begin(), found.end());

  std::vector<Pair> touching;
  // References rather than pointers, because a handler may destroy colliders of pairs still
  // waiting for their report.
  std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>> begun;
  for (const auto& [i, j] : found) {
    Collider2D& a = *counted[i].collider;
    Collider2D& b = *counted[j].collider;
    const Pair pair{a.serial(), b.serial()};
    touching.push_back(pair);
    if (!std::binary_search(m_contacts.begin(), m_contacts.end(), pair)) begun.emplace_back(&a, &b);
  }
  // Stored before any handler runs, so that handlers see this step's contacts and a Forget they
  // cause edits the current list.
  m_contacts = std::move(touching);
  for (const auto& [a, b] : begun) {
    Report(a, b);
    Report(b, a);
  }
}

}  // namespace engine
