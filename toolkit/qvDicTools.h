#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/json/qvJsonValue.h"

// Typed getters over a decoded JSON object. A missing object, a missing key or a null value gives
// the default; a present value converts as qvConvertTools does, so one that cannot be converted
// raises. The list getters give missing unless the value is a list, and convert each element with
// a default of 0, false or a missing text.
class qvDicTools {
 public:
  qvDicTools() = delete;

  // Null when the object or the key is missing.
  static qvJsonValue GetValue(const qvJsonObjectPtr& dic, std::string_view sKey);
  static int GetValueInt32(const qvJsonObjectPtr& dic, std::string_view sKey, int nDefault);
  static std::uint32_t GetValueUInt32(const qvJsonObjectPtr& dic, std::string_view sKey, std::uint32_t nDefault);
  static float GetValueFloat(const qvJsonObjectPtr& dic, std::string_view sKey, float fDefault);
  static double GetValueDouble(const qvJsonObjectPtr& dic, std::string_view sKey, double fDefault);
  static bool GetValueBool(const qvJsonObjectPtr& dic, std::string_view sKey, bool bDefault);
  static char16_t GetValueChar(const qvJsonObjectPtr& dic, std::string_view sKey, char16_t cDefault);
  static std::string GetValueString(const qvJsonObjectPtr& dic, std::string_view sKey, std::string sDefault);
  // Missing when the value is.
  static std::optional<std::string> GetValueString(const qvJsonObjectPtr& dic, std::string_view sKey);
  static qvJsonListPtr GetValueList(const qvJsonObjectPtr& dic, std::string_view sKey);
  static qvJsonObjectPtr GetValueDictionary(const qvJsonObjectPtr& dic, std::string_view sKey);

  static std::optional<std::vector<int>> GetValueListAsIntArray(const qvJsonObjectPtr& dic, std::string_view sKey);
  static std::optional<std::vector<int>> GetValueListAsIntArray(const qvJsonListPtr& list);
  static std::optional<std::vector<float>> GetValueListAsFloatArray(const qvJsonObjectPtr& dic, std::string_view sKey);
  static std::optional<std::vector<float>> GetValueListAsFloatArray(const qvJsonListPtr& list);
  static std::optional<std::vector<bool>> GetValueListAsBoolArray(const qvJsonObjectPtr& dic, std::string_view sKey);
  static std::optional<std::vector<bool>> GetValueListAsBoolArray(const qvJsonListPtr& list);
  // A null element stays missing.
  static std::optional<std::vector<std::optional<std::string>>> GetValueListAsStringArray(const qvJsonObjectPtr& dic,
                                                                                          std::string_view sKey);
  static std::optional<std::vector<std::optional<std::string>>> GetValueListAsStringArray(const qvJsonListPtr& list);
};
