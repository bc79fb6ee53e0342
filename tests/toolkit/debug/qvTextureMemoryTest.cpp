/*
 * Checks the memory snapshot that ranks loaded assets of one type by size, and the overlay that
 * prints it for textures. A snapshot collects the live assets, sums their sizes and keeps the
 * largest ones in an array of fixed length; it needs Init first and does nothing after Destroy.
 * The overlay formats that array as text and takes a new snapshot when its button is clicked. The
 * assets are found by being alive, so the tests simply create them and do not register them with
 * the snapshot.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/debug/DebugInput.h"
#include "engine/debug/GUI.h"
#include "tests/testing/Testing.h"
#include "toolkit/debug/qvMemory.h"
#include "toolkit/debug/qvTextureMemory.h"

namespace {

using engine::Texture2D;

// An asset of any size, to reach sizes no real texture has.
class SizedAsset final : public engine::Asset {
 public:
  SizedAsset(std::string name, std::int64_t bytes) : Asset(std::move(name)), m_nBytes(bytes) {}
  std::int64_t RuntimeMemorySize() const override { return m_nBytes; }

 private:
  std::int64_t m_nBytes;
};

class qvMemoryTest : public testing_support::DeviceTest {
 protected:
  std::vector<std::string> Names(const qvMemory<SizedAsset>& memory) {
    std::vector<std::string> names;
    // Goes by nDataCount and not by the array's size, since the array keeps its full length even
    // when fewer entries are filled.
    for (int i = 0; i < memory.nDataCount(); ++i) names.push_back(memory.dataArray()[i].m_sName);
    return names;
  }
  // Owns the assets for the whole test; holding them by pointer keeps the references returned by
  // Add valid while the vector grows.
  std::vector<std::unique_ptr<SizedAsset>> assets;
  SizedAsset& Add(const std::string& name, std::int64_t bytes) {
    assets.push_back(std::make_unique<SizedAsset>(name, bytes));
    return *assets.back();
  }
};

TEST_F(qvMemoryTest, LargestFirstThenNameDescendingAndNothingLost) {
  constexpr std::int64_t k4G = std::int64_t{1} << 32;
  Add("small", 10);
  // The low 32 bits of this size equal 1, so a comparison or sum cut to 32 bits would rank it
  // beside "tiny" and spoil the total.
  Add("huge", k4G + 1);  // differs from "tiny" only above bit 31
  Add("tiny", 1);
  Add("apple", 500);
  Add("pear", 500);
  Add("pear", 500);  // the same size and name twice: both are counted
  Add("hidden", 1000).SetHideFlags(engine::HideFlags::HideAndDontSave);
  Add("dontsave", 700).SetHideFlags(engine::HideFlags::DontSave);
  Texture2D notThisType("texture", 100, 100);

  qvMemory<SizedAsset> memory;
  memory.Init();
  memory.SnapMemory();
  // "hidden" is left out although it is larger than "dontsave", and the texture is left out for
  // its type. At 500 bytes the names run backwards, so "pear" precedes "apple".
  EXPECT_EQ(Names(memory), (std::vector<std::string>{"huge", "dontsave", "pear", "pear", "apple", "small", "tiny"}));
  EXPECT_EQ(memory.nDataSize(), k4G + 1 + 10 + 1 + 500 * 3 + 700);
  EXPECT_EQ(memory.dataArray().size(), 10u);
}

TEST_F(qvMemoryTest, KeepsTheLargestLineCountEntries) {
  // Sizes run from 100 to 114, so the ten kept entries are 114 down to 105.
  for (int i = 0; i < 15; ++i) Add("a" + std::to_string(i), 100 + i);
  qvMemory<SizedAsset> memory;
  memory.SnapMemory();  // before Init: nothing
  EXPECT_EQ(memory.nDataCount(), 0);
  memory.Init();
  memory.SnapMemory();
  ASSERT_EQ(memory.nDataCount(), 10);
  EXPECT_EQ(memory.dataArray()[0].m_nBytes, 114);
  EXPECT_EQ(memory.dataArray()[9].m_nBytes, 105);
  // The total covers all 15 assets, not just the ten kept: 1500 plus 0 + 1 + ... + 14 = 105.
  EXPECT_EQ(memory.nDataSize(), 15 * 100 + 105);
  // A larger count afterwards does not outgrow the array this snapshot object was made with.
  qvMemory<SizedAsset>::SetMaxLineCount(20);
  memory.SnapMemory();
  EXPECT_EQ(memory.nDataCount(), 10);
  // Made after the limit was raised to 20, so all 15 assets fit.
  qvMemory<SizedAsset> wider;
  wider.Init();
  wider.SnapMemory();
  EXPECT_EQ(wider.nDataCount(), 15);
  memory.Destroy();
  memory.SnapMemory();
  EXPECT_EQ(memory.nDataCount(), 10) << "after Destroy a snapshot does nothing";
  std::vector<SizedAsset*> some{assets[0].get()};
  EXPECT_TRUE(qvMemory<SizedAsset>::IsObjectInArray(&some, assets[0].get()));
  EXPECT_FALSE(qvMemory<SizedAsset>::IsObjectInArray(&some, assets[1].get()));
  EXPECT_FALSE(qvMemory<SizedAsset>::IsObjectInArray(nullptr, assets[0].get()));
}

class qvTextureMemoryTest : public testing_support::DeviceTest {};

TEST_F(qvTextureMemoryTest, ShowsTheLargestTexturesAndSnapsOnTheButton) {
  Texture2D atlas("SpriteAtlasTexture-Hub-1024x1024", 1024, 1024);                                   // 4 MB
  Texture2D logo("Logo", 500, 400, engine::TextureFormat::RGB24);                                    // 0.572 MB
  Texture2D tiny("Tiny", 10, 25);                                                                    // 1000 bytes
  Texture2D longName("AVeryLongTextureNameThatGoesOnAndOn", 16, 16, engine::TextureFormat::Alpha8);  // 256 bytes
  auto& overlay = scene().CreateObject("root").AddComponent<qvTextureMemory>();
  // The limit is a static of the class template, so textures have their own, separate from the one
  // for SizedAsset.
  EXPECT_EQ(qvMemory<Texture2D>::MAX_LINE_COUNT(), 20);
  Step();
  // Rebuilds one overlay line: resize pads a short name with spaces and cuts a long one, both to
  // 30 characters.
  const auto line = [](std::string name, const char* size) {
    name.resize(30, ' ');
    return "\n" + name + ":\t" + size;
  };
  // The total is taken from the bytes and not from the rounded lines: 4194304 + 600000 + 1000 +
  // 256 = 4795560, and divided by 1048576 that is 4.573.
  const std::string expected = "Texture Memory (4.573MB)" + line("[ATLAS] Hub-1024x1024", "4MB") +
                               line("Logo", "0.572MB") + line("Tiny", "0.001MB") +
                               line("AVeryLongTextureNameThatGoesOn", "0MB");
  EXPECT_EQ(overlay.BuildText(), expected);
  const auto& drawn = engine::debug::GUI::DrawnThisFrame();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].text, expected);
  EXPECT_EQ(drawn[0].rect, engine::debug::Rect(5, 5, 800, 800));
  EXPECT_EQ(drawn[0].style.name, "box");
  EXPECT_EQ(drawn[1].text, "SNAP MEMORY");
  EXPECT_EQ(drawn[1].rect, engine::debug::Rect(5, 805, 800, 50));

  Texture2D later("Later", 2048, 2048);  // 16 MB, loaded after the snapshot
  Step();
  EXPECT_EQ(overlay.texMemory()->nDataCount(), 4) << "no new snapshot without the button";
  // The click lies inside the button, which spans y from 805 to 855, and takes effect during the
  // following step.
  engine::debug::DebugInput::Current().Click({100, 830});
  Step();
  EXPECT_EQ(overlay.texMemory()->nDataCount(), 5);
  EXPECT_EQ(overlay.texMemory()->dataArray()[0].m_sName, "Later");
}

TEST(qvTextureMemoryFormatTest, SizesAndNames) {
  struct Case {
    std::int64_t bytes;
    const char* text;
  } cases[] = {{1572864, "1.5MB"}, {1000, "0.001MB"}, {0, "0MB"},
               {1048576, "1MB"},   {400, "0MB"},      {std::int64_t{5} << 40, "5242880MB"}};
  // One MB is 1048576 bytes, rounded to three decimals with trailing zeros dropped: 1000 bytes
  // give 0.001, while 400 bytes round to 0.
  for (const Case& c : cases) EXPECT_EQ(qvTextureMemory::FormatSize(c.bytes), c.text) << c.bytes;
  // Every occurrence of the atlas prefix is replaced before padding: the 19 characters left get 11
  // spaces.
  EXPECT_EQ(qvTextureMemory::FormatName("SpriteAtlasTexture-A-SpriteAtlasTexture-B"), "[ATLAS] A-[ATLAS] B           ");
  EXPECT_EQ(qvTextureMemory::FormatName("").size(), 30u);
  std::string accents, cut;
  // In UTF-8 this letter takes two bytes, so a cut by bytes would keep just 15 of them.
  for (int i = 0; i < 31; ++i) accents += "é";
  for (int i = 0; i < 30; ++i) cut += "é";
  EXPECT_EQ(qvTextureMemory::FormatName(accents), cut) << "30 characters, not 30 bytes";
}

}  // namespace
