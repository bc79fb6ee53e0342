#include "account/game/GameConstants.h"

#include "account/game/GameSettings.h"
#include "account/game/IGameRoot.h"

const std::string& GameConstants::LEGAL_URL() { return GameSettings::Current().sLegalUrl; }
const std::string& GameConstants::SUPPORT_URL() { return GameSettings::Current().sSupportUrl; }
const std::string& GameConstants::TWITTER_URL() { return GameSettings::Current().sTwitterUrl; }
const std::string& GameConstants::FACEBOOK_URL() { return GameSettings::Current().sFacebookUrl; }
const std::string& GameConstants::GAME_URL() { return GameSettings::Current().sGameUrl; }
const std::string& GameConstants::ADS_GAME_ID() { return GameSettings::Current().sAdsGameId; }
const std::string& GameConstants::GAME_STORE_URL() { return GameSettings::Current().sGameStoreUrl; }

std::string GameConstants::GetServerURL() {
  if (const std::shared_ptr<IGameRoot> root = IGameRoot::Current())
    if (std::optional<std::string> sUrl = root->GetServerUrl()) return *sUrl;
  return SERVER_URL;
}
