/*
 * Parses the studio's settings text over the built-in defaults and keeps one result per device in
 * its registry. Readers and SetServerUrl both go through LoadedSettings, which loads the resource
 * on the first call.
 */
#include "account/game/GameSettings.h"

#include <sstream>
#include <utility>

#include "engine/Context.h"

namespace {

struct Slot {
  bool bLoaded = false;
  GameSettings settings;
};

std::string Trim(const std::string& s) {
  // Carriage return is in the set so that lines with Windows endings parse like the others.
  const auto begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  const auto end = s.find_last_not_of(" \t\r");
  return s.substr(begin, end - begin + 1);
}

}  // namespace

void GameSettings::Apply(const std::string& sText) {
  // Maps each key in the text to the member it fills; a new setting needs a row here to be
  // readable.
  const std::pair<const char*, std::string GameSettings::*> keys[] = {
      {"server_url", &GameSettings::sServerUrl},        {"legal_url", &GameSettings::sLegalUrl},
      {"support_url", &GameSettings::sSupportUrl},      {"twitter_url", &GameSettings::sTwitterUrl},
      {"facebook_url", &GameSettings::sFacebookUrl},    {"game_url", &GameSettings::sGameUrl},
      {"ads_game_id", &GameSettings::sAdsGameId},       {"social_app_id", &GameSettings::sSocialAppId},
      {"game_store_url", &GameSettings::sGameStoreUrl},
  };
  std::istringstream lines(sText);
  std::string line;
  int nLine = 0;
  while (std::getline(lines, line)) {
    // Blank and comment lines count too, so the number in a warning matches the text.
    ++nLine;
    // The comment is cut before the split, so a value cannot contain '#': "game_url = x#y" stores
    // "x".
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) {
      engine::LogWarning("Settings/Studio line " + std::to_string(nLine) + ": expected 'key = value'");
      continue;
    }
    const std::string key = Trim(line.substr(0, eq));
    bool bKnown = false;
    for (const auto& [name, field] : keys) {
      if (key == name) {
        // Only the first '=' splits, so "game_url = a?b=c" stores "a?b=c". An empty value replaces
        // the default, and the last of repeated keys wins.
        this->*field = Trim(line.substr(eq + 1));
        bKnown = true;
      }
    }
    if (!bKnown) engine::LogWarning("Settings/Studio line " + std::to_string(nLine) + ": unknown key '" + key + "'");
  }
}

namespace {

GameSettings& LoadedSettings() {
  engine::Context& context = engine::Context::Require();
  Slot& slot = context.registry().Get<Slot>();
  if (!slot.bLoaded) {
    // Set before the load, so a missing resource is looked up once and the defaults stay.
    slot.bLoaded = true;
    if (auto text = context.resources().LoadText("Settings/Studio")) slot.settings.Apply(*text);
  }
  return slot.settings;
}

}  // namespace

const GameSettings& GameSettings::Current() { return LoadedSettings(); }

// Loading comes first, so a later first read cannot overwrite this address with the one in the
// resource.
void GameSettings::SetServerUrl(std::string sUrl) { LoadedSettings().sServerUrl = std::move(sUrl); }
