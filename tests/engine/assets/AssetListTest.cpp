/*
 * Checks how textures and meshes enter and leave the asset list of the current device, and how a
 * texture reckons its memory. Constructing an asset lists it with the device current at that
 * moment and destroying it unlists it, so object lifetimes and context scopes decide the counts.
 * The texture memory test runs without the device fixture, and so with no current list.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/Asset.h"
#include "engine/assets/Texture2D.h"
#include "engine/mesh/Mesh.h"
#include "tests/testing/Testing.h"

namespace {

using engine::AssetList;
using engine::HideFlags;
using engine::Texture2D;
using engine::TextureFormat;

class AssetListTest : public testing_support::DeviceTest {
 protected:
  AssetList& list() { return *AssetList::Current(); }
};

TEST_F(AssetListTest, ListsLiveAssetsInLoadOrderWithUniqueIds) {
  auto a = std::make_unique<Texture2D>("a", 2, 2);
  auto mesh = std::make_unique<engine::Mesh>("m");
  auto b = std::make_unique<Texture2D>("b", 2, 2);
  ASSERT_EQ(list().Count(), 3u);
  EXPECT_LT(a->instanceId(), mesh->instanceId());
  EXPECT_LT(mesh->instanceId(), b->instanceId());

  auto textures = list().FindObjectsOfTypeAll<Texture2D>();
  // The fatal check ends the test before a short result could be indexed out of range.
  ASSERT_EQ(textures.size(), 2u);
  EXPECT_EQ(textures[0], a.get());
  EXPECT_EQ(textures[1], b.get());

  a.reset();
  textures = list().FindObjectsOfTypeAll<Texture2D>();
  ASSERT_EQ(textures.size(), 1u);
  EXPECT_EQ(textures[0]->name(), "b");
}

TEST_F(AssetListTest, HideFlagsAreKeptAsSet) {
  Texture2D texture("t", 1, 1);
  EXPECT_EQ(texture.hideFlags(), HideFlags::None);
  texture.SetHideFlags(HideFlags::HideAndDontSave);
  EXPECT_EQ(static_cast<int>(texture.hideFlags()), 61);
  EXPECT_EQ(HideFlags::HideInHierarchy | HideFlags::DontSave | HideFlags::NotEditable, HideFlags::HideAndDontSave);
}

TEST_F(AssetListTest, DevicesKeepTheirOwnListsAndAnAssetMayOutliveItsDevice) {
  auto here = std::make_unique<Texture2D>("here", 1, 1);
  // Declared outside the block so that the texture made inside it is still alive when the other
  // device has been destroyed.
  std::unique_ptr<Texture2D> survivor;
  {
    engine::Context other;
    // Declared after the context it makes current, so it is destroyed first and the fixture's
    // device is current again before the other one goes.
    engine::ContextScope scope(other);
    survivor = std::make_unique<Texture2D>("there", 1, 1);
    EXPECT_EQ(AssetList::Current()->Count(), 1u);
  }
  EXPECT_EQ(list().Count(), 1u);
  survivor.reset();  // its device, and the device's list, are gone: nothing to unlist
  Texture2D outside("nowhere", 1, 1);
  EXPECT_EQ(list().Count(), 2u) << "made while this device is current again";
}

// The sizes of a mip chain halve on each side but stop at 1: 8x2 is followed by 4x1, 2x1 and 1x1,
// which gives 16 + 4 + 2 + 1 bytes at one byte a pixel. The largest case comes to 2^34 bytes, so
// the sum has to be done in 64 bits.
TEST(TextureTest, MemoryFollowsSizeFormatAndMipChain) {
  struct Case {
    int w, h;
    TextureFormat format;
    bool mips;
    std::int64_t bytes;
  } cases[] = {
      {4, 4, TextureFormat::RGBA32, false, 64},
      {4, 4, TextureFormat::RGBA32, true, 64 + 16 + 4},
      {8, 2, TextureFormat::Alpha8, true, 16 + 4 + 2 + 1},
      {3, 5, TextureFormat::RGB24, false, 45},
      {32768, 32768, TextureFormat::RGBAFloat, false, std::int64_t{32768} * 32768 * 16},
      {-1, 4, TextureFormat::RGBA32, false, 0},
  };
  for (const Case& c : cases) {
    Texture2D texture("t", c.w, c.h, c.format, c.mips);
    EXPECT_EQ(texture.RuntimeMemorySize(), c.bytes) << c.w << "x" << c.h;
    EXPECT_EQ(texture.instanceId(), 0) << "made outside any device: listed nowhere";
  }
  EXPECT_EQ(AssetList::Current(), nullptr);
}

}  // namespace
