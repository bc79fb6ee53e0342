/*
 * Checks the helpers that the design tables share for splitting lists and reading hexadecimal
 * colours, then the error that tables raise when their resource is absent. The helpers are called
 * directly and need no device. The resource test makes a device with an empty root folder current
 * and runs the Init of six tables against it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "account/design/CollectionData.h"
#include "account/design/Customisation.h"
#include "account/design/DesignTable.h"
#include "account/design/LevelBotDifficultyManager.h"
#include "account/design/MiniGameInfos.h"
#include "account/design/MiniGameLevels.h"
#include "account/design/TutorialManager.h"
#include "tests/account/design/DesignTableFixture.h"

namespace {

using design_testing::FailsNaming;

TEST(DesignTableTest, SplitKeepsEmptyPiecesAndTakesAnyOfTheSeparators) {
  EXPECT_EQ(DesignTable::Split("a||b", "|"), (std::vector<std::string_view>{"a", "", "b"}));
  // Empty text gives one empty piece, not an empty list, so callers can read the first piece
  // without checking the count.
  EXPECT_EQ(DesignTable::Split("", "|"), (std::vector<std::string_view>{""}));
  // The second argument is a set of single characters, not one separator string.
  EXPECT_EQ(DesignTable::Split("3:0|1", ":|"), (std::vector<std::string_view>{"3", "0", "1"}));
}

TEST(DesignTableTest, HexadecimalColoursReadInEitherCaseAndRefuseAnythingElse) {
  EXPECT_EQ(DesignTable::ParseHex("FF0000"), 0xFF0000);
  EXPECT_EQ(DesignTable::ParseHex(" 00ff80 "), 0x00FF80);
  // Eight digits fill all 32 bits, so the result wraps to -1 in a signed int. A ninth digit is a
  // range error, not a syntax error.
  EXPECT_EQ(DesignTable::ParseHex("FFFFFFFF"), -1);
  // Spaces around the digits are accepted above, but not between them, and neither signs nor a
  // prefix are allowed.
  for (const char* sBad : {"", " ", "0x10", "-1", "+1", "12 34", "FFG"})
    EXPECT_THROW(DesignTable::ParseHex(sBad), std::invalid_argument) << sBad;
  EXPECT_THROW(DesignTable::ParseHex("100000000"), std::out_of_range);
}

// A device whose resources are an empty folder.
class MissingResourcesTest : public testing_support::DeviceTest {
 protected:
  void SetUp() override {
    // The folder has to exist, so that the failure comes from the absent table and not from a bad
    // root.
    std::filesystem::create_directories(m_root);
    engine::ContextOptions options;
    options.resourceRoot = m_root;
    m_scope.emplace(sim().AddDevice(std::move(options)));
  }
  void TearDown() override {
    m_scope.reset();
    std::filesystem::remove_all(m_root);
    DeviceTest::TearDown();
  }

  std::filesystem::path m_root = std::filesystem::temp_directory_path() / ("no_design_" + std::to_string(::getpid()));
  std::optional<engine::ContextScope> m_scope;
};

TEST_F(MissingResourcesTest, EveryTableNamesItselfWhenItsResourceIsMissing) {
  const std::pair<void (*)(), std::string_view> tables[] = {
      {&MiniGameLevels::Init, MiniGameLevels::RESOURCE_PATH},
      {&MiniGameInfos::Init, MiniGameInfos::RESOURCE_PATH},
      {&Customisation::Init, Customisation::RESOURCE_PATH},
      {&CollectionData::Init, CollectionData::RESOURCE_PATH},
      {&TutorialManager::Init, TutorialManager::RESOURCE_PATH},
      {&LevelBotDifficultyManager::Init, LevelBotDifficultyManager::RESOURCE_PATH},
  };
  for (const auto& [init, sPath] : tables) EXPECT_TRUE(FailsNaming(init, sPath, "does not exist")) << sPath;
}

}  // namespace
