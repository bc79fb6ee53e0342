/*
 * Drives toggles, toggle groups and input fields through the event system and checks which
 * callbacks fire, in what order and how often. Each fixture builds its widgets on the canvas and
 * appends every callback to a vector that the tests compare. Some input is sent straight through
 * the event system, while keyboard input is queued and takes effect when a frame is stepped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::GameObject;
using engine::ui::InputField;
using engine::ui::Toggle;
using engine::ui::ToggleGroup;

// Three tabs in one group, 200 wide and centred at x -300, 0 and 300, so they do not overlap. The
// pointers are borrowed from components on scene objects.
class TabsTest : public ui_test::UiTest {
 protected:
  TabsTest() {
    group = &Rect("Tabs", {0, 0}, {900, 100}).AddComponent<ToggleGroup>();
    for (int i = 0; i < 3; ++i) {
      const std::string name = "Tab" + std::to_string(i);
      Toggle& tab = Panel(name, {-300.0f + 300.0f * static_cast<float>(i), 0}, {200, 100}, &group->gameObject())
                        .AddComponent<Toggle>();
      tab.SetGroup(group);
      // The name is captured by value because it is a local of the loop body and the handler
      // outlives it.
      tab.onValueChanged().Add([this, name](bool on) { journal.push_back(name + (on ? " on" : " off")); });
      tabs.push_back(&tab);
    }
    Step();  // the group starts and turns its first tab on
    // Starting the group may already have called handlers, so the journal is emptied and each test
    // sees only what it causes itself.
    journal.clear();
  }

  ToggleGroup* group = nullptr;
  std::vector<Toggle*> tabs;
  std::vector<std::string> journal;
};

TEST_F(TabsTest, TheGroupTurnsTheOthersOffBeforeTheNewTabHearsOfIt) {
  EXPECT_TRUE(tabs[0]->isOn());
  ASSERT_TRUE(events().Press(*tabs[2]));
  // The order matters as much as the content: the old tab's handler has run before the new tab's
  // handler does.
  EXPECT_EQ(journal, (std::vector<std::string>{"Tab0 off", "Tab2 on"}));
  EXPECT_FALSE(tabs[0]->isOn());
  EXPECT_TRUE(tabs[2]->isOn());
}

TEST_F(TabsTest, TheCurrentTabStaysOnAndStillHearsATapOrASubmit) {
  // Tab screens show a tab from its handler and skip the one already shown; a tap or submit on
  // the current tab must therefore reach the handler, as on the engines the game was written for.
  ASSERT_TRUE(events().Press(*tabs[0]));
  EXPECT_TRUE(events().Submit(tabs[0]->gameObject()));
  // One entry for the press and one for the submit, with no "off" in between: the tab is announced
  // again without being toggled.
  EXPECT_EQ(journal, (std::vector<std::string>{"Tab0 on", "Tab0 on"}));
  EXPECT_TRUE(tabs[0]->isOn());
  EXPECT_EQ(group->ActiveToggles().size(), 1u);
}

TEST_F(TabsTest, ALockedTabRefusesTapsAndSubmits) {
  tabs[1]->SetInteractable(false);
  EXPECT_EQ(events().Press(*tabs[1]).status, engine::ui::TapResult::Status::NotInteractable);
  // The result of the submit is not looked at. The empty journal below shows that it had no
  // effect.
  events().Submit(tabs[1]->gameObject());
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(tabs[0]->isOn());
}

// The same press that only repeats "on" under the default rule turns the tab off here, and the
// group may end with no tab on.
TEST_F(TabsTest, ATabSwitchedOffWhenGroupAllowsIt) {
  group->SetAllowSwitchOff(true);
  ASSERT_TRUE(events().Press(*tabs[0]));
  EXPECT_EQ(journal, (std::vector<std::string>{"Tab0 off"}));
  EXPECT_FALSE(group->AnyTogglesOn());
}

// An input field on a panel, with its text and placeholder as children of the same size. Changes
// and ended edits are recorded separately, so a test can tell how often each callback ran.
class InputFieldTest : public ui_test::UiTest {
 protected:
  InputFieldTest() {
    GameObject& go = Panel("NameField", {0, 0}, {600, 100});
    field = &go.AddComponent<InputField>();
    label = &Rect("Text", {0, 0}, {600, 100}, &go).AddComponent<engine::ui::RichTextLabel>();
    // Both children cover the whole panel, so they give up pointers and leave presses to the panel
    // beneath.
    label->SetRaycastTarget(false);
    placeholder = &Rect("Placeholder", {0, 0}, {600, 100}, &go).AddComponent<engine::ui::Text>();
    placeholder->SetRaycastTarget(false);
    field->SetTextComponent(label);
    field->SetPlaceholder(placeholder);
    field->SetCharacterLimit(12);
    field->onValueChanged().Add([this](const std::string& s) { changes.push_back(s); });
    field->onEndEdit().Add([this](const std::string& s) { ended.push_back(s); });
  }

  InputField* field = nullptr;
  engine::ui::RichTextLabel* label = nullptr;
  engine::ui::Text* placeholder = nullptr;
  std::vector<std::string> changes, ended;
};

TEST_F(InputFieldTest, TypingFillsTheFieldUpToItsLimitAndEnterEndsTheEdit) {
  ASSERT_TRUE(events().TypeText(*field, "Élodie<b>the great"));
  // The six letters of the name, three for the tag and three for "the" use up the limit of 12, and
  // the rest is dropped.
  EXPECT_EQ(field->text(), "Élodie<b>the");  // 12 characters, the accented one counting once
  EXPECT_EQ(ended, (std::vector<std::string>{"Élodie<b>the"}));
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(label->displayedText(), "Élodie<b>the") << "typed markup is shown as typed";
  EXPECT_FALSE(placeholder->enabled());
}

TEST_F(InputFieldTest, KeyboardInputReachesOnlyTheFocusedFieldFrameByFrame) {
  auto& input = engine::Input::Current();
  // Typed while no field has the focus. The step uses this input up, so it must not turn up later,
  // once the field is focused.
  input.TypeText("ignored");
  Step();
  EXPECT_EQ(field->text(), "");
  ASSERT_TRUE(events().Press(*field));
  EXPECT_TRUE(field->isFocused());
  input.TypeText("Bob");
  // Text and key arrive in the same frame, and the text is applied first: "Bob" is announced, then
  // "Bo".
  input.KeyDown(engine::KeyCode::Backspace);
  Step();
  EXPECT_EQ(field->text(), "Bo");
  input.KeyUp(engine::KeyCode::Backspace);
  input.KeyDown(engine::KeyCode::Return);
  // Return is still down in the second frame, yet the edit must end only once.
  Step(2);
  EXPECT_EQ(ended, (std::vector<std::string>{"Bo"}));
  EXPECT_EQ(changes, (std::vector<std::string>{"Bob", "Bo"}));
}

TEST_F(InputFieldTest, TappingElsewhereOrHidingTheFieldEndsTheEdit) {
  ASSERT_TRUE(events().Press(*field));
  // The field reaches from y -50 to 50, so a tap at y 800 is on the canvas but well outside it.
  events().Tap(Screen({0, 800}));
  EXPECT_EQ(ended.size(), 1u);
  ASSERT_TRUE(events().Press(*field));
  field->gameObject().SetActive(false);
  EXPECT_EQ(ended.size(), 2u);
  EXPECT_EQ(events().focusedInputField(), nullptr);
}

TEST_F(InputFieldTest, SettingTheTextFromCodeAnnouncesIt) {
  field->SetText("Friend code 123456789");
  // The limit applies to text set from code too, and the callback receives the shortened text:
  // "Friend code " with its final space is exactly 12 characters.
  EXPECT_EQ(changes, (std::vector<std::string>{"Friend code "}));
  field->SetTextWithoutNotify("");
  EXPECT_EQ(changes.size(), 1u);
  // Clearing the text without a callback must still bring the placeholder back.
  EXPECT_TRUE(placeholder->enabled());
}

}  // namespace
