/*
 * Builds UI templates under the HUD's transform and checks what can go wrong before any screen is
 * used: unset fields, broken animator controllers, events without a handler and animator names
 * that do not exist. Both template tests follow the same cycle of instantiate, inspect, destroy
 * and step, so one template is gone before the next is built. The last test turns to the harness
 * and sends a login through the backend client, then answers it with an error and looks for the
 * popup.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/RectTransform.h"
#include "screens/ScreenContract.h"
#include "screens/ScreensContent.h"
#include "screens/collection/NewMiniGamePopup.h"
#include "screens/main_place/MainPlaceBatiment.h"
#include "screens/main_place/MainPlaceMenu.h"
#include "tests/testing/screens/ScreenHarness.h"

namespace {

using ScreenTemplatesTest = screen_testing::ScreenTest;

// Every component of the tree, root first.
std::vector<engine::Component*> ComponentsOf(engine::GameObject& root) {
  std::vector<engine::Component*> all;
  for (auto* component : root.GetComponentsInChildren<engine::Component>(true)) all.push_back(component);
  return all;
}

TEST_F(ScreenTemplatesTest, EveryShippedTemplateBuildsCompleteWithSoundAnimations) {
  const auto templates = ScreensTemplates();
  // With no templates the loop below would check nothing and the test would still pass.
  ASSERT_FALSE(templates.empty());
  for (const auto& [sName, build] : templates) {
    SCOPED_TRACE(sName);
    engine::GameObject* object = scene().Instantiate(sName, &Hud().transform());
    // This ends the whole test, not just the current template, because the object is dereferenced
    // right after.
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->GetComponent<engine::ui::RectTransform>(), nullptr) << "a screen lays out in UI units";
    for (engine::Component* component : ComponentsOf(*object)) {
      // Components of any type come through here; the cast to the interface picks out those with a
      // contract and skips the rest.
      if (auto* contract = dynamic_cast<IScreenContract*>(component)) {
        for (const std::string& sField : contract->MissingFields()) ADD_FAILURE() << "unset: " << sField;
      }
      if (auto* animator = dynamic_cast<engine::Animator*>(component)) {
        ASSERT_NE(animator->controller(), nullptr);
        // ADD_FAILURE does not stop the test, so one run lists the faults of all the templates
        // that can be built.
        for (const std::string& sFault : animator->controller()->Validate()) ADD_FAILURE() << sFault;
        for (const std::string& sEvent : animator->MissingEventHandlers()) ADD_FAILURE() << "no handler: " << sEvent;
      }
    }
    scene().Destroy(*object);
    Step();
  }
}

// The animator parameters and states the screens' code sets or plays by name.
TEST_F(ScreenTemplatesTest, TheAnimatorNamesTheCodeUsesExist) {
  // An empty triggers or states list means that nothing of that kind is checked for the template.
  struct Case {
    std::string sTemplate;
    std::vector<std::string> triggers;
    std::vector<std::string> states;
    // The animated object under the template's root; the root itself when empty.
    std::string sChild;
  } cases[] = {
      {HudManager::HudTemplateName(GameHudType::mainPlace), {"NameCreated"}, {}, ""},
      {HudManager::HudTemplateName(GameHudType::mainPlaceNight), {"NameCreated"}, {}, ""},
      {HudManager::PopupTemplateName(IMainPlaceMenu::placeBatiment::shop), {}, {"Purchase"}, "ShopPurchaseFbk"},
      {HudManager::PopupTemplateName(NoMainPlacePopup::levelUp), {"OKButton"}, {"LevelUp_close"}, ""},
      {"Cells/QuestItemPopup", {"Completed!"}, {"Completed"}, ""},
      {"Cells/ProgressionObjectiveItem", {"LevelUp"}, {}, ""},
      {HudManager::PopupTemplateName(IMainPlaceMenu::placeBatiment::progression),
       {"ReadyToLevelUp"},
       {},
       "Panel/Tab/Rewards"},
      {HudManager::PopupTemplateName(IMainPlaceMenu::placeBatiment::home), {"ProfilAd_visible"}, {}, "Panel/BannerAd"},
      {HudManager::PopupTemplateName(IMainPlaceMenu::placeBatiment::collection), {"LevelUp"}, {"LevelUp"}, ""},
      {"Collection/MiniGameStatsPopup", {"Back"}, {"Record_open"}, ""},
      {HudManager::PopupTemplateName(NoMainPlacePopup::newMiniGameUnlock),
       {NewMiniGamePopup::kOutTrigger},
       {NewMiniGamePopup::kComeInState},
       ""},
      {MainPlaceMenu::kFxConstructionTemplate, {FxConstruction::kUnlockTrigger}, {"Complete"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sTemplate);
    engine::GameObject* object = scene().Instantiate(c.sTemplate, &Hud().transform());
    ASSERT_NE(object, nullptr);
    // The path starts below the template's root: "Panel/BannerAd" is looked up from the home
    // popup's own transform.
    engine::Transform* animated = c.sChild.empty() ? &object->transform() : object->transform().Find(c.sChild);
    ASSERT_NE(animated, nullptr);
    auto* animator = animated->gameObject().GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    // A missing name is reported without leaving the loop, so the other names of the case are
    // still checked.
    for (const std::string& sTrigger : c.triggers) EXPECT_TRUE(animator->HasParameter(sTrigger)) << sTrigger;
    for (const std::string& sState : c.states) EXPECT_TRUE(animator->HasState(sState)) << sState;
    scene().Destroy(*object);
    Step();
  }
}

// The harness itself: the backend client over the scripted transport opens the real popups.
TEST_F(ScreenTemplatesTest, TheHarnessRecordsTheRequestAndDeliversTheReplyToTheScreens) {
  Backend().UserLogin();
  Step();
  // The whole list is compared, so a second request sent during login would fail here too.
  ASSERT_EQ(PostedMethods(), std::vector<std::string>{"user.login"});
  ASSERT_NE(PostedRequest(0), nullptr);
  Reply("user.login", static_cast<int>(NetworkBDDManager::RequestError::Maintenance));
  EXPECT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::ErrorPopup));
  // The call may stand anywhere among the recorded ones; neither its position nor its neighbours
  // matter.
  EXPECT_NE(std::find(BackendHost().m_calls.begin(), BackendHost().m_calls.end(), "ShowErrorPopup:2"),
            BackendHost().m_calls.end());
  EXPECT_TRUE(FinishAnimations());
}

}  // namespace
