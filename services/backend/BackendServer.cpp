/*
 * Builds the stores, the method groups and the HTTP server into one backend and answers its
 * requests. A request enters at Handle, and Answer checks its path and verb, reads the form fields
 * and passes them to the dispatcher, which runs the method registered under the requested name.
 * The fault player is consulted before and after that dispatch, and the exchange hook sees the
 * outcome last.
 */
#include "services/backend/BackendServer.h"

#include "engine/http/HttpForm.h"
#include "services/backend/BackendSocialMethods.h"

namespace backend {

// Members are built in the order the header declares them, and that order matters: the database
// precedes the stores that create tables in it, the stores precede the method groups that keep
// references to them, and the HTTP server comes last because its handler reaches all the others.
BackendServer::BackendServer(BackendConfig config)
    : m_config(std::move(config)),
      m_database(m_config.sDatabasePath, BackendDatabase::SchemaCommit::Later),
      m_schedule(m_database),
      m_accounts(m_database, m_schedule),
      m_battles(m_database),
      m_dispatcher(m_database, m_config),
      m_design(m_config.sResourceRoot,
               [this](const std::string& sLine) { m_dispatcher.Log(engine::LogType::Error, sLine); }),
      m_partyMethods(m_database, m_accounts, m_schedule, m_battles),
      m_progressMethods(m_accounts, m_battles),
      m_friendMethods(m_database, m_accounts),
      m_battleMethods(m_battles, m_accounts, m_schedule),
      m_userMethods(m_database, m_accounts, m_partyMethods, m_progressMethods, m_friendMethods, m_dispatcher, m_config),
      m_economyMethods(m_database, m_accounts, m_progressMethods, m_friendMethods),
      m_shopMethods(m_accounts, m_schedule, m_config),
      m_methods(m_database, m_accounts, m_dispatcher),
      m_http([this](const engine::HttpServerRequest& request) { return Handle(request); }) {
  // The dispatcher is built before the design tables, which log through it, so it can only be
  // given their context here.
  m_dispatcher.SetDesignContext(&m_design.context());
  m_userMethods.RegisterOn(m_dispatcher);
  m_economyMethods.RegisterOn(m_dispatcher);
  m_progressMethods.RegisterOn(m_dispatcher);
  m_partyMethods.RegisterOn(m_dispatcher);
  m_shopMethods.RegisterOn(m_dispatcher);
  m_friendMethods.RegisterOn(m_dispatcher);
  m_battleMethods.RegisterOn(m_dispatcher);
  BackendSocialMethods::Install(m_dispatcher, m_database, m_config);
  m_methods.RegisterOn(m_dispatcher);
  // Every store has created its tables by now: the whole schema lands in one commit.
  m_database.CommitSchema();
  // Accounts start from nothing here: a developer who expected old ones must see why.
  if (m_database.createdNew())
    m_dispatcher.Log(engine::LogType::Log, "created a new database at '" + m_config.sDatabasePath + "'");
}

std::string BackendServer::Start() { return m_http.Listen(m_config.sHost, m_config.nPort); }

std::string BackendServer::BaseUrl() const {
  const bool bIpv6 = m_config.sHost.find(':') != std::string::npos && m_config.sHost.front() != '[';
  return "http://" + (bIpv6 ? "[" + m_config.sHost + "]" : m_config.sHost) + ":" + std::to_string(port());
}

engine::HttpServerReply BackendServer::Handle(const engine::HttpServerRequest& request) {
  engine::HttpServerReply reply = Answer(request);
  // The hook runs for every reply, including the 404 and 405 refusals and the played faults.
  if (m_config.fnOnExchange) m_config.fnOnExchange(request, reply);
  return reply;
}

engine::HttpServerReply BackendServer::Answer(const engine::HttpServerRequest& request) {
  // The game posts to its server base address (which may carry a path) + "/request.php".
  if (!request.path.ends_with("/request.php")) return engine::HttpServerReply::Text(404, "not found");
  if (request.method != "POST") return engine::HttpServerReply::Text(405, "POST only");
  const std::string* contentType = request.FindHeader("Content-Type");
  const auto fields = engine::ParseHttpForm(contentType != nullptr ? *contentType : "", request.body);
  // A body that cannot be parsed as a form, or lacks a field, is passed on as empty texts, so the
  // dispatcher decides how to answer it.
  const engine::HttpFormField* sRequest = fields ? engine::FindFormField(*fields, "sRequest") : nullptr;
  const engine::HttpFormField* sSid = fields ? engine::FindFormField(*fields, "SID") : nullptr;
  // A fault returned here replaces the whole call: the dispatcher does not run, so the method has
  // no effect. After, in contrast, gets its turn once the method has done its work.
  if (auto fault = m_faults.Before(sRequest != nullptr ? sRequest->value : "")) return *fault;
  engine::HttpServerReply reply;
  reply.contentType = "application/json; charset=utf-8";
  reply.body = m_dispatcher.Dispatch(sRequest != nullptr ? sRequest->value : "", sSid != nullptr ? sSid->value : "");
  m_faults.After(reply.body);
  return reply;
}

}  // namespace backend
