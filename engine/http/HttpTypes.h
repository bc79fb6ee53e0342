#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct HttpHeader {
  std::string name;
  std::string value;
};

// One field of a form, in the order it is added. A file field carries bytes and goes out as a
// file part, which makes the whole form multipart; without one the form is URL-encoded.
struct HttpFormField {
  std::string name;
  std::string value;
  bool isFile = false;
  std::string fileName;
  std::string contentType;

  static HttpFormField Text(std::string name, std::string value);
  static HttpFormField File(std::string name, std::string bytes, std::string fileName = "file",
                            std::string contentType = "application/octet-stream");
};

struct HttpFormRequest {
  std::string url;
  std::vector<HttpFormField> fields;
  std::vector<HttpHeader> headers;

  bool HasFile() const;
};

enum class HttpError {
  None,
  Refused,    // the address is not allowed (scheme, host) or cannot be parsed
  Connect,    // no connection could be made
  Timeout,    // the connect or the whole transfer took too long
  Network,    // the connection failed during the transfer (TLS included)
  Status,     // the server answered with an HTTP error status (400 and above)
  Cancelled,  // the caller dropped the transfer, or the client went away
};

const char* HttpErrorName(HttpError error);

struct HttpResponse {
  HttpError error = HttpError::None;
  long status = 0;  // 0 when no status line arrived
  std::string body;
  std::vector<HttpHeader> headers;
  std::string errorText;  // empty on success

  bool HasError() const { return error != HttpError::None; }
  // The first header of that name, compared without letter case; null when there is none.
  const std::string* FindHeader(std::string_view name) const;

  static HttpResponse Failure(HttpError error, std::string errorText);
  // A status of 400 and above is an error, as the game counts it.
  static HttpResponse FromStatus(long status, std::string body, std::vector<HttpHeader> headers = {});
};

}  // namespace engine
