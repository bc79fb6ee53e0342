/*
 * Turns form fields into a request body and a body back into fields, as URL-encoded pairs or as
 * multipart parts. ParseHttpForm picks the parser by content type, and a piece that cannot be
 * parsed makes the whole result null rather than a partial list. EncodeHttpForm picks multipart as
 * soon as one field is a file. The parsers walk views into the caller's text and copy names and
 * values into the fields they return.
 */
#include "engine/http/HttpForm.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // The parameter is unsigned because std::tolower is undefined for negative values other than
  // EOF, which a plain char above 0x7F could give.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One parameter of a header value such as `form-data; name="sRequest"`; null when absent.
std::optional<std::string> HeaderParam(std::string_view value, std::string_view key) {
  // The text before the first semicolon is the main value and is skipped. For `form-data;
  // name="a"; filename="b.txt"` the items are name="a" and filename="b.txt", and one pair of
  // quotes is taken off the value. Item names are lowercased before the comparison, so `key` has
  // to be lowercase.
  std::size_t pos = value.find(';');
  while (pos != std::string_view::npos) {
    const std::size_t next = value.find(';', pos + 1);
    std::string_view item = Trim(value.substr(pos + 1, next == std::string_view::npos ? value.npos : next - pos - 1));
    pos = next;
    const auto eq = item.find('=');
    if (eq == std::string_view::npos || Lower(Trim(item.substr(0, eq))) != key) continue;
    std::string_view v = Trim(item.substr(eq + 1));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return std::string(v);
  }
  return std::nullopt;
}

std::optional<std::vector<HttpFormField>> ParseUrlEncoded(std::string_view body) {
  std::vector<HttpFormField> fields;
  while (!body.empty()) {
    const auto amp = body.find('&');
    const std::string_view pair = body.substr(0, amp);
    body = amp == std::string_view::npos ? std::string_view{} : body.substr(amp + 1);
    if (pair.empty()) continue;
    // Splitting comes before decoding, so an encoded & or = stays part of the text. A pair without
    // '=' is a name with an empty value: "a&b=1" gives a="" and b="1".
    const auto eq = pair.find('=');
    auto name = UrlDecode(pair.substr(0, eq));
    auto value = UrlDecode(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
    if (!name || !value) return std::nullopt;
    fields.push_back(HttpFormField::Text(std::move(*name), std::move(*value)));
  }
  return fields;
}

// One part: its headers, a blank line, then the data.
std::optional<HttpFormField> ParsePart(std::string_view part) {
  // The first blank line ends the headers, so the data may contain blank lines of its own.
  const auto headEnd = part.find("\r\n\r\n");
  if (headEnd == std::string_view::npos) return std::nullopt;
  HttpFormField field;
  std::optional<std::string> name;
  std::string_view head = part.substr(0, headEnd);
  while (!head.empty()) {
    const auto end = head.find("\r\n");
    const std::string_view line = head.substr(0, end);
    head = end == std::string_view::npos ? std::string_view{} : head.substr(end + 2);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string key = Lower(Trim(line.substr(0, colon)));
    const std::string_view value = Trim(line.substr(colon + 1));
    if (key == "content-disposition") {
      name = HeaderParam(value, "name");
      if (auto file = HeaderParam(value, "filename")) {
        field.isFile = true;
        field.fileName = *file;
      }
    } else if (key == "content-type") {
      field.contentType = std::string(value);
    }
  }
  if (!name) return std::nullopt;
  field.name = *name;
  field.value = std::string(part.substr(headEnd + 4));
  return field;
}

std::optional<std::vector<HttpFormField>> ParseMultipart(std::string_view contentType, std::string_view body) {
  const auto boundary = HeaderParam(contentType, "boundary");
  if (!boundary || boundary->empty()) return std::nullopt;
  const std::string delimiter = "--" + *boundary;
  if (!body.starts_with(delimiter)) return std::nullopt;
  std::vector<HttpFormField> fields;
  // At the top of the loop pos sits right after a delimiter. With boundary "b" the delimiter is
  // "--b", 3 long, so a match at 40 moves pos to 40 + 2 + 3 = 45. The line break before a
  // delimiter belongs to it and not to the part's data.
  std::size_t pos = delimiter.size();
  for (;;) {
    if (body.substr(pos).starts_with("--")) return fields;  // the closing delimiter
    if (!body.substr(pos).starts_with("\r\n")) return std::nullopt;
    pos += 2;
    const auto next = body.find("\r\n" + delimiter, pos);
    if (next == std::string_view::npos) return std::nullopt;
    auto field = ParsePart(body.substr(pos, next - pos));
    if (!field) return std::nullopt;
    fields.push_back(std::move(*field));
    pos = next + 2 + delimiter.size();
  }
}

}  // namespace

std::optional<std::string> UrlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must be there: "%41" passes, as 0 + 2 < 3, and gives 4 * 16 + 1 = 65, 'A';
      // "%4" is rejected.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = HexValue(text[i + 1]);
      const int lo = HexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::vector<HttpFormField>> ParseHttpForm(std::string_view contentType, std::string_view body) {
  // Parameters such as a charset do not affect the choice. ParseMultipart still gets the full
  // value, because it reads the boundary from it.
  const std::string type = Lower(Trim(contentType.substr(0, contentType.find(';'))));
  if (type == "application/x-www-form-urlencoded") return ParseUrlEncoded(body);
  if (type == "multipart/form-data") return ParseMultipart(contentType, body);
  return std::nullopt;
}

// With duplicate names the first field wins. The pointer leads into the caller's vector, so it
// holds only while that vector lives and is not reallocated.
const HttpFormField* FindFormField(const std::vector<HttpFormField>& fields, std::string_view name) {
  for (const auto& field : fields)
    if (field.name == name) return &field;
  return nullptr;
}

std::string UrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // The UTF-8 bytes C3 A9 become "%C3%A9". Where char is signed, C3 would be negative and its
    // shifted value would index before the start of kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

EncodedHttpForm EncodeHttpForm(const std::vector<HttpFormField>& fields) {
  const bool bMultipart = std::any_of(fields.begin(), fields.end(), [](const HttpFormField& f) { return f.isFile; });
  EncodedHttpForm form;
  if (!bMultipart) {
    form.contentType = "application/x-www-form-urlencoded";
    for (const auto& field : fields) {
      if (!form.body.empty()) form.body += '&';
      form.body += UrlEncode(field.name) + "=" + UrlEncode(field.value);
    }
    return form;
  }
  std::string boundary = "merryvale-form";
  auto inAnyField = [&] {
    return std::any_of(fields.begin(), fields.end(), [&](const HttpFormField& f) {
      return f.value.find(boundary) != std::string::npos || f.name.find(boundary) != std::string::npos;
    });
  };
  // The boundary must not occur in a name or value, or a reader could cut the part short there. On
  // a clash the suffix -0 is tried, then -1 and so on, until no field contains the result.
  for (int n = 0; inAnyField(); ++n) boundary = "merryvale-form-" + std::to_string(n);
  form.contentType = "multipart/form-data; boundary=" + boundary;
  for (const auto& field : fields) {
    form.body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field.name + "\"";
    if (field.isFile) {
      form.body += "; filename=\"" + field.fileName + "\"\r\nContent-Type: " + field.contentType;
    }
    form.body += "\r\n\r\n" + field.value + "\r\n";
  }
  form.body += "--" + boundary + "--\r\n";
  return form;
}

}  // namespace engine
