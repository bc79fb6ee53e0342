/*
 * Checks how a failed login becomes an error popup and what the popup's button then does. The
 * first test posts a login, answers it with an error code and reads the popup from the HUD. The
 * second opens the popup directly, gives it a kind and taps its button. The state of the device's
 * storage takes part in choosing the kind, so it is set before the request goes out.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/game/GameConstants.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/ui/Text.h"
#include "screens/popups/ErrorPopup.h"
#include "tests/testing/screens/ScreenHarness.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using Error = NetworkBDDManager::RequestError;

class ErrorPopupTest : public screen_testing::ScreenTest {
 protected:
  // Null means either that there is no popup object or that it is hidden. A popup under an
  // inactive parent counts as hidden too.
  ErrorPopup* Shown() {
    engine::GameObject* popup = Hud().GetNoMainPlacePopupObject(NoMainPlacePopup::ErrorPopup);
    return popup != nullptr && popup->activeInHierarchy() ? popup->GetComponent<ErrorPopup>() : nullptr;
  }
};

// Every failure of a request reaches the player through the real popup, with its kind's text.
TEST_F(ErrorPopupTest, ABackendFailureOpensThePopupOfItsKind) {
  // Four errors share the connection kind. Full storage turns GeneralError from noConnection into
  // storageFull, but Maintenance keeps its own kind with or without it.
  struct Case {
    Error eError;
    bool bStorageFull;  // a write on the device has just found no space
    ErrorPopupType eType;
    const char* sKey;
  } cases[] = {
      {Error::GeneralError, false, ErrorPopupType::noConnection, "str_error_noConnection"},
      {Error::InvalidMessage, false, ErrorPopupType::noConnection, "str_error_noConnection"},
      {Error::InvalidSession, false, ErrorPopupType::noConnection, "str_error_noConnection"},
      {Error::OperationDenied, false, ErrorPopupType::noConnection, "str_error_noConnection"},
      {Error::Maintenance, false, ErrorPopupType::maintenance, "str_error_maintenance"},
      {Error::ObsoleteVersion, false, ErrorPopupType::obsoleteVersion, "str_error_badVersion"},
      {Error::GeneralError, true, ErrorPopupType::storageFull, "str_error_storageFull"},
      {Error::Maintenance, true, ErrorPopupType::maintenance, "str_error_maintenance"},
  };
  for (const Case& c : cases) {
    // The last digit holds the storage flag, so the two rows of one error get different traces.
    SCOPED_TRACE(static_cast<int>(c.eError) * 10 + (c.bStorageFull ? 1 : 0));
    // A popup left open by the previous row would satisfy Shown even if this failure opened
    // nothing.
    Hud().HideNoMainPlacePopup(NoMainPlacePopup::ErrorPopup, false);
    // Both branches report a state, so a row does not depend on what the row before it left in the
    // storage.
    if (c.bStorageFull) {
      engine::Context::Require().storage().ReportFull("/data/backend.sqlite");
    } else {
      engine::Context::Require().storage().ReportWritten();
    }
    // The count before the call is also the index of the next post, which is how the login is
    // found below.
    const std::size_t nPosts = Http().posts().size();
    Backend().UserLogin();
    Step();
    ASSERT_EQ(PostedMethod(nPosts), "user.login");
    Reply("user.login", static_cast<int>(c.eError));
    ErrorPopup* error = Shown();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->errorType(), c.eType);
    EXPECT_EQ(error->errorText()->text(), qvLanguageManager::instance()->GetString(c.sKey));
    // Guards against the comparison above passing because both texts are empty.
    EXPECT_FALSE(error->errorText()->text().empty());
  }
}

TEST_F(ErrorPopupTest, TheButtonOpensTheStoreForAnOldVersionAndOtherwiseStartsAgain) {
  struct Case {
    ErrorPopupType eType;
    bool bOpensStore;
  } cases[] = {{ErrorPopupType::noConnection, false},
               {ErrorPopupType::obsoleteVersion, true},
               {ErrorPopupType::maintenance, false},
               {ErrorPopupType::storageFull, false},
               {static_cast<ErrorPopupType>(9), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.eType));
    // Set again for each row, because a restart leaves the flag false and the check at the end
    // would then pass without the button doing anything.
    PlayerData::instance()->isReady(true);
    auto* error = OpenPopup<ErrorPopup>(NoMainPlacePopup::ErrorPopup);
    ASSERT_NE(error, nullptr);
    error->Setup(c.eType);
    // The value 9 matches none of the named kinds in the table. Its text is empty, yet its button
    // still starts the game again.
    if (static_cast<int>(c.eType) > 3) {
      EXPECT_EQ(error->errorText()->text(), "") << "an unknown kind shows no text";
    }
    const std::size_t nUrls = OpenedUrls().size();
    Tap(engine::ui::EventSystem::PathOf(error->gameObject()) + "/Panel/Button");
    Step(2);
    if (c.bOpensStore) {
      ASSERT_EQ(OpenedUrls().size(), nUrls + 1);
      EXPECT_EQ(OpenedUrls().back(), GameConstants::GAME_STORE_URL());
      EXPECT_NE(Shown(), nullptr) << "the popup stays for an old version";
      EXPECT_TRUE(PlayerData::instance()->isReady());
    } else {
      EXPECT_EQ(OpenedUrls().size(), nUrls);
      EXPECT_EQ(Shown(), nullptr);
      EXPECT_FALSE(PlayerData::instance()->isReady()) << "the start-up logs in again";
    }
  }
}

}  // namespace
