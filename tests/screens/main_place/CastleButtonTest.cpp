/*
 * Builds two castle widgets on the HUD with no party scheduled and checks that their blason,
 * champion and banners fall back to the widgets' own default sprites. Both tests finish adding
 * components while the object is still to be activated, then call SetActive(true) and read what
 * the widget shows. The first test goes on to switch the castle button between its inactive and
 * interactable looks.
 */
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "flow/hud/HudWidgets.h"
#include "screens/main_place/CastleButton.h"
#include "screens/main_place/MainPlaceBatiment.h"
#include "tests/testing/screens/ScreenHarness.h"

namespace {

using CastleButtonTest = screen_testing::ScreenTest;

TEST_F(CastleButtonTest, WithoutAPartyTheDefaultsShowAndTheInactiveLookHidesTheCaption) {
  engine::GameObject* castle = scene().Instantiate(MainPlaceBatiment::kTemplateName, &Hud().transform(), false);
  ASSERT_NE(castle, nullptr);
  CastleButton& button = CastleButton::AddTo(*castle);
  // The order in the vector matters: the first entry is the day picture, which is the one expected
  // when the button becomes interactable again.
  const auto day = engine::ui::Sprite::Create("day", 8, 8), night = engine::ui::Sprite::Create("night", 8, 8);
  castle->GetComponent<MainPlaceBatiment>()->batimentSprites({day, night});
  castle->SetActive(true);
  EXPECT_TRUE(button.MissingFields().empty());
  EXPECT_EQ(button.blason()->sprite(), button.blasonDefault());
  for (const auto& banner : button.banners()) EXPECT_EQ(banner->sprite(), button.bannerDefault());
  // The inactive look changes two things together, the button picture and the caption's
  // visibility, so both are checked in each direction.
  button.SetInteractableSprite(false);
  EXPECT_EQ(button.btnImg()->sprite(), button.inactiveSprite());
  EXPECT_FALSE(button.descriptionText()->activeSelf());
  button.SetInteractableSprite(true);
  EXPECT_EQ(button.btnImg()->sprite(), day) << "no party: the day picture";
  EXPECT_TRUE(button.descriptionText()->activeSelf());
  button.SetFiestaEmotes(true);
  EXPECT_TRUE(button.fiestaEmotes()->activeSelf());
  button.SetFiestaEmotes(false);
  EXPECT_FALSE(button.fiestaEmotes()->activeSelf());
}

TEST_F(CastleButtonTest, TheChampionDecorationShowsItsDefaultsWithoutAParty) {
  engine::GameObject& decoration = scene().CreateObject("Decoration", &Hud().transform());
  hud_widgets::Stretch(decoration);
  // Switched off before the component is added, so that the activation below happens with the
  // component already in place.
  decoration.SetActive(false);
  CastlePartyBatiment& party = CastlePartyBatiment::AddTo(decoration);
  decoration.SetActive(true);
  EXPECT_TRUE(party.MissingFields().empty());
  EXPECT_EQ(party.championImg()->sprite(), party.defaultChampion());
  for (const auto& banner : party.bannersImg()) EXPECT_EQ(banner->sprite(), party.defaultBanner());
}

}  // namespace
