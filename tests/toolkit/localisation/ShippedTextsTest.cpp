/*
 * Checks the language files that ship with the toolkit, writing none of its own. The test
 * registers a text file for each listed language, switches through them by index and looks up the
 * keys, then requires a log without errors or warnings from the whole run.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/Log.h"
#include "tests/testing/Testing.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

class ShippedTextsTest : public testing_support::DeviceTest {};

// Every shipped language loads without a message and has the keys the toolkit itself uses.
TEST_F(ShippedTextsTest, EveryShippedLanguageLoadsCleanlyWithTheToolkitKeys) {
  auto manager = qvLanguageManager::instance();
  ASSERT_GE(manager->nLanguageCount(), 2);
  std::set<std::string> codes;
  for (int i = 0; i < manager->nLanguageCount(); ++i) {
    const std::string code = manager->Item(i)->m_sLanguageCulture;
    codes.insert(code);
    manager->AddTextFile(code, code, "Texts");
  }
  EXPECT_TRUE(codes.contains("en-US") && codes.contains("fr-FR"));
  const std::vector<std::string> keys = {"str_date_letter_day", "str_date_letter_hours", "str_date_letter_minute",
                                         "str_date_letter_second"};
  for (int i = 0; i < manager->nLanguageCount(); ++i) {
    manager->SetAndLoadLanguage(i);
    // A missing key also gives an empty string, so this catches absent keys as well as keys
    // without a text.
    for (const std::string& key : keys) EXPECT_FALSE(manager->GetString(key).empty()) << key << " in " << i;
  }
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
  EXPECT_EQ(CountLogged(engine::LogType::Warning), 0u);
}

}  // namespace
