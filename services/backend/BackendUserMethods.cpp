/*
 * Logs devices in to their accounts and stores what a player changes about an account outside
 * battles. Login resolves the account, makes sure its economy and quests are current, opens a
 * session and returns the whole stored account in one reply. The other handlers take the account
 * from call.nUserId, load a record from the shared store, change it and save it back whole. What
 * the client asks for is checked against ownership, level or range before it is stored.
 */
#include "services/backend/BackendUserMethods.h"

#include "account/design/DesignTable.h"
#include "account/design/MiniGameInfos.h"
#include "account/game/MiniGames.h"
#include "services/backend/BackendFreshAccount.h"
#include "services/backend/BackendProgressMethods.h"
#include "toolkit/qvDicTools.h"
#include "toolkit/qvParseTools.h"

namespace backend {

namespace {

// One description of a fresh account, shared with the other methods' replies.
using Fresh = BackendFreshAccount;

// A new account starts on level 0's objectives; without a LevelUp table, on the fresh account's.
std::vector<std::string> SplitSlots(std::string_view sText) {
  // The position in the returned list is the slot number, which UpdateDatas uses to match asked
  // slots with worn ones.
  std::vector<std::string> slots;
  for (const std::string_view sSlot : DesignTable::Split(sText, "|")) slots.emplace_back(sSlot);
  return slots;
}

std::vector<std::string> FirstObjectives() {
  std::vector<std::string> ids = BackendProgressMethods::ObjectiveIds(0);
  // Keeps a new or reset account from starting with an empty objective list.
  if (ids.empty()) ids.emplace_back(Fresh::sFirstObjective);
  return ids;
}

}  // namespace

BackendUserMethods::BackendUserMethods(BackendDatabase& database, BackendAccountStore& store,
                                       const BackendPartyMethods& parties, BackendProgressMethods& progress,
                                       BackendFriendMethods& friends, BackendDispatcher& dispatcher,
                                       const BackendConfig& config)
    : m_database(database),
      m_store(store),
      m_view(store),
      m_parties(parties),
      m_progress(progress),
      m_friends(friends),
      m_dispatcher(dispatcher),
      m_config(config) {}

// Builds the reply from what is stored at this moment, so Login calls it after EnsureEconomy and
// RenewQuests. The economy and player records are loaded once and shared by the entries that need
// them.
qvJsonObjectPtr BackendUserMethods::AccountParams(const BackendAccount& account, bool bNew, std::int64_t nNow) {
  const BackendEconomy economy = m_store.Load(account.nUserId);
  const BackendPlayer player = m_store.LoadPlayer(account.nUserId);
  return JsonObject(
      {{"nUserId", account.nUserId},
       {"sPlayerName", account.sName},
       {"bNewUser", bNew},
       {"sInventory", m_store.Inventory(account.nUserId)},
       {"sMinigame", m_view.MiniGames(account.nUserId)},
       {"sCustom", m_view.Custom(account.nUserId)},
       {"collectionStep", BackendAccountView::CollectionSteps(player)},
       {"sUserDatas", BackendAccountView::UserDatas(economy, player)},
       {"message", BackendAccountView::Inbox(m_store, account.nUserId, false)},
       {"friends", m_friends.Friends(account.nUserId, false, nNow)},
       {"minigameStats", m_view.MiniGameStats(account.nUserId)},
       {"quests", m_view.Quests(account.nUserId)},
       {"questsRemainTime", BackendAccountView::QuestsRemainTime(economy, nNow)},
       {"party", m_parties.PartyList(account.nUserId, nNow)},
       {"events", m_parties.EventList(nNow)},
       {"nPlayerLevel", economy.nLevel},
       {"progression", m_view.Progression(account.nUserId, economy)},
       {"userShop", JsonObject({{"sBlasonsId", economy.sShopBlasons}, {"sEmoticonesId", economy.sShopEmoticones}})},
       {"userShopSpecialOffer", BackendAccountView::SpecialOffer(economy, nNow)},
       {"friendCode", account.sFriendCode},
       {"freeAds", m_store.LoadAdverts(account.nUserId).bFreeAds},
       {"lastUpdate", static_cast<std::uint32_t>(nNow)}});
}

void BackendUserMethods::RegisterOn(BackendDispatcher& dispatcher) {
  // Login is registered with false, unlike the rest: it finds the account itself from the device
  // id and doesn't read call.nUserId.
  dispatcher.Register("user.login", false, [this](BackendCall& call) { return Login(call); });
  using Handler = BackendResult (BackendUserMethods::*)(BackendCall&);
  const std::pair<const char*, Handler> methods[] = {
      {"user.reset", &BackendUserMethods::Reset},
      {"user.updateDatas", &BackendUserMethods::UpdateDatas},
      {"user.saveTutorialMask", &BackendUserMethods::SaveTutorialMask},
      {"minigame.unlock", &BackendUserMethods::UnlockMiniGame},
  };
  // The handlers keep a plain pointer to this object, so it must outlive their use by the
  // dispatcher. The capture copies fnHandler under its own name because C++17 lambdas can't
  // capture a structured binding directly.
  for (const auto& [sMethod, fnHandler] : methods)
    dispatcher.Register(sMethod, true,
                        [this, fnHandler = fnHandler](BackendCall& call) { return (this->*fnHandler)(call); });
}

BackendResult BackendUserMethods::Login(BackendCall& call) {
  const std::string sVersion = qvDicTools::GetValueString(call.params, "sVersion", "");
  // The 0 is the fallback for a version that doesn't parse, so such a client is refused whenever
  // the minimum is above 0.
  if (qvParseTools::ParseIntSafe(sVersion, 0) < m_config.nMinimumVersion)
    return BackendResult::Error(BackendError::ObsoleteVersion, "this version is no longer served");
  const std::string sDeviceId = qvDicTools::GetValueString(call.params, "sUniqueDeviceId", "");
  if (sDeviceId.empty()) return BackendResult::Error(BackendError::OperationDenied, "no device id");
  // A device id is stored with its account and its binding: it is kept to the size of an id.
  if (sDeviceId.size() > kDeviceIdMaxLength)
    return BackendResult::Error(BackendError::OperationDenied, "the device id is too long");
  // The -1 stands for a client that names no account; ResolveAccount then skips the claim.
  const std::int32_t nClaimedUserId = qvDicTools::GetValueInt32(call.params, "nUserId", -1);

  bool bCreated = false;
  const BackendAccount account = ResolveAccount(sDeviceId, nClaimedUserId, call.nNow, bCreated);
  // EnsureEconomy must stay on the left: with bCreated first, the short circuit would skip it for
  // just the accounts that need an economy made. A true from either side marks the login as new.
  const bool bNew = m_store.EnsureEconomy(account.nUserId, call.nNow, FirstObjectives()) || bCreated;
  m_progress.RenewQuests(account.nUserId, call.nNow);
  // Clears expired sessions of all accounts, not just this one. With a lifetime of 3600 and a
  // current time of 10000, the cutoff is 6400.
  m_database.DeleteSessionsOlderThan(call.nNow - m_config.nSessionLifetimeSeconds);
  const std::string sSession = m_database.CreateSession(account.nUserId, call.nNow);
  m_dispatcher.Log(engine::LogType::Log,
                   "user.login: account " + std::to_string(account.nUserId) + (bCreated ? " created" : " logged in"));

  auto params = qvMakeJsonObject();
  params->Set("PHPSESSID", sSession);
  m_friends.NoteSeen(account.nUserId, call.nNow);
  const qvJsonObjectPtr dicAccount = AccountParams(account, bNew, call.nNow);
  // The account's entries are merged beside the session id, so the client finds everything at one
  // level of the reply.
  for (const auto& [key, value] : *dicAccount) params->Set(key, value);
  return BackendResult::Ok(params);
}

BackendAccount BackendUserMethods::ResolveAccount(const std::string& sDeviceId, std::int32_t nClaimedUserId,
                                                  std::int64_t nNow, bool& bCreated) {
  bCreated = false;
  // The binding wins over the id the client names, which is what lets ContinueFacebook send a
  // device to another account.
  if (auto bound = m_database.FindAccountOfDevice(sDeviceId)) return *bound;
  if (nClaimedUserId != -1) {
    // The claimed id comes from the client, so it counts only if that account was stored with this
    // same device id. The device is then bound, so that the next login is settled by the lookup
    // above.
    if (auto claimed = m_database.FindAccount(nClaimedUserId); claimed && claimed->sDeviceId == sDeviceId) {
      m_database.BindDevice(sDeviceId, claimed->nUserId);
      return *claimed;
    }
  }
  bCreated = true;
  return m_database.CreateAccount(sDeviceId, nNow);
}

BackendResult BackendUserMethods::Reset(BackendCall& call) {
  // A fresh account at once, under the same id: the client logs in again and starts over with
  // the first-time tutorial.
  m_store.ResetAccount(call.nUserId, call.nNow, FirstObjectives());
  m_friends.Forget(call.nUserId);
  return BackendResult::Ok(nullptr);
}

BackendResult BackendUserMethods::UpdateDatas(BackendCall& call) {
  // Only owned pieces can be worn; wearing the same one again is no change.
  const std::string sBlasonId = qvDicTools::GetValueString(call.params, "sBlasonId", "");
  const std::string sTitleId = qvDicTools::GetValueString(call.params, "sTitleId", "");
  const std::string sEmoticones = qvDicTools::GetValueString(call.params, "sEmoticones", "");
  BackendPlayer player = m_store.LoadPlayer(call.nUserId);
  // Comparing first means that asking for the piece already worn does no ownership lookup and
  // earns no quest credit.
  const bool bBlasonChange = sBlasonId != player.sBlasonId && m_store.OwnsBlason(call.nUserId, sBlasonId);
  const bool bTitleChange = sTitleId != player.sTitleId && m_store.OwnsTitle(call.nUserId, sTitleId);
  if (bBlasonChange) player.sBlasonId = sBlasonId;
  if (bTitleChange) player.sTitleId = sTitleId;
  // Each emote slot keeps its place; an empty or unowned one keeps what it had.
  std::vector<std::string> worn = SplitSlots(player.sEmoticones);
  const std::vector<std::string> asked = SplitSlots(sEmoticones);
  // Stopping at the shorter list means a request can't add slots, and slots it leaves out stay as
  // they are. With "a|b|c" worn and "x|q" asked, where x is owned and q isn't, the result is
  // "x|b|c".
  for (std::size_t i = 0; i < asked.size() && i < worn.size(); ++i)
    if (!asked[i].empty() && m_store.OwnsEmote(call.nUserId, asked[i])) worn[i] = asked[i];
  player.sEmoticones.clear();
  for (std::size_t i = 0; i < worn.size(); ++i) player.sEmoticones += (i == 0 ? "" : "|") + worn[i];
  m_store.SavePlayer(call.nUserId, player);
  // The client counts each change as a quest step once it reads this answer.
  m_progress.AddCredit(call.nUserId, Quests::QuestType::blasonChange, -1, bBlasonChange ? 1 : 0);
  // The amount is 0 when nothing changed, and emote changes earn no credit here.
  m_progress.AddCredit(call.nUserId, Quests::QuestType::titleChange, -1, bTitleChange ? 1 : 0);
  return BackendResult::Ok(JsonObject({{"bBlasonChange", bBlasonChange}, {"bTitleChange", bTitleChange}}));
}

BackendResult BackendUserMethods::SaveTutorialMask(BackendCall& call) {
  // A missing flag reads as -1 and is refused by the range check.
  const int xFlagId = qvDicTools::GetValueInt32(call.params, "xFlagId", -1);
  // A bit number of the 32-bit tutorial mask.
  if (xFlagId < 0 || xFlagId > 31) return BackendResult::Error(BackendError::OperationDenied, "no such tutorial flag");
  BackendPlayer player = m_store.LoadPlayer(call.nUserId);
  // The shift is done on unsigned values so that flag 31 doesn't run into the sign bit. Flags are
  // added and not cleared: mask 5 with flag 1 becomes 7, and setting it again leaves 7.
  player.xTutoMask = static_cast<int>(static_cast<unsigned>(player.xTutoMask) | (1u << xFlagId));
  m_store.SavePlayer(call.nUserId, player);
  return BackendResult::Ok(JsonObject({{"xTutoFlag", xFlagId}}));
}

BackendResult BackendUserMethods::UnlockMiniGame(BackendCall& call) {
  // The client sends its whole mask; only mini-games the account's level opens are taken. The
  // first-time tutorial opens nothing beyond them: its first mini-game is open from the start.
  const int xMask = qvDicTools::GetValueInt32(call.params, "xMask", 0);
  BackendEconomy economy = m_store.Load(call.nUserId);
  // Starts from the games a fresh account has, so those are accepted whatever the unlock table
  // says.
  int xAllowed = BackendFreshAccount::xAvailableGame;
  for (int nGame = 0; nGame < MiniGameCatalogue::miniGameCount; ++nGame) {
    // A negative unlock level means the level doesn't open that game. At level 3, unlock levels 0,
    // 2, 5 and -1 for games 0 to 3 add bits 0 and 1.
    const int nUnlock = MiniGameInfos::GetMinigameUnlockLevel(nGame);
    if (nUnlock >= 0 && nUnlock <= economy.nLevel) xAllowed |= 1 << nGame;
  }
  // One bit too many refuses the whole request and saves nothing: with 0b0111 allowed, 0b1001
  // fails on bit 3.
  if ((xMask & ~xAllowed) != 0)
    return BackendResult::Error(BackendError::OperationDenied, "a mini-game the level does not open");
  // The masks are joined, so a client that sends fewer games than are stored doesn't lock any
  // again.
  economy.xAvailableGame |= xMask;
  m_store.Save(call.nUserId, economy);
  return BackendResult::Ok(nullptr);
}

}  // namespace backend
