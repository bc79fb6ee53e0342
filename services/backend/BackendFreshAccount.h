#pragma once

#include <cstdint>
#include <string_view>

namespace backend {

// What a new account starts with, the one description the store and the replies share: no gems,
// no coins, a full energy bar, one joker of each kind, the starting blason, title and emotes, the
// first-time tutorial ahead, only the first mini-game open, the starter pack on offer.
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
  static constexpr std::string_view sSpecialOfferBundle = "StarterPackBundle0";
  static constexpr int nSpecialOfferRemainTime = -1;  // no end
  static constexpr std::int64_t nQuestRenewalSeconds = 3600;
  // The packed forms of the login reply; the starting pieces and looks are read from them.
  static constexpr std::string_view sMinigame = "0:0|1:0|2:0|3:0|4:0|5:0|6:0|7:0";
  static constexpr std::string_view sCustom = "1:bls_001|7:tit_001|5:emo_001;emo_002;emo_003";
  static constexpr std::string_view collectionStep = "-1|-1|-1";
  static constexpr std::string_view sUserDatas =
      "xMiniGameTuto:0;nEnergyMax:30;sEmoticones:emo_001|emo_002|emo_003;sTitleId:tit_001;xTutoMask:0;"
      "sTutoId:TUTO2_000;xAvailableGame:1;sBlasonId:bls_001";
  static constexpr std::string_view sShopBlasons = "bls_010|bls_011|bls_012|bls_013";
  static constexpr std::string_view sShopEmoticones = "emo_010|emo_011|emo_012|emo_013";
  static constexpr std::string_view sFirstObjective = "L0_play";
};

}  // namespace backend
