/*
 * Reads party parameters into a dictionary, from XML attributes or from the backend's packed text,
 * and looks them up. A name can be present without a value, so Holds and Find answer different
 * questions.
 */
#include "account/party/PartyParams.h"

#include "account/design/DesignTable.h"
#include "toolkit/xml/qvXmlReader.h"

PartyParams::Dictionary PartyParams::FromXml(const qvXmlReader& xr) {
  Dictionary params;
  const std::vector<std::string> names = xr.GetAttributeNames();
  const std::vector<std::string> values = xr.GetAttributeValues();
  // Names and values are parallel lists, paired by position.
  for (std::size_t n = 0; n < names.size() && n < values.size(); ++n)
    params[names[n]] = values[n].empty() ? std::nullopt : std::optional<std::string>(values[n]);
  return params;
}

std::optional<PartyParams::Dictionary> PartyParams::FromPacked(std::string_view sParam) {
  if (sParam.empty()) return std::nullopt;
  const std::vector<std::string_view> pieces = DesignTable::Split(sParam, "#=");
  Dictionary params;
  // "a=1#b=2" splits into a, 1, b, 2 and gives two pairs. A separator inside a value shifts the
  // pairing: "a=1=2#b=3" gives a=1 and 2=b, and the 3 is dropped.
  for (std::size_t n = 0; n + 1 < pieces.size(); n += 2) params[std::string(pieces[n])] = std::string(pieces[n + 1]);
  return params;
}

bool PartyParams::Holds(const std::optional<Dictionary>& params, std::string_view sId) {
  return params && params->find(sId) != params->end();
}

std::optional<std::string> PartyParams::Find(const std::optional<Dictionary>& params, std::string_view sId) {
  if (!params) return std::nullopt;
  const auto it = params->find(sId);
  return it == params->end() ? std::nullopt : it->second;
}

std::optional<std::vector<std::string>> PartyParams::SplitIds(const std::optional<std::string>& sText) {
  if (!sText || sText->empty()) return std::nullopt;
  std::vector<std::string> ids;
  for (const std::string_view sId : DesignTable::Split(*sText, "|")) ids.emplace_back(sId);
  return ids;
}
