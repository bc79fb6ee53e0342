#pragma once

#include <string_view>
#include <vector>

#include "toolkit/localisation/qvCountry.h"

// The fixed table of the 23 languages the toolkit knows. Every lookup scans the table in order
// and takes the first match; a lookup that finds nothing gives null (or Unknown, or "").
class qvCountryCode {
 public:
  qvCountryCode() = delete;

  static const std::vector<qvCountry>& GetAllCountries();
  // The scripts that need a font of their own: a "Latin" row first, then every non-Latin language.
  static std::vector<qvCountry> GetFontCountries();

  static const qvCountry* GetqvCountry(std::string_view sLanguageCulture);
  static const qvCountry* GetqvCountryFromISO6391(std::string_view sId);
  static const qvCountry* GetqvCountry(DeviceLanguage eLang);

  static DeviceLanguage GetSystemLanguage(std::string_view sLanguageCulture);
  static DeviceLanguage GetSystemLanguageFromISO6391(std::string_view sId);
  static std::string GetLanguageCulture(DeviceLanguage eLang);
  static std::string GetLanguageISO6391(DeviceLanguage eLang);
  static bool IsLatinLanguage(DeviceLanguage eLang);
};
