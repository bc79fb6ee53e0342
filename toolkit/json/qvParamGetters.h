#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/json/qvJsonValue.h"
#include "toolkit/qvDicTools.h"

// The typed parameter getters that both the transport's message and the backend client's message
// offer, over the dictionary getters: a missing key gives the default, a present value that cannot
// be converted raises. TMessage gives its parameters through GetParams().
template <class TMessage>
class qvParamGetters {
 public:
  qvJsonValue GetParam(std::string_view sName) const { return qvDicTools::GetValue(Params(), sName); }
  int GetParamInt32(std::string_view sName) const { return qvDicTools::GetValueInt32(Params(), sName, 0); }
  std::uint32_t GetParamUInt32(std::string_view sName, std::uint32_t nDefault = 0) const {
    return qvDicTools::GetValueUInt32(Params(), sName, nDefault);
  }
  float GetParamFloat(std::string_view sName) const { return qvDicTools::GetValueFloat(Params(), sName, 0); }
  double GetParamDouble(std::string_view sName) const { return qvDicTools::GetValueDouble(Params(), sName, 0); }
  bool GetParamBool(std::string_view sName) const { return qvDicTools::GetValueBool(Params(), sName, false); }
  std::optional<std::string> GetParamString(std::string_view sName) const {
    return qvDicTools::GetValueString(Params(), sName);
  }
  qvJsonListPtr GetParamList(std::string_view sName) const { return qvDicTools::GetValueList(Params(), sName); }
  qvJsonObjectPtr GetParamDictionary(std::string_view sName) const {
    return qvDicTools::GetValueDictionary(Params(), sName);
  }
  std::optional<std::vector<int>> GetParamListAsIntArray(std::string_view sName) const {
    return qvDicTools::GetValueListAsIntArray(Params(), sName);
  }
  std::optional<std::vector<std::optional<std::string>>> GetParamListAsStringArray(std::string_view sName) const {
    return qvDicTools::GetValueListAsStringArray(Params(), sName);
  }

 private:
  const qvJsonObjectPtr& Params() const { return static_cast<const TMessage&>(*this).GetParams(); }
};
