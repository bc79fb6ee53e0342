#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "toolkit/qvEnumTraits.h"

// The program-wide enumeration of the mini-games; the backend, the network and the design tables
// carry these numbers.
enum class MiniGames : int {
  BalloonDrill = 0,
  ConveyorBelt = 1,
  GreatClimbing = 2,
  DrawShape = 3,
  Picking = 4,
  Expressions = 5,
  TrickOrTreat = 6,
  SnowArena = 7,
};

// The mini-game catalogue as the rest of the game sees it: the enumeration's bit masks and the
// one-byte-per-game packing of a player's levels. It sits in the account so that the account, the
// local services and the design tables use it without the mini-games; the mini-games' own
// MiniGameManager answers the same questions under its name.
class MiniGameCatalogue {
 public:
  using MiniGames = ::MiniGames;

  static constexpr int miniGameCount = 8;
  // Four levels to a word, least significant byte first.
  static constexpr int MINIGAME_LEVELS_PER_WORD = 4;
  static constexpr int MINIGAME_LEVEL_WORD_COUNT =
      (miniGameCount + MINIGAME_LEVELS_PER_WORD - 1) / MINIGAME_LEVELS_PER_WORD;
  static constexpr int MINIGAME_LEVEL_MAX = 255;

  // Values arrive from the backend, the network and the tables: check before indexing with one.
  static constexpr bool IsMiniGame(int nMiniGame) { return nMiniGame >= 0 && nMiniGame < miniGameCount; }

  // The member's name ("BalloonDrill"), empty for a value outside the eight.
  static constexpr std::string_view GetMiniGameName(MiniGames miniGame);

  // Bit n stands for mini-game n; 0 for a value outside the eight.
  static constexpr int GetMiniGameFlag(MiniGames miniGame) {
    const int nMiniGame = static_cast<int>(miniGame);
    return IsMiniGame(nMiniGame) ? (1 << nMiniGame) : 0;
  }
  static constexpr bool IsMiniGameInMask(int xMask, MiniGames miniGame) {
    return (xMask & GetMiniGameFlag(miniGame)) != 0;
  }

  // The mini-games whose bit is set, in ascending order; bits above the eighth are ignored.
  static std::vector<MiniGames> ComputeAvailableMiniGame(int xMask) {
    std::vector<MiniGames> available;
    for (int n = 0; n < miniGameCount; ++n) {
      const auto miniGame = static_cast<MiniGames>(n);
      if (IsMiniGameInMask(xMask, miniGame)) available.push_back(miniGame);
    }
    return available;
  }

  // Levels in mini-game order, one byte each (mini-game m in bits 8 x (m mod 4) of word m / 4).
  // A level outside 0..255 is clamped: it would otherwise spill into its neighbour's byte.
  static std::vector<int> PackMiniGameLevels(std::span<const int> vLevels) {
    std::vector<std::uint32_t> words(MINIGAME_LEVEL_WORD_COUNT, 0);
    const std::size_t nCount = std::min(vLevels.size(), static_cast<std::size_t>(miniGameCount));
    for (std::size_t m = 0; m < nCount; ++m) {
      const auto nLevel = static_cast<std::uint32_t>(std::clamp(vLevels[m], 0, MINIGAME_LEVEL_MAX));
      words[m / MINIGAME_LEVELS_PER_WORD] |= nLevel << (8 * (m % MINIGAME_LEVELS_PER_WORD));
    }
    // A full top byte sets the sign bit: the words travel as signed integers, bit for bit.
    return std::vector<int>(words.begin(), words.end());
  }
  // The byte of one mini-game; 0 when the packed array is too short or the value is not a game.
  static int GetPackedMiniGameLevel(std::span<const int> vPackedLevels, MiniGames miniGame) {
    const int nMiniGame = static_cast<int>(miniGame);
    if (!IsMiniGame(nMiniGame)) return 0;
    const auto nWord = static_cast<std::size_t>(nMiniGame / MINIGAME_LEVELS_PER_WORD);
    if (nWord >= vPackedLevels.size()) return 0;
    const auto word = static_cast<std::uint32_t>(vPackedLevels[nWord]);
    return static_cast<int>((word >> (8 * (nMiniGame % MINIGAME_LEVELS_PER_WORD))) & 0xFFu);
  }
};

QV_ENUM_TRAITS(MiniGames, QV_ENUM_ENTRY(MiniGames, BalloonDrill), QV_ENUM_ENTRY(MiniGames, ConveyorBelt),
               QV_ENUM_ENTRY(MiniGames, GreatClimbing), QV_ENUM_ENTRY(MiniGames, DrawShape),
               QV_ENUM_ENTRY(MiniGames, Picking), QV_ENUM_ENTRY(MiniGames, Expressions),
               QV_ENUM_ENTRY(MiniGames, TrickOrTreat), QV_ENUM_ENTRY(MiniGames, SnowArena));

static_assert(std::size(qvEnumTraits<MiniGames>::entries) == MiniGameCatalogue::miniGameCount,
              "the count follows the enumeration");

constexpr std::string_view MiniGameCatalogue::GetMiniGameName(MiniGames miniGame) { return qvEnumName(miniGame); }
