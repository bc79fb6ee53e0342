#pragma once

#include <string>
#include <string_view>

#include "toolkit/json/qvJsonValue.h"

// The JSON reader and writer of the backend traffic. Numbers use '.' whatever the device.
//
// The reader is forgiving and never fails: repeated, missing or trailing commas are accepted, a
// container it cannot make sense of (cut short, a member without ':', an unknown word) reads as
// null, and so does one nested deeper than 256 levels. A number is an integer when its text has
// no '.', 'e' or 'E' and fits in 64 bits, else a double. Objects keep their members in read order;
// a repeated member keeps its first place and its last value. What follows the first value is
// not looked at.
//
// The writer is compact unless bPretty (line feeds and tabs around object members). Texts escape
// every 16-bit unit outside printable ASCII as "\u" + four lowercase hex digits; floating values
// take the fewest digits that read back the same (E notation from 1E+15, or 1E+07 for singles);
// values that are not finite, which JSON cannot hold, are written as null.
class qvJSON {
 public:
  qvJSON() = delete;

  // Null for an empty text.
  static qvJsonValue Deserialize(std::string_view sJSON);
  static std::string Serialize(const qvJsonValue& obj, bool bPretty = false);

 private:
  class Parser;
  class Serializer;
};
