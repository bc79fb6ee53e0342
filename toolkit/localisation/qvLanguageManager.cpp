/*
 * Keeps the texts of one current language in memory and swaps them when the language changes. The
 * constructor reads which languages exist, and text files are then registered per language.
 * Choosing a language ends in SetAndLoadLanguage, which stores the index, refills the text map
 * from that language's files and only then raises the change event. GetString reads the map, and
 * GetTime builds durations from words fetched through GetString.
 */
#include "toolkit/localisation/qvLanguageManager.h"

#include <algorithm>

#include "engine/Context.h"
#include "engine/Log.h"
#include "toolkit/localisation/qvCountryCode.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The lines of a resource: split at line feeds, a carriage return before a line feed dropped
// (files saved with CR LF ends read the same), empty lines and a leading byte-order mark skipped.
std::vector<std::string_view> SplitLines(std::string_view content) {
  if (content.substr(0, kBom.size()) == kBom) content.remove_prefix(kBom.size());
  std::vector<std::string_view> lines;
  while (!content.empty()) {
    const auto end = content.find('\n');
    // After the last line feed, end is npos and substr takes the whole rest, so a final line
    // without a line end still counts. The views point into content, whose owner must outlive
    // them.
    std::string_view line = content.substr(0, end);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
    if (end == std::string_view::npos) break;
    content.remove_prefix(end + 1);
  }
  return lines;
}

// Turns a backslash followed by n into one line feed and drops carriage returns; a backslash
// before another character stays as it is.
std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else if (text[i] != '\r') {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// Needs the engine context to exist already. Without the Langs file the language list stays empty.
// No language is selected here; that is left to a later SetLanguage call.
qvLanguageManager::qvLanguageManager() {
  const std::optional<std::string> langs = engine::Context::Require().resources().LoadText("Texts/Langs");
  if (!langs) {
    engine::LogError("Language Manager : the file 'Langs' has not been found in any 'Resources/Texts/' folder !");
    return;
  }
  for (const std::string_view code : SplitLines(*langs)) {
    // Codes missing from the country table are skipped without a log entry. Both lists must grow
    // together, because the files at an index belong to the language at the same index.
    if (const qvCountry* country = qvCountryCode::GetqvCountry(code)) {
      m_availableLanguages.push_back(*country);
      m_sTextFilesPerLanguage.emplace_back();
    }
  }
}

const qvCountry* qvLanguageManager::Item(int nLanguageIndex) const {
  return ValidIndex(nLanguageIndex) ? &m_availableLanguages[static_cast<std::size_t>(nLanguageIndex)] : nullptr;
}

void qvLanguageManager::AddTextFile(const std::string& sLanguageCode, const std::string& sAssetArrayName,
                                    const std::string& sFileResourcePath) {
  const auto it = std::find_if(m_availableLanguages.begin(), m_availableLanguages.end(),
                               [&](const qvCountry& c) { return c.m_sLanguageCulture == sLanguageCode; });
  if (it == m_availableLanguages.end()) {
    engine::LogError("Language Manager : language code '" + sLanguageCode +
                     "' is not an available language code.\nThis error happened while registering file at path '" +
                     sFileResourcePath + "'.");
    return;
  }
  const auto index = static_cast<std::size_t>(it - m_availableLanguages.begin());
  auto& files = m_sTextFilesPerLanguage[index];
  const AssetHolderKey file{sAssetArrayName, sFileResourcePath};
  // Loading the same file twice would log a warning for each of its keys.
  if (std::find(files.begin(), files.end(), file) != files.end()) return;
  files.push_back(file);
  // A file of the current language loads at once, but without a change event; files of other
  // languages wait until their language is chosen.
  if (static_cast<int>(index) == m_nLanguageIndex) LoadFile(file);
}

// Tries the device language, then English, then the first entry. The search follows the order of
// Langs, so with pt-BR listed before pt-PT a Portuguese device gets pt-BR. The result is never
// negative; an empty list gives 0.
int qvLanguageManager::DefaultLanguageIndex() const {
  const DeviceLanguage device = engine::Context::Require().application().systemLanguage();
  auto find = [&](DeviceLanguage lang) {
    const auto it = std::find_if(m_availableLanguages.begin(), m_availableLanguages.end(),
                                 [&](const qvCountry& c) { return c.m_eLang == lang; });
    return it == m_availableLanguages.end() ? -1 : static_cast<int>(it - m_availableLanguages.begin());
  };
  if (const int i = find(device); i >= 0) return i;
  if (const int i = find(DeviceLanguage::English); i >= 0) return i;
  return 0;
}

void qvLanguageManager::SetDefaultLanguage() { SetLanguage(DefaultLanguageIndex()); }

void qvLanguageManager::SetLanguage(int nLanguageIndex) {
  // -1 asks for the default. The call comes back here with the result of DefaultLanguageIndex,
  // which is never -1, so it goes round just once.
  if (nLanguageIndex == -1) {
    SetDefaultLanguage();
    return;
  }
  SetAndLoadLanguage(nLanguageIndex);
}

// A code that is not available falls back to the default language without a log entry.
void qvLanguageManager::SetLanguage(std::string_view sLanguageCode) {
  const auto it = std::find_if(m_availableLanguages.begin(), m_availableLanguages.end(),
                               [&](const qvCountry& c) { return c.m_sLanguageCulture == sLanguageCode; });
  SetLanguage(it == m_availableLanguages.end() ? DefaultLanguageIndex()
                                               : static_cast<int>(it - m_availableLanguages.begin()));
}

void qvLanguageManager::SetLanguage(DeviceLanguage systemLanguage) {
  const auto it = std::find_if(m_availableLanguages.begin(), m_availableLanguages.end(),
                               [&](const qvCountry& c) { return c.m_eLang == systemLanguage; });
  SetLanguage(it == m_availableLanguages.end() ? DefaultLanguageIndex()
                                               : static_cast<int>(it - m_availableLanguages.begin()));
}

void qvLanguageManager::SetAndLoadLanguage(int nLanguageIndex) {
  // Choosing the current language again neither reloads nor raises the event; ReloadTexts does
  // both.
  if (nLanguageIndex == m_nLanguageIndex) return;
  if (!ValidIndex(nLanguageIndex)) {
    engine::LogError("Language Manager : there is no language at index " + std::to_string(nLanguageIndex) + " (" +
                     std::to_string(nLanguageCount()) + " available).");
    return;
  }
  // The index is set first because LoadCurrentLanguage reads it; the event comes last so that
  // listeners asking for texts get the new ones.
  m_nLanguageIndex = nLanguageIndex;
  LoadCurrentLanguage();
  m_onLanguageChangedEvent.Invoke();
}

void qvLanguageManager::SetLanguageToNextAvailable() {
  // With no language there is nothing to go to (and nothing to divide by).
  if (nLanguageCount() == 0) return;
  // The remainder wraps at the end: with 3 languages, index 2 gives 3 % 3 = 0.
  SetAndLoadLanguage((m_nLanguageIndex + 1) % nLanguageCount());
}

void qvLanguageManager::SetLanguageToPreviousAvailable() {
  if (nLanguageCount() == 0) return;
  // Adding the count keeps the sum from going negative at index 0: with 3 languages, (0 + 3 - 1) %
  // 3 = 2, the last one.
  SetAndLoadLanguage((m_nLanguageIndex + nLanguageCount() - 1) % nLanguageCount());
}

void qvLanguageManager::ReloadTexts() {
  LoadCurrentLanguage();
  m_onLanguageChangedEvent.Invoke();
}

void qvLanguageManager::LoadCurrentLanguage() {
  // ReadLines keeps a key that is already present, so without clearing, texts of the previous
  // language would survive. For the same reason the file registered earlier wins when two files
  // share a key.
  m_localizedTexts.clear();
  m_localizedResources.clear();
  if (!ValidIndex(m_nLanguageIndex)) return;
  for (const AssetHolderKey& file : m_sTextFilesPerLanguage[static_cast<std::size_t>(m_nLanguageIndex)]) LoadFile(file);
}

void qvLanguageManager::LoadFile(const AssetHolderKey& file) {
  const std::optional<std::string> content =
      engine::Context::Require().resources().LoadText("Texts/" + file.m_sAssetArrayName + "/" + file.m_sAssetName);
  if (!content) {
    engine::LogError("Language Manager : Resource not found at path '" + file.m_sAssetName + "' in the asset array '" +
                     file.m_sAssetArrayName + "'.");
    return;
  }
  ReadLines(*content);
}

void qvLanguageManager::ReadLines(std::string_view sContent) {
  const std::vector<std::string_view> lines = SplitLines(sContent);
  // The first line is a header and is never read.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const auto separator = line.find(';');
    // Exactly one semicolon is allowed: "str_ok;Yes" passes, "str_ok;Yes;No" is logged and
    // skipped, so a text cannot contain a semicolon.
    if (separator == std::string_view::npos || line.find(';', separator + 1) != std::string_view::npos) {
      engine::LogError("Language Manager : parsing a CSV file resulted in a parsing error with line '" +
                       std::string(line) + "'.");
      continue;
    }
    const std::string key(line.substr(0, separator));
    if (key.empty()) {
      engine::LogError("Language Manager : empty localization key found while parsing '" + std::string(line) + "'.");
      continue;
    }
    if (!key.starts_with("str_")) {
      engine::LogWarning("Not integrate yet");
      continue;
    }
    if (m_localizedTexts.contains(key)) {
      engine::LogWarning("Language manager : localization key '" + key + "' already registered.");
      continue;
    }
    // An empty text after the semicolon is stored too, and HasStringKey is then true for that key.
    m_localizedTexts.emplace(key, Unescape(line.substr(separator + 1)));
  }
}

bool qvLanguageManager::HasStringKey(const std::string& sKey) const { return m_localizedTexts.contains(sKey); }

// A missing key gives an empty text rather than a failure; HasStringKey asks without logging a
// warning.
std::string qvLanguageManager::GetString(const std::string& sKey) {
  if (const auto it = m_localizedTexts.find(sKey); it != m_localizedTexts.end()) return it->second;
  if (nLanguageCount() == 0) {
    // Nothing can ever be found: say so once rather than for every label.
    if (!m_bReportedNoLanguage)
      engine::LogWarning("Language manager : no language is available, every text is empty (first key '" + sKey +
                         "').");
    m_bReportedNoLanguage = true;
    return {};
  }
  engine::LogWarning("Language manager : key '" + sKey + "' not found for language '" +
                     currentLanguage()->m_sLanguageCulture + "'.");
  return {};
}

bool qvLanguageManager::HasResourceKey(const std::string& sKey) const { return m_localizedResources.contains(sKey); }

std::string qvLanguageManager::GetTime(std::uint32_t nTimeInSeconds, const std::vector<std::string>& sTimeUnitKeys,
                                       std::string_view sSeparator, std::string_view sNumbersFont) {
  const std::string open = sNumbersFont.empty() ? std::string() : "<font=\"" + std::string(sNumbersFont) + "\">";
  const std::string close = sNumbersFont.empty() ? std::string() : std::string("</font>");
  // When the key list is too short for a unit, its word is empty, while the number and separator
  // still appear.
  auto word = [&](TimeUnitTextId id) {
    const auto i = static_cast<std::size_t>(id);
    return i < sTimeUnitKeys.size() ? GetString(sTimeUnitKeys[i]) : std::string();
  };
  // The singular word goes with 0 and 1; the other rows only ever show 1 or more.
  auto unit = [&](std::uint32_t n, TimeUnitTextId plural, TimeUnitTextId singular) {
    return open + std::to_string(n) + close + std::string(sSeparator) + word(n <= 1 ? singular : plural);
  };
  // Each remainder removes the larger units first: 200000 seconds give d = 2, h = 7, m = 33, s =
  // 20. At most the largest unit and the one right below it are shown, here 2 days and 7 hours. A
  // zero in the second place is left out, so one day and 5 minutes shows only the day.
  const std::uint32_t d = nTimeInSeconds / 86400;
  const std::uint32_t h = nTimeInSeconds % 86400 / 3600;
  const std::uint32_t m = nTimeInSeconds % 3600 / 60;
  const std::uint32_t s = nTimeInSeconds % 60;
  using U = TimeUnitTextId;
  if (d >= 1) {
    const std::string days = unit(d, U::Days, U::Day);
    return h >= 1 ? days + " " + unit(h, U::Hours, U::Hour) : days;
  }
  if (h >= 1) {
    const std::string hours = unit(h, U::Hours, U::Hour);
    return m >= 1 ? hours + " " + unit(m, U::Minutes, U::Minute) : hours;
  }
  if (m >= 1) {
    const std::string minutes = unit(m, U::Minutes, U::Minute);
    return s >= 1 ? minutes + " " + unit(s, U::Seconds, U::Second) : minutes;
  }
  // Reached only below one minute; a time of 0 shows the number 0 with the singular word.
  return unit(s, U::Seconds, U::Second);
}
