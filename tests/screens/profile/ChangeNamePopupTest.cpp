/*
 * Checks the rename popup reached from the profile: which names it accepts, what a rename costs
 * and how the replies of the backend are handled. The tests give gems, open the profile, press its
 * rename button, type a name and press the valid button, then step a frame and answer the request
 * by hand. Gems, player name, waiting mask and popup are read after the reply. The tutorial's name
 * bubble is held to the same rule for names.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/backend/NetworkBDDManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "screens/popups/InfoPopup.h"
#include "screens/profile/ChangeNamePopup.h"
#include "screens/tutorial/FTUEPopupHud.h"
#include "tests/screens/profile/ProfilScreenFixture.h"

namespace {

using Error = NetworkBDDManager::RequestError;

class ChangeNamePopupTest : public profil_testing::ProfilScreenTest {
 protected:
  // The profile open and the rename shown, with the player able to pay.
  ChangeNamePopup* OpenRename(int nGems = 250) {
    // The gems are given before the button is pressed, because that press is where too small an
    // amount is turned away.
    GiveGems(nGems);
    ProfilPopup* popup = Open();
    if (popup == nullptr) return nullptr;
    FinishAnimations();
    if (!Press(popup->changeNameBtn())) return nullptr;
    // Returned even if the profile refused to show it: with 99 gems the pointer is valid but its
    // object inactive. Null means that the profile did not open or its button could not be
    // pressed.
    return popup->changeNamePopup();
  }
  void Type(ChangeNamePopup& rename, const std::string& sName) { rename.nameInput()->SetText(sName); }
  // Empty when the info popup is missing or hidden, so comparing it with a message also proves
  // that the popup is shown.
  std::string InfoText() {
    engine::GameObject* info = Hud().GetNoMainPlacePopupObject(NoMainPlacePopup::InfoPopup);
    return info != nullptr && info->activeSelf() ? info->GetComponent<InfoPopup>()->infoText()->text() : "";
  }
};

// The length is counted in 16-bit units: an accented letter is one, an emoji two, whatever
// their UTF-8 bytes.
TEST_F(ChangeNamePopupTest, ANewNameOfMoreThanTwoSixteenBitUnitsIsAccepted) {
  // The current name is refused whatever its length. The letter after the emoji stands in a
  // literal of its own, because a hexadecimal escape would otherwise take the a as one more digit.
  struct Case {
    const char* sName;
    bool bAccepted;
  } cases[] = {
      {"Robin", false},  // the current name
      {"Al", false},
      {"Ali", true},
      {"\xC3\x89l", false},                 // "Él": 3 bytes, 2 units
      {"\xC3\x89la", true},                 // "Éla"
      {"\xE6\x97\xA5\xE6\x9C\xAC", false},  // two CJK characters: 6 bytes, 2 units
      {"\xF0\x9F\x98\x80", false},          // one emoji: 4 bytes, 2 units
      {"\xF0\x9F\x98\x80"
       "a",
       true},  // an emoji and a letter: 3 units
      {"", false},
  };
  ChangeNamePopup* rename = OpenRename();
  ASSERT_NE(rename, nullptr);
  EXPECT_TRUE(rename->gameObject().activeSelf());
  EXPECT_EQ(rename->nameInput()->text(), "Robin");
  EXPECT_FALSE(rename->validButton()->interactable()) << "nothing typed yet";
  EXPECT_EQ(rename->buttonText()->text(), "Rename 100<sprite=1>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sName);
    // The rule and the button are held to the same expected value, so the popup cannot drift away
    // from IsAcceptableName.
    EXPECT_EQ(ChangeNamePopup::IsAcceptableName(c.sName, "Robin"), c.bAccepted);
    Type(*rename, c.sName);
    EXPECT_EQ(rename->validButton()->interactable(), c.bAccepted);
  }
}

// The first name of the tutorial and the rename count a name alike.
TEST_F(ChangeNamePopupTest, TheTutorialsFirstNameCountsTheSameUnitsAsTheRename) {
  // The name is emptied to match the tutorial, where the player has none yet; the rule below is
  // likewise asked with an empty current name.
  Player().SetName("");
  TutorialManager::TutorialData step;
  step.m_sPopupTxt = "str_tuto_000";
  step.m_endTutorialType = TutorialManager::endTutorialType::tutoValidation;
  // Together with the validation end type, this action makes the step one that asks for a name, so
  // the bubble's input and button can be used.
  step.m_validationAction = TutorialManager::validationAction::nameEnter;
  Hud().ShowFTUEPopup(step, {0, 0, 0}, {}, [] {});
  auto* bubble = dynamic_cast<FTUEPopupHud*>(Hud().ftuePopupHud());
  ASSERT_NE(bubble, nullptr);
  for (const char* sName : {"Al", "Ali", "\xC3\x89l", "\xC3\x89la", "\xF0\x9F\x98\x80",
                            "\xF0\x9F\x98\x80"
                            "a"}) {
    SCOPED_TRACE(sName);
    bubble->nameInput()->SetText(sName);
    // The expected value comes from the rename's own rule and not from a table, so a change to one
    // side alone fails here.
    EXPECT_EQ(bubble->validButton()->interactable(), ChangeNamePopup::IsAcceptableName(sName, ""));
  }
}

TEST_F(ChangeNamePopupTest, ARenameTheBackendAcceptsCostsAHundredGemsAtOnceAndRenamesTheHouse) {
  ChangeNamePopup* rename = OpenRename(250);
  ASSERT_NE(rename, nullptr);
  Type(*rename, "Marian");
  const std::size_t nPosts = PostedMethods().size();
  ASSERT_TRUE(Press(rename->validButton()));
  // Checked before the frame that sends the request: the mask and the disabled button must already
  // prevent a second press.
  EXPECT_TRUE(Hud().IsWaitingMaskShown());
  EXPECT_FALSE(rename->validButton()->interactable()) << "one request at a time";
  Step();
  ASSERT_EQ(PostedMethods(nPosts), std::vector<std::string>{"user.changeName"});
  EXPECT_EQ(PostedParam(nPosts, "sName"), "Marian");
  Reply("user.changeName", static_cast<int>(Error::None), R"({"sPlayerName":"Marian"})");
  EXPECT_FALSE(Hud().IsWaitingMaskShown());
  EXPECT_FALSE(rename->gameObject().activeSelf());
  // 250 gems less the price of 100 leaves 150.
  EXPECT_EQ(Gems(), 150) << "the device's copy of the price, without waiting for another reply";
  // The same single request as before the reply, so accepting the name has not caused another one.
  EXPECT_EQ(PostedMethods(nPosts), std::vector<std::string>{"user.changeName"});
  EXPECT_EQ(Player().playerName(), "Marian");
  EXPECT_EQ(Hud().GetPopup<ProfilPopup>(IMainPlaceMenu::placeBatiment::home)->playerNameText()->displayedText(),
            "Marian's house");
}

TEST_F(ChangeNamePopupTest, ALackOfGemsHidesThePopupAndKeepsTheBackendsInventory) {
  // The device believes that 120 gems cover the price of 100, so the request goes out and it is
  // the backend that refuses.
  ChangeNamePopup* rename = OpenRename(120);
  ASSERT_NE(rename, nullptr);
  Type(*rename, "Marian");
  ASSERT_TRUE(Press(rename->validButton()));
  Step();
  Reply("user.changeName", static_cast<int>(Error::LackCurrency), R"({"sInventory":"1:0_40|1_50"})");
  EXPECT_FALSE(Hud().IsWaitingMaskShown());
  EXPECT_FALSE(rename->gameObject().activeSelf());
  // The amount from the reply wins: neither the 120 held before nor the 20 left after paying.
  EXPECT_EQ(Gems(), 40);
  EXPECT_EQ(Player().playerName(), "Robin");
  EXPECT_EQ(InfoText(), qvLanguageManager::instance()->GetString("str_shop_nogems"));
}

// Any other refusal must not leave the waiting mask over the screen: the field comes back.
TEST_F(ChangeNamePopupTest, AnyOtherRefusalTakesTheMaskAwayAndGivesTheFieldBack) {
  for (Error eError : {Error::OperationDenied}) {
    SCOPED_TRACE(static_cast<int>(eError));
    ChangeNamePopup* rename = OpenRename(200);
    ASSERT_NE(rename, nullptr);
    Type(*rename, "Marian");
    ASSERT_TRUE(Press(rename->validButton()));
    Step();
    Reply("user.changeName", static_cast<int>(eError));
    EXPECT_FALSE(Hud().IsWaitingMaskShown());
    EXPECT_TRUE(rename->gameObject().activeSelf());
    EXPECT_TRUE(rename->nameInput()->interactable());
    // The typed name is kept, so the player can press again without entering it a second time.
    EXPECT_EQ(rename->nameInput()->text(), "Marian");
    EXPECT_TRUE(rename->validButton()->interactable());
    EXPECT_EQ(Player().playerName(), "Robin");
    // Closes the rename, then the profile beneath it, so that another error added to the list
    // could start from a closed screen.
    rename->OnClose();
    Hud().GetPopup<ProfilPopup>(IMainPlaceMenu::placeBatiment::home)->ClosePopup();
    ASSERT_TRUE(FinishAnimations());
  }
}

TEST_F(ChangeNamePopupTest, WithoutAHundredGemsTheRenameIsNotShown) {
  // One gem below the price, the largest amount that must still be refused.
  ChangeNamePopup* rename = OpenRename(99);
  ASSERT_NE(rename, nullptr);
  EXPECT_FALSE(rename->gameObject().activeSelf());
  EXPECT_EQ(InfoText(), qvLanguageManager::instance()->GetString("str_shop_nogems"));
}

TEST_F(ChangeNamePopupTest, TheCloseButtonHidesThePopupAndAnotherShowStartsFromTheCurrentName) {
  ChangeNamePopup* rename = OpenRename();
  ASSERT_NE(rename, nullptr);
  Type(*rename, "Someone");
  EXPECT_TRUE(Press(
      rename->gameObject().transform().Find("Window/CloseButton")->gameObject().GetComponent<engine::ui::Button>()));
  EXPECT_FALSE(rename->gameObject().activeSelf());
  // Showing the popup again must replace the abandoned text with the player's name. As that name
  // is unchanged, the valid button is off.
  rename->gameObject().SetActive(true);
  EXPECT_EQ(rename->nameInput()->text(), "Robin");
  EXPECT_FALSE(rename->validButton()->interactable());
}

}  // namespace
