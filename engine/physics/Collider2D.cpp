/*
 * Turns 2D colliders into world-space shapes and tests those for containment and overlap.
 * WorldShape takes the local shape of the concrete collider and applies the object's scale,
 * position and rotation; the tests then work on the resulting Shape2D alone. Each collider
 * registers with the device's Physics2D when built, which gives it its serial, and is forgotten
 * there when disabled.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/physics/Physics2D.h"

namespace engine {

namespace {

float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
Vector2 LeftNormal(Vector2 v) { return {-v.y, v.x}; }

// Half the length of a box's shadow on a unit axis.
float Projection(const Shape2D& box, Vector2 axis) {
  // Both axes must have unit length. For half extents (2, 1) and an axis at 45 degrees this gives
  // about 1.41 + 0.71 = 2.12.
  return box.halfExtents.x * std::fabs(Dot(box.axisX, axis)) +
         box.halfExtents.y * std::fabs(Dot(LeftNormal(box.axisX), axis));
}

bool CircleMeetsBox(const Shape2D& circle, const Shape2D& box) {
  const Vector2 d = circle.center - box.center;
  // Clamping the centre in the box's own frame finds the box point nearest to the circle. With
  // half extents (2, 1) and a circle of radius 1 at (3, 2), that point is (2, 1); the squared gap
  // 2 exceeds 1, so they miss. A centre inside the box is left as it is, giving a gap of zero.
  const float lx = std::clamp(Dot(d, box.axisX), -box.halfExtents.x, box.halfExtents.x);
  const float ly = std::clamp(Dot(d, LeftNormal(box.axisX)), -box.halfExtents.y, box.halfExtents.y);
  const Vector2 closest = box.center + box.axisX * lx + LeftNormal(box.axisX) * ly;
  const Vector2 gap = circle.center - closest;
  return Dot(gap, gap) <= circle.radius * circle.radius;
}

// Separating axes: the two boxes' own axes are enough in 2D.
bool BoxMeetsBox(const Shape2D& a, const Shape2D& b) {
  // Strictly greater below, so boxes that just touch still meet: unturned unit boxes one apart
  // compare 1 with 0.5 + 0.5.
  const Vector2 d = b.center - a.center;
  for (const Vector2 axis : {a.axisX, LeftNormal(a.axisX), b.axisX, LeftNormal(b.axisX)})
    if (std::fabs(Dot(d, axis)) > Projection(a, axis) + Projection(b, axis)) return false;
  return true;
}

}  // namespace

bool Shape2D::Contains(Vector2 point) const {
  const Vector2 d = point - center;
  if (kind == Kind::Circle) return Dot(d, d) <= radius * radius;
  return std::fabs(Dot(d, axisX)) <= halfExtents.x && std::fabs(Dot(d, LeftNormal(axisX))) <= halfExtents.y;
}

bool Shape2D::Overlaps(const Shape2D& other) const {
  if (kind == Kind::Circle && other.kind == Kind::Circle) {
    const Vector2 d = other.center - center;
    const float reach = radius + other.radius;
    return Dot(d, d) <= reach * reach;
  }
  if (kind == Kind::Box && other.kind == Kind::Box) return BoxMeetsBox(*this, other);
  // One of each kind is left here; the circle has to be passed first.
  return kind == Kind::Circle ? CircleMeetsBox(*this, other) : CircleMeetsBox(other, *this);
}

// Components are built inside AddComponent, with their device current.
Collider2D::Collider2D() : m_nSerial(Physics2D::Current().Add(*this)) {}

void Collider2D::OnDisable() {
  // Find can come back null, in which case there is nothing to forget. The serial is kept, so
  // enabling again does not change the reporting order.
  if (Physics2D* physics = context().registry().Find<Physics2D>()) physics->Forget(*this);
}

bool Collider2D::counts() const { return isActiveAndEnabled() && !gameObject().IsPendingDestroyInHierarchy(); }

Shape2D Collider2D::WorldShape() const {
  Shape2D shape = LocalShape();
  const Vector3 scale = transform().lossyScale();
  const float sx = std::fabs(scale.x);
  const float sy = std::fabs(scale.y);
  // The offset passes through the full transform, so a mirrored object mirrors the offset too,
  // while the size uses absolute scales.
  const Vector3 center = transform().TransformPoint({m_offset.x, m_offset.y, 0});
  shape.center = {center.x, center.y};
  if (shape.kind == Shape2D::Kind::Circle) {
    // A radius of 0.5 under scale (2, -3) becomes 1.5.
    shape.radius *= std::max(sx, sy);
    return shape;
  }
  shape.halfExtents = {shape.halfExtents.x * sx, shape.halfExtents.y * sy};
  const Vector3 axis = transform().rotation() * Vector3{1, 0, 0};
  // Tilting out of the plane shortens the projected axis; dividing by its length restores the unit
  // vector the overlap tests rely on. The box is therefore not narrowed by the tilt.
  const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y);
  // Turned edge-on to the view, the box keeps the world's axes rather than divide by zero.
  shape.axisX = length > 1e-6f ? Vector2{axis.x / length, axis.y / length} : Vector2{1, 0};
  return shape;
}

Shape2D CircleCollider2D::LocalShape() const {
  Shape2D shape;
  shape.kind = Shape2D::Kind::Circle;
  shape.radius = m_fRadius;
  return shape;
}

// Negative sizes become zero, since a negative half extent would give std::clamp in CircleMeetsBox
// a lower bound above its upper one.
void BoxCollider2D::SetSize(Vector2 size) { m_size = {std::max(size.x, 0.0f), std::max(size.y, 0.0f)}; }

Shape2D BoxCollider2D::LocalShape() const {
  Shape2D shape;
  shape.kind = Shape2D::Kind::Box;
  shape.halfExtents = m_size * 0.5f;
  return shape;
}

}  // namespace engine
