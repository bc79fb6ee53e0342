/*
 * Holds the device-side copy of an account and announces its changes: a setter stores the new
 * value first and then fires the matching event, so a listener that reads back sees the new state.
 * The name and sound setters also ask for a device save, while the mask, level, inbox, friend and
 * duel updates here stay in memory. The tutorial moves one step at a time and goes out through the
 * scene's NetworkBDDManager. Mini-game queries combine two bit masks, one for available games and
 * one for finished tutorials, indexed by game id.
 */
#include "account/player/PlayerData.h"

#include <algorithm>

#include "account/game/GameConstants.h"
#include "account/game/GameParams.h"
#include "engine/Context.h"
#include "engine/Log.h"
#include "toolkit/localisation/qvLanguageManager.h"

PlayerData::PlayerData()
    : m_customisation(CustomisationHooks()),
      m_gameSave(GameConstants::COMPANY_NAME, GameConstants::GAME_NAME, true, false, false) {
  Reset();
}

// Touches only the fields below: the name, tutorial step, masks, inbox and purchases keep what
// they held. The -1 ids mean no popup has been remembered yet.
void PlayerData::Reset() {
  m_maxEnergy = GameParams::MAX_FREE_LIFE;
  m_nPlayerId = -1;
  m_sFacebookId.clear();
  m_bActiveSounds.fill(true);
  m_nLastPartyStartInformId = -1;
  m_nLastPartyGoldenTicketInformId = -1;
  m_nPartyHaveToGoldenTicketInformId = -1;
  m_nPartyGoldenTicketDay = -1;
  m_nLastEventInformId = -1;
}

std::string PlayerData::Purchase::Serialize() const {
  return sItemId + std::string(SEPARATOR) + sPaymentData + std::string(SEPARATOR) + sAdditionalData;
}

// An empty text still splits into one empty piece, so pieces[0] exists. Missing trailing fields
// keep their earlier values and pieces after the third are dropped: "a###b" sets the first two
// fields only.
void PlayerData::Purchase::Deserialize(std::string_view sData) {
  std::vector<std::string_view> pieces;
  std::size_t nStart = 0;
  while (true) {
    const std::size_t nEnd = sData.find(SEPARATOR, nStart);
    pieces.push_back(sData.substr(nStart, nEnd == std::string_view::npos ? std::string_view::npos : nEnd - nStart));
    if (nEnd == std::string_view::npos) break;
    nStart = nEnd + SEPARATOR.size();
  }
  sItemId = pieces[0];
  if (pieces.size() > 1) sPaymentData = pieces[1];
  if (pieces.size() > 2) sAdditionalData = pieces[2];
}

std::string PlayerData::playerName() const {
  if (!IsNameEmpty()) return m_playerName;
  const std::shared_ptr<qvLanguageManager> language = qvLanguageManager::instance();
  return language->HasStringKey("str_playername_noname") ? language->GetString("str_playername_noname") : "";
}

// Listeners receive the raw name, even an empty one, for which playerName() would give the
// localised fallback. While a DeferredSave lives, the save is only noted.
void PlayerData::SetName(const std::string& sName) {
  m_playerName = sName;
  m_onNameChange(sName);
  InternalSave();
}

// Only announces the level; m_levelInfos is left as it is.
void PlayerData::SetPlayerLevel(int nLevel, bool /*bInit*/) { m_onLevelChange(nLevel); }

void PlayerData::SetActiveSound(SoundType soundType, bool bActive) {
  const int nType = static_cast<int>(soundType);
  if (nType < 0 || nType >= SOUND_TYPE_COUNT) return;
  m_bActiveSounds[nType] = bActive;
  InternalSave();
}

std::string PlayerData::sDeviceId() const { return engine::Context::Require().application().deviceUniqueIdentifier(); }

qvJsonObjectPtr PlayerData::ToDictionary(NetworkBDDManager::RequestMethod /*eMethod*/) const {
  qvJsonObjectPtr dic = qvMakeJsonObject();
  dic->Set("sVersion", qvJsonValue(GameParams::VERSION_NUMBER));
  dic->Set("sUniqueDeviceId", qvJsonValue(sDeviceId()));
  dic->Set("eSource", qvJsonValue(static_cast<int>(ClientPlatform::GooglePlay)));
  dic->Set("nUserId", qvJsonValue(m_nPlayerId));
  return dic;
}

// Returns true when the current step ended in the given way and the tutorial moved on; any other
// ending changes nothing.
bool PlayerData::CheckEndTutorial(TutorialManager::endTutorialType endTutoType) {
  const TutorialManager::TutoDataPtr step = TutorialManager::GetTutoData(m_sCurrentTutorial, false);
  if (!step || step->m_endTutorialType != endTutoType) return false;
  const std::shared_ptr<IBackendClientHost> host = IBackendClientHost::Current();
  // Needs the finished step's anchor, hence done before moving on.
  if (step->m_handAnchor != TutorialManager::mainPlaceTutorialAnchor::None && host) host->HideHandCursor();
  m_sCurrentTutorial = step->m_sNextTutorial;
  engine::LogInfo("tuto : " + m_sCurrentTutorial);
  if (!m_sCurrentTutorial.empty()) {
    const TutorialManager::TutoDataPtr next = TutorialManager::GetTutoData(m_sCurrentTutorial, false);
    // A step not marked for saving is not sent, so the backend's record stays at the last step
    // sent until a later saved step or the end.
    if (!next || !next->m_bSave) return true;
  } else {
    // An empty name means the tutorial is over; the event fires first, then the empty name is sent
    // as the final progression.
    m_onEndFTUE();
  }
  if (NetworkBDDManager* bdd = engine::Context::Require().scene().FindObjectOfType<NetworkBDDManager>())
    bdd->SaveTutorialProgression(m_sCurrentTutorial);
  else
    engine::LogError("No backend client to save the tutorial step \"" + m_sCurrentTutorial + "\"");
  return true;
}

bool PlayerData::CheckQuestAndProgression() const {
  const TutorialManager::TutoDataPtr step = TutorialManager::GetTutoData(m_sCurrentTutorial, false);
  // No matching step, as after the tutorial's end, counts as allowed.
  return !step || step->m_bUpdateProgression;
}

// The flag comes from the server: a shift by 32 or more is undefined, so the bit number wraps.
bool PlayerData::IsTutoFlagDone(int xFlag) const {
  return (static_cast<std::uint32_t>(m_xTutoDoneFlag) & (1u << (static_cast<unsigned>(xFlag) & 31u))) != 0;
}

// Wraps like IsTutoFlagDone, so both agree on the bit: 33 & 31 = 1, which makes flags 33 and 1 the
// same.
void PlayerData::FlagTutoDone(int xFlag) {
  m_xTutoDoneFlag =
      static_cast<int>(static_cast<std::uint32_t>(m_xTutoDoneFlag) | (1u << (static_cast<unsigned>(xFlag) & 31u)));
}

// Bits are only added. With a mask of 5, adding 4 changes nothing and stays silent; adding 2 gives
// 7 and fires the event.
void PlayerData::UpdateAvailableGame(int xAvailableGame) {
  const int xOld = m_xMiniGameAvailable;
  m_xMiniGameAvailable |= xAvailableGame;
  if (m_xMiniGameAvailable != xOld) m_onMiniGameAvailableChange();
}

std::vector<MiniGames> PlayerData::ComputeAvailableMiniGame() const {
  return MiniGameCatalogue::ComputeAvailableMiniGame(m_xMiniGameAvailable);
}

void PlayerData::SetMiniGameTutoDone(int nMiniGameId) {
  // Checked before the shift, since the id is used as the bit number.
  if (!MiniGameCatalogue::IsMiniGame(nMiniGameId)) return;
  m_xMiniGameTutoDone |= 1 << nMiniGameId;
}

// Takes the first available game, in the catalogue's order, whose tutorial is not done; -1 when
// none is left.
int PlayerData::GetNextMiniGameTutorial() const {
  for (const MiniGames miniGame : ComputeAvailableMiniGame())
    if (!MiniGameCatalogue::IsMiniGameInMask(m_xMiniGameTutoDone, miniGame)) return static_cast<int>(miniGame);
  return -1;
}

int PlayerData::ComputeMiniGameTutorial() const {
  const auto available = ComputeAvailableMiniGame();
  return static_cast<int>(std::count_if(available.begin(), available.end(), [this](MiniGames game) {
    return !MiniGameCatalogue::IsMiniGameInMask(m_xMiniGameTutoDone, game);
  }));
}

void PlayerData::SetMiniGameLevel(int nMiniGameId, int nLevel) {
  if (!MiniGameCatalogue::IsMiniGame(nMiniGameId)) {
    engine::LogWarning("PlayerData: no mini-game " + std::to_string(nMiniGameId) + " to set a level on");
    return;
  }
  m_miniGameDatas[static_cast<std::size_t>(nMiniGameId)].nLevel = nLevel;
}

// Packs the level of every game in id order, locked ones included.
std::vector<int> PlayerData::ComputeMiniGameLevels() const {
  std::array<int, MiniGameCatalogue::miniGameCount> levels{};
  for (std::size_t n = 0; n < levels.size(); ++n) levels[n] = m_miniGameDatas[n].nLevel;
  return MiniGameCatalogue::PackMiniGameLevels(levels);
}

// Averages available games only, and integer division drops the fraction: levels 3, 4 and 4 give
// 11 / 3 = 3.
int PlayerData::ComputeAverageMiniGameLevel() const {
  const auto available = ComputeAvailableMiniGame();
  if (available.empty()) return 0;
  int nSum = 0;
  for (const MiniGames game : available) nSum += m_miniGameDatas[static_cast<int>(game)].nLevel;
  return nSum / static_cast<int>(available.size());
}

// A message already in the inbox keeps its stored value. Listeners get the incoming object itself,
// which may be null or repeat known keys.
void PlayerData::UpdateMessage(const qvJsonObjectPtr& newMessages) {
  if (!m_inboxMessages) m_inboxMessages = qvMakeJsonObject();
  if (newMessages)
    for (const auto& [sKey, value] : *newMessages)
      if (!m_inboxMessages->Contains(sKey)) m_inboxMessages->Set(sKey, value);
  m_onMessageUpdate(newMessages);
}

// Fires even when the key was not in the inbox.
void PlayerData::RemoveMessage(const std::string& sMsgKey) {
  if (m_inboxMessages) m_inboxMessages->Remove(sMsgKey);
  m_onMessageRemove(sMsgKey);
}

// Unlike messages, an incoming friend entry replaces the stored one under the same key; friends
// absent from the update stay.
void PlayerData::UpdateFriends(const qvJsonObjectPtr& friendsUpdate) {
  if (!m_friendsDictionnary) m_friendsDictionnary = qvMakeJsonObject();
  if (friendsUpdate)
    for (const auto& [sKey, value] : *friendsUpdate) m_friendsDictionnary->Set(sKey, value);
  m_onFriendUpdate(friendsUpdate);
}

void PlayerData::SetDuels(const qvJsonListPtr& duelsList) {
  m_duelsList = duelsList;
  m_onDuelsSet(duelsList);
}

// Purchases form a stack: the newest is the one GetLastPurchase and RemoveLastPurchase act on.
// Adding may move the storage, so a pointer from GetLastPurchase must not be kept across this
// call.
void PlayerData::AddPurchase(const std::string& sItemId, const std::string& sPaymentData,
                             const std::string& sAdditionalData) {
  m_purchases.push_back(Purchase{sItemId, sPaymentData, sAdditionalData});
}

void PlayerData::RemoveLastPurchase() {
  if (!m_purchases.empty()) m_purchases.pop_back();
}
