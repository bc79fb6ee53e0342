#pragma once

#include <string>

// The studio's addresses and identifiers: settings of the build, read once per device from the
// resource "Settings/Studio" (lines "key = value"; '#' starts a comment), with built-in defaults.
// The backend address defaults to the local stand-in so that a new user needs no outside service.
struct GameSettings {
  std::string sServerUrl = "http://127.0.0.1:18080/Merryvale";
  std::string sLegalUrl = "https://thornwick.example/merryvale/privacy";
  std::string sSupportUrl = "mailto:support@thornwick.example";
  std::string sTwitterUrl = "https://social.example/thornwick";
  std::string sFacebookUrl = "https://facebook.example/thornwick";
  std::string sGameUrl = "https://thornwick.example/merryvale";
  std::string sAdsGameId = "merryvale-local";
  std::string sSocialAppId = "merryvale-local";
  std::string sGameStoreUrl = "https://store.example/apps/merryvale";

  // Applies "key = value" lines; unknown keys and malformed lines are logged and skipped.
  void Apply(const std::string& sText);

  // The current device's settings, loaded on first use.
  static const GameSettings& Current();
  // Points the current device at another backend (the app's command line, its embedded stand-in);
  // takes effect for a root that wakes afterwards.
  static void SetServerUrl(std::string sUrl);
};
