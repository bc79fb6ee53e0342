/*
 * Reads typed values out of a decoded JSON object that may itself be missing. Scalar getters fetch
 * through GetValue, which folds a missing object and a missing key into one null value, and pass
 * that to qvConvertTools together with the caller's default. The array getters come in pairs: the
 * keyed overload fetches the list and forwards it to the overload taking a list, which runs
 * ConvertList with a conversion for one element. No state is kept between calls.
 */
#include "toolkit/qvDicTools.h"

#include "toolkit/qvConvertTools.h"

namespace {

// A null pointer gives nullopt while an empty list gives an engaged, empty vector, so callers can
// tell the two apart. Nothing is filtered: the result has one entry per element, in list order. If
// convert throws, the exception passes through and the partly filled vector is discarded.
template <class T, class F>
std::optional<std::vector<T>> ConvertList(const qvJsonListPtr& list, F convert) {
  if (!list) return std::nullopt;
  std::vector<T> values;
  values.reserve(list->size());
  for (const qvJsonValue& element : *list) values.push_back(convert(element));
  return values;
}

}  // namespace

// Copies the value out through the pointer that Find returns, so callers never hold that pointer
// themselves.
qvJsonValue qvDicTools::GetValue(const qvJsonObjectPtr& dic, std::string_view sKey) {
  if (!dic) return nullptr;
  const qvJsonValue* value = dic->Find(sKey);
  return value != nullptr ? *value : qvJsonValue();
}

int qvDicTools::GetValueInt32(const qvJsonObjectPtr& dic, std::string_view sKey, int nDefault) {
  return qvConvertTools::ToInt32(GetValue(dic, sKey), nDefault);
}

std::uint32_t qvDicTools::GetValueUInt32(const qvJsonObjectPtr& dic, std::string_view sKey, std::uint32_t nDefault) {
  return qvConvertTools::ToUInt32(GetValue(dic, sKey), nDefault);
}

float qvDicTools::GetValueFloat(const qvJsonObjectPtr& dic, std::string_view sKey, float fDefault) {
  return qvConvertTools::ToFloat(GetValue(dic, sKey), fDefault);
}

double qvDicTools::GetValueDouble(const qvJsonObjectPtr& dic, std::string_view sKey, double fDefault) {
  return qvConvertTools::ToDouble(GetValue(dic, sKey), fDefault);
}

bool qvDicTools::GetValueBool(const qvJsonObjectPtr& dic, std::string_view sKey, bool bDefault) {
  return qvConvertTools::ToBool(GetValue(dic, sKey), bDefault);
}

char16_t qvDicTools::GetValueChar(const qvJsonObjectPtr& dic, std::string_view sKey, char16_t cDefault) {
  return qvConvertTools::ToChar(GetValue(dic, sKey), cDefault);
}

// sDefault is taken by value so that it can be moved onward instead of copied.
std::string qvDicTools::GetValueString(const qvJsonObjectPtr& dic, std::string_view sKey, std::string sDefault) {
  return qvConvertTools::ToString(GetValue(dic, sKey), std::move(sDefault));
}

std::optional<std::string> qvDicTools::GetValueString(const qvJsonObjectPtr& dic, std::string_view sKey) {
  return qvConvertTools::ToString(GetValue(dic, sKey));
}

qvJsonListPtr qvDicTools::GetValueList(const qvJsonObjectPtr& dic, std::string_view sKey) {
  return GetValue(dic, sKey).AsList();
}

// A null result can be passed straight back in as dic, because GetValue accepts a null object;
// nested reads therefore chain without a check between them.
qvJsonObjectPtr qvDicTools::GetValueDictionary(const qvJsonObjectPtr& dic, std::string_view sKey) {
  return GetValue(dic, sKey).AsObject();
}

std::optional<std::vector<int>> qvDicTools::GetValueListAsIntArray(const qvJsonObjectPtr& dic, std::string_view sKey) {
  return GetValueListAsIntArray(GetValueList(dic, sKey));
}

std::optional<std::vector<int>> qvDicTools::GetValueListAsIntArray(const qvJsonListPtr& list) {
  // A null element takes the default, so [1, null, 3] gives {1, 0, 3} and later elements keep
  // their positions.
  return ConvertList<int>(list, [](const qvJsonValue& v) { return qvConvertTools::ToInt32(v, 0); });
}

std::optional<std::vector<float>> qvDicTools::GetValueListAsFloatArray(const qvJsonObjectPtr& dic,
                                                                       std::string_view sKey) {
  return GetValueListAsFloatArray(GetValueList(dic, sKey));
}

std::optional<std::vector<float>> qvDicTools::GetValueListAsFloatArray(const qvJsonListPtr& list) {
  return ConvertList<float>(list, [](const qvJsonValue& v) { return qvConvertTools::ToFloat(v, 0.0f); });
}

std::optional<std::vector<bool>> qvDicTools::GetValueListAsBoolArray(const qvJsonObjectPtr& dic,
                                                                     std::string_view sKey) {
  return GetValueListAsBoolArray(GetValueList(dic, sKey));
}

// std::vector<bool> packs its elements, so indexing the result yields proxy objects and not bool
// references.
std::optional<std::vector<bool>> qvDicTools::GetValueListAsBoolArray(const qvJsonListPtr& list) {
  return ConvertList<bool>(list, [](const qvJsonValue& v) { return qvConvertTools::ToBool(v, false); });
}

std::optional<std::vector<std::optional<std::string>>> qvDicTools::GetValueListAsStringArray(const qvJsonObjectPtr& dic,
                                                                                             std::string_view sKey) {
  return GetValueListAsStringArray(GetValueList(dic, sKey));
}

std::optional<std::vector<std::optional<std::string>>> qvDicTools::GetValueListAsStringArray(
    const qvJsonListPtr& list) {
  return ConvertList<std::optional<std::string>>(list,
                                                 [](const qvJsonValue& v) { return qvConvertTools::ToString(v); });
}
