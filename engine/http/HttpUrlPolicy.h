#pragma once

#include <string>
#include <string_view>

namespace engine {

// Session ids and device ids travel in the forms, so they must not cross a network in the clear:
// plain http is allowed only to this machine (the local stand-ins), anything else needs https.
// Returns why the address is refused, or an empty text when it may be used.
std::string CheckHttpUrl(const std::string& url);

// The address as it may be logged or shown: whatever stands before an '@' ahead of the query (a
// user name and password) becomes "***", however malformed the rest is.
std::string UrlForLog(std::string_view url);

// "localhost", 127.0.0.0/8 and ::1 (with or without brackets).
bool IsLoopbackHost(std::string_view host);

}  // namespace engine
