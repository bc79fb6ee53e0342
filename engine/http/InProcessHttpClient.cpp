/*
 * Answers a device's posts by calling a server handler directly. Begin queues a post with the
 * frame in which it falls due; Advance has Serve turn it into a server request and run the
 * handler, then finishes it with the reply. The queue holds plain pointers to post states it does
 * not own, so Abort must take a state out before it goes away.
 */
#include "engine/http/InProcessHttpClient.h"

#include <algorithm>

#include "engine/Context.h"
#include "engine/Guard.h"
#include "engine/http/HttpForm.h"

namespace engine {

namespace {

// "http://host:port/a/b?q" -> "/a/b?q"; "/" when the address has no path.
std::string TargetOf(const std::string& url) {
  const auto scheme = url.find("://");
  // The search starts behind "://", whose slashes would otherwise be taken for the path.
  const auto start = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return start == std::string::npos ? "/" : url.substr(start);
}

}  // namespace

InProcessHttpClient::InProcessHttpClient(Context& device, Handler handler)
    : HttpClient(device), m_handler(std::move(handler)) {}

// Must happen here: in the base destructor a virtual call no longer reaches this class's Abort.
InProcessHttpClient::~InProcessHttpClient() { AbortAll(); }

InProcessHttpClient& InProcessHttpClient::InstallOn(Context& device, Handler handler) {
  auto client = std::make_unique<InProcessHttpClient>(device, std::move(handler));
  // Taken before the move, which leaves `client` empty.
  InProcessHttpClient& installed = *client;
  HttpClient::Install(device, std::move(client));
  return installed;
}

void InProcessHttpClient::Begin(State& state) {
  ++m_postCount;
  // The post is counted but neither connected nor queued, so Advance never finishes it.
  if (m_unreachable) return;
  state.connected = true;
  // At least one frame passes: a post in frame 10 is due in 11 with a delay of 0 or 1, and in 13
  // with 3.
  m_pending.push_back(Pending{&state, device().time().frameCount() + std::max<std::uint64_t>(m_delayFrames, 1)});
}

HttpResponse InProcessHttpClient::Serve(const HttpFormRequest& request) const {
  const EncodedHttpForm form = EncodeHttpForm(request.fields);
  HttpServerRequest served;
  served.method = "POST";
  served.target = TargetOf(request.url);
  served.path = served.target.substr(0, served.target.find('?'));
  served.headers = request.headers;
  served.headers.push_back({"Content-Type", form.contentType});
  served.headers.push_back({"Content-Length", std::to_string(form.body.size())});
  served.body = form.body;
  HttpServerReply reply = HttpServerReply::Text(500, "internal error");
  // A server that throws answers 500, as the socket server does.
  Guarded("In-process HTTP server", [&] { reply = m_handler(served); });
  std::vector<HttpHeader> headers = reply.headers;
  headers.push_back({"Content-Type", reply.contentType});
  return HttpResponse::FromStatus(reply.status, std::move(reply.body), std::move(headers));
}

void InProcessHttpClient::Advance() {
  const std::uint64_t frame = device().time().frameCount();
  // Posts made while serving (none today) wait for the next step.
  auto due = m_pending;
  for (const Pending& pending : due) {
    if (frame < pending.dueFrame || pending.state->finished) continue;
    Finish(*pending.state, Serve(pending.state->request));
  }
  // Finished entries go after the loop, before their state pointers can be used again.
  std::erase_if(m_pending, [](const Pending& p) { return p.state->finished; });
}

void InProcessHttpClient::Abort(State& state) {
  std::erase_if(m_pending, [&state](const Pending& p) { return p.state == &state; });
}

HttpResponse InProcessHttpClient::BlockingGet(const std::string&, double) {
  return HttpResponse::Failure(HttpError::Connect, "the in-process server answers posts only");
}

}  // namespace engine
