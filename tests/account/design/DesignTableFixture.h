#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "account/design/DesignTable.h"
#include "account/game/MiniGames.h"
#include "tests/testing/Testing.h"

namespace design_testing {

// One device, whose design tables start empty.
class DesignTableTest : public testing_support::DeviceTest {};

// Loading must fail with an error that names the table and contains sWhy.
inline ::testing::AssertionResult FailsNaming(const std::function<void()>& load, std::string_view sTable,
                                              std::string_view sWhy) {
  try {
    load();
  } catch (const DesignTableError& e) {
    const std::string sMessage = e.what();
    if (e.sTable() == sTable && sMessage.find(sTable) != std::string::npos && sMessage.find(sWhy) != std::string::npos)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the error was: " << sMessage;
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure() << "not a table error: " << e.what();
  }
  return ::testing::AssertionFailure() << "it loaded";
}

// A mini-game levels table in which every mini-game but those given in sOwn has one level.
inline std::string MiniGameLevelsXml(std::string_view sOwn, std::initializer_list<MiniGames> owned) {
  std::string sXml = "<MINIGAMELEVELS>" + std::string(sOwn);
  for (int n = 0; n < MiniGameCatalogue::miniGameCount; ++n) {
    const auto miniGame = static_cast<MiniGames>(n);
    if (std::find(owned.begin(), owned.end(), miniGame) != owned.end()) continue;
    sXml += "<MINIGAME gameId=\"" + std::string(MiniGameCatalogue::GetMiniGameName(miniGame)) +
            "\"><LEVEL nPoints=\"10\"/></MINIGAME>";
  }
  return sXml + "</MINIGAMELEVELS>";
}

}  // namespace design_testing
