/*
 * Hands out the studio's links and identifiers from the current device's GameSettings, the backend
 * address from the root object, and remaining times worded in the current language. Nothing is
 * cached here, so each call reads the source anew.
 */
#include "account/game/GameConstants.h"

#include "account/game/GameSettings.h"
#include "account/game/IGameRoot.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvTools.h"

// The reference points into the current device's settings; copy the string if it has to outlive
// them.
const std::string& GameConstants::LEGAL_URL() { return GameSettings::Current().sLegalUrl; }
const std::string& GameConstants::SUPPORT_URL() { return GameSettings::Current().sSupportUrl; }
const std::string& GameConstants::TWITTER_URL() { return GameSettings::Current().sTwitterUrl; }
const std::string& GameConstants::FACEBOOK_URL() { return GameSettings::Current().sFacebookUrl; }
const std::string& GameConstants::GAME_URL() { return GameSettings::Current().sGameUrl; }
const std::string& GameConstants::ADS_GAME_ID() { return GameSettings::Current().sAdsGameId; }
const std::string& GameConstants::GAME_STORE_URL() { return GameSettings::Current().sGameStoreUrl; }

std::string GameConstants::GetServerURL() {
  // Two cases end at SERVER_URL: no root object at all, and a root that returns no address.
  // GameSettings is not asked here.
  if (const std::shared_ptr<IGameRoot> root = IGameRoot::Current())
    if (std::optional<std::string> sUrl = root->GetServerUrl()) return *sUrl;
  return SERVER_URL;
}

std::string GameConstants::TimeToStringWithDay(std::uint32_t remainTime, bool bSecond) {
  const auto language = qvLanguageManager::instance();
  // The unit letters are looked up on each call, so a language change shows in the next text.
  return qvTools::TimeToStringWithDay(
      remainTime, language->GetString("str_date_letter_day"), language->GetString("str_date_letter_hours"),
      language->GetString("str_date_letter_minute"), language->GetString("str_date_letter_second"), bSecond);
}
