#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/http/HttpTypes.h"

namespace engine {

// Reads a posted form, as the HTTP client writes it: URL-encoded, or multipart form data (file
// parts keep their file name and type). Null when the body is not a well-formed form of its
// content type, or the type is neither.
std::optional<std::vector<HttpFormField>> ParseHttpForm(std::string_view contentType, std::string_view body);

// A form as the client posts it: its content type and body. URL-encoded unless a field is a file;
// a multipart boundary is chosen that occurs in no field.
struct EncodedHttpForm {
  std::string contentType;
  std::string body;
};
EncodedHttpForm EncodeHttpForm(const std::vector<HttpFormField>& fields);

// Percent-encoding of one name or value, as forms write it (unreserved characters kept).
std::string UrlEncode(std::string_view text);

// Percent-decoding of one URL-encoded name or value ('+' is a blank); null for a broken escape.
std::optional<std::string> UrlDecode(std::string_view text);

// The first field of that name, or null.
const HttpFormField* FindFormField(const std::vector<HttpFormField>& fields, std::string_view name);

}  // namespace engine
