#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/TypeName.h"
#include "toolkit/qvEnumTraits.h"
#include "toolkit/qvParseTools.h"
#include "toolkit/xml/qvXmlNodeType.h"

class qvXmlParser;

// The pull reader through which every game-design table is read: one qvXmlParser plus typed
// attribute getters with defaults, a scan for a named element, a callback per child element and
// the inner XML of an element as a reader of its own.
//
// Errors: the parser's syntax errors come out of Read as qvXmlParserException; an unreadable
// number raises std::invalid_argument, an integer out of range std::out_of_range, and an enum
// text that names no member std::invalid_argument.
class qvXmlReader {
 public:
  using qvXmlNodeType = ::qvXmlNodeType;

  static constexpr std::string_view INNER_SUBTREE_ROOT_NAME = "INNER_SUBTREE";

  using ItemParseDelegate = std::function<void(qvXmlReader&)>;

  qvXmlReader();
  ~qvXmlReader();
  qvXmlReader(qvXmlReader&&) noexcept;
  qvXmlReader& operator=(qvXmlReader&&) noexcept;

  // False for an empty text (nothing changes); bFromResource has no effect.
  bool Init(std::string_view sXml) { return Init(sXml, false); }
  bool Init(std::string_view sXml, bool bFromResource);
  // False once the input is over, and before Init or after Clean.
  bool Read();
  void Close();
  void Clean();

  qvXmlNodeType NodeType() const;
  qvXmlNodeType GetNodeType() const { return NodeType(); }
  std::string Name() const;
  std::string GetName() const { return Name(); }
  std::string Value() const;
  std::string GetValue() const { return Value(); }
  bool HasElementEnd() const;
  bool IsNodeElement() const { return NodeType() == qvXmlNodeType::Element; }

  std::vector<std::string> GetAttributeNames() const;
  std::vector<std::string> GetAttributeValues() const;
  // The first attribute of that exact name in the last start tag; an empty value counts as missing.
  std::optional<std::string> GetAttribute(std::string_view sAttr) const;
  std::string GetAttribute(std::string_view sAttr, std::string_view sDefault) const;
  float GetAttributeFloat(std::string_view sAttr, float fDefault) const;
  int GetAttributeInt(std::string_view sAttr, int nDefault) const;
  bool GetAttributeBool(std::string_view sAttr, bool bDefault) const;
  template <qvReflectedEnum T>
  T GetAttributeEnum(std::string_view sAttr, T nDefault) const {
    const std::optional<std::string> sText = GetAttribute(sAttr);
    return sText ? ParseEnum<T>(*sText) : nDefault;
  }
  engine::Vector2 GetAttributeVector2(engine::Vector2 vDefault) const;
  engine::Vector3 GetAttributeVector3(engine::Vector3 vDefault) const;

  // Source text of the current element's content; a syntax error inside it is logged as an error
  // and gives the empty text.
  std::string ReadInnerXml();
  // A new reader over the current element's content wrapped in INNER_SUBTREE; null when the
  // element has no content. This reader goes on after the element's end tag.
  std::unique_ptr<qvXmlReader> ReadSubtree();
  // Calls Dlg for every element until the end tag named sName (letter case ignored) or the end.
  void ParseElement(std::string_view sName, const ItemParseDelegate& Dlg);
  bool FindStartElement(std::string_view sName);
  float ReadFloatFromXml();
  engine::Vector3 ReadVector3();
  engine::Vector2 ReadVector2();

  // The number readers of the getters: white space around, a leading sign, digits; for floats
  // also ',' as group separator, '.' and an exponent. std::invalid_argument when unreadable,
  // std::out_of_range beyond the type.
  static float ParseInvariantFloat(std::string_view sText);
  static int ParseInvariantInt(std::string_view sText);
  // Member names exactly as spelled, several joined by ',' or one member's number; otherwise
  // std::invalid_argument.
  template <qvReflectedEnum T>
  static T ParseEnum(std::string_view sText);
  static bool EqualsIgnoreCase(std::string_view a, std::string_view b);

 private:
  [[noreturn]] static void FailEnum(std::string_view sText, std::string_view sEnum);

  std::unique_ptr<qvXmlParser> m_xr;
};

template <qvReflectedEnum T>
T qvXmlReader::ParseEnum(std::string_view sText) {
  T eValue{};
  if (!qvParseTools::TryParseEnum(sText, eValue)) FailEnum(sText, engine::TypeName<T>());
  return eValue;
}
