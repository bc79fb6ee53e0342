#include <gtest/gtest.h>

#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/input/Camera.h"
#include "tests/testing/Testing.h"

namespace {

using engine::Camera;
using engine::Vector3;

class CameraTest : public testing_support::DeviceTest {
 protected:
  CameraTest() : camera(scene().CreateObject("Main Camera").AddComponent<Camera>()) {
    camera.SetOrthographicSize(9.6f);  // 19.2 world units high
    camera.transform().SetPosition({0, 0, -10});
  }
  Camera& camera;
};

void ExpectNear(Vector3 a, Vector3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-3) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3) << what;
  EXPECT_NEAR(a.z, b.z, 1e-3) << what;
}

TEST_F(CameraTest, ScreenPointsMapToWorldPointsAtAnyDepthAndBack) {
  struct Case {
    const char* name;
    engine::ScreenRect rect;
    int width, height;
    Vector3 screen;
    Vector3 world;
  };
  const std::vector<Case> cases = {
      {"centre at depth 10", {0, 0, 1, 1}, 1080, 1920, {540, 960, 10}, {0, 0, 0}},
      {"top right corner, near plane", {0, 0, 1, 1}, 1080, 1920, {1080, 1920, 0.3f}, {5.4f, 9.6f, -9.7f}},
      {"depth does not move x and y", {0, 0, 1, 1}, 1080, 1920, {0, 0, 100}, {-5.4f, -9.6f, 90}},
      // 1080x2400 letterboxed to a 16:9 band of height 1920 pixels starting 240 up.
      {"letterboxed band bottom", {0, 0.1f, 1, 0.8f}, 1080, 2400, {540, 240, 10}, {0, -9.6f, 0}},
      {"letterboxed band centre", {0, 0.1f, 1, 0.8f}, 1080, 2400, {540, 1200, 10}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    device().application().SetScreenSize(c.width, c.height);
    camera.SetRect(c.rect);
    ExpectNear(camera.ScreenToWorldPoint(c.screen), c.world, c.name);
    ExpectNear(camera.WorldToScreenPoint(c.world), c.screen, c.name);
  }
  ExpectNear(camera.WorldToViewportPoint({2.7f, 4.8f, 0}), {0.75f, 0.75f, 10}, "viewport");
}

TEST_F(CameraTest, TheMainCameraIsTheFirstActiveOneMarkedMain) {
  auto& other = scene().CreateObject("Other").AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), &camera);
  camera.SetMain(false);
  EXPECT_EQ(Camera::main(), &other);
  other.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  camera.transform().SetPosition({3, 4, -10});  // a moved camera moves the world under the screen
  camera.SetMain(true);
  ExpectNear(camera.ScreenToWorldPoint({540, 960, 10}), {3, 4, 0}, "moved");
}

}  // namespace

namespace {

// The main camera is found from the device's cameras in scene order, not in the order they were
// made, and follows their enabling, activation and destruction.
TEST_F(CameraTest, TheMainCameraFollowsSceneOrderEnablingAndDestruction) {
  auto& holder = scene().CreateObject("Holder");
  auto& inner = scene().CreateObject("Inner", &holder.transform()).AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), &camera) << "the first root's camera comes first";
  holder.transform().SetAsFirstSibling();
  EXPECT_EQ(Camera::main(), &inner) << "a root moved before it brings its child's camera first";
  inner.SetEnabled(false);
  EXPECT_EQ(Camera::main(), &camera);
  inner.SetEnabled(true);
  holder.SetActive(false);
  EXPECT_EQ(Camera::main(), &camera);
  holder.SetActive(true);
  EXPECT_EQ(Camera::main(), &inner);
  scene().Destroy(inner);
  EXPECT_EQ(Camera::main(), &camera) << "a camera to be destroyed at the end of the frame is gone already";
  scene().FlushDestroyed();
  EXPECT_EQ(Camera::main(), &camera);
  auto& late = scene().CreateObject("Late", &holder.transform()).AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), &late);
  scene().DestroyImmediate(holder);
  EXPECT_EQ(Camera::main(), &camera);
}

}  // namespace
