/*
 * Runs a small HTTP server on libmicrohttpd without a thread of its own: the library works while
 * Poll or Close calls it, and calls back into the static functions of Impl. A connection gets its
 * record when it opens; each request then stores its target, is checked and charged to the body
 * budget once the head is read, gathers its body and goes to the handler. When the request ends,
 * its share of the budget is returned and the connection waits again. Poll does nothing until
 * Listen has succeeded, and Close puts the object back in its unopened state.
 */
#include "engine/http/HttpServer.h"

#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/Guard.h"
#include "engine/http/HttpUrlPolicy.h"

namespace engine {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Connections the library still takes beyond the limit: each one pushes out the connection that
// has waited longest for a request. Past these the library turns new ones away itself.
constexpr unsigned kSpareConnections = 16;

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: std::tolower is undefined for negative values other than EOF, which
           // a plain char above 127 may be.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A socket bound to the loopback host and listening, or -1 with the reason in `error`.
int OpenListener(const std::string& host, std::uint16_t port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  // getaddrinfo takes an IPv6 literal without brackets, so "[::1]" is looked up as "::1".
  const std::string name = host.size() > 2 && host.front() == '[' ? host.substr(1, host.size() - 2) : host;
  if (::getaddrinfo(name.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr) {
    error = "cannot resolve " + host;
    return -1;
  }
  error = "no usable address";
  int listener = -1;
  // Stops at the first address that binds and listens, so a name with both IPv4 and IPv6 addresses
  // is served on one of them. When all fail, `error` holds the last bind or listen failure.
  for (addrinfo* a = found; a != nullptr && listener < 0; a = a->ai_next) {
    // Non-blocking, so that accepting cannot stall the one thread; close-on-exec, so that a child
    // process does not keep the port taken.
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    // Lets a restarted server bind its port while old connections on it linger in TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) {
      listener = fd;
    } else {
      // errno is read before close, which may overwrite it.
      error = std::strerror(errno);
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  return listener;
}

// Asks the socket itself, because with port 0 the system makes the choice. Returns 0 when the
// socket cannot be asked.
std::uint16_t BoundPort(int fd) {
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0) return 0;
  return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                           : reinterpret_cast<sockaddr_in&>(bound).sin_port);
}

}  // namespace

// The result points into `headers`, so it lasts until that vector is changed or destroyed.
const std::string* HttpServerRequest::FindHeader(std::string_view name) const {
  for (const auto& header : headers)
    if (SameText(header.name, name)) return &header.value;
  return nullptr;
}

HttpServerReply HttpServerReply::Text(int status, std::string body) {
  HttpServerReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

// libmicrohttpd parses and bounds the protocol; this side keeps, per connection, the request
// being read and how long the connection has waited for a whole one.
struct HttpServer::Impl {
  // Held through a unique_ptr so that its address stays the same when the vector grows: the
  // library keeps raw pointers to it as socket and request context.
  struct Connection {
    MHD_Connection* handle = nullptr;
    int fd = -1;
    // Waiting for a whole request since `since`; a connection being answered has no deadline.
    bool awaiting = true;
    // When the connection opened or its last request ended.
    SteadyClock::time_point since;
    // Shut down from this side, while the library has yet to report it closed; such a record no
    // longer counts as live or has a deadline.
    bool cut = false;
    // Tells the first OnRequest call for a request, which brings the head alone, from the later
    // ones.
    bool headSeen = false;
    std::string target;
    std::string body;
    // What this request's body holds of the budget.
    std::size_t reserved = 0;
  };

  Handler handler;
  HttpServerOptions options;
  MHD_Daemon* daemon = nullptr;
  int pollFd = -1;
  std::uint16_t port = 0;
  std::vector<std::unique_ptr<Connection>> connections;
  // The sum of `reserved` over all connections: Reserve adds to it, Release takes away, Close
  // resets it.
  std::size_t reservedBytes = 0;

  // May run twice for one request, at its end and at the connection's close; the zeroed share
  // makes the second call harmless.
  void Release(Connection& c) {
    reservedBytes -= c.reserved;
    c.reserved = 0;
  }

  SteadyClock::duration IdleTimeout() const {
    return std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::duration<double>(std::max(options.idleTimeoutSeconds, 0.0)));
  }

  // The library closes the socket itself once it sees it shut.
  static void Cut(Connection& c) {
    // The descriptor is shut down but not closed, since the system could reuse its number while
    // the library still holds it.
    if (c.cut || c.fd < 0) return;
    ::shutdown(c.fd, SHUT_RDWR);
    c.cut = true;
  }

  // Called with the new connection already listed, so the 65th live one triggers it. Connections
  // being answered are passed over; if that is all the others, the newcomer is the one cut.
  void MakeRoom() {
    std::size_t live = 0;
    Connection* oldest = nullptr;
    for (auto& c : connections) {
      if (c->cut) continue;
      ++live;
      if (c->awaiting && (oldest == nullptr || c->since < oldest->since)) oldest = c.get();
    }
    if (live > kMaxConnections && oldest != nullptr) Cut(*oldest);
  }

  void CutOverdue() {
    // With a time-out of 10 s, a connection waiting since second 100 is cut from second 110 on.
    const auto deadline = SteadyClock::now() - IdleTimeout();
    for (auto& c : connections)
      if (c->awaiting && c->since <= deadline) Cut(*c);
  }

  // Returns -1 when no connection has a deadline and 0 when one is overdue. Rounding up keeps Poll
  // from waking just too early and spinning: 0.4 ms left gives 1.
  long long MillisecondsToNextDeadline() const {
    long long wait = -1;
    const auto now = SteadyClock::now();
    for (const auto& c : connections) {
      if (!c->awaiting || c->cut) continue;
      const long long left =
          std::max<long long>(std::chrono::ceil<std::chrono::milliseconds>(c->since + IdleTimeout() - now).count(), 0);
      wait = wait < 0 ? left : std::min(wait, left);
    }
    return wait;
  }

  static Connection* Of(MHD_Connection* handle) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(handle, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info != nullptr ? static_cast<Connection*>(info->socket_context) : nullptr;
  }

  static void OnConnection(void* cls, MHD_Connection* handle, void** socketContext,
                           MHD_ConnectionNotificationCode code) {
    Impl& self = *static_cast<Impl*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      auto c = std::make_unique<Connection>();
      c->handle = handle;
      const MHD_ConnectionInfo* info = MHD_get_connection_info(handle, MHD_CONNECTION_INFO_CONNECTION_FD);
      c->fd = info != nullptr ? info->connect_fd : -1;
      c->since = SteadyClock::now();
      *socketContext = c.get();
      // The context pointer was taken before this move and stays good, because moving a unique_ptr
      // leaves its object in place.
      self.connections.push_back(std::move(c));
      self.MakeRoom();
      return;
    }
    auto* closed = static_cast<Connection*>(*socketContext);
    // The share must go back before the next statement destroys the record.
    if (closed != nullptr) self.Release(*closed);
    std::erase_if(self.connections, [closed](const std::unique_ptr<Connection>& c) { return c.get() == closed; });
    *socketContext = nullptr;
  }

  // Called with the target as sent, before the library decodes it; what it returns is the
  // request's context in the calls that follow.
  static void* OnRequestLine(void*, const char* uri, MHD_Connection* handle) {
    Connection* c = Of(handle);
    // A null context makes OnRequest return MHD_NO, which drops the connection.
    if (c == nullptr) return nullptr;
    // A kept-alive connection reuses its record, so what the previous request left is reset here.
    c->headSeen = false;
    c->target = uri;
    c->body.clear();
    return c;
  }

  static void OnRequestDone(void* cls, MHD_Connection*, void** requestContext, MHD_RequestTerminationCode) {
    auto* c = static_cast<Connection*>(*requestContext);
    *requestContext = nullptr;
    if (c == nullptr) return;
    static_cast<Impl*>(cls)->Release(*c);
    // The wait for the next request starts now, so the time spent answering does not count against
    // it.
    c->awaiting = true;
    c->since = SteadyClock::now();
    c->headSeen = false;
    // Swapping gives the memory back, where clear could keep the capacity for as long as the
    // connection idles.
    std::string().swap(c->body);
  }

  // What is refused once the head is read, before any of the body: 0 when nothing is.
  static int Refusal(MHD_Connection* handle, const Connection& c) {
    if (c.target.empty() || c.target.front() != '/') return MHD_HTTP_BAD_REQUEST;
    if (MHD_lookup_connection_value(handle, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING) != nullptr)
      return MHD_HTTP_NOT_IMPLEMENTED;
    // The library has checked the number's form already.
    const char* length = MHD_lookup_connection_value(handle, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    // A length of exactly kMaxBodyBytes passes. A number too big for the type is no loophole, as
    // strtoull then returns its maximum.
    if (length != nullptr && std::strtoull(length, nullptr, 10) > kMaxBodyBytes) return MHD_HTTP_CONTENT_TOO_LARGE;
    return 0;
  }

  // Without the header the request has no body, hence 0. Refusal has run before, so the value is
  // at most kMaxBodyBytes.
  static std::size_t DeclaredLength(MHD_Connection* handle) {
    const char* length = MHD_lookup_connection_value(handle, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    return length != nullptr ? static_cast<std::size_t>(std::strtoull(length, nullptr, 10)) : 0;
  }

  // Takes the body's share of the budget before any of it is read; false when it does not fit.
  bool Reserve(MHD_Connection* handle, Connection& c) {
    const std::size_t length = DeclaredLength(handle);
    // The inner min keeps the unsigned subtraction from wrapping. With a budget of 64 MiB and 60
    // held, a body of 4 MiB still fits and one of 5 is turned away.
    if (length > options.bodyBudgetBytes - std::min(reservedBytes, options.bodyBudgetBytes)) return false;
    c.reserved = length;
    reservedBytes += length;
    return true;
  }

  // The library copies the body, so `reply` may be a temporary. `close` is set for early refusals,
  // whose body is still unread and must not be taken for the next request.
  static MHD_Result Queue(MHD_Connection* handle, const HttpServerReply& reply, bool close) {
    MHD_Response* response =
        MHD_create_response_from_buffer(reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
    // The library refuses headers it writes itself and values that would break the reply.
    for (const auto& header : reply.headers)
      MHD_add_response_header(response, header.name.c_str(), header.value.c_str());
    if (close) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    // Statuses outside 100 to 599 go out as 500, for example 0 or 700.
    const unsigned status = reply.status >= 100 && reply.status <= 599 ? static_cast<unsigned>(reply.status) : 500u;
    const MHD_Result queued = MHD_queue_response(handle, status, response);
    // Drops this side's reference; a queued response is kept alive by the library's own.
    MHD_destroy_response(response);
    return queued;
  }

  // `cls` is the header vector that Serve passes in; MHD_YES asks for the next header.
  static MHD_Result CollectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    static_cast<std::vector<HttpHeader>*>(cls)->push_back(HttpHeader{key, value != nullptr ? value : ""});
    return MHD_YES;
  }

  MHD_Result Serve(MHD_Connection* handle, Connection& c, const char* method) {
    HttpServerRequest request;
    request.method = method;
    request.target = c.target;
    // "/a?b=1" gives "/a". Without a '?', find returns npos and substr takes the whole target.
    request.path = c.target.substr(0, c.target.find('?'));
    MHD_get_connection_values(handle, MHD_HEADER_KIND, &CollectHeader, &request.headers);
    request.body = std::move(c.body);
    // Prepared beforehand, so that it stands as the answer when the handler throws before `reply`
    // is assigned.
    HttpServerReply reply = HttpServerReply::Text(500, "internal error");
    Guarded("HTTP server handler", [&] { reply = handler(request); });
    return Queue(handle, reply, false);
  }

  // The library calls this several times for a request: once with the head, then for each piece of
  // the body, and at last with a size of zero.
  static MHD_Result OnRequest(void* cls, MHD_Connection* handle, const char*, const char* method, const char*,
                              const char* data, std::size_t* size, void** requestContext) {
    Impl& self = *static_cast<Impl*>(cls);
    auto* c = static_cast<Connection*>(*requestContext);
    if (c == nullptr) return MHD_NO;
    try {
      if (!c->headSeen) {
        c->headSeen = true;
        if (const int status = Refusal(handle, *c)) {
          c->awaiting = false;
          return Queue(handle, HttpServerReply::Text(status, MHD_get_reason_phrase_for(status)), true);
        }
        if (!self.Reserve(handle, *c)) {
          c->awaiting = false;
          return Queue(handle, HttpServerReply::Text(MHD_HTTP_SERVICE_UNAVAILABLE, "busy"), true);
        }
        // Returning MHD_YES with no reply queued tells the library to go on and read the body.
        return MHD_YES;
      }
      if (*size > 0) {
        c->body.append(data, *size);
        *size = 0;
        return MHD_YES;
      }
      // From here our deadline no longer applies; the library's own time-out covers the writing of
      // the reply.
      c->awaiting = false;
      return self.Serve(handle, *c, method);
    } catch (...) {
      // Nothing may unwind through the library; the connection is dropped instead.
      LogException(DescribeCurrentException(), "HTTP server");
      return MHD_NO;
    }
  }
};

HttpServer::HttpServer(Handler handler, HttpServerOptions options) : m_impl(std::make_unique<Impl>()) {
  m_impl->handler = std::move(handler);
  m_impl->options = options;
}

// The library holds pointers into Impl, so it must be stopped before Impl is destroyed.
HttpServer::~HttpServer() { Close(); }

bool HttpServer::listening() const { return m_impl->daemon != nullptr; }

std::uint16_t HttpServer::port() const { return m_impl->port; }

std::size_t HttpServer::connectionCount() const { return m_impl->connections.size(); }

std::string HttpServer::Listen(const std::string& host, std::uint16_t port) {
  // An earlier server is gone even if this call then fails.
  Close();
  // The stand-ins have no authentication: they must never be reachable from another machine.
  if (!IsLoopbackHost(host)) return "only loopback addresses may be served";
  std::string error;
  const int listener = OpenListener(host, port, error);
  if (listener < 0) return error;
  Impl& s = *m_impl;
  // The library counts in whole seconds; its time-out also ends a connection whose reply stalls.
  const auto timeout = static_cast<unsigned>(std::max(1.0, std::ceil(s.options.idleTimeoutSeconds)));
  // 64 + 16 = 80, so that MakeRoom gets to see the connections past our own limit.
  const auto limit = static_cast<unsigned>(kMaxConnections + kSpareConnections);
  // External polling with epoll: no thread of the library's own, one descriptor to wait on.
  s.daemon = MHD_start_daemon(MHD_USE_EPOLL, 0, nullptr, nullptr, &Impl::OnRequest, &s,                       //
                              MHD_OPTION_LISTEN_SOCKET, listener,                                             //
                              MHD_OPTION_CONNECTION_LIMIT, limit,                                             //
                              MHD_OPTION_CONNECTION_TIMEOUT, timeout,                                         //
                              MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<std::size_t>(kMaxHeaderBytes),  //
                              MHD_OPTION_NOTIFY_CONNECTION, &Impl::OnConnection, &s,                          //
                              MHD_OPTION_NOTIFY_COMPLETED, &Impl::OnRequestDone, &s,                          //
                              MHD_OPTION_URI_LOG_CALLBACK, &Impl::OnRequestLine, &s,                          //
                              MHD_OPTION_END);
  // A started daemon owns the listening socket and closes it; when the start fails, that is left
  // to us.
  if (s.daemon == nullptr) {
    ::close(listener);
    return "the HTTP server library could not start";
  }
  const MHD_DaemonInfo* info = MHD_get_daemon_info(s.daemon, MHD_DAEMON_INFO_EPOLL_FD);
  s.pollFd = info != nullptr ? info->epoll_fd : -1;
  s.port = BoundPort(listener);
  return {};
}

void HttpServer::Close() {
  Impl& s = *m_impl;
  // Stopping closes the listening socket and every connection, each reported closed.
  if (s.daemon != nullptr) MHD_stop_daemon(s.daemon);
  s.daemon = nullptr;
  // Cleared after the stop, because the callbacks it triggers still use these records.
  s.connections.clear();
  s.reservedBytes = 0;
  s.pollFd = -1;
  s.port = 0;
}

void HttpServer::Poll(int timeoutMs) {
  Impl& s = *m_impl;
  if (s.daemon == nullptr) return;
  // The wait is the shortest of the caller's limit, the library's time-out and our next deadline:
  // 100 ms, none and 30 ms give 30. A negative limit counts as 0.
  long long wait = std::max(timeoutMs, 0);
  MHD_UNSIGNED_LONG_LONG libraryWait = 0;
  if (MHD_get_timeout(s.daemon, &libraryWait) == MHD_YES) wait = std::min<long long>(wait, libraryWait);
  if (const long long deadline = s.MillisecondsToNextDeadline(); deadline >= 0) wait = std::min(wait, deadline);
  if (wait > 0 && s.pollFd >= 0) {
    pollfd ready{s.pollFd, POLLIN, 0};
    ::poll(&ready, 1, static_cast<int>(wait));
  }
  MHD_run(s.daemon);
  // Comes after the run, so that a request which has just arrived whole is answered and not cut.
  s.CutOverdue();
}

}  // namespace engine
