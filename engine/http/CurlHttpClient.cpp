/*
 * Runs HTTP transfers over libcurl without a thread of its own. A post builds a CurlTransfer, adds
 * its easy handle to the shared multi handle and files the object under its state; later steps of
 * the base client pump the multi handle, turn ended transfers into responses and release them.
 * libcurl and the callbacks keep pointers into the CurlTransfer, so it must stay at one address
 * while its handle lives. A blocking GET shares the set-up and the result conversion, but uses a
 * local object outside the multi handle.
 */
#include "engine/http/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>

#include "engine/Context.h"

namespace engine {

// One libcurl transfer and everything it points at, which must outlive it.
struct detail::CurlTransfer {
  CURL* curl = nullptr;
  curl_mime* mime = nullptr;
  curl_slist* headerList = nullptr;
  HttpTransferState* state = nullptr;  // null for the blocking GET
  std::string body;
  std::vector<HttpHeader> headers;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  bool bodyTooLarge = false;

  CurlTransfer() : curl(curl_easy_init()) {}
  ~CurlTransfer() {
    // The easy handle goes first because it still refers to the mime tree and the header list
    // until it is cleaned up.
    if (curl != nullptr) curl_easy_cleanup(curl);
    if (mime != nullptr) curl_mime_free(mime);
    if (headerList != nullptr) curl_slist_free_all(headerList);
  }
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;
};

namespace {

using Easy = detail::CurlTransfer;

// Checks the size before appending, so the stored body stays within kMaxBodyBytes (16 << 20 =
// 16,777,216). A body of exactly that size passes; one byte more sets the flag that lets
// ResponseOf name the real cause instead of a plain write error.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& easy = *static_cast<Easy*>(user);
  const std::size_t bytes = size * count;
  if (easy.body.size() + bytes > CurlHttpClient::kMaxBodyBytes) {
    easy.bodyTooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  easy.body.append(data, bytes);
  return bytes;
}

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// libcurl passes one header line per call without a terminating null, hence the view with a
// length. The split is at the first colon, so a value may hold colons of its own; the blank line
// that ends the headers has none and is dropped.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& easy = *static_cast<Easy*>(user);
  const std::string_view line(data, size * count);
  // Each status line starts a new response (a 100 Continue before the real one): keep the last.
  if (line.starts_with("HTTP/")) {
    easy.headers.clear();
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    easy.headers.push_back(HttpHeader{Trim(line.substr(0, colon)), Trim(line.substr(colon + 1))});
  }
  return size * count;
}

// libcurl calls this once the connection is up (new or reused), right before the request goes out.
int OnConnected(void* user, char*, char*, int, int) {
  static_cast<Easy*>(user)->state->connected = true;
  return CURL_PREREQFUNC_OK;
}

// Rounds up and keeps at least 1 ms, because libcurl reads 0 as its default for connecting and as
// no limit for the whole transfer. So 1.2345 s gives 1235 and 0 s gives 1.
long Millis(double seconds) { return static_cast<long>(std::ceil(std::max(seconds, 0.001) * 1000)); }

// Settings shared by every transfer; the time-outs here back up the device's own, which follow
// the frame pump's clock.
void Configure(Easy& easy, const std::string& url, double connectSeconds, double totalSeconds) {
  CURL* c = easy.curl;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect comes back as an ordinary response; its target would not have gone through the URL
  // check made before the transfer.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, Millis(connectSeconds));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, Millis(totalSeconds));
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, easy.errorBuffer);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &easy);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &easy);
}

std::string UrlEncoded(CURL* curl, const std::vector<HttpFormField>& fields) {
  std::string out;
  auto escape = [curl, &out](const std::string& text) {
    char* escaped = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
    if (escaped != nullptr) out += escaped;
    curl_free(escaped);
  };
  for (const auto& field : fields) {
    if (!out.empty()) out += '&';
    escape(field.name);
    out += '=';
    escape(field.value);
  }
  return out;
}

// The value goes in with its size, so file data may hold zero bytes. libcurl copies names and
// data, but the returned tree belongs to the caller and has to outlive the transfer.
curl_mime* Multipart(CURL* curl, const std::vector<HttpFormField>& fields) {
  curl_mime* mime = curl_mime_init(curl);
  for (const auto& field : fields) {
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_name(part, field.name.c_str());
    curl_mime_data(part, field.value.data(), field.value.size());
    if (field.isFile) {
      curl_mime_filename(part, field.fileName.c_str());
      curl_mime_type(part, field.contentType.empty() ? "application/octet-stream" : field.contentType.c_str());
    }
  }
  return mime;
}

void SetBody(Easy& easy, const HttpFormRequest& request) {
  if (request.HasFile()) {
    easy.mime = Multipart(easy.curl, request.fields);
    curl_easy_setopt(easy.curl, CURLOPT_MIMEPOST, easy.mime);
    return;
  }
  const std::string body = UrlEncoded(easy.curl, request.fields);
  // The size is set first because libcurl makes its copy during the COPYPOSTFIELDS call and uses
  // the size known by then. That copy is what lets the local body go out of scope.
  curl_easy_setopt(easy.curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(easy.curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
}

// A name with nothing after its colon makes libcurl leave out a header it would add itself.
// Appending copies the line, but the list is used in place, so the transfer keeps it.
void SetHeaders(Easy& easy, const std::vector<HttpHeader>& headers) {
  // Every body goes with a Content-Length (chunked off) and at once (no 100-continue round).
  easy.headerList = curl_slist_append(easy.headerList, "Transfer-Encoding:");
  easy.headerList = curl_slist_append(easy.headerList, "Expect:");
  for (const auto& header : headers) {
    const std::string line = header.name + ": " + header.value;
    easy.headerList = curl_slist_append(easy.headerList, line.c_str());
  }
  curl_easy_setopt(easy.curl, CURLOPT_HTTPHEADER, easy.headerList);
}

HttpError ErrorOf(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return HttpError::Timeout;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpError::Connect;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return HttpError::Refused;
    default:
      return HttpError::Network;
  }
}

// A reply that arrived whole is passed on with its status, 404 and 500 included, since libcurl
// reports those as CURLE_OK here. Body and headers are moved out, so a transfer is to be converted
// once.
HttpResponse ResponseOf(Easy& easy, CURLcode code) {
  if (code != CURLE_OK) {
    std::string text = curl_easy_strerror(code);
    if (easy.bodyTooLarge)
      text = "reply larger than the client accepts";
    else if (easy.errorBuffer[0] != '\0')
      text += std::string(": ") + easy.errorBuffer;
    return HttpResponse::Failure(ErrorOf(code), text);
  }
  long status = 0;
  curl_easy_getinfo(easy.curl, CURLINFO_RESPONSE_CODE, &status);
  return HttpResponse::FromStatus(status, std::move(easy.body), std::move(easy.headers));
}

}  // namespace

CurlHttpClient::CurlHttpClient(Context& device) : HttpClient(device) {}

CurlHttpClient::~CurlHttpClient() {
  // Calls made from here still reach this class's Abort, which takes the easy handles off the
  // multi handle before that is cleaned up.
  AbortAll();
  if (m_multi != nullptr) curl_multi_cleanup(m_multi);
}

void CurlHttpClient::Begin(State& state) {
  auto easy = std::make_unique<Easy>();
  if (easy->curl == nullptr) return Finish(state, HttpResponse::Failure(HttpError::Network, "libcurl unavailable"));
  // The multi handle comes after the first easy one, which sets libcurl up.
  if (m_multi == nullptr) m_multi = curl_multi_init();
  if (m_multi == nullptr) return Finish(state, HttpResponse::Failure(HttpError::Network, "libcurl unavailable"));
  easy->state = &state;
  Configure(*easy, state.request.url, kConnectTimeoutSeconds, kTotalTimeoutSeconds);
  curl_easy_setopt(easy->curl, CURLOPT_PREREQFUNCTION, OnConnected);
  curl_easy_setopt(easy->curl, CURLOPT_PREREQDATA, easy.get());
  curl_easy_setopt(easy->curl, CURLOPT_PRIVATE, easy.get());
  SetBody(*easy, state.request);
  SetHeaders(*easy, state.request.headers);
  if (curl_multi_add_handle(m_multi, easy->curl) != CURLM_OK)
    return Finish(state, HttpResponse::Failure(HttpError::Network, "could not start the transfer"));
  m_easies[&state] = std::move(easy);
}

void CurlHttpClient::Advance() {
  if (m_multi == nullptr || m_easies.empty()) return;
  int running = 0;
  curl_multi_perform(m_multi, &running);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    Easy* easy = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &easy);
    if (easy == nullptr || easy->state == nullptr) continue;
    State& state = *easy->state;
    // Release takes the handle off the multi handle, which invalidates the message, and frees the
    // transfer, so the result has to be converted first. The state itself lives on in the base
    // client's list until delivery.
    Finish(state, ResponseOf(*easy, message->data.result));
    Release(state);
  }
}

void CurlHttpClient::Abort(State& state) { Release(state); }

void CurlHttpClient::Release(const State& state) {
  auto it = m_easies.find(&state);
  if (it == m_easies.end()) return;
  curl_multi_remove_handle(m_multi, it->second->curl);
  m_easies.erase(it);
}

HttpResponse CurlHttpClient::BlockingGet(const std::string& url, double timeoutSeconds) {
  Easy easy;
  if (easy.curl == nullptr) return HttpResponse::Failure(HttpError::Network, "libcurl unavailable");
  // The connect limit does not exceed the total: 5 s gives 5 and 5, 60 s gives 10 and 60.
  // OnConnected is not installed here, as it would follow the null state.
  Configure(easy, url, std::min(timeoutSeconds, kConnectTimeoutSeconds), timeoutSeconds);
  curl_easy_setopt(easy.curl, CURLOPT_HTTPGET, 1L);
  return ResponseOf(easy, curl_easy_perform(easy.curl));
}

}  // namespace engine
