#pragma once

#include <cstdint>
#include <string>

#include "engine/Math.h"

// Identity and presentation values shared by the whole game, and the battle rules' fixed numbers.
// The web addresses and the advertising identifier are settings (GameSettings) read per device.
class GameConstants {
 public:
  static inline const std::string COMPANY_NAME = "Thornwick";
  static inline const std::string GAME_NAME = "Merryvale";
  // Built-in default of the backend's base address, used while no root object gives one.
  static constexpr const char* SERVER_URL = "http://127.0.0.1:18080/Merryvale";
  static inline const std::string ADS_PLACEMENT_ID = "rewardedVideo";
  static inline const std::string ADS_INTERSTITIAL_ID = "video";

  static const std::string& LEGAL_URL();
  static const std::string& SUPPORT_URL();
  static const std::string& TWITTER_URL();
  static const std::string& FACEBOOK_URL();
  static const std::string& GAME_URL();
  static const std::string& ADS_GAME_ID();
  static const std::string& GAME_STORE_URL();

  static constexpr engine::Color COLOR_RED = engine::Color::FromBytes(226, 2, 26);
  static constexpr engine::Color COLOR_ANTHRACITE = engine::Color::FromBytes(77, 77, 79);
  static constexpr engine::Color COLOR_GREY = engine::Color::FromBytes(112, 121, 121);
  static constexpr engine::Color COLOR_SILVER = engine::Color::FromBytes(167, 167, 167);
  static constexpr engine::Color COLOR_VIOLET = engine::Color::FromBytes(141, 4, 105);
  static constexpr engine::Color COLOR_GREEN = engine::Color::FromBytes(210, 208, 3);
  static constexpr engine::Color COLOR_ORANGE = engine::Color::FromBytes(241, 147, 0);
  static constexpr engine::Color COLOR_LIGHTGREY = engine::Color::FromBytes(237, 237, 237);

  static constexpr int MATCHMAKING_DOMAIN_ID = 7;
  static constexpr int PLAYER_COUNT = 2;
  static constexpr int QUEST_LEVEL_NEED = 2;
  static constexpr int BATTLE_COST_COMPETITION = 10;
  static constexpr int BATTLE_COST_FRIENDLY = 5;
  static constexpr int CHANGENAME_COST = 100;
  static constexpr int ASKNEWQUEST_COST = 50;
  static constexpr int DEFAULT_ROUND_COUNT = 3;
  static constexpr int LEVELGAP_MATCHMAKING = 5;
  static constexpr int LEVELGAP_MATCHMAKING_LIMIT = 4;

  // The root's address while the root exists, else SERVER_URL.
  static std::string GetServerURL();
  // A remaining time in days, hours, minutes (and seconds with bSecond), with the unit letters
  // of the current language.
  static std::string TimeToStringWithDay(std::uint32_t remainTime, bool bSecond);
};
