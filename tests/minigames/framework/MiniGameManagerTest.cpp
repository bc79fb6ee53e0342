#include <gtest/gtest.h>

#include <type_traits>

#include "minigames/framework/MiniGameManager.h"

namespace {

// The mini-games name the catalogue through their manager; both names are one enumeration.
static_assert(std::is_same_v<MiniGameManager::MiniGames, MiniGames>);

TEST(MiniGameManagerTest, AnswersTheCataloguesQuestionsUnderItsName) {
  EXPECT_EQ(MiniGameManager::miniGameCount, MiniGameCatalogue::miniGameCount);
  EXPECT_EQ(MiniGameManager::GetMiniGameFlag(MiniGameManager::MiniGames::DrawShape), 0x08);
  EXPECT_EQ(MiniGameManager::GetMiniGameName(MiniGameManager::MiniGames::SnowArena), "SnowArena");
}

}  // namespace
