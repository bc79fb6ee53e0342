/*
 * Checks that text and image components follow the language manager through their whole life:
 * waking, starting, being hidden and shown, and being destroyed. Each test has English and French
 * files ready, and most call StartUp before building labels so that texts are loaded when a label
 * wakes. Language switches then reach the components through the manager's change event, and
 * results are read from the UI element, the update callback or the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/toolkit/localisation/LanguageFixture.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/localisation/qvLocalizedImage.h"
#include "toolkit/localisation/qvLocalizedText.h"
#include "toolkit/localisation/qvLocalizedTextMP.h"

namespace {

using engine::GameObject;
using engine::LogType;
using engine::ui::RichTextLabel;
using engine::ui::Text;

class qvLocalizedTextTest : public localisation_test::LanguageTest {
 protected:
  // Only files are written here, no manager is created, so a test can still wake a label before
  // any text is loaded.
  qvLocalizedTextTest() {
    Write("Texts/Langs.txt", "en-US\nfr-FR\n");
    Write("Texts/en-US/Texts.csv", "h\nstr_play;Play\nstr_title;The élite\n");
    Write("Texts/fr-FR/Texts.csv", "h\nstr_play;Jouer\nstr_title;L'élite\n");
  }

  // What start-up does: one text file per language, then the default language (English here).
  std::shared_ptr<qvLanguageManager> StartUp() {
    auto manager = qvLanguageManager::instance();
    manager->AddTextFile("en-US", "en-US", "Texts");
    manager->AddTextFile("fr-FR", "fr-FR", "Texts");
    manager->SetDefaultLanguage();
    return manager;
  }

  // A label built as a template would build it: the values set before the object wakes.
  template <class Localized, class Element>
  Element& Label(const std::string& key, bool upper = false, const std::string& current = "placeholder") {
    GameObject& go = device().scene().CreateObject("Label" + std::to_string(m_nLabels++));
    // An active object would wake the component as soon as it is added, before its key and
    // capitals flag are set.
    go.SetActive(false);
    go.AddComponent<Element>().SetText(current);
    Localized& localized = go.AddComponent<Localized>();
    localized.m_sTextID = key;
    localized.m_bForceUpperCase = upper;
    go.SetActive(true);
    return *go.GetComponent<Element>();
  }

 private:
  int m_nLabels = 0;
};

TEST_F(qvLocalizedTextTest, ASwitchRefreshesEveryLiveLabelOfBothKinds) {
  auto manager = StartUp();
  Text& plain = Label<qvLocalizedText, Text>("str_play");
  RichTextLabel& rich = Label<qvLocalizedTextMP, RichTextLabel>("str_title", true);
  RichTextLabel& gone = Label<qvLocalizedTextMP, RichTextLabel>("str_play");
  Text& keyless = Label<qvLocalizedText, Text>("", true, "score: élan");
  EXPECT_EQ(plain.text(), "Play");
  // Capitals must also work beyond ASCII: "é" becomes "É".
  EXPECT_EQ(rich.text(), "THE ÉLITE");
  EXPECT_EQ(keyless.text(), "SCORE: ÉLAN") << "a label without key keeps its text, in capitals when forced";
  // The count is compared with itself before and after, so the test does not depend on how many
  // subscribers there are in total.
  const std::size_t subscribers = manager->m_onLanguageChangedEvent.Count();
  device().scene().DestroyImmediate(gone.gameObject());
  EXPECT_EQ(manager->m_onLanguageChangedEvent.Count(), subscribers - 1) << "a destroyed label leaves the event";
  // The start-up state adds and removes its own handler; nobody else's goes with it.
  const auto token = manager->m_onLanguageChangedEvent.Add([] {});
  manager->m_onLanguageChangedEvent.Remove(token);

  manager->SetLanguage(std::string_view("fr-FR"));

  EXPECT_EQ(plain.text(), "Jouer");
  EXPECT_EQ(rich.text(), "L'ÉLITE");
  EXPECT_EQ(keyless.text(), "SCORE: ÉLAN");
}

TEST_F(qvLocalizedTextTest, LabelsWokenBeforeTheTextsCatchUpWhenTheyStartOrAreShownAgain) {
  Text& early = Label<qvLocalizedText, Text>("str_play");
  EXPECT_EQ(early.text(), "") << "woken before any text was loaded";
  EXPECT_EQ(CountLogged(LogType::Warning, "key 'str_play' not found"), 1u);
  auto manager = qvLanguageManager::instance();
  manager->AddTextFile("en-US", "en-US", "Texts");  // loads at once, raises nothing
  // Registering a file raises no change event, so the label learns of the new text only when this
  // frame starts it.
  Step();
  EXPECT_EQ(early.text(), "Play") << "refreshed when it starts";

  Write("Texts/en-US/Late.csv", "h\nstr_late;Later\n");
  // The key is unknown at this point, so the label wakes with an empty text. It is hidden while
  // the file is registered, and no frame runs afterwards, so showing it again is what brings the
  // refresh.
  Text& hidden = Label<qvLocalizedText, Text>("str_late");
  hidden.gameObject().SetActive(false);
  manager->AddTextFile("en-US", "en-US", "Late");
  EXPECT_EQ(hidden.text(), "");
  hidden.gameObject().SetActive(true);
  EXPECT_EQ(hidden.text(), "Later") << "refreshed when shown again";
}

TEST_F(qvLocalizedTextTest, SetTextAndSetTextId) {
  auto manager = StartUp();
  Text& label = Label<qvLocalizedText, Text>("str_play");
  auto& localized = *label.gameObject().GetComponent<qvLocalizedText>();
  std::vector<std::string> updates;
  // Set after the label woke, so the first refresh is not recorded.
  localized.m_onTranslationUpdatedCbk = [&](const std::string& s) { updates.push_back(s); };

  localized.SetTextId("str_play");
  EXPECT_TRUE(updates.empty()) << "the key already set: not even a refresh";
  localized.SetText("Bob's house");
  manager->SetLanguage(std::string_view("fr-FR"));
  EXPECT_EQ(label.text(), "Bob's house") << "a given text drops the key";
  EXPECT_FALSE(localized.hasLocalizationKey());
  // Giving the same text again still calls back, unlike setting the same key again.
  localized.SetText("Bob's house");
  localized.SetTextId("str_title");
  EXPECT_EQ(label.text(), "L'élite");
  localized.SetTextId("");
  EXPECT_EQ(label.text(), "");
  // Four entries: the two SetText calls, the French title and the emptied key. The language switch
  // in between adds none, because the label had no key then.
  EXPECT_EQ(updates, (std::vector<std::string>{"Bob's house", "Bob's house", "L'élite", ""}));
}

TEST_F(qvLocalizedTextTest, DestroyingALabelAfterTheManagerCreatesNoNewOne) {
  StartUp();
  Text& label = Label<qvLocalizedText, Text>("str_play");
  // StartUp's return value was not kept, so the test itself holds no reference to the manager.
  // When the label is destroyed it has to leave the change event without asking for the instance,
  // which would create a new manager.
  qvLanguageManager::DestroyInstance();
  device().scene().DestroyImmediate(label.gameObject());
  EXPECT_FALSE(qvLanguageManager::IsInstanceValid());
}

TEST_F(qvLocalizedTextTest, ImagesShowTheSpriteTheyAreGiven) {
  auto manager = StartUp();
  GameObject& go = device().scene().CreateObject("Flag");
  auto& image = go.AddComponent<engine::ui::Image>();
  const auto flag = engine::ui::Sprite::Create("Flags/en", 64, 32);
  image.SetSprite(flag);
  auto& localized = go.AddComponent<qvLocalizedImage>();
  // The component takes over the sprite already on the image, so the image has to be given its
  // sprite first.
  EXPECT_EQ(localized.sprite(), flag);
  int refreshes = 0;
  localized.m_onTranslationUpdatedCbk = [&](const qvLocalizedImageBase::Sprite&) { ++refreshes; };
  manager->SetLanguage(std::string_view("fr-FR"));
  // A switch calls back once even though this image has no key.
  EXPECT_EQ(refreshes, 1);
  localized.SetLocalizationId("img_flag");
  EXPECT_EQ(CountLogged(LogType::Warning, "not integrated yet"), 1u);
  EXPECT_EQ(image.sprite(), nullptr) << "image keys are not resolved";
  const auto other = engine::ui::Sprite::Create("Flags/fr", 64, 32);
  // Like SetText on a label, a sprite given directly drops the key set above.
  localized.SetSprite(other);
  EXPECT_EQ(image.sprite(), other);
  EXPECT_FALSE(localized.hasLocalizationKey());
}

}  // namespace
