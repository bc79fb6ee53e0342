/*
 * Prepares received texts for rich-text labels by escaping them and cutting them to lengths read
 * from the scene data. Name and Received differ only in the limit they use. ReceivedValue just
 * extracts a raw value, so its result still has to go through one of them.
 */
#include "screens/friends/SocialTexts.h"

#include "flow/SceneData.h"
#include "screens/shop/ShopViews.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvTools.h"

namespace social_texts {

namespace {

// A limit of zero or less falls back to the default, which also keeps a negative float out of the
// unsigned cast. Fractions are dropped: 24.9 gives 24.
std::size_t Limit(std::string_view sId, float fDefault) {
  const float fMax = SceneData::Of(kSocialData).Float(sId, fDefault);
  return fMax > 0 ? static_cast<std::size_t>(fMax) : static_cast<std::size_t>(fDefault);
}

}  // namespace

std::string Name(std::string_view sName) { return shop_views::ShowAsWritten(sName, Limit("Social.NameMaxLength", 24)); }

std::string Received(std::string_view sText) {
  return shop_views::ShowAsWritten(sText, Limit("Social.TextMaxLength", 48));
}

// The name is escaped before it goes in, so markup in the localised text still works while the
// name's does not.
std::string WithName(const std::string& sKey, std::string_view sToken, std::string_view sName) {
  std::string sText = qvLanguageManager::instance()->GetString(sKey);
  qvTools::ReplaceAll(sText, sToken, Name(sName));
  return sText;
}

// A null dictionary, an absent key and a JSON null all give the default. A text is returned
// without quotes; other values are serialised, so 12 becomes "12".
std::string ReceivedValue(const qvJsonObjectPtr& dic, std::string_view sKey, std::string sDefault) {
  const qvJsonValue* value = dic ? dic->Find(sKey) : nullptr;
  if (value == nullptr || value->IsNull()) return sDefault;
  if (const std::string* sText = value->AsString()) return *sText;
  return qvJSON::Serialize(*value);
}

}  // namespace social_texts
