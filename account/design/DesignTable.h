#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "account/design/OrderedDictionary.h"
#include "toolkit/qvEnumTraits.h"
#include "toolkit/xml/qvXmlReader.h"

// A game-design table that could not be loaded. The message names the table's resource path, so
// the start-up can tell the developer which file to fix.
class DesignTableError : public std::runtime_error {
 public:
  DesignTableError(std::string_view sTable, std::string_view sReason);

  const std::string& sTable() const { return m_sTable; }

 private:
  std::string m_sTable;
};

// What every game-design table loader shares. Tables are read once per device into a fresh
// object that replaces the device's table only when the whole text was read and checked, so a
// bad file never leaves half a table behind.
class DesignTable {
 public:
  DesignTable() = delete;

  using ReadDelegate = std::function<void(qvXmlReader&)>;
  using CheckDelegate = std::function<void()>;

  // The text of a resource that must exist ("GameDesign/Tutorials").
  static std::string LoadResourceText(std::string_view sTable);
  // Reads sXml with Dlg (an empty text reads nothing), then runs Check. Every error raised by
  // the parser, a getter or the check comes out as a DesignTableError naming sTable.
  static void Read(std::string_view sTable, std::string_view sXml, const ReadDelegate& Dlg,
                   const CheckDelegate& Check = {});

  // The reader's enum getter, and the value must be a member: names joined by ',' combine as
  // bits, which for an ordinary enum can give a value that would index past an enum-sized table.
  template <qvReflectedEnum T>
  static T GetAttributeEnum(const qvXmlReader& xr, std::string_view sAttr, T eDefault) {
    const T eValue = xr.GetAttributeEnum<T>(sAttr, eDefault);
    if (!qvEnumIsDefined<T>(qvEnumToInteger(eValue)))
      throw std::invalid_argument(std::string(sAttr) + " '" + xr.GetAttribute(sAttr, "") + "' names no single member");
    return eValue;
  }

  // Every piece between any of the separators, empty ones included ("a||b" gives three). The
  // pieces are views into sText, which must outlive them.
  static std::vector<std::string_view> Split(std::string_view sText, std::string_view sSeparators);
  // A decimal integer as the reader's integer getter reads it; raises when it is not one.
  static int ParseInt(std::string_view sText);
  // Hexadecimal digits in either case, blanks around allowed, at most 32 bits; raises otherwise.
  static int ParseHex(std::string_view sText);
  // Raises the reason as a malformed table when the condition does not hold.
  static void Require(bool bCondition, const std::string& sReason);

  // Every sElement of the text, wherever it stands, read by Model::Read and keyed by its m_sId:
  // one without an id is skipped, an id used twice makes the table malformed.
  template <class Model>
  static OrderedDictionary<Model> ReadKeyedModels(std::string_view sTable, std::string_view sXml,
                                                  std::string_view sElement) {
    OrderedDictionary<Model> table;
    Read(sTable, sXml, [&](qvXmlReader& xr) {
      while (xr.Read()) {
        if (!xr.IsNodeElement() || xr.Name() != sElement) continue;
        Model data = Model::Read(xr);
        if (data.m_sId.empty()) continue;
        const std::string sId = data.m_sId;
        Require(table.Add(sId, std::move(data)), std::string(sElement) + " sId '" + sId + "' is used twice");
      }
    });
    return table;
  }
};
