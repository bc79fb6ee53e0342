/*
 * Pins down how the language manager reads its files, chooses a language and answers lookups, and
 * what the country table returns. The manager tests write "Texts/Langs.txt" before they first ask
 * for the instance, because the list of languages is taken from it; text files are then registered
 * per language and load at once when that language is current. Results are checked through
 * lookups, the change event and counted log messages. Tests that need a second language list
 * destroy the instance so that the next request builds a new one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/localisation/LanguageFixture.h"
#include "toolkit/localisation/qvCountryCode.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using engine::LogType;

class qvLanguageManagerTest : public localisation_test::LanguageTest {
 protected:
  std::shared_ptr<qvLanguageManager> Manager() { return qvLanguageManager::instance(); }
  // Registers "Texts/<code>/Texts" for every available language, as start-up does.
  void RegisterAll(qvLanguageManager& manager) {
    for (int i = 0; i < manager.nLanguageCount(); ++i)
      manager.AddTextFile(manager.Item(i)->m_sLanguageCulture, manager.Item(i)->m_sLanguageCulture, "Texts");
  }
};

TEST_F(qvLanguageManagerTest, TextLinesAreReadAndMalformedOnesSkippedWithTheirMessage) {
  Write("Texts/Langs.txt", "en-US\n");
  // The first line is a header and is skipped: read as an entry, "Key" would raise the "Not
  // integrate yet" count below from 1 to 2, as "label" does. The doubled backslash puts a
  // backslash and an "n" in the file, which the manager turns into a line break.
  Write("Texts/en-US/Texts.csv",
        "Key;English\r\n"
        "str_a;Hello\\nWorld\r\n"
        "str_b;one;two\r\n"
        "label;Not a key\r\n"
        ";no key\r\n"
        "str_a;second text\r\n"
        "str_c\r\n"
        "\r\n"
        "str_d;\r\n"
        "str_e; spaced  \r\n");
  auto manager = Manager();
  RegisterAll(*manager);
  struct Case {
    const char* key;
    bool present;
    std::string text;
  };
  // "str_d" and "str_c" both give an empty text, so presence is checked separately: "str_d;" has a
  // separator and is an entry with an empty value, while "str_c" has none and is refused. The
  // repeated "str_a" keeps its first text, and the spaces around "spaced" survive.
  const std::vector<Case> cases = {
      {"str_a", true, "Hello\nWorld"},
      {"str_b", false, ""},
      {"label", false, ""},
      {"str_c", false, ""},
      {"str_d", true, ""},
      {"str_e", true, " spaced  "},
      {"Key", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(manager->HasStringKey(c.key), c.present) << c.key;
    EXPECT_EQ(manager->GetString(c.key), c.text) << c.key;
  }
  EXPECT_EQ(CountLogged(LogType::Error, "parsing error with line 'str_b;one;two'"), 1u);
  EXPECT_EQ(CountLogged(LogType::Error, "parsing error with line 'str_c'"), 1u);
  EXPECT_EQ(CountLogged(LogType::Error, "empty localization key found while parsing ';no key'"), 1u);
  EXPECT_EQ(CountLogged(LogType::Warning, "Not integrate yet"), 1u);
  EXPECT_EQ(CountLogged(LogType::Warning, "localization key 'str_a' already registered"), 1u);
  EXPECT_EQ(CountLogged(LogType::Error, "parsing error"), 2u) << "an empty CR LF line is no error";
  // The loop asks for "str_b" with both HasStringKey and GetString, yet a single warning is
  // expected.
  EXPECT_EQ(CountLogged(LogType::Warning, "key 'str_b' not found for language 'en-US'"), 1u);
}

TEST_F(qvLanguageManagerTest, TheLanguageListAndTheDefaultLanguage) {
  struct Case {
    const char* langs;
    engine::DeviceLanguage device;
    std::vector<std::string> available;
    int defaultIndex;
  };
  // Unknown codes such as "xx-XX" are dropped, so indices count accepted languages only. A German
  // device finds no German in the first list and gets en-US at index 1; a Japanese device with
  // only es-ES gets index 0. The third list also covers a byte order mark, a blank line and a last
  // line without a line end.
  const std::vector<Case> cases = {
      {"fr-FR\nen-US\nxx-XX\n", engine::DeviceLanguage::German, {"fr-FR", "en-US"}, 1},
      {"fr-FR\r\nen-US\r\nxx-XX\r\n", engine::DeviceLanguage::French, {"fr-FR", "en-US"}, 0},
      {"\xEF\xBB\xBF"
       "de-DE\n\nit-IT",
       engine::DeviceLanguage::Italian,
       {"de-DE", "it-IT"},
       1},
      {"pt-BR\npt-PT\n", engine::DeviceLanguage::Portuguese, {"pt-BR", "pt-PT"}, 0},
      {"es-ES\n", engine::DeviceLanguage::Japanese, {"es-ES"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.langs);
    Write("Texts/Langs.txt", c.langs);
    device().application().SetSystemLanguage(c.device);
    // The file and the device language are set beforehand; dropping the old instance makes the
    // next one read this case's list.
    qvLanguageManager::DestroyInstance();
    auto manager = Manager();
    std::vector<std::string> available;
    for (int i = 0; i < manager->nLanguageCount(); ++i) available.push_back(manager->Item(i)->m_sLanguageCulture);
    EXPECT_EQ(available, c.available);
    int raised = 0;
    manager->m_onLanguageChangedEvent.Add([&] { ++raised; });
    manager->SetDefaultLanguage();
    EXPECT_EQ(manager->nCurrentLanguageIndex(), c.defaultIndex);
    // A new manager starts at index 0, so the event is raised only for the cases whose default is
    // index 1.
    EXPECT_EQ(raised, c.defaultIndex == 0 ? 0 : 1) << "selecting the language already current does nothing";
  }
}

TEST_F(qvLanguageManagerTest, SwitchingReplacesTheTableAndTellsSubscribers) {
  Write("Texts/Langs.txt", "fr-FR\nen-US\n");
  Write("Texts/fr-FR/Texts.csv", "h\nstr_hello;Bonjour\nstr_only_fr;oui\n");
  Write("Texts/en-US/Texts.csv", "h\nstr_hello;Hello\n");
  auto manager = Manager();
  RegisterAll(*manager);
  EXPECT_EQ(manager->GetString("str_hello"), "Bonjour") << "files of the current language load as they are registered";
  std::vector<std::string> seen;
  // The handler looks up a text while the event is being raised, so the new table must already be
  // in place by then; otherwise it would record the previous language's text.
  const auto token = manager->m_onLanguageChangedEvent.Add([&] { seen.push_back(manager->GetString("str_hello")); });

  manager->SetLanguage(std::string_view("en-US"));
  // The French table is replaced, not merged: a key that only French has disappears instead of
  // serving as a fallback.
  EXPECT_FALSE(manager->HasStringKey("str_only_fr"));
  manager->SetLanguageToNextAvailable();  // wraps to 0
  manager->SetLanguageToPreviousAvailable();
  manager->SetLanguage(engine::DeviceLanguage::French);
  manager->SetLanguage(std::string_view("zz-ZZ"));  // unknown: the default (the device is English)
  manager->ReloadTexts();
  // Six calls give six events. From index 1, next wraps to 0 (Bonjour) and previous wraps back to
  // 1 (Hello); then come French, the English default for "zz-ZZ", and the reload, which raises the
  // event although the language stays the same.
  EXPECT_EQ(seen, (std::vector<std::string>{"Hello", "Bonjour", "Hello", "Bonjour", "Hello", "Hello"}));
  manager->m_onLanguageChangedEvent.Remove(token);
  manager->SetLanguage(7);
  EXPECT_EQ(manager->nCurrentLanguageIndex(), 1) << "an index outside the list is refused";
  EXPECT_EQ(CountLogged(LogType::Error, "no language at index 7"), 1u);
  EXPECT_EQ(seen.size(), 6u);
}

TEST_F(qvLanguageManagerTest, RegistrationMistakesAreReportedAndChangeNothing) {
  Write("Texts/Langs.txt", "en-US\nfr-FR\n");
  Write("Texts/en-US/Texts.csv", "h\nstr_a;A\n");
  auto manager = Manager();
  manager->AddTextFile("de-DE", "de-DE", "Texts");
  EXPECT_EQ(CountLogged(LogType::Error,
                        "language code 'de-DE' is not an available language code.\nThis error happened while "
                        "registering file at path 'Texts'."),
            1u);
  manager->AddTextFile("en-US", "en-US", "Texts");
  manager->AddTextFile("en-US", "en-US", "Texts");
  // Reading the file a second time would have found "str_a" already in the table and logged this
  // warning.
  EXPECT_EQ(CountLogged(LogType::Warning, "already registered"), 0u) << "a second registration is ignored";
  // en-US is the current language, so the file is looked for during registration and its absence
  // is reported right away.
  manager->AddTextFile("en-US", "en-US", "Missing");
  EXPECT_EQ(CountLogged(LogType::Error, "Resource not found at path 'Missing' in the asset array 'en-US'"), 1u);
  manager->AddTextFile("en-US", "..", "Texts");  // a path that would leave the resources
  EXPECT_EQ(CountLogged(LogType::Error, "Resource not found at path 'Texts' in the asset array '..'"), 1u);
  EXPECT_EQ(manager->GetString("str_a"), "A");
  // Text keys and resource keys are looked up separately; a loaded text does not count as a
  // resource.
  EXPECT_FALSE(manager->HasResourceKey("str_a"));
}

TEST_F(qvLanguageManagerTest, WithoutAnyLanguageTextsAreEmptyAndSaidSoOnce) {
  struct Case {
    const char* name;
    bool writeLangs;
    const char* langs;
  };
  // The case without a file has to come first, since the folder is shared by both passes and a
  // written Langs file would still be there.
  for (const Case& c : {Case{"no Langs file", false, ""}, Case{"no known code", true, "xx-XX\nEnglish\n"}}) {
    SCOPED_TRACE(c.name);
    if (c.writeLangs) Write("Texts/Langs.txt", c.langs);
    // Both cases count messages from zero; without this the second would also see the errors and
    // warnings of the first.
    device().log().ClearHistory();
    qvLanguageManager::DestroyInstance();
    auto manager = Manager();
    EXPECT_EQ(manager->nLanguageCount(), 0);
    EXPECT_EQ(manager->currentLanguage(), nullptr);
    EXPECT_EQ(CountLogged(LogType::Error, "the file 'Langs' has not been found"), c.writeLangs ? 0u : 1u);
    EXPECT_EQ(manager->GetString("str_a"), "");
    EXPECT_EQ(manager->GetString("str_b"), "");
    // Two lookups, one warning: it is given once per manager instance, not once per key.
    EXPECT_EQ(CountLogged(LogType::Warning, "no language is available"), 1u);
    // With an empty list there is nothing to wrap around to; these calls must leave the index at
    // 0.
    manager->SetLanguageToNextAvailable();
    manager->SetLanguageToPreviousAvailable();
    manager->SetDefaultLanguage();
    EXPECT_EQ(manager->nCurrentLanguageIndex(), 0);
  }
}

TEST_F(qvLanguageManagerTest, DurationsInAtMostTwoUnits) {
  Write("Texts/Langs.txt", "en-US\n");
  Write("Texts/en-US/Texts.csv",
        "h\nstr_t_days;days\nstr_t_day;day\nstr_t_hours;hours\nstr_t_hour;hour\nstr_t_minutes;minutes\n"
        "str_t_minute;minute\nstr_t_seconds;seconds\nstr_t_second;second\n");
  auto manager = Manager();
  RegisterAll(*manager);
  // The order matters to GetTime: days, hours, minutes, seconds, each with the plural before the
  // singular.
  const std::vector<std::string> keys = {"str_t_days",    "str_t_day",    "str_t_hours",   "str_t_hour",
                                         "str_t_minutes", "str_t_minute", "str_t_seconds", "str_t_second"};
  struct Case {
    std::uint32_t seconds;
    const char* text;
  };
  // The largest non-zero unit comes first, followed at most by the next smaller one. 3725 is 1
  // hour, 2 minutes and 5 seconds, and the seconds are dropped. 172859 is 2 days and 59 seconds;
  // the hours are zero, so nothing follows the days. Zero takes the singular word.
  const std::vector<Case> cases = {
      {3725, "1 hour 2 minutes"},
      {86400, "1 day"},
      {0, "0 second"},
      {1, "1 second"},
      {59, "59 seconds"},
      {60, "1 minute"},
      {61, "1 minute 1 second"},
      {3600, "1 hour"},
      {7260, "2 hours 1 minute"},
      {90061, "1 day 1 hour"},
      {180000, "2 days 2 hours"},
      {172859, "2 days"},
  };
  for (const Case& c : cases) EXPECT_EQ(manager->GetTime(c.seconds, keys, " ", ""), c.text) << c.seconds;
  // The third argument goes between a number and its word, while the units stay separated by a
  // space. A font name wraps each number in a tag; an empty one leaves the tags out.
  EXPECT_EQ(manager->GetTime(3725, keys, "", "Num"), "<font=\"Num\">1</font>hour <font=\"Num\">2</font>minutes");
  EXPECT_EQ(manager->GetTime(5, {}, "x", ""), "5x") << "missing unit keys give empty words";
}

TEST(qvCountryCodeTest, TheTableAndItsLookups) {
  EXPECT_EQ(qvCountryCode::GetAllCountries().size(), 23u);
  // Both pt-PT and pt-BR are in the table, so a lookup by "pt" or by device language has to settle
  // on one; Brazilian is reached through its full culture code.
  EXPECT_EQ(qvCountryCode::GetqvCountryFromISO6391("pt")->m_sLanguageCulture, "pt-PT");
  EXPECT_EQ(qvCountryCode::GetqvCountry(engine::DeviceLanguage::Portuguese)->m_sLanguageCulture, "pt-PT");
  EXPECT_EQ(qvCountryCode::GetqvCountry(std::string_view("pt-BR"))->m_sEnglishLanguageName, "Brazilian");
  EXPECT_EQ(qvCountryCode::GetqvCountry(std::string_view("FR-fr")), nullptr) << "culture codes are case-sensitive";
  EXPECT_EQ(qvCountryCode::GetSystemLanguage("el-GR"), engine::DeviceLanguage::Greek);
  EXPECT_EQ(qvCountryCode::GetSystemLanguageFromISO6391("xx"), engine::DeviceLanguage::Unknown);
  // A language without a table entry gives an empty culture, not an error.
  EXPECT_EQ(qvCountryCode::GetLanguageCulture(engine::DeviceLanguage::Afrikaans), "");
  EXPECT_EQ(qvCountryCode::GetLanguageISO6391(engine::DeviceLanguage::Norwegian), "nn");
  EXPECT_FALSE(qvCountryCode::IsLatinLanguage(engine::DeviceLanguage::Russian));
  EXPECT_TRUE(qvCountryCode::IsLatinLanguage(engine::DeviceLanguage::Unknown));
  // substr counts bytes, so this expects the name to start with a one-byte Latin "P"; a Cyrillic
  // letter takes two bytes in UTF-8.
  EXPECT_EQ(qvCountryCode::GetqvCountry(std::string_view("ru-RU"))->m_sNativeLanguageName.substr(0, 1), "P");
  std::vector<std::string> fonts;
  for (const qvCountry& c : qvCountryCode::GetFontCountries()) fonts.push_back(c.m_sLanguageCulture);
  // The order is checked too: one "Latin" entry stands for the languages in Latin script, followed
  // by those that need a font of their own.
  EXPECT_EQ(fonts, (std::vector<std::string>{"Latin", "ja-JP", "ko-KR", "ru-RU", "zh-CN", "el-GR"}));
}

}  // namespace
