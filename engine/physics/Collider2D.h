#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Collider2D;

// Implemented by components that react when a collider of their object begins to touch another
// one: called once when the overlap begins, and again only after the two separated (or one of
// them was disabled or deactivated) and overlap anew. Enabling a collider that already overlaps
// another counts as a beginning. Only pairs with at least one trigger collider report; the
// engine has no solid collisions.
class ITriggerEnter2DHandler {
 public:
  virtual ~ITriggerEnter2DHandler() = default;
  virtual void OnTriggerEnter2D(Collider2D& other) = 0;
};

// A collider's shape in world units on the xy plane: a circle, or a box turned about z. Shared
// points count as overlap, so two shapes that just touch meet.
struct Shape2D {
  enum class Kind { Circle, Box };
  Kind kind = Kind::Circle;
  Vector2 center;
  float radius = 0;     // circle
  Vector2 halfExtents;  // box: half its size along axisX and along axisX's left normal
  Vector2 axisX{1, 0};  // box: unit direction of its local x
  bool Contains(Vector2 point) const;
  bool Overlaps(const Shape2D& other) const;
};

// Base of the 2D colliders: a flat shape at its object's depth (world z), which takes pointer
// presses through a Physics2DRaycaster and reports contacts to ITriggerEnter2DHandler. A
// collider counts while it is enabled on an active object that is not about to be destroyed.
// Sizes are set at run time and read by the next contact step or ray cast; the object's scale
// applies (its absolute value: a mirrored object keeps its collider).
class Collider2D : public Component {
 public:
  bool isTrigger() const { return m_bTrigger; }
  void SetIsTrigger(bool trigger) { m_bTrigger = trigger; }
  // Centre of the shape in the object's local units.
  Vector2 offset() const { return m_offset; }
  void SetOffset(Vector2 offset) { m_offset = offset; }

  Shape2D WorldShape() const;
  // The point lies in the shape (whether the collider counts or not).
  bool OverlapPoint(Vector2 world) const { return WorldShape().Contains(world); }
  // Enabled on an active object not about to be destroyed: it takes part in contacts and casts.
  bool counts() const;
  // Position in creation order among the device's 2D colliders: contacts are reported in it.
  std::uint64_t serial() const { return m_nSerial; }

 protected:
  Collider2D();
  void OnDisable() override;
  // The shape before the object's placement: centred on the origin, in local units.
  virtual Shape2D LocalShape() const = 0;

 private:
  Vector2 m_offset;
  std::uint64_t m_nSerial = 0;
  bool m_bTrigger = false;
};

class CircleCollider2D final : public Collider2D {
 public:
  float radius() const { return m_fRadius; }
  void SetRadius(float radius) { m_fRadius = radius < 0 ? 0 : radius; }

 protected:
  // The larger of the object's x and y scales applies, so the circle stays round.
  Shape2D LocalShape() const override;

 private:
  float m_fRadius = 0.5f;
};

class BoxCollider2D final : public Collider2D {
 public:
  Vector2 size() const { return m_size; }
  void SetSize(Vector2 size);
  float width() const { return m_size.x; }
  float height() const { return m_size.y; }

 protected:
  Shape2D LocalShape() const override;

 private:
  Vector2 m_size{1, 1};
};

}  // namespace engine
