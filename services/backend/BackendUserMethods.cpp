#include "services/backend/BackendUserMethods.h"

#include "services/backend/BackendFreshAccount.h"
#include "services/backend/BackendProgressMethods.h"
#include "toolkit/qvDicTools.h"
#include "toolkit/qvParseTools.h"

namespace backend {

namespace {

constexpr int kMiniGameCount = 8;
// One description of a fresh account, shared with the other methods' replies.
using Fresh = BackendFreshAccount;

qvJsonListPtr EmptyObjects(int count) {
  auto list = qvMakeJsonList();
  for (int i = 0; i < count; ++i) list->emplace_back(qvMakeJsonObject());
  return list;
}

// A new account starts on level 0's objectives; without a LevelUp table, on the fresh account's.
std::vector<std::string> FirstObjectives() {
  std::vector<std::string> ids = BackendProgressMethods::ObjectiveIds(0);
  if (ids.empty()) ids.emplace_back(Fresh::sFirstObjective);
  return ids;
}

}  // namespace

BackendUserMethods::BackendUserMethods(BackendDatabase& database, BackendAccountStore& store,
                                       const BackendPartyMethods& parties, BackendProgressMethods& progress,
                                       BackendDispatcher& dispatcher, const BackendConfig& config)
    : m_database(database),
      m_store(store),
      m_view(store),
      m_parties(parties),
      m_progress(progress),
      m_dispatcher(dispatcher),
      m_config(config) {}

qvJsonObjectPtr BackendUserMethods::AccountParams(const BackendAccount& account, bool bNew, std::int64_t nNow) {
  const BackendEconomy economy = m_store.Load(account.nUserId);
  return JsonObject(
      {{"nUserId", account.nUserId},
       {"sPlayerName", account.sName},
       {"bNewUser", bNew},
       {"sInventory", m_store.Inventory(account.nUserId)},
       {"sMinigame", m_view.MiniGames(account.nUserId)},
       {"sCustom", Fresh::sCustom},
       {"collectionStep", Fresh::collectionStep},
       {"sUserDatas", BackendAccountView::UserDatas(economy)},
       {"message", BackendAccountView::Inbox(m_store, account.nUserId, false)},
       {"friends", qvMakeJsonObject()},
       {"minigameStats", EmptyObjects(kMiniGameCount)},
       {"quests", m_view.Quests(account.nUserId)},
       {"questsRemainTime", BackendAccountView::QuestsRemainTime(economy, nNow)},
       {"party", m_parties.PartyList(account.nUserId, nNow)},
       {"events", m_parties.EventList(nNow)},
       {"nPlayerLevel", economy.nLevel},
       {"progression", m_view.Progression(account.nUserId, economy)},
       {"userShop", JsonObject({{"sBlasonsId", economy.sShopBlasons}, {"sEmoticonesId", economy.sShopEmoticones}})},
       {"userShopSpecialOffer", BackendAccountView::SpecialOffer(economy, nNow)},
       {"friendCode", account.sFriendCode},
       {"freeAds", false},
       {"lastUpdate", static_cast<std::uint32_t>(nNow)}});
}

void BackendUserMethods::RegisterOn(BackendDispatcher& dispatcher) {
  dispatcher.Register("user.login", false, [this](BackendCall& call) { return Login(call); });
}

BackendResult BackendUserMethods::Login(BackendCall& call) {
  const std::string sVersion = qvDicTools::GetValueString(call.params, "sVersion", "");
  if (qvParseTools::ParseIntSafe(sVersion, 0) < m_config.nMinimumVersion)
    return BackendResult::Error(BackendError::ObsoleteVersion, "this version is no longer served");
  const std::string sDeviceId = qvDicTools::GetValueString(call.params, "sUniqueDeviceId", "");
  if (sDeviceId.empty()) return BackendResult::Error(BackendError::OperationDenied, "no device id");
  const std::int32_t nClaimedUserId = qvDicTools::GetValueInt32(call.params, "nUserId", -1);

  bool bCreated = false;
  const BackendAccount account = ResolveAccount(sDeviceId, nClaimedUserId, call.nNow, bCreated);
  m_store.EnsureEconomy(account.nUserId, call.nNow, FirstObjectives());
  m_progress.RenewQuests(account.nUserId, call.nNow);
  m_database.DeleteSessionsOlderThan(call.nNow - m_config.nSessionLifetimeSeconds);
  const std::string sSession = m_database.CreateSession(account.nUserId, call.nNow);
  m_dispatcher.Log(engine::LogType::Log,
                   "user.login: account " + std::to_string(account.nUserId) + (bCreated ? " created" : " logged in"));

  auto params = qvMakeJsonObject();
  params->Set("PHPSESSID", sSession);
  const qvJsonObjectPtr dicAccount = AccountParams(account, bCreated, call.nNow);
  for (const auto& [key, value] : *dicAccount) params->Set(key, value);
  return BackendResult::Ok(params);
}

BackendAccount BackendUserMethods::ResolveAccount(const std::string& sDeviceId, std::int32_t nClaimedUserId,
                                                  std::int64_t nNow, bool& bCreated) {
  bCreated = false;
  if (auto bound = m_database.FindAccountOfDevice(sDeviceId)) return *bound;
  if (nClaimedUserId != -1) {
    if (auto claimed = m_database.FindAccount(nClaimedUserId); claimed && claimed->sDeviceId == sDeviceId) {
      m_database.BindDevice(sDeviceId, claimed->nUserId);
      return *claimed;
    }
  }
  bCreated = true;
  return m_database.CreateAccount(sDeviceId, nNow);
}

}  // namespace backend
