/*
 * Gives the links and the adverts id out of the current GameSettings, and the server address out
 * of the running root.
 */
#include "flow/GameConstants.h"

#include "flow/GameSettings.h"
#include "flow/GameSingleton.h"

const std::string& GameConstants::LEGAL_URL() { return GameSettings::Current().sLegalUrl; }
const std::string& GameConstants::SUPPORT_URL() { return GameSettings::Current().sSupportUrl; }
const std::string& GameConstants::TWITTER_URL() { return GameSettings::Current().sTwitterUrl; }
const std::string& GameConstants::FACEBOOK_URL() { return GameSettings::Current().sFacebookUrl; }
const std::string& GameConstants::GAME_URL() { return GameSettings::Current().sGameUrl; }
const std::string& GameConstants::ADS_GAME_ID() { return GameSettings::Current().sAdsGameId; }
const std::string& GameConstants::GAME_STORE_URL() { return GameSettings::Current().sGameStoreUrl; }

// The root's address goes first because SetServerUrl can change it while the game runs; SERVER_URL
// serves only when no valid root exists.
std::string GameConstants::GetServerURL() {
  if (qvSingletonComponent<GameSingleton>::IsInstanceValid()) return GameSingleton::instance()->serverUrl();
  return SERVER_URL;
}
