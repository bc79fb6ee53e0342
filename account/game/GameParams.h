#pragma once

#include <string>

#include "account/party/PartyTypes.h"

// Tuning values shared by the game, and the device's registry of looping sounds.
class GameParams {
 public:
  static constexpr unsigned TIME_FOR_LIFE_GAIN = 300;
  static constexpr unsigned TIME_FOR_BDD_UPDATE = 15;
  static constexpr unsigned TIME_FOR_ADREWARD = 43200;
  static constexpr int MAX_FREE_LIFE = 3;
  static constexpr int MIN_LEVEL_FOR_JOKER = 2;
  static constexpr int MIN_LEVEL_FOR_EMOTES = 1;
  static constexpr int IA_NAME_COUNT = 40;
  static constexpr int FIESTAMODE_PERCENT = 1;
  static constexpr int FIESTAMODE_MINLEVEL = 4;
  static constexpr int BOT_JOKER_CHANCE = 10;
  static constexpr int KIDMODE_ENERGYTOCURRENCY_CHANGE = 8;
  static constexpr int MINIGAME_UPGRADE_PRICE = 1000;
  static constexpr int CURRENCYWIN_LOSE = 20;
  static constexpr int CURRENCYWIN_WIN = 50;
  static constexpr int INTER_ADREWARD_BATTLECOUNT = 3;
  static constexpr int TIPS_COUNT = 8;
  static constexpr float CREATION_WAITING_TIME_BEFORE_SOLO = 10;
  static constexpr float CREATION_WAITING_TIME_FAKEIA = 2;
  static constexpr float OPPONENT_WAITING_TIME_BEFORE_HUD = 0.5f;
  static constexpr float OPPONENT_WAITING_TIME_BEFORE_DISCONNECT = 5;
  static constexpr float SCORE_SYNC_BY_SECOND = 3;
  static inline const std::string VERSION_NUMBER = "17";

  // At most one playing instance per path; a second play of the same path does nothing.
  static void PlayPersistentSoundStatic(const std::string& sSoundName);
  // Stops with fade-out, releases and forgets; an unknown path does nothing.
  static void StopPersistentSoundStatic(const std::string& sSoundName);
  static bool IsPersistentSoundPlaying(const std::string& sSoundName);

  // Jokers are open once the first-joker tutorial is done, or from MIN_LEVEL_FOR_JOKER with a
  // double-point joker in the bag.
  static bool IsJokerEnable();
  // The skin of the running event when it has one, else of the running party, else none.
  static PartyTypes::partySpecialEvent GetGameSpecialEvent();
  // The running party's type; none without a party.
  static PartyTypes::PartyType GetGamePartyType();
  // The hub looks like night during a party, unless an event runs too.
  static bool IsDay();
};
