/*
 * Checks the collection's card carousel and the popup that presents new mini-games. The carousel
 * keeps a cursor measured in card places; dragging moves it, the nearest card becomes the selected
 * one, and releasing snaps the cursor to that card's place. Its nine cards form a loop, so many
 * cases look at what happens between card 8 and card 0. The popup tests follow one animation cycle
 * per game, entry, idle and exit, with touches counting in the idle phase, and count the calls to
 * the end callback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "flow/round/MiniGameCard.h"
#include "screens/collection/CollectionMiniGameRoulette.h"
#include "screens/collection/NewMiniGamePopup.h"
#include "tests/testing/screens/ScreenHarness.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

constexpr float kRadToDeg = 180 / 3.14159265358979f;

// Holds for a rotation about z alone, where z is sin(a/2) and w is cos(a/2): atan2 gives half the
// angle, hence the factor 2. A card turned by 15 degrees gives 7.5 from atan2.
float AngleOf(const MiniGameCard& card) {
  const engine::Quaternion q = card.transform().localRotation();
  return 2 * std::atan2(q.z, q.w) * kRadToDeg;
}

class CollectionCarouselTest : public screen_testing::ScreenTest {
 protected:
  // Builds the carousel on first use and hooks up the selection recorder. Setting m_carousel to
  // null after destroying the object makes the next call build a fresh one.
  CollectionMiniGameRoulette& Carousel() {
    if (m_carousel == nullptr) {
      engine::GameObject* object = scene().Instantiate(CollectionMiniGameRoulette::kTemplateName, &Hud().transform());
      m_carousel = object->GetComponent<CollectionMiniGameRoulette>();
      m_carousel->onSelectedCard([this](int n) { m_selections.push_back(n); });
    }
    return *m_carousel;
  }
  // The distance is in screen pixels, split over nSteps moves, and the carousel is created if the
  // test has not used it yet.
  engine::ui::TapResult DragBy(float fPixels, int nSteps = 1) {
    return engine::ui::EventSystem::Current().Drag(Carousel().gameObject(), {fPixels, 0}, nSteps);
  }

  CollectionMiniGameRoulette* m_carousel = nullptr;
  // Reported cards in the order they arrived, so a test can see repeats as well as the latest one.
  std::vector<int> m_selections;
};

TEST_F(CollectionCarouselTest, TheCardsStandOnTheArcAroundTheSelectedPlace) {
  CollectionMiniGameRoulette& carousel = Carousel();
  ASSERT_EQ(carousel.cardCount(), 9);
  // The radius follows from cards 15 degrees apart with 100 units between neighbours: 100 / (2 *
  // sin 7.5°) is about 383.07. The circle's centre lies that far below the selected place.
  EXPECT_NEAR(carousel.distToCenter(), 383.07f, 0.01f);
  EXPECT_NEAR(carousel.center().y, -383.07f, 0.01f);
  struct Case {
    float f;
    float fX, fY, fAngle;
    int nOrder;
  } cases[] = {
      {0, 0, 0, 0, 50},
      {1, -99.144f, -13.053f, 15, 40},
      {-1, 99.144f, -13.053f, -15, 40},
      {0.55f, -54.967f, -3.964f, 8.25f, 45},
      {4, -331.744f, -191.532f, 60, 10},
  };
  // A place f sits at x = -R * sin(15f) and y = R * cos(15f) - R. For f = 4 the angle is 60
  // degrees, so x is -383.07 * 0.866 = -331.7 and y is -383.07 * 0.5 = -191.5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f);
    const engine::Vector3 v = carousel.CardPosition(c.f);
    EXPECT_NEAR(v.x, c.fX, 0.1f);
    EXPECT_NEAR(v.y, c.fY, 0.1f);
    EXPECT_NEAR(carousel.CardAngle(c.f), c.fAngle, 1e-4f);
    EXPECT_EQ(CollectionMiniGameRoulette::CardOrder(c.f), c.nOrder);
  }
  // At rest card 0 is on top; 1 lies to its left and 8, looped round, to its right.
  EXPECT_NEAR(carousel.Card(0)->transform().localPosition().x, 0, 1e-3f);
  EXPECT_NEAR(carousel.Card(1)->transform().localPosition().x, -99.144f, 0.01f);
  EXPECT_NEAR(carousel.Card(8)->transform().localPosition().x, 99.144f, 0.01f);
  EXPECT_NEAR(AngleOf(*carousel.Card(1)), 15, 1e-3f);
  EXPECT_NEAR(AngleOf(*carousel.Card(8)), -15, 1e-3f);
  // The nearest is drawn last; of the two at one place, the lower index above the higher.
  const int nLast = carousel.Card(0)->transform().GetSiblingIndex();
  EXPECT_EQ(carousel.Card(1)->transform().GetSiblingIndex(), nLast - 1);
  EXPECT_EQ(carousel.Card(8)->transform().GetSiblingIndex(), nLast - 2);
}

TEST_F(CollectionCarouselTest, HalfTheDistanceInCanvasUnitsMovesOneCardWhateverTheWindow) {
  struct Case {
    int nWidth, nHeight;
    float fPixels;
    int nSteps;
    float fCursor;
    int nSelected;
  } cases[] = {
      {1080, 1920, 50, 1, 1, 1},      {1080, 1920, -50, 1, 8, 8},   {540, 960, 25, 1, 1, 1},
      {540, 960, -12.5f, 1, 8.5f, 8}, {1080, 1920, 450, 9, 9, 0},   {1080, 1920, 500, 10, 1, 1},
      {2160, 3840, 100, 2, 1, 1},     {1080, 1920, 70, 1, 1.4f, 1},
  };
  // One card takes 50 canvas units. At 540 pixels wide a pixel is two units, so 25 pixels move one
  // card and -12.5 move back half a card, from 0 round to 8.5. A drag of 450 leaves the cursor on
  // 9, which selects card 0, while 500 goes on to 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.nWidth) + " px " + std::to_string(c.fPixels));
    device().application().SetScreenSize(c.nWidth, c.nHeight);
    // The canvas has to take the new window size before the drag, or its pixels would be converted
    // at the previous case's scale.
    engine::ui::Canvas::ForceUpdateCanvases();
    if (m_carousel != nullptr) scene().DestroyImmediate(m_carousel->gameObject());
    // A new carousel starts with its cursor at 0, which the expected values of each case assume.
    m_carousel = nullptr;
    m_selections.clear();
    ASSERT_TRUE(DragBy(c.fPixels, c.nSteps));
    // No time is run after the drag, so the cursor is still where the drag left it: 70 pixels read
    // as 1.4, not as 1.
    EXPECT_NEAR(Carousel().cursorPosition(), c.fCursor, 1e-3f);
    EXPECT_EQ(Carousel().selectedCard(), c.nSelected);
    // Card 0 is selected from the start, so a case that ends there is not asked for a report.
    if (c.nSelected != 0) {
      ASSERT_FALSE(m_selections.empty());
      EXPECT_EQ(m_selections.back(), c.nSelected);
    }
  }
}

TEST_F(CollectionCarouselTest, TheNearestCardIsSelectedWithHalvesToTheEvenCard) {
  // Halves go to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2. Past the end, 8.6
  // rounds to 9, which is card 0 again.
  const std::pair<float, int> cases[] = {{0, 0},    {0.49f, 0}, {0.5f, 0}, {0.51f, 1}, {1.5f, 2},
                                         {2.5f, 2}, {8.4f, 8},  {8.6f, 0}, {9, 0}};
  for (const auto& [fCursor, nCard] : cases)
    EXPECT_EQ(CollectionMiniGameRoulette::NearestCard(fCursor, 9), nCard) << fCursor;
}

TEST_F(CollectionCarouselTest, TheSelectionIsReportedOnlyWhenItChanges) {
  CollectionMiniGameRoulette& carousel = Carousel();
  // Each move is 10 / 50 = 0.2 of a card. The third reaches 0.6 and changes the selection to 1;
  // the three after it stay nearest to card 1 and must report nothing.
  for (float fDelta : {10.f, 10.f, 10.f, 10.f, 10.f, 10.f})  // up to cursor 1.2
    carousel.MoveCursor(fDelta);
  EXPECT_EQ(m_selections, (std::vector<int>{1}));
  carousel.MoveCursor(-60);  // back to 0
  EXPECT_EQ(m_selections, (std::vector<int>{1, 0}));
}

TEST_F(CollectionCarouselTest, TheReleaseSnapsToTheNearestPlaceOverItsDuration) {
  CollectionMiniGameRoulette& carousel = Carousel();
  carousel.MoveCursor(30);  // cursor 0.6, card 1 selected
  engine::ui::PointerEventData pointer;
  carousel.OnEndDrag(pointer);
  EXPECT_TRUE(carousel.bIsSnapping());
  sim().RunFor(0.1);
  // The bounds show a snap in progress: the cursor has left 0.6 but has not yet arrived at 1.
  EXPECT_GT(carousel.cursorPosition(), 0.7f);
  EXPECT_LT(carousel.cursorPosition(), 0.95f);
  sim().RunFor(0.2);
  EXPECT_FALSE(carousel.bIsSnapping());
  EXPECT_FLOAT_EQ(carousel.cursorPosition(), 1);
  EXPECT_NEAR(carousel.Card(1)->transform().localPosition().x, 0, 1e-3f);

  // Past the last card the snap ends on the first one's place, modulo the count.
  carousel.MoveCursor(50 * 7 + 30);  // 8.6
  // The move of 380 units is 7.6 places, taken from 1 to 8.6, whose nearest place is 9 and so card
  // 0.
  EXPECT_EQ(carousel.selectedCard(), 0);
  carousel.OnEndDrag(pointer);
  sim().RunFor(0.3);
  // The cursor ends on 0 itself, not on the equivalent 9.
  EXPECT_FLOAT_EQ(carousel.cursorPosition(), 0);
}

TEST_F(CollectionCarouselTest, ANewDragStopsTheSnapWhereItIs) {
  CollectionMiniGameRoulette& carousel = Carousel();
  carousel.MoveCursor(30);
  engine::ui::PointerEventData pointer;
  carousel.OnEndDrag(pointer);
  sim().RunFor(0.1);
  const float fStopped = carousel.cursorPosition();
  carousel.OnBeginDrag(pointer);
  EXPECT_FALSE(carousel.bIsSnapping());
  // Long enough for an uninterrupted snap to finish, as the test above shows, so an unchanged
  // cursor proves it was stopped.
  sim().RunFor(0.3);
  EXPECT_FLOAT_EQ(carousel.cursorPosition(), fStopped);
}

TEST_F(CollectionCarouselTest, AFrozenCarouselIgnoresDrags) {
  CollectionMiniGameRoulette& carousel = Carousel();
  carousel.canBeMove(false);
  // The drag itself still succeeds as an input event; it is the carousel that does not react to
  // it.
  ASSERT_TRUE(DragBy(50));
  EXPECT_FLOAT_EQ(carousel.cursorPosition(), 0);
  EXPECT_FALSE(carousel.bIsSnapping());
  EXPECT_TRUE(m_selections.empty());
  carousel.canBeMove(true);
  ASSERT_TRUE(DragBy(50));
  EXPECT_FLOAT_EQ(carousel.cursorPosition(), 1);
}

// The level text's own active flag serves as the sign of an available game.
bool ShowsAvailable(const MiniGameCard& card) { return card.miniGameLevel()->gameObject().activeSelf(); }

TEST_F(CollectionCarouselTest, LockedGamesLookLockedTheNextCardNeverAndARefreshWaitsForTheNextShow) {
  // 63 is bits 0 to 5, so cards 0 to 5 are available and 6 and 7 locked. Card 8 is the one that
  // never looks locked, though it has no bit in the mask.
  ASSERT_EQ(PlayerData::instance()->ComputeAvailableMiniGameMask(), 63);
  CollectionMiniGameRoulette& carousel = Carousel();
  for (int n = 0; n < 9; ++n) EXPECT_EQ(ShowsAvailable(*carousel.Card(n)), n < 6 || n == 8) << n;
  carousel.MoveCursor(100);  // cursor 2
  carousel.gameObject().SetActive(false);
  // The mask changes while the carousel is hidden; showing it again is what brings the cards up to
  // date.
  PlayerData::instance()->UpdateAvailableGame(1 << 6);
  carousel.gameObject().SetActive(true);
  Step();
  ASSERT_EQ(carousel.cardCount(), 9);
  EXPECT_TRUE(ShowsAvailable(*carousel.Card(6)));
  EXPECT_FALSE(ShowsAvailable(*carousel.Card(7)));
  // The refresh keeps the player's place instead of going back to card 0.
  EXPECT_FLOAT_EQ(carousel.cursorPosition(), 2);
  EXPECT_NEAR(carousel.Card(2)->transform().localPosition().x, 0, 1e-3f);
  // 63 plus the new bit 6, worth 64.
  EXPECT_EQ(carousel.miniGameAvailableMask(), 127);
}

TEST_F(CollectionCarouselTest, AnUpgradeShowsTheLevelOnItsCardOnly) {
  CollectionMiniGameRoulette& carousel = Carousel();
  carousel.UpgradeMiniGame(2, 4);
  // The card shows the level counted from one, so a stored 4 reads "5".
  EXPECT_EQ(carousel.Card(2)->miniGameLevel()->text(), "5");
  EXPECT_EQ(carousel.Card(3)->miniGameLevel()->text(), "1");
  // 9 and -1 lie just outside the card indices 0 to 8, and the calls must return normally.
  carousel.UpgradeMiniGame(9, 4);
  carousel.UpgradeMiniGame(-1, 4);
  EXPECT_NE(carousel.GetMiniGameSprite(0), nullptr);
  EXPECT_EQ(carousel.GetMiniGameSprite(8), nullptr);
}

// --- The new mini-game popup ---------------------------------------------------------------------

class NewMiniGamePopupTest : public screen_testing::ScreenTest {
 protected:
  // The callback counts in m_nEnd, so the tests can tell an ending that never came from one that
  // came twice.
  NewMiniGamePopup& Open(std::vector<MiniGames> games) {
    auto* popup = OpenPopup<NewMiniGamePopup>(NoMainPlacePopup::newMiniGameUnlock, false);
    popup->Setup(std::move(games), [this] { ++m_nEnd; });
    return *popup;
  }
  // Takes the expected title from the language manager by the enum's name, which keeps the tests
  // independent of the wording.
  static std::string Title(MiniGames game) {
    return qvLanguageManager::instance()->GetString("str_miniGameTitle_" + std::string(qvEnumName(game)));
  }
  static constexpr const char* kTouch = "Popup/newMiniGameUnlock/Touch";
  int m_nEnd = 0;
};

TEST_F(NewMiniGamePopupTest, OneGameClosesAfterOneTouchAndATouchDuringTheEntryIsIgnored) {
  NewMiniGamePopup& popup = Open({MiniGames::Picking});
  EXPECT_EQ(popup.gameCard()->miniGameName()->text(), Title(MiniGames::Picking));
  // Tap succeeds because the touch area was hit; that the popup ignored it shows in the state,
  // still comeIn.
  ASSERT_TRUE(Tap(kTouch));
  EXPECT_EQ(popup.state(), NewMiniGamePopup::popupAnimState::comeIn);
  ASSERT_TRUE(FinishAnimations());
  EXPECT_EQ(popup.state(), NewMiniGamePopup::popupAnimState::idle);
  EXPECT_EQ(m_nEnd, 0);
  ASSERT_TRUE(Tap(kTouch));
  EXPECT_EQ(popup.state(), NewMiniGamePopup::popupAnimState::comeOut);
  ASSERT_TRUE(Tap(kTouch));  // the leaving card takes no second touch
  ASSERT_TRUE(FinishAnimations());
  // Exactly one call, although the card was touched twice on its way out.
  EXPECT_EQ(m_nEnd, 1);
  EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::newMiniGameUnlock));
}

TEST_F(NewMiniGamePopupTest, EachGameOfTheListComesInInTurn) {
  NewMiniGamePopup& popup = Open({MiniGames::SnowArena, MiniGames::TrickOrTreat});
  ASSERT_TRUE(FinishAnimations());
  ASSERT_TRUE(Tap(kTouch));
  // This runs through both the first card's exit and the second card's entry, so the popup is idle
  // again below.
  ASSERT_TRUE(FinishAnimations());
  EXPECT_EQ(m_nEnd, 0);
  EXPECT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::newMiniGameUnlock));
  EXPECT_EQ(popup.gameCard()->miniGameName()->text(), Title(MiniGames::TrickOrTreat));
  EXPECT_EQ(popup.state(), NewMiniGamePopup::popupAnimState::idle);
  // The index is already one past the game on show: 2 while the second of two games is displayed.
  EXPECT_EQ(popup.gameIndex(), 2);
  ASSERT_TRUE(Tap(kTouch));
  ASSERT_TRUE(FinishAnimations());
  EXPECT_EQ(m_nEnd, 1);
  EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::newMiniGameUnlock));
  // With the list used up there is no next game, and the call says so.
  EXPECT_FALSE(popup.SetNextGame());
}

TEST_F(NewMiniGamePopupTest, AnEmptyListStillEndsAfterOneTouch) {
  NewMiniGamePopup& popup = Open({});
  ASSERT_TRUE(FinishAnimations());
  // Even without a game the popup waits for a press before it leaves and calls back.
  popup.OnPress();
  ASSERT_TRUE(FinishAnimations());
  EXPECT_EQ(m_nEnd, 1);
}

}  // namespace
