/*
 * Turns a time into a point in three steps: find the segment, ease the fraction within it, blend
 * four neighbouring nodes. A blend reads one node on either side of its segment, so closing or
 * starting the curve pads the list, unless explicit mode leaves the outer nodes to the caller; the
 * real nodes then run from index 1 to size - 2. The state string enforces the order: Reset, add
 * points, choose the end mode, start. Rotations have their own path, GetSquad, which takes a
 * segment index and fraction instead of a time.
 */
#include "toolkit/mesh/SplineInterpolator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
Quaternion Negated(Quaternion q) { return {-q.x, -q.y, -q.z, -q.w}; }
Quaternion Scaled(Quaternion q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }

// Logarithm of a unit quaternion: a pure quaternion (angle times axis).
Quaternion Log(Quaternion q) {
  Quaternion r{q.x, q.y, q.z, 0};
  // A w rounded past 1 would make acos return NaN. Near the identity theta / sinTheta tends to 1,
  // so keeping the vector part unscaled is close enough and avoids dividing by almost zero.
  if (std::fabs(q.w) < 1.0f) {
    const float theta = std::acos(q.w);
    const float sinTheta = std::sin(theta);
    if (std::fabs(sinTheta) > 0.0001f) r = Scaled(r, theta / sinTheta);
  }
  return r;
}

// Undoes Log: the length of the vector part is the angle, and the incoming w is ignored. For (0,
// 0, 0.785) the result is about (0, 0, 0.707, 0.707), a quarter turn about z.
Quaternion Exp(Quaternion q) {
  const float angle = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  const float sinAngle = std::sin(angle);
  Quaternion r{q.x, q.y, q.z, std::cos(angle)};
  if (std::fabs(sinAngle) > 0.0001f) {
    const float coef = sinAngle / angle;
    r.x *= coef;
    r.y *= coef;
    r.z *= coef;
  }
  return r;
}

Quaternion Slerp(Quaternion a, Quaternion b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float cosOmega = Dot(a, b);
  // q and -q are the same rotation; flipping one takes the shorter way round.
  if (cosOmega < 0) {
    b = Negated(b);
    cosOmega = -cosOmega;
  }
  float wa = 1 - t, wb = t;
  // For almost equal rotations sinOmega is near zero, so the plain linear weights stay and the
  // normalisation below restores unit length.
  if (cosOmega < 0.9999f) {
    const float omega = std::acos(cosOmega);
    const float sinOmega = std::sin(omega);
    wa = std::sin((1 - t) * omega) / sinOmega;
    wb = std::sin(t * omega) / sinOmega;
  }
  Quaternion r{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  const float length = std::sqrt(Dot(r, r));
  return length > 0 ? Scaled(r, 1 / length) : Quaternion::Identity();
}

// The squad control point of q between its neighbours p and r.
Quaternion Intermediate(Quaternion p, Quaternion q, Quaternion r) {
  const Quaternion inverse = q.Inverse();
  const Quaternion a = Log(inverse * p), b = Log(inverse * r);
  // When p and r lie equal turns to either side of q, the logarithms cancel and the control point
  // is q itself.
  return q * Exp(Scaled({a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}, -0.25f));
}

Vector3 Direction(Vector3 from, Vector3 to) { return (to - from).Normalized(); }

}  // namespace

// AddPoint, the mode setters and StartInterpolation all throw until this has run, since the state
// string starts out empty.
void SplineInterpolator::Reset() {
  mNodes.clear();
  mState = "Reset";
  mRotations = false;
  mEndPointsMode = eEndPointsMode::AUTO;
}

void SplineInterpolator::RequireReset(const char* message) const {
  if (mState != "Reset") throw std::logic_error(message);
}

void SplineInterpolator::AddPoint(Vector3 pos, Quaternion quat, float timeInSeconds, Vector2 easeInOut) {
  RequireReset("Cannot add points after start");
  mNodes.emplace_back(pos, quat, timeInSeconds, easeInOut);
}

void SplineInterpolator::SetExplicitMode() {
  RequireReset("Cannot change mode after start");
  mEndPointsMode = eEndPointsMode::EXPLICIT;
}

// Call this after the last AddPoint: it appends the joining copy and an outer node, and a later
// point would land behind them.
void SplineInterpolator::SetAutoCloseMode(float joiningPointTime) {
  RequireReset("Cannot change mode after start");
  if (mNodes.empty()) throw std::logic_error("Invalid number of points");
  mEndPointsMode = eEndPointsMode::AUTOCLOSED;

  SplineNode joining = mNodes.front();
  joining.Time = joiningPointTime;
  mNodes.push_back(joining);
  // With the joining copy appended, node 1 is the second corner (or the copy itself for a single
  // node) and the node before the copy is the last corner.
  const Vector3 p0 = mNodes.front().Point;
  const Vector3 p1 = mNodes[1].Point;
  const Vector3 pLast = mNodes[mNodes.size() - 2].Point;
  const float l0 = (p1 - p0).Magnitude(), l1 = (pLast - p0).Magnitude();

  // The outer nodes make the curve leave and reach the first corner in the same direction. For
  // corners (0,0), (2,0), (2,1), (0,1), l0 is 2 and l1 is 1, so before is (0,2) and after is
  // (1,0); the tangents there are (1,-1) and (0.5,-0.5).
  SplineNode before = mNodes.front();
  before.Point = p0 + Direction(p0, pLast) * l0;
  SplineNode after = joining;
  after.Point = p0 + Direction(p0, p1) * l1;
  mNodes.insert(mNodes.begin(), before);
  mNodes.push_back(after);
}

void SplineInterpolator::StartInterpolation(OnEndCallback /*endCallback*/, bool bRotations, eWrapMode mode) {
  RequireReset("First reset, add points and then call here");
  mState = mode == eWrapMode::ONCE ? "Once" : "Loop";
  mRotations = bRotations;

  if (mNodes.size() < 2) throw std::logic_error("Invalid number of points");
  // Each rotation is compared with its already corrected predecessor, so the signs agree along the
  // whole list. This runs before the end nodes are copied, and the copies inherit the corrected
  // sign.
  if (mRotations)
    for (std::size_t i = 1; i < mNodes.size(); ++i)
      if (Dot(mNodes[i].Rot, mNodes[i - 1].Rot) < 0) mNodes[i].Rot = Negated(mNodes[i].Rot);

  // AUTO makes each end its own neighbour: A B C becomes A A B C C, and the tangent at A is half
  // of B - A.
  if (mEndPointsMode == eEndPointsMode::AUTO) {
    mNodes.insert(mNodes.begin(), mNodes.front());
    mNodes.push_back(mNodes.back());
  } else if (mEndPointsMode == eEndPointsMode::EXPLICIT && mNodes.size() < 4) {
    throw std::logic_error("Invalid number of points");
  }
}

float SplineInterpolator::Ease(float u, Vector2 easePoints) {
  const float k1 = easePoints.x, k2 = easePoints.y;
  constexpr float pi = std::numbers::pi_v<float>;
  const float f = k1 * 2 / pi + k2 - k1 + (1.0f - k2) * 2 / pi;
  float s;
  if (u < k1)
    s = k1 * (2 / pi) * (std::sin((u / k1) * pi / 2 - pi / 2) + 1);
  else if (u < k2)
    s = 2 * k1 / pi + u - k1;
  else
    s = 2 * k1 / pi + k2 - k1 + ((1 - k2) * (2 / pi)) * std::sin(((u - k2) / (1.0f - k2)) * pi / 2);
  return s / f;
}

Vector3 SplineInterpolator::GetHermiteAtTime(float timeParam) const {
  const int count = static_cast<int>(mNodes.size());
  if (count < 2) throw std::out_of_range("Invalid number of points");
  if (timeParam >= mNodes[count - 2].Time) return mNodes[count - 2].Point;

  // Finds the first real node later than the time; the segment starts one before it. With node
  // times 0, 0, 2, 4, 4 and time 3, i stops at 3, s is 2 and the fraction is 0.5. A negative time
  // stops at i = 1, and RequireSegment rejects the resulting s = 0.
  int i = 1;
  while (i < count - 2 && mNodes[i].Time <= timeParam) ++i;
  const int s = i - 1;
  RequireSegment(s);
  const float span = mNodes[s + 1].Time - mNodes[s].Time;
  const float u = Ease((timeParam - mNodes[s].Time) / span, mNodes[s].EaseIO);
  return GetHermiteInternal(s, u);
}

void SplineInterpolator::RequireSegment(int idxFirstPoint) const {
  if (idxFirstPoint < 1 || idxFirstPoint + 2 >= static_cast<int>(mNodes.size()))
    throw std::out_of_range("Spline segment " + std::to_string(idxFirstPoint) + " has no neighbours on both sides");
}

Vector3 SplineInterpolator::GetHermiteInternal(int idxFirstPoint, float t) const {
  RequireSegment(idxFirstPoint);
  const Vector3 p0 = mNodes[idxFirstPoint - 1].Point, p1 = mNodes[idxFirstPoint].Point;
  const Vector3 p2 = mNodes[idxFirstPoint + 1].Point, p3 = mNodes[idxFirstPoint + 2].Point;
  // Tangents are half the way between a node's two neighbours, so adjoining segments share them.
  // The weights give p1 at t = 0 and p2 at t = 1; at 0.5 they are 0.5, 0.5, 0.125 and -0.125.
  const Vector3 t1 = (p2 - p0) * 0.5f, t2 = (p3 - p1) * 0.5f;
  const float t2n = t * t, t3n = t2n * t;
  const float b1 = 2 * t3n - 3 * t2n + 1, b2 = 3 * t2n - 2 * t3n, b3 = t3n - 2 * t2n + t, b4 = t3n - t2n;
  return p1 * b1 + p2 * b2 + t1 * b3 + t2 * b4;
}

Quaternion SplineInterpolator::GetSquad(int idxFirstPoint, float t) const {
  RequireSegment(idxFirstPoint);
  const Quaternion q0 = mNodes[idxFirstPoint - 1].Rot, q1 = mNodes[idxFirstPoint].Rot;
  const Quaternion q2 = mNodes[idxFirstPoint + 1].Rot, q3 = mNodes[idxFirstPoint + 2].Rot;
  const Quaternion a1 = Intermediate(q0, q1, q2), a2 = Intermediate(q1, q2, q3);
  // The outer weight is 0 at both ends, so the result meets q1 and q2 exactly, and 0.5 in the
  // middle, where the control points pull most.
  return Slerp(Slerp(q1, q2, t), Slerp(a1, a2, t), 2 * t * (1 - t));
}
