#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class qvXmlReader;

// The free parameters of a party or special event: the PARAM attributes of its model and the
// backend's "sParam" overrides of a scheduled party. All values are texts; a model's parameter
// written empty is kept as a name without value, which reads as absent.
class PartyParams {
 public:
  using Dictionary = std::map<std::string, std::optional<std::string>, std::less<>>;

  PartyParams() = delete;

  // Every attribute of the reader's current element.
  static Dictionary FromXml(const qvXmlReader& xr);
  // "name=value#name=value", split on both separators and taken two by two: a last piece without
  // a partner is dropped and a repeated name keeps its last value. Nothing for an empty text.
  static std::optional<Dictionary> FromPacked(std::string_view sParam);

  // Whether the dictionary is there and names sId, with or without a value.
  static bool Holds(const std::optional<Dictionary>& params, std::string_view sId);
  // The value of sId; nothing when the dictionary, the name or its value is missing.
  static std::optional<std::string> Find(const std::optional<Dictionary>& params, std::string_view sId);
  // Ids joined by '|'; nothing for a missing or empty text.
  static std::optional<std::vector<std::string>> SplitIds(const std::optional<std::string>& sText);
};
