/*
 * Takes a snapshot of the player's account and turns it into text for the log. OfCurrentDevice
 * copies numbers and names out of PlayerData, its inventory and the party and event managers into
 * a plain struct. ToText then works from that struct alone, so the text shows the moment of the
 * copy even if the account has moved on since. Empty texts in the struct stand for "nothing there"
 * and get their wording only in ToText.
 */
#include "app/AccountReport.h"

#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "minigames/framework/MiniGameManager.h"
#include "toolkit/qvTools.h"

namespace {

std::string Described(const std::string& sModelId, int nId) { return sModelId + " (id " + std::to_string(nId) + ")"; }

// Two cases give the empty text: no current party, and a current one that is not running at nNow.
// The null test has to come first, since the second test goes through the pointer.
std::string RunningParty(std::uint32_t nNow) {
  const PartyManager::PartyInfoPtr party = PartyManager::instance()->GetCurrentParty();
  return party && party->IsPartyRunning(nNow) ? Described(party->m_sPartyModelId, party->m_nPartyId) : "";
}

std::string RunningEvent(std::uint32_t nNow) {
  const EventManager::EventInfoPtr event = EventManager::instance()->GetCurrentEvent();
  return event && event->IsEventRunning(nNow) ? Described(event->m_sEventModelId, event->m_nEventId) : "";
}

// The separator goes in only once the text holds something, so {"A", "B"} gives "A, B" with no
// comma at either end, and an empty list gives "none".
std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const auto& item : items) text += (text.empty() ? "" : ", ") + item;
  return text.empty() ? "none" : text;
}

}  // namespace

AccountReport AccountReport::OfCurrentDevice() {
  const auto player = PlayerData::instance();
  PlayerInventory& inventory = player->inventory();
  AccountReport report;
  report.nUserId = player->nPlayerId();
  report.sName = player->IsNameEmpty() ? "" : player->playerName();
  report.nLevel = player->levelInfos().nLevel();
  report.nEnergy = inventory.GetItemValue(GameItem::ItemType::Energy, 0);
  report.nEnergyCap = player->maxEnergy();
  // Coins and gems are the same item type and differ only in the id passed with it: Virtual counts
  // coins, Real counts gems.
  report.nCoins = inventory.GetItemValue(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Virtual));
  report.nGems = inventory.GetItemValue(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Real));
  for (const MiniGameManager::MiniGames game : player->ComputeAvailableMiniGame())
    report.openMiniGames.emplace_back(MiniGameManager::GetMiniGameName(game));
  report.nRunningQuests = static_cast<int>(player->quests().size());
  // Read once and passed to both helpers, so that party and event are judged at the same second.
  const std::uint32_t nNow = qvTools::GetTimeSinceUnixEpoch(false);
  report.sParty = RunningParty(nNow);
  report.sEvent = RunningEvent(nNow);
  return report;
}

// The text ends without a line break, after the event; a caller that prints it adds its own.
std::string AccountReport::ToText() const {
  return "Account mirrored from the backend:\n"
         "  user id         " +
         std::to_string(nUserId) +
         "\n"
         "  name            " +
         (sName.empty() ? "(not chosen yet)" : sName) +
         "\n"
         "  level           " +
         std::to_string(nLevel) +
         "\n"
         "  energy          " +
         std::to_string(nEnergy) + "/" + std::to_string(nEnergyCap) +
         "\n"
         "  coins           " +
         std::to_string(nCoins) +
         "\n"
         "  gems            " +
         std::to_string(nGems) +
         "\n"
         "  mini-games open " +
         Joined(openMiniGames) +
         "\n"
         "  quests running  " +
         std::to_string(nRunningQuests) +
         "\n"
         "  party           " +
         (sParty.empty() ? "none" : sParty) +
         "\n"
         "  event           " +
         (sEvent.empty() ? "none" : sEvent);
}
