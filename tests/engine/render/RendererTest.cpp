/*
 * Covers two renderer behaviours on objects built in the fixture's scene. A renderer shares the
 * material it was given until material() is called on it, and from then on holds a copy of its
 * own. Sprite and mesh renderers can also be found through their common Renderer base and switched
 * together for a whole subtree. State is read back directly, without stepping a frame.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/testing/Testing.h"

namespace {

using engine::Material;
using engine::Renderer;
using engine::Vector2;

class RendererTest : public testing_support::DeviceTest {};

// Two belts share one material: scrolling one through its own material leaves the other alone.
TEST_F(RendererTest, ARenderersOwnMaterialIsACopyMadeOnFirstUse) {
  auto shared = std::make_shared<Material>("Belt");
  shared->SetMainTexture(std::make_shared<engine::Texture2D>("BeltTex", 256, 512));
  auto& left = scene().CreateObject("LeftBelt").AddComponent<engine::MeshRenderer>();
  auto& right = scene().CreateObject("RightBelt").AddComponent<engine::MeshRenderer>();
  left.SetSharedMaterial(shared);
  right.SetSharedMaterial(shared);

  // The call replaces what left holds, so sharedMaterial() below returns the copy too, not the
  // material assigned above.
  Material* own = left.material();
  ASSERT_NE(own, shared.get());
  EXPECT_EQ(left.material(), own) << "made once";
  EXPECT_EQ(left.sharedMaterial(), own);
  EXPECT_EQ(own->mainTexture()->height(), 512);
  own->SetMainTextureOffset({0, -0.25f});
  EXPECT_EQ(own->mainTextureOffset(), (Vector2{0, -0.25f}));
  // Right still holds the shared material; had material() handed out that object, this would read
  // -0.25 instead of zero.
  EXPECT_EQ(right.sharedMaterial()->mainTextureOffset(), (Vector2{}));

  left.SetSharedMaterial(shared);
  EXPECT_EQ(left.sharedMaterial(), shared.get()) << "a new assignment is shared again";
  // With no material assigned there is nothing to copy, so the result is null.
  EXPECT_EQ(scene().CreateObject("Bare").AddComponent<engine::MeshRenderer>().material(), nullptr);
}

TEST_F(RendererTest, RenderersOfASubtreeAreShownAndHiddenThroughTheirBase) {
  auto& character = scene().CreateObject("Character");
  auto& sprite = scene().CreateObject("Body", &character.transform()).AddComponent<engine::SpriteRenderer>();
  sprite.SetSprite(engine::ui::Sprite::Create("Expressions/Face_3", 128, 128));
  sprite.SetColor({1, 0.5f, 0.5f, 1});
  sprite.SetSortingOrder(10);
  scene().CreateObject("Shadow", &character.transform()).AddComponent<engine::MeshRenderer>();
  EXPECT_EQ(sprite.spritePath(), "Expressions/Face_3");

  for (Renderer* r : character.GetComponentsInChildren<Renderer>()) r->SetEnabled(false);
  EXPECT_FALSE(sprite.isVisible());
  for (Renderer* r : character.GetComponentsInChildren<Renderer>()) r->SetEnabled(true);
  EXPECT_TRUE(sprite.isVisible());
  // The sprite is still enabled here; its parent's inactive state alone hides it.
  character.SetActive(false);
  EXPECT_FALSE(sprite.isVisible()) << "an inactive object draws nothing";
  // Passing true includes inactive objects, so the sprite and the mesh renderer are both found.
  EXPECT_EQ(character.GetComponentsInChildren<Renderer>(true).size(), 2u);
}

}  // namespace
