#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "toolkit/qvComponent.h"

enum class eOrientationMode { NODE = 0, TANGENT = 1 };
enum class eWrapMode { ONCE = 0, LOOP = 1 };
enum class eEndPointsMode { AUTO = 0, AUTOCLOSED = 1, EXPLICIT = 2 };

using OnEndCallback = std::function<void()>;

// Catmull-Rom curve through timed nodes, evaluated at any time. Nodes and modes are set while the
// interpolator is "Reset"; StartInterpolation prepares the ends, after which it only evaluates.
// Misuse raises std::logic_error with the messages below.
class SplineInterpolator : public qvComponent {
 public:
  class SplineNode {
   public:
    SplineNode(engine::Vector3 p, engine::Quaternion q, float t, engine::Vector2 io)
        : Point(p), Rot(q), Time(t), EaseIO(io) {}
    SplineNode(const SplineNode&) = default;
    SplineNode& operator=(const SplineNode&) = default;

    engine::Vector3 Point;
    engine::Quaternion Rot;
    float Time;
    // Ease-in and ease-out points of the segment that starts at this node.
    engine::Vector2 EaseIO;
  };

  void Reset();
  void AddPoint(engine::Vector3 pos, engine::Quaternion quat, float timeInSeconds, engine::Vector2 easeInOut);
  void SetExplicitMode();
  void SetAutoCloseMode(float joiningPointTime);
  // endCallback is accepted for the callers' sake and never called.
  void StartInterpolation(OnEndCallback endCallback, bool bRotations, eWrapMode mode);

  // The curve's point at a time from 0 on; from the time of the last real node on, that node.
  engine::Vector3 GetHermiteAtTime(float timeParam) const;
  engine::Vector3 GetHermiteInternal(int idxFirstPoint, float t) const;
  engine::Quaternion GetSquad(int idxFirstPoint, float t) const;

  eEndPointsMode endPointsMode() const { return mEndPointsMode; }
  const std::vector<SplineNode>& nodes() const { return mNodes; }
  const std::string& state() const { return mState; }
  bool rotations() const { return mRotations; }

 protected:
  void Awake() override { Reset(); }

 private:
  void RequireReset(const char* message) const;
  // Nodes idx - 1 to idx + 2 must exist; std::out_of_range otherwise (negative times, or a curve
  // that was never started).
  void RequireSegment(int idxFirstPoint) const;
  static float Ease(float u, engine::Vector2 easePoints);

  eEndPointsMode mEndPointsMode = eEndPointsMode::AUTO;
  std::vector<SplineNode> mNodes;
  std::string mState;
  bool mRotations = false;
};
