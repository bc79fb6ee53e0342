/*
 * Moves the player's fields between memory and the m_gameSave store, using one text key per field.
 * InternalSave does nothing until m_bLoaded is set, which Load does only after reading every
 * field, so a player not yet loaded cannot overwrite the store. A DeferredSave held around several
 * changes gathers their save requests into one write. The level gaps travel as one text joined by
 * '|'.
 */
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "account/player/PackedText.h"
#include "account/player/PlayerData.h"
#include "toolkit/qvParseTools.h"

namespace {

// The integer keys and the field each one holds; "nAdBattlePlayed" is written and never read back.
struct IntKey {
  const char* sKey;
  int PlayerData::*field;
  int nDefault;
};

// The store keeps 32-bit integers: the Unix times travel bit for bit.
int ToStored(std::uint32_t nTime) { return static_cast<int>(nTime); }
std::uint32_t FromStored(int nStored) { return static_cast<std::uint32_t>(nStored); }

}  // namespace

void PlayerData::Load() {
  // The third column is the value used when the store lacks the key. InternalSave spells these
  // keys out again one by one, so a key added or renamed here needs the same change there.
  static const std::array<IntKey, 7> INT_KEYS{{
      {"nLastPartyStartInformId", &PlayerData::m_nLastPartyStartInformId, -1},
      {"nLastEventInformId", &PlayerData::m_nLastEventInformId, -1},
      {"nLastPartyGoldenTicketInformId", &PlayerData::m_nLastPartyGoldenTicketInformId, -1},
      {"nPartyGoldenTicketDay", &PlayerData::m_nPartyGoldenTicketDay, -1},
      {"nPartyHaveToGoldenTicketInformId", &PlayerData::m_nPartyHaveToGoldenTicketInformId, -1},
      {"nBattlePlayed", &PlayerData::m_nBattlePlayed, 0},
      {"nWelcomePackAlert", &PlayerData::m_nWelcomePackAlert, -1},
  }};
  Reset();
  m_gameSave.Load();
  m_playerName = m_gameSave.GetString("PlayerName", "");
  m_energyTimer = FromStored(m_gameSave.GetInt("energyTimer", 0));
  m_adRewardTimer = FromStored(m_gameSave.GetInt("adRewardTimer", 0));
  for (const IntKey& key : INT_KEYS) this->*key.field = m_gameSave.GetInt(key.sKey, key.nDefault);
  const std::vector<bool> sounds = m_gameSave.GetBooleans("activeSounds", std::vector<bool>(SOUND_TYPE_COUNT, true));
  for (int n = 0; n < SOUND_TYPE_COUNT; ++n) m_bActiveSounds[n] = sounds[n];
  m_bHasRatePopupShown = m_gameSave.GetBool("hasRatePopupShown", false);
  m_sFacebookId = m_gameSave.GetString("sFacebookId", "");
  m_nPlayerId = m_gameSave.GetInt("nPlayerId", -1);
  m_bHasFbPopupShown = m_gameSave.GetBool("hasFbPopupShown", false);
  m_bHasUnlimitedPackPopupShown = m_gameSave.GetBool("hasUnlimitedPackPopupShown", false);
  // Every start may offer a rewarded advert again.
  m_nAdBattlePlayed = 0;
  LoadLevelDeltas(m_gameSave.GetString("sLevelDelta", ""));
  // Split returns views into this string, so it has to live until SetEmoteSlots has copied the
  // pieces.
  const std::string sEmotes = m_gameSave.GetString("emoticonesId", "");
  const std::vector<std::string_view> emotes = PackedText::Split(sEmotes, '#');
  // A text with too few pieces is ignored as a whole rather than filling some of the slots. The
  // separator here is '#', unlike the '|' that ApplyDataPair expects for the same slots.
  if (!sEmotes.empty() && emotes.size() >= EMOTE_SLOT_COUNT) SetEmoteSlots(emotes);
  m_bLoaded = true;
  // Only the shared instance registers itself; loading another PlayerData leaves the registered
  // owners alone.
  if (IsInstanceValid() && instance().get() == this) {
    IItemOwner::Register(instance());
    ITutorialPlayer::Register(instance());
  }
}

void PlayerData::InternalSave() {
  if (!m_bLoaded) return;
  if (m_nSaveDeferrals > 0) {
    // Remembers that a save was asked for; the last DeferredSave to end carries it out.
    m_bSaveDue = true;
    return;
  }
  // One transaction: a crash or a failed write never leaves half a save behind.
  qvGameSave::Batch batch(m_gameSave);
  m_gameSave.SetString("PlayerName", m_playerName);
  m_gameSave.SetInt("energyTimer", ToStored(m_energyTimer));
  m_gameSave.SetInt("adRewardTimer", ToStored(m_adRewardTimer));
  m_gameSave.SetInt("nLastPartyStartInformId", m_nLastPartyStartInformId);
  m_gameSave.SetInt("nLastEventInformId", m_nLastEventInformId);
  m_gameSave.SetInt("nLastPartyGoldenTicketInformId", m_nLastPartyGoldenTicketInformId);
  m_gameSave.SetInt("nPartyGoldenTicketDay", m_nPartyGoldenTicketDay);
  m_gameSave.SetInt("nPartyHaveToGoldenTicketInformId", m_nPartyHaveToGoldenTicketInformId);
  m_gameSave.SetBooleans("activeSounds", std::vector<bool>(m_bActiveSounds.begin(), m_bActiveSounds.end()));
  m_gameSave.SetBool("hasRatePopupShown", m_bHasRatePopupShown);
  m_gameSave.SetString("sFacebookId", m_sFacebookId);
  m_gameSave.SetInt("nPlayerId", m_nPlayerId);
  m_gameSave.SetInt("nBattlePlayed", m_nBattlePlayed);
  m_gameSave.SetBool("hasFbPopupShown", m_bHasFbPopupShown);
  m_gameSave.SetBool("hasUnlimitedPackPopupShown", m_bHasUnlimitedPackPopupShown);
  m_gameSave.SetInt("nWelcomePackAlert", m_nWelcomePackAlert);
  m_gameSave.SetInt("nAdBattlePlayed", m_nAdBattlePlayed);
  m_gameSave.SetString("sLevelDelta", JoinLevelDeltas());
  batch.Commit();
  m_gameSave.Save();
}

// The player must not be null. Holding it by shared_ptr keeps it alive until the destructor has
// run, and counting rather than using a flag lets scopes nest.
PlayerData::DeferredSave::DeferredSave(std::shared_ptr<PlayerData> player) : m_player(std::move(player)) {
  ++m_player->m_nSaveDeferrals;
}

PlayerData::DeferredSave::~DeferredSave() {
  // With two nested scopes, the inner one lowers the count to 1 and returns, leaving the request
  // pending. The outer one reaches 0, clears the request and saves once. If no change asked for a
  // save, nothing is written.
  if (--m_player->m_nSaveDeferrals > 0 || !std::exchange(m_player->m_bSaveDue, false)) return;
  // Also when the scope ends by an exception: every change that asked for a save is kept.
  try {
    // An exception that left this destructor would end the program, so a failed save is logged
    // instead.
    m_player->InternalSave();
  } catch (const std::exception& e) {
    engine::LogException(std::string("PlayerData: the deferred save failed: ") + e.what());
  }
}

void PlayerData::LoadLevelDeltas(std::string_view sLevelDelta) {
  m_lastOpponentLevelDeltaList.clear();
  if (sLevelDelta.empty()) return;
  for (const std::string_view piece : PackedText::Split(sLevelDelta, '|')) {
    int nDelta = 0;
    // Only this program writes the key: a damaged piece is dropped rather than read as 0.
    if (qvParseTools::ReadInteger(piece, qvParseTools::NumberStyle::Integer, nDelta) != qvParseTools::NumberStatus::Ok)
      continue;
    // Keeps the same limit as InsertOpponentLevel; pieces past it are ignored. A text such as
    // 3|x|-2 yields the gaps 3 and -2.
    if (m_lastOpponentLevelDeltaList.size() < MAX_LEVEL_DELTAS) m_lastOpponentLevelDeltaList.push_back(nDelta);
  }
}

// The gaps 2 and -1 become 2|-1. An empty list gives an empty text, which LoadLevelDeltas reads
// back as no gaps.
std::string PlayerData::JoinLevelDeltas() const {
  std::string sJoined;
  for (std::size_t n = 0; n < m_lastOpponentLevelDeltaList.size(); ++n) {
    if (n > 0) sJoined += '|';
    sJoined += std::to_string(m_lastOpponentLevelDeltaList[n]);
  }
  return sJoined;
}
