/*
 * Builds form fields and responses for the HTTP code and answers simple questions about them; the
 * two response factories set the error, its text and the status together.
 */
#include "engine/http/HttpTypes.h"

#include <algorithm>
#include <cctype>

namespace engine {

HttpFormField HttpFormField::Text(std::string name, std::string value) {
  // The values follow the member order of HttpFormField, so swapping two string members there
  // would mix them up without a compile error.
  return HttpFormField{std::move(name), std::move(value), false, {}, {}};
}

HttpFormField HttpFormField::File(std::string name, std::string bytes, std::string fileName, std::string contentType) {
  return HttpFormField{std::move(name), std::move(bytes), true, std::move(fileName), std::move(contentType)};
}

bool HttpFormRequest::HasFile() const {
  return std::any_of(fields.begin(), fields.end(), [](const HttpFormField& f) { return f.isFile; });
}

const char* HttpErrorName(HttpError error) {
  switch (error) {
    case HttpError::None:
      return "none";
    case HttpError::Refused:
      return "refused";
    case HttpError::Connect:
      return "connect";
    case HttpError::Timeout:
      return "timeout";
    case HttpError::Network:
      return "network";
    case HttpError::Status:
      return "status";
    case HttpError::Cancelled:
      return "cancelled";
  }
  // Reached only by a value that is no enumerator; with no default case, the compiler can warn
  // when a new one is not handled.
  return "?";
}

const std::string* HttpResponse::FindHeader(std::string_view name) const {
  auto same = [name](const std::string& other) {
    // The sizes are compared first because this form of std::equal does not check where `name`
    // ends.
    return other.size() == name.size() && std::equal(other.begin(), other.end(), name.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  };
  for (const auto& header : headers)
    if (same(header.name)) return &header.value;
  return nullptr;
}

// `status` stays 0, which marks that no answer arrived.
HttpResponse HttpResponse::Failure(HttpError error, std::string errorText) {
  HttpResponse response;
  response.error = error;
  response.errorText = std::move(errorText);
  return response;
}

HttpResponse HttpResponse::FromStatus(long status, std::string body, std::vector<HttpHeader> headers) {
  HttpResponse response;
  response.status = status;
  response.body = std::move(body);
  response.headers = std::move(headers);
  // 404 gives HttpError::Status and "HTTP 404", with body and headers kept for the caller; 399 is
  // no error.
  if (status >= 400) {
    response.error = HttpError::Status;
    response.errorText = "HTTP " + std::to_string(status);
  }
  return response;
}

}  // namespace engine
