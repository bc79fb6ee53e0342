/*
 * Ties game accounts to social accounts through the social_links table and answers the three
 * social calls. SetFacebook writes or removes the caller's link, ContinueFacebook follows a link
 * to move the caller's device to another account, and GetFacebookProfiles reads links to describe
 * friends. Taking over a link or a device passes IsProven first, then FindLinkedAccount. The
 * object holds references to the database and config, so both must outlive the registered
 * handlers.
 */
#include "services/backend/BackendSocialMethods.h"

#include <memory>

#include "services/backend/BackendStatement.h"
#include "toolkit/qvDicTools.h"

namespace backend {

namespace {

// The two keys make the link one to one: a social id names one account and an account holds one
// social id. SetFacebook relies on this when it deletes the old row before inserting.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS social_links(
  social_id TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL UNIQUE REFERENCES accounts(user_id));
)sql";

std::string Param(const BackendCall& call, const char* sKey) {
  return qvDicTools::GetValueString(call.params, sKey, "");
}

}  // namespace

BackendSocialMethods::BackendSocialMethods(BackendDatabase& database, const BackendConfig& config)
    : m_database(database), m_config(config) {
  BackendStatement::Exec(m_database.handle(), kSchema);
}

void BackendSocialMethods::Install(BackendDispatcher& dispatcher, BackendDatabase& database,
                                   const BackendConfig& config) {
  // Each handler captures the shared pointer by value, so the object lives as long as the last
  // handler that uses it.
  const auto methods = std::make_shared<BackendSocialMethods>(database, config);
  dispatcher.Register("user.setFacebook", true, [methods](BackendCall& call) { return methods->SetFacebook(call); });
  dispatcher.Register("user.continueFacebook", true,
                      [methods](BackendCall& call) { return methods->ContinueFacebook(call); });
  dispatcher.Register("user.getFacebookuserProfile", true,
                      [methods](BackendCall& call) { return methods->GetFacebookProfiles(call); });
}

bool BackendSocialMethods::IsProven(const BackendCall& call, const std::string& sFacebookId) const {
  const auto& verifier = m_config.pSocialVerifier;
  // With no verifier configured this is false for every id, so linking and moving devices are
  // refused while unlinking still works.
  return verifier && verifier->Verify(sFacebookId, Param(call, "sFacebookToken"));
}

std::optional<std::int32_t> BackendSocialMethods::FindLinkedAccount(const std::string& sFacebookId) const {
  BackendStatement query(m_database.handle(), "SELECT user_id FROM social_links WHERE social_id = ?");
  if (!query.Bind(sFacebookId).Next()) return std::nullopt;
  return static_cast<std::int32_t>(query.Int(0));
}

qvJsonObjectPtr BackendSocialMethods::UserDatas(std::int32_t nUserId) const {
  const auto account = m_database.FindAccount(nUserId);
  auto datas = qvMakeJsonObject();
  datas->Set("nUserId", nUserId);
  // An account that can't be found still gets an entry, with an empty name.
  datas->Set("sPlayerName", account ? account->sName : std::string());
  return datas;
}

BackendResult BackendSocialMethods::SetFacebook(BackendCall& call) {
  const std::string sFacebookId = Param(call, "sFacebookId");
  auto reply = qvMakeJsonObject();
  if (sFacebookId.empty()) {
    // An empty id unlinks the caller's own account, which needs no proof.
    BackendStatement(m_database.handle(), "DELETE FROM social_links WHERE user_id = ?").Bind(call.nUserId).Run();
    reply->Set("bOk", true);
    return BackendResult::Ok(reply);
  }
  if (!IsProven(call, sFacebookId))
    return BackendResult::Error(BackendError::OperationDenied, "the social token does not prove this social id");
  const std::optional<std::int32_t> nLinked = FindLinkedAccount(sFacebookId);
  // The social id belongs to another account: nothing is changed, and the reply names that account
  // so the client can tell which one it is. If the id is already the caller's, the code below
  // rewrites the same link.
  if (nLinked && *nLinked != call.nUserId) {
    reply->Set("bOk", false);
    reply->Set("userDatas", UserDatas(*nLinked));
    return BackendResult::Ok(reply);
  }
  // Any earlier link of the caller has to go first, since user_id is unique and the insert would
  // otherwise fail with an exception.
  BackendStatement(m_database.handle(), "DELETE FROM social_links WHERE user_id = ?").Bind(call.nUserId).Run();
  BackendStatement(m_database.handle(), "INSERT INTO social_links(social_id, user_id) VALUES(?, ?)")
      .Bind(sFacebookId)
      .Bind(call.nUserId)
      .Run();
  reply->Set("bOk", true);
  return BackendResult::Ok(reply);
}

BackendResult BackendSocialMethods::ContinueFacebook(BackendCall& call) {
  const std::string sFacebookId = Param(call, "sFacebookId");
  const std::string sDeviceId = Param(call, "sUniqueDeviceId");
  if (!IsProven(call, sFacebookId))
    return BackendResult::Error(BackendError::OperationDenied, "the social token does not prove this social id");
  const std::optional<std::int32_t> nLinked = FindLinkedAccount(sFacebookId);
  if (!nLinked) return BackendResult::Error(BackendError::OperationDenied, "no account is linked to this social id");
  if (*nLinked == call.nUserId)
    return BackendResult::Error(BackendError::OperationDenied, "this social id is already this account's");
  // Only the caller's own device moves: a session cannot rebind somebody else's device.
  const auto bound = m_database.FindAccountOfDevice(sDeviceId);
  if (!bound || bound->nUserId != call.nUserId)
    return BackendResult::Error(BackendError::OperationDenied, "this device is not the caller's");
  // Login looks up the device's binding before anything else, so the account changes for this
  // device's next login. The current session isn't touched here.
  m_database.BindDevice(sDeviceId, *nLinked);
  return BackendResult::Ok(nullptr);
}

BackendResult BackendSocialMethods::GetFacebookProfiles(BackendCall& call) {
  auto users = qvMakeJsonObject();
  const std::optional<std::vector<std::optional<std::string>>> sIds =
      qvDicTools::GetValueListAsStringArray(call.params, "sfbIds");
  for (const std::optional<std::string>& sId : sIds.value_or(std::vector<std::optional<std::string>>{})) {
    // Null or empty ids, ids without a link and the caller's own id are left out without an error;
    // if none remain, the reply holds an empty users object.
    if (!sId || sId->empty()) continue;
    const std::optional<std::int32_t> nUserId = FindLinkedAccount(*sId);
    if (!nUserId || *nUserId == call.nUserId) continue;
    auto entry = UserDatas(*nUserId);
    entry->Set("nFriendUserId", *nUserId);
    // Entries are keyed by social id, so an id sent twice lands on the same key.
    users->Set(*sId, entry);
  }
  auto reply = qvMakeJsonObject();
  reply->Set("users", users);
  return BackendResult::Ok(reply);
}

}  // namespace backend
