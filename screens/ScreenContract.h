#pragma once

#include <string>
#include <vector>

// What a screen's component needs its template to have set: the template tests build every
// shipped template and ask its components which of their required references are missing.
class IScreenContract {
 public:
  virtual ~IScreenContract() = default;
  // The names of the required references the template left unset; empty when complete.
  virtual std::vector<std::string> MissingFields() const = 0;
};

// Adds sName to missing when the reference is unset.
template <class R>
void RequireField(std::vector<std::string>& missing, const char* sName, const R& ref) {
  if (!ref) missing.emplace_back(sName);
}
