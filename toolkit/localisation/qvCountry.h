#pragma once

#include <string>

#include "engine/Application.h"

using DeviceLanguage = engine::DeviceLanguage;

// One language the toolkit knows: the device language that selects it, its codes and its names.
class qvCountry {
 public:
  qvCountry(DeviceLanguage eLang, std::string sLanguageISO6391, std::string sLanguageCulture,
            std::string sNativeLanguageName, std::string sEnglishLanguageName, bool bIsLatin)
      : m_eLang(eLang),
        m_sLanguageISO6391(std::move(sLanguageISO6391)),
        m_sLanguageCulture(std::move(sLanguageCulture)),
        m_sNativeLanguageName(std::move(sNativeLanguageName)),
        m_sEnglishLanguageName(std::move(sEnglishLanguageName)),
        m_bIsLatin(bIsLatin) {}

  DeviceLanguage m_eLang;
  std::string m_sLanguageISO6391;
  // The language's code everywhere in the game ("fr-FR"): text files, per-language resources.
  std::string m_sLanguageCulture;
  std::string m_sNativeLanguageName;
  std::string m_sEnglishLanguageName;
  bool m_bIsLatin;
};
