#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "toolkit/localisation/qvCountry.h"
#include "toolkit/qvSingleton.h"

// Every text shown to the player, looked up by key ("str_...") in the current language. The
// languages are those of the resource "Texts/Langs"; start-up registers one text file per
// language and selects the default one before anything is displayed.
class qvLanguageManager : public qvSingleton<qvLanguageManager> {
 public:
  // One registered text file: the resource "Texts/" + m_sAssetArrayName + "/" + m_sAssetName.
  struct AssetHolderKey {
    std::string m_sAssetArrayName;
    std::string m_sAssetName;
    friend bool operator==(const AssetHolderKey&, const AssetHolderKey&) = default;
  };

  // The order of the unit keys given to GetTime.
  enum class TimeUnitTextId {
    Days = 0,
    Day = 1,
    Hours = 2,
    Hour = 3,
    Minutes = 4,
    Minute = 5,
    Seconds = 6,
    Second = 7
  };

  using OnLanguageChanged = engine::Event<>;

  qvLanguageManager();

  // Raised after the language was switched or the texts reloaded. Subscribers add and remove
  // their own handlers; nobody replaces the others' (Set would).
  OnLanguageChanged m_onLanguageChangedEvent;

  int nCurrentLanguageIndex() const { return m_nLanguageIndex; }
  // The available language at the current index; null when no language is available.
  const qvCountry* currentLanguage() const { return Item(m_nLanguageIndex); }
  // The available language at that index; null outside the list.
  const qvCountry* Item(int nLanguageIndex) const;
  int nLanguageCount() const { return static_cast<int>(m_availableLanguages.size()); }

  void AddTextFile(const std::string& sLanguageCode, const std::string& sAssetArrayName,
                   const std::string& sFileResourcePath);
  void SetDefaultLanguage();
  // -1 selects the default language.
  void SetLanguage(int nLanguageIndex);
  void SetLanguage(std::string_view sLanguageCode);
  void SetLanguage(DeviceLanguage systemLanguage);
  void SetAndLoadLanguage(int nLanguageIndex);
  void SetLanguageToNextAvailable();
  void SetLanguageToPreviousAvailable();

  bool HasStringKey(const std::string& sKey) const;
  // The key's text; "" (with a warning) for a missing key.
  std::string GetString(const std::string& sKey);
  bool HasResourceKey(const std::string& sKey) const;
  // A duration in at most two units; sTimeUnitKeys are eight keys in TimeUnitTextId order.
  std::string GetTime(std::uint32_t nTimeInSeconds, const std::vector<std::string>& sTimeUnitKeys,
                      std::string_view sSeparator, std::string_view sNumbersFont);
  void ReloadTexts();

 private:
  void LoadCurrentLanguage();
  void LoadFile(const AssetHolderKey& file);
  void ReadLines(std::string_view sContent);
  bool ValidIndex(int nLanguageIndex) const { return nLanguageIndex >= 0 && nLanguageIndex < nLanguageCount(); }
  int DefaultLanguageIndex() const;

  int m_nLanguageIndex = 0;
  std::vector<qvCountry> m_availableLanguages;
  std::vector<std::vector<AssetHolderKey>> m_sTextFilesPerLanguage;
  std::map<std::string, std::string> m_localizedTexts;
  std::map<std::string, AssetHolderKey> m_localizedResources;
  bool m_bReportedNoLanguage = false;
};
