/*
 * Answers language lookups from one constant table, built on first use. The pointer lookups hand a
 * test to one shared scan, and the value getters call them and turn a miss into Unknown, an empty
 * text or, for the script question, true. Culture codes are unique in the table, but Portuguese
 * has two rows, so a search by device language or two-letter code stops at pt-PT.
 */
#include "toolkit/localisation/qvCountryCode.h"

#include <algorithm>

namespace {

using L = DeviceLanguage;

template <class Pred>
const qvCountry* FindFirst(Pred pred) {
  const auto& all = qvCountryCode::GetAllCountries();
  const auto it = std::find_if(all.begin(), all.end(), pred);
  // The pointer leads into the static table: the caller must not free it and may keep it while the
  // program runs.
  return it == all.end() ? nullptr : &*it;
}

}  // namespace

// Putting pt-BR above pt-PT would change what Portuguese and "pt" find; the order also sets that
// of the font rows.
const std::vector<qvCountry>& qvCountryCode::GetAllCountries() {
  // Immutable, built once: the order is part of the contract (first match wins).
  static const std::vector<qvCountry> s_countries = {
      {L::German, "de", "de-DE", "Deutsch", "German", true},
      {L::English, "en", "en-US", "English", "English", true},
      {L::Spanish, "es", "es-ES", "Español", "Spanish", true},
      {L::French, "fr", "fr-FR", "Français", "French", true},
      {L::Italian, "it", "it-IT", "Italiano", "Italian", true},
      {L::Japanese, "ja", "ja-JP", "日本語", "Japanese", false},
      {L::Korean, "ko", "ko-KR", "한국의", "Korean", false},
      {L::Dutch, "nl", "nl-NL", "Nederlands", "Dutch", true},
      {L::Polish, "pl", "pl-PL", "Polski", "Polish", true},
      {L::Portuguese, "pt", "pt-PT", "Português", "Portuguese", true},
      {L::Russian, "ru", "ru-RU", "Pусский", "Russian", false},  // a Latin capital P, as shipped
      {L::Swedish, "sv", "sv-SE", "Svenska", "Swedish", true},
      {L::Turkish, "tr", "tr-TR", "Türkçe", "Turkish", true},
      {L::Chinese, "zh", "zh-CN", "中文", "Chinese", false},
      {L::Hungarian, "hu", "hu-HU", "Magyar", "Hungarian", true},
      {L::Romanian, "ro", "ro-RO", "Română", "Romanian", true},
      {L::Czech, "cs", "cs-CZ", "Čeština", "Czech", true},
      {L::Portuguese, "pt", "pt-BR", "Português BR", "Brazilian", true},
      {L::Slovak, "sk", "sk-SK", "Slovenčina", "Slovak", true},
      {L::Finnish, "fi", "fi-FI", "Suomi", "Finnish", true},
      {L::Norwegian, "nn", "nn-NO", "Norsk", "Norwegian", true},
      {L::Danish, "da", "da-DK", "Dansk", "Danish", true},
      {L::Greek, "el", "el-GR", "ελληνικά", "Greek", false},
  };
  return s_countries;
}

std::vector<qvCountry> qvCountryCode::GetFontCountries() {
  // This row is not in the table, so looking up "LN" gives null. With the five non-Latin languages
  // the list has six entries, all copies.
  std::vector<qvCountry> out{qvCountry(L::Unknown, "LN", "Latin", "Latin", "Latin", true)};
  for (const qvCountry& c : GetAllCountries())
    if (!c.m_bIsLatin) out.push_back(c);
  return out;
}

// The match is exact and case-sensitive: "fr-FR" is found, "fr" and "fr-fr" give null.
const qvCountry* qvCountryCode::GetqvCountry(std::string_view sLanguageCulture) {
  return FindFirst([&](const qvCountry& c) { return c.m_sLanguageCulture == sLanguageCulture; });
}

const qvCountry* qvCountryCode::GetqvCountryFromISO6391(std::string_view sId) {
  return FindFirst([&](const qvCountry& c) { return c.m_sLanguageISO6391 == sId; });
}

const qvCountry* qvCountryCode::GetqvCountry(DeviceLanguage eLang) {
  return FindFirst([&](const qvCountry& c) { return c.m_eLang == eLang; });
}

// Both "pt-PT" and "pt-BR" give Portuguese, which GetLanguageCulture turns back into "pt-PT", so a
// round trip loses the Brazilian variant.
DeviceLanguage qvCountryCode::GetSystemLanguage(std::string_view sLanguageCulture) {
  const qvCountry* c = GetqvCountry(sLanguageCulture);
  return c != nullptr ? c->m_eLang : L::Unknown;
}

DeviceLanguage qvCountryCode::GetSystemLanguageFromISO6391(std::string_view sId) {
  const qvCountry* c = GetqvCountryFromISO6391(sId);
  return c != nullptr ? c->m_eLang : L::Unknown;
}

std::string qvCountryCode::GetLanguageCulture(DeviceLanguage eLang) {
  const qvCountry* c = GetqvCountry(eLang);
  return c != nullptr ? c->m_sLanguageCulture : std::string();
}

std::string qvCountryCode::GetLanguageISO6391(DeviceLanguage eLang) {
  const qvCountry* c = GetqvCountry(eLang);
  return c != nullptr ? c->m_sLanguageISO6391 : std::string();
}

// A language without a row counts as Latin, in line with the Latin font row, which carries
// Unknown.
bool qvCountryCode::IsLatinLanguage(DeviceLanguage eLang) {
  const qvCountry* c = GetqvCountry(eLang);
  return c == nullptr || c->m_bIsLatin;
}
