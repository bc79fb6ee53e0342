/*
 * Decides whether an address may be contacted and hides credentials in addresses meant for the
 * log. CheckHttpUrl lets libcurl take the address apart, then accepts https for any host and http
 * where IsLoopbackHost agrees. UrlForLog searches the plain text instead, so it also copes with
 * addresses that libcurl rejects.
 */
#include "engine/http/HttpUrlPolicy.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace engine {

namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// A part of the address as libcurl reads it, so the check sees the host that will be contacted.
std::string UrlPart(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  // libcurl allocates the text, which is why it is released with curl_free. A missing part gives
  // an empty string.
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) return {};
  std::string value(text);
  curl_free(text);
  return value;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

bool IsLoopbackHost(std::string_view host) {
  std::string name = Lower(std::string(host));
  if (name == "localhost") return true;
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  in_addr v4{};
  if (inet_pton(AF_INET, name.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, name.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  // Other names are not resolved, so one that merely points to this machine is refused.
  return false;
}

std::string UrlForLog(std::string_view url) {
  const std::size_t scheme = url.find("://");
  const std::size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
  // An '@' in a path counts too: a password holding a '/' would otherwise cut the user part short.
  const std::size_t end = std::min(url.find_first_of("?#", start), url.size());
  const std::size_t at = url.substr(start, end - start).rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  return std::string(url.substr(0, start)) + "***" + std::string(url.substr(start + at));
}

std::string CheckHttpUrl(const std::string& url) {
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed) return "out of memory";
  if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return "malformed address";
  const std::string scheme = Lower(UrlPart(parsed.get(), CURLUPART_SCHEME));
  if (scheme == "https") return {};
  if (scheme != "http") return "unsupported scheme '" + scheme + "'";
  if (!IsLoopbackHost(UrlPart(parsed.get(), CURLUPART_HOST))) return "plain http is allowed for this machine only";
  return {};
}

}  // namespace engine
