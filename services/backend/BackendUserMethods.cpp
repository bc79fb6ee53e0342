#include "services/backend/BackendUserMethods.h"

#include "services/backend/BackendFreshAccount.h"
#include "toolkit/qvDicTools.h"
#include "toolkit/qvParseTools.h"

namespace backend {

namespace {

constexpr int kMiniGameCount = 8;
// One description of a fresh account, shared with the other methods' replies.
using Fresh = BackendFreshAccount;

qvJsonObjectPtr Object(std::initializer_list<std::pair<const char*, qvJsonValue>> members) {
  auto object = qvMakeJsonObject();
  for (const auto& [key, value] : members) object->Set(key, value);
  return object;
}

qvJsonListPtr ListOf(std::initializer_list<qvJsonValue> values) { return std::make_shared<qvJsonList>(values); }

qvJsonListPtr EmptyObjects(int count) {
  auto list = qvMakeJsonList();
  for (int i = 0; i < count; ++i) list->emplace_back(qvMakeJsonObject());
  return list;
}

// The whole account, as the login reply carries it. Everything but the identity is still the
// fresh account's: the methods that change it come with the rest of the service.
qvJsonObjectPtr AccountParams(const BackendAccount& account, bool bNew, std::int64_t nNow) {
  auto progression =
      Object({{"level", 0},
              {"bLevelComplete", false},
              {"objectives", ListOf({Object({{"sObjectiveId", Fresh::sFirstObjective}, {"nCurrentValue", 0}})})}});
  return Object({{"nUserId", account.nUserId},
                 {"sPlayerName", account.sName},
                 {"bNewUser", bNew},
                 {"sInventory", Fresh::sInventory},
                 {"sMinigame", Fresh::sMinigame},
                 {"sCustom", Fresh::sCustom},
                 {"collectionStep", Fresh::collectionStep},
                 {"sUserDatas", Fresh::sUserDatas},
                 {"message", qvMakeJsonObject()},
                 {"friends", qvMakeJsonObject()},
                 {"minigameStats", EmptyObjects(kMiniGameCount)},
                 {"quests", qvMakeJsonList()},
                 {"questsRemainTime", Fresh::nQuestRenewalSeconds},
                 {"party", qvMakeJsonList()},
                 {"events", qvMakeJsonList()},
                 {"nPlayerLevel", 0},
                 {"progression", progression},
                 {"userShop", Object({{"sBlasonsId", Fresh::sShopBlasons}, {"sEmoticonesId", Fresh::sShopEmoticones}})},
                 {"userShopSpecialOffer", Object({{"sBundleId", Fresh::sSpecialOfferBundle}, {"RemainTime", -1}})},
                 {"friendCode", account.sFriendCode},
                 {"freeAds", false},
                 {"lastUpdate", static_cast<std::uint32_t>(nNow)}});
}

}  // namespace

BackendUserMethods::BackendUserMethods(BackendDatabase& database, BackendDispatcher& dispatcher,
                                       const BackendConfig& config)
    : m_database(database), m_dispatcher(dispatcher), m_config(config) {}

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
