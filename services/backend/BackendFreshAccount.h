#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace backend {

// What a fresh account holds, as the stand-in's methods see it until accounts keep their own
// economy: no gems, no coins, a full energy bar, one joker of each kind, the starting blason,
// title and emotes, the first-time tutorial ahead, only the first mini-game open.
struct BackendFreshAccount {
  static constexpr std::string_view sInventory = "1:0_0|1_0;2:0_30;3:0_1|1_1|2_1";
  static constexpr int nGems = 0;
  static constexpr int nCoins = 0;
  static constexpr int nEnergy = 30;
  static constexpr int nEnergyMax = 30;
  static constexpr std::string_view sTutoId = "TUTO2_000";
  static constexpr int xAvailableGame = 1;
  static constexpr bool bLevelComplete = false;
  static constexpr std::string_view sBlasonId = "bls_001";
  static constexpr std::string_view sTitleId = "tit_001";
  static constexpr std::array<std::string_view, 1> sOwnedBlasons = {"bls_001"};
  static constexpr std::array<std::string_view, 1> sOwnedTitles = {"tit_001"};
  static constexpr std::string_view sSpecialOfferBundle = "StarterPackBundle0";
  static constexpr int nSpecialOfferRemainTime = -1;  // no end
  static constexpr std::int64_t nQuestRenewalSeconds = 3600;
};

}  // namespace backend
