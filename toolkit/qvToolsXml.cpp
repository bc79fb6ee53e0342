/*
 * Reads XML attributes as text, numbers, flags and vectors, from the parser's current element or
 * from an attribute list. Two helpers fetch the raw text and treat a missing and an empty
 * attribute alike, as no value, which is when the caller's default applies. Numbers are then
 * parsed with invariant rules, flags go through ReadBool, and vectors read one float per axis.
 * Text from an attribute list is escaped for markup; text from the parser is returned as it came.
 */
#include <charconv>
#include <cmath>
#include <string>

#include "toolkit/qvTools.h"

namespace {

// Works in one pass over the input, so the ampersands it writes are not escaped again. Apostrophes
// are left alone.
std::string EscapeMarkup(std::string_view sValue) {
  std::string out;
  out.reserve(sValue.size());
  for (const char c : sValue) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::optional<std::string> NodeMarkup(const qvXmlParser::IAttrList& node, std::string_view sAttribute) {
  const std::optional<std::string> sValue = node.GetValue(sAttribute);
  if (!sValue || sValue->empty()) return std::nullopt;
  return EscapeMarkup(*sValue);
}

}  // namespace

std::optional<std::string> qvTools::ElementAttribute(const qvXmlParser& reader, std::string_view sAttribute) {
  // On a text or closing node no attribute is looked up, so callers get their default.
  if (reader.NodeType() != qvXmlNodeType::Element) return std::nullopt;
  std::optional<std::string> sValue = reader.GetAttribute(sAttribute);
  if (sValue && sValue->empty()) return std::nullopt;
  return sValue;
}

std::string qvTools::GetXmlAttribute(const qvXmlParser& reader, std::string_view sAttribute,
                                     std::string_view sDefault) {
  return ElementAttribute(reader, sAttribute).value_or(std::string(sDefault));
}

std::string qvTools::GetXmlAttribute(const qvXmlParser::IAttrList& node, std::string_view sAttribute,
                                     std::string_view sDefault) {
  // Only the attribute's value is escaped; the default is returned exactly as given.
  return NodeMarkup(node, sAttribute).value_or(std::string(sDefault));
}

int qvTools::GetXmlAttributeInt(const qvXmlParser& reader, std::string_view sAttribute, int nDefault) {
  const std::optional<std::string> sText = ElementAttribute(reader, sAttribute);
  // The default covers a missing or empty attribute only. Malformed text still goes to the parser
  // and doesn't fall back to nDefault.
  return sText ? qvXmlReader::ParseInvariantInt(*sText) : nDefault;
}

int qvTools::GetXmlAttributeInt(const qvXmlParser::IAttrList& node, std::string_view sAttribute, int nDefault) {
  const std::optional<std::string> sText = NodeMarkup(node, sAttribute);
  return sText ? qvXmlReader::ParseInvariantInt(*sText) : nDefault;
}

float qvTools::GetXmlAttributeFloat(const qvXmlParser& reader, std::string_view sAttribute, float fDefault) {
  if (const std::optional<std::string> sText = ElementAttribute(reader, sAttribute))
    return qvXmlReader::ParseInvariantFloat(*sText);
  // Infinities and NaN are returned directly and skip the trip through text below.
  if (!std::isfinite(fDefault)) return fDefault;
  // std::to_chars writes '.' whatever the C locale says; printf would write the locale's point.
  char buffer[32];
  // The default is rounded to 7 significant digits by writing and reparsing it: 0.123456789 comes
  // back as 0.1234568. Callers shouldn't expect the exact bits they passed in. Such a text takes
  // at most 13 characters, as in "-1.234568e-38", so the buffer suffices.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(fDefault), std::chars_format::general, 7);
  return qvXmlReader::ParseInvariantFloat(std::string(buffer, result.ptr));
}

bool qvTools::GetXmlAttributeBool(const qvXmlParser& reader, std::string_view sAttribute, bool bDefault) {
  const std::optional<std::string> sText = ElementAttribute(reader, sAttribute);
  // The default is spelled as a word so that both cases share one call; a word ReadBool doesn't
  // know also ends in bDefault.
  return ReadBool(sText ? *sText : (bDefault ? "True" : "False"), bDefault);
}

engine::Vector2 qvTools::GetXmlAttributeVector2(const qvXmlParser& reader, engine::Vector2 vDefault) {
  // Each axis falls back on its own: an element with only x keeps the default y.
  return {GetXmlAttributeFloat(reader, "x", vDefault.x), GetXmlAttributeFloat(reader, "y", vDefault.y)};
}

engine::Vector3 qvTools::GetXmlAttributeVector3(const qvXmlParser& reader, engine::Vector3 vDefault) {
  return {GetXmlAttributeFloat(reader, "x", vDefault.x), GetXmlAttributeFloat(reader, "y", vDefault.y),
          GetXmlAttributeFloat(reader, "z", vDefault.z)};
}

engine::Vector3 qvTools::GetXmlAttributeVectorScale3(const qvXmlParser& reader, engine::Vector3 vDefault) {
  // Separate attribute names let one element carry a scale next to the x, y and z read above.
  return {GetXmlAttributeFloat(reader, "scalex", vDefault.x), GetXmlAttributeFloat(reader, "scaley", vDefault.y),
          GetXmlAttributeFloat(reader, "scalez", vDefault.z)};
}
