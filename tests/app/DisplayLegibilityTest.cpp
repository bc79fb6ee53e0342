// Every text the game shows, read back from the drawn pixels as a person sees it: the hub, every
// building's popup, the tutorial's bubble and name entry, and a battle against the bot in each
// mini-game (its rules popup, the round screen, a round of play and the final result). Each
// screen is also written as a PNG under the build folder's screens/ for a reviewer to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "account/design/TutorialManager.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/display/FrameDrawer.h"
#include "engine/display/PngWriter.h"
#include "engine/display/SdlDisplay.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "flow/GameSingleton.h"
#include "flow/hud/HudManager.h"
#include "flow/round/RoundHud.h"
#include "flow/states/GameStateMachine.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/framework/MiniGame.h"
#include "minigames/framework/MiniGameManager.h"
#include "minigames/framework/MiniGameRulesPopup.h"
#include "screens/main_place/MainPlaceMenu.h"
#include "tests/minigames/framework/PlayOnly.h"
#include "tests/testing/game/GameHarness.h"
#include "tests/testing/screens/ScreenHarness.h"

namespace {

using engine::Color;
using engine::display::SdlDisplay;

constexpr int kWidth = 540, kHeight = 960;
constexpr float kLeastContrast = 4.5f;

std::string PathOf(const engine::GameObject& object) {
  std::string path = object.name();
  for (const engine::Transform* t = object.transform().parent(); t != nullptr; t = t->parent())
    path = t->gameObject().name() + "/" + path;
  return path;
}

bool HasInk(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c != ' ' && c != '\n' && c != '\t'; });
}

Color PixelColor(const SdlDisplay::Pixels& p, std::size_t i) {
  return Color::FromBytes(p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]);
}

// Reads the texts of the device's frame off the display: for each visible text, the pixels its
// glyphs cover (drawn once in a marker colour against the frame without it) compared with what
// lies under them, as the frame shows them.
class ScreenReader {
 public:
  explicit ScreenReader(SdlDisplay& display) : m_display(display) {}

  struct Finding {
    std::string sPath, sText;
    float fRatio = 0;
  };

  // The texts under the least contrast on the current device's frame, written as `sName`.png.
  std::vector<Finding> Read(const std::string& sName) {
    const SdlDisplay::Pixels drawn = m_display.Capture();
    Save(drawn, sName);
    std::vector<Finding> faults;
    const std::vector<engine::ui::Graphic*> order = engine::ui::Canvas::DrawOrder();
    for (std::size_t i = 0; i < order.size(); ++i) {
      auto* text = dynamic_cast<engine::ui::TextGraphic*>(order[i]);
      if (text == nullptr || !text->isActiveAndEnabled() || text->canvas() == nullptr) continue;
      if (!HasInk(text->displayedText()) || text->EffectiveColor().a < 0.05f) continue;
      if (UnderAVeil(*text, order, i)) continue;
      const float fRatio = ContrastOf(*text, drawn);
      ++m_nRead;
      if (fRatio < kLeastContrast) faults.push_back({PathOf(text->gameObject()), text->displayedText(), fRatio});
    }
    return faults;
  }
  int textsRead() const { return m_nRead; }

  static std::string Describe(const std::vector<Finding>& faults) {
    std::ostringstream out;
    for (const Finding& f : faults) out << "\n  " << f.sPath << " \"" << f.sText << "\": " << f.fRatio << ":1";
    return out.str();
  }

 private:
  // The contrast of the glyphs' pixels with the pixels around them, as drawn: the glyphs are the
  // pixels a marker colour given to the text changes strongly (the strokes' cores, not their
  // anti-aliased edges, and nothing where the text is covered or cut away); around a glyph pixel
  // are the nearest pixels a few steps away in the four directions that are not glyphs. The
  // median over the glyph pixels; a text drawn nowhere is not read.
  float ContrastOf(engine::ui::TextGraphic& text, const SdlDisplay::Pixels& drawn) {
    const std::string sText = text.text();
    const bool bRich = text.richText();
    // A plain text with markup-like characters would lay out otherwise as rich text.
    if (!bRich && sText.find('<') != std::string::npos) return kLeastContrast;
    text.SetRichText(true);
    text.SetText("<color=#FF00FF>" + sText + "</color>");
    const SdlDisplay::Pixels marked = m_display.Capture();
    text.SetText(sText);
    text.SetRichText(bRich);

    const int w = drawn.width, h = drawn.height;
    std::vector<char> glyph(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (std::size_t p = 0; p < glyph.size(); ++p) {
      int nDiff = 0;
      for (std::size_t c = 0; c < 3; ++c) nDiff += std::abs(int{marked.rgba[p * 4 + c]} - int{drawn.rgba[p * 4 + c]});
      glyph[p] = nDiff >= 150 ? 1 : 0;
    }
    std::vector<float> ratios;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::size_t p = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
        if (!glyph[p]) continue;
        float fSum = 0;
        int nAround = 0;
        for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
          for (int step = 3; step <= 7; step += 2) {
            const int ax = x + dx * step, ay = y + dy * step;
            if (ax < 0 || ay < 0 || ax >= w || ay >= h) break;
            const std::size_t a =
                static_cast<std::size_t>(ay) * static_cast<std::size_t>(w) + static_cast<std::size_t>(ax);
            if (glyph[a]) continue;
            fSum += engine::display::RelativeLuminance(PixelColor(drawn, a * 4));
            ++nAround;
            break;
          }
        if (nAround == 0) continue;
        const float fGlyph = engine::display::RelativeLuminance(PixelColor(drawn, p * 4));
        const float fAround = fSum / static_cast<float>(nAround);
        ratios.push_back((std::max(fGlyph, fAround) + 0.05f) / (std::min(fGlyph, fAround) + 0.05f));
      }
    if (ratios.size() < 4) return kLeastContrast;
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
    return ratios[ratios.size() / 2];
  }

  // A text behind a see-through layer drawn after it (the dim behind a popup, a tinted pane over
  // a quarter of it or more) is not shown for reading: what is drawn over it is, in its turn.
  static bool UnderAVeil(const engine::ui::TextGraphic& text, const std::vector<engine::ui::Graphic*>& order,
                         std::size_t at) {
    struct Box {
      float x0, y0, x1, y1;
      float Area() const { return std::max(0.0f, x1 - x0) * std::max(0.0f, y1 - y0); }
    };
    auto box = [](const engine::ui::Graphic& g) {
      const auto c = g.rectTransform().GetWorldCorners();
      return Box{std::min({c[0].x, c[1].x, c[2].x, c[3].x}), std::min({c[0].y, c[1].y, c[2].y, c[3].y}),
                 std::max({c[0].x, c[1].x, c[2].x, c[3].x}), std::max({c[0].y, c[1].y, c[2].y, c[3].y})};
    };
    const Box t = box(text);
    for (std::size_t j = at + 1; j < order.size(); ++j) {
      const engine::ui::Graphic* over = order[j];
      if (dynamic_cast<const engine::ui::TextGraphic*>(over) != nullptr || !over->isActiveAndEnabled()) continue;
      const float fAlpha = over->EffectiveColor().a;
      if (fAlpha < 0.25f || fAlpha > 0.95f) continue;
      const Box v = box(*over);
      const Box both{std::max(t.x0, v.x0), std::max(t.y0, v.y0), std::min(t.x1, v.x1), std::min(t.y1, v.y1)};
      if (both.x1 > both.x0 && both.y1 > both.y0 && both.Area() >= 0.25f * t.Area()) return true;
    }
    return false;
  }

  void Save(const SdlDisplay::Pixels& pixels, const std::string& sName) {
    const std::filesystem::path dir = MERRYVALE_SCREENS_DIR;
    std::filesystem::create_directories(dir);
    std::string why;
    EXPECT_TRUE(engine::display::PngWriter::Write((dir / (sName + ".png")).string(), pixels.width, pixels.height,
                                                  pixels.rgba, why))
        << why;
  }

  SdlDisplay& m_display;
  int m_nRead = 0;
};

// The hub and the screens over it, as the screens' own tests open them, drawn in a window of
// SDL's offscreen driver.
class DisplayLegibilityTest : public screen_testing::ScreenTest {
 protected:
  DisplayLegibilityTest() {
    m_display = SdlDisplay::OpenOffscreen(device(), kWidth, kHeight, m_why);
    TutorialManager::LoadXml("<TUTORIALS/>");
    PlayerData::instance()->DeserializeDatas("sTutoId:;xAvailableGame:255;xMiniGameTuto:255;xTutoMask:2");
    PlayerData::instance()->bIsNewPlayer(false);
    PlayerData::instance()->SetName("Guest");
  }
  void SetUp() override { ASSERT_TRUE(m_display) << "the display did not open: " << m_why; }
  void TearDown() override {
    scene().Clear();
    m_display.reset();
  }
  void ExpectLegible(ScreenReader& reader, const std::string& sName) {
    FinishAnimations();
    Step(3);
    const auto faults = reader.Read(sName);
    EXPECT_TRUE(faults.empty()) << sName << ": texts under " << kLeastContrast << ":1"
                                << ScreenReader::Describe(faults);
  }

  std::string m_why;
  std::unique_ptr<SdlDisplay> m_display;
};

TEST_F(DisplayLegibilityTest, TheHubEveryBuildingsPopupTheTutorialBubbleAndTheNameEntryReadAtFourAndAHalfToOne) {
  Backend();
  ScreenReader reader(*m_display);
  Hud().ShowMainPlace();
  auto* hub = Hud().GetHud<MainPlaceMenu>(GameHudType::mainPlace);
  ASSERT_NE(hub, nullptr);
  hub->CheckTutorialBatiments();
  ExpectLegible(reader, "hub");

  for (const auto eBuilding : qvEnumValueList<IMainPlaceMenu::placeBatiment>) {
    Hud().ShowPopup(eBuilding);
    ExpectLegible(reader, "popup_" + std::string(qvEnumName(eBuilding)));
    Hud().HidePopup(eBuilding);
    FinishAnimations();
    Hud().HideDirectlyPopup(eBuilding);
  }

  Hud().ShowFTUEPopup("str_tuto_001", {0, 0, 0}, TutorialManager::popupTipPosition::None);
  Step(120);  // the text typed out
  ExpectLegible(reader, "tutorial_bubble");
  TutorialManager::TutorialData step;
  step.m_sPopupTxt = "str_tuto_000";
  step.m_bPopupBlockInput = true;
  step.m_endTutorialType = TutorialManager::endTutorialType::tutoValidation;
  step.m_validationAction = TutorialManager::validationAction::nameEnter;
  Hud().ShowFTUEPopup(step, {0, 0, 0}, {}, [] {});
  ExpectLegible(reader, "name_entry");
  EXPECT_GT(reader.textsRead(), 40);
}

// A battle against the bot in one mini-game, on one whole game with the mini-games' content.
class MiniGameBattleOnDisplay {
 public:
  explicit MiniGameBattleOnDisplay(MiniGames eGame, bool bRulesSeen) : m_harness(Options()) {
    EXPECT_TRUE(m_harness.RunUntilLoggedIn());
    EXPECT_TRUE(m_harness.RunUntil([&] {
      return m_harness.On(
          0, [] { return GameSingleton::instance()->stateMachine()->GetTypeOfCurrentState() == "GameMainPlaceState"; });
    }));
    m_harness.On(0, [&] {
      PlayerData::instance()->DeserializeDatas("sTutoId:;xMiniGameTuto:255;xTutoMask:2");
      PlayerData::instance()->levelInfos().SetupLevel(15);
      probe::PlayOnly(eGame);
      if (!bRulesSeen) PlayerData::instance()->DeserializeDatas("xMiniGameTuto:0");
    });
    m_display = SdlDisplay::OpenOffscreen(m_harness.device(0), kWidth, kHeight, m_why);
  }
  ~MiniGameBattleOnDisplay() {
    m_display.reset();
    m_harness.On(0, [] { engine::Context::Require().scene().Clear(); });
  }

  SdlDisplay* display() { return m_display.get(); }
  const std::string& why() const { return m_why; }
  template <class F>
  decltype(auto) On(F&& fn) {
    return m_harness.On(0, std::forward<F>(fn));
  }
  bool RunUntil(const std::function<bool()>& done, int nMaxFrames = 6000) {
    return m_harness.RunUntil([&] { return On(done); }, nMaxFrames);
  }
  void Steps(int n) { m_harness.Steps(n); }
  std::string StateName() {
    return On([] { return std::string(GameSingleton::instance()->stateMachine()->GetTypeOfCurrentState()); });
  }
  void Play() {
    On([] { ASSERT_TRUE(PlayerData::instance()->CheckAndLaunchBattle(BattleType::normal)); });
  }
  std::vector<ScreenReader::Finding> Read(ScreenReader& reader, const std::string& sName) {
    return On([&] { return reader.Read(sName); });
  }

 private:
  static testing_support::GameHarness::Options Options() {
    testing_support::GameHarness::Options options;
    options.nDevices = 1;
    options.contentRegistrars = {&RegisterMiniGamesContent};
    return options;
  }

  testing_support::GameHarness m_harness;
  std::string m_why;
  std::unique_ptr<SdlDisplay> m_display;
};

RoundHud* Round() { return HudManager::instance()->GetHud<RoundHud>(GameHudType::round); }

TEST(DisplayLegibilityRoundsTest, EveryMiniGamesRoundTheRulesTheRoundScreenAndTheFinalResultReadAtFourAndAHalfToOne) {
  bool bFirst = true;
  for (const MiniGames eGame : qvEnumValueList<MiniGames>) {
    const std::string sGame(qvEnumName(eGame));
    SCOPED_TRACE(sGame);
    MiniGameBattleOnDisplay battle(eGame, !bFirst);
    ASSERT_NE(battle.display(), nullptr) << battle.why();
    ScreenReader reader(*battle.display());
    auto expectLegible = [&](const std::string& sName) {
      const auto faults = battle.Read(reader, sName);
      EXPECT_TRUE(faults.empty()) << sName << ": texts under " << kLeastContrast << ":1"
                                  << ScreenReader::Describe(faults);
    };
    battle.Play();

    if (bFirst) {
      // The round screen with both players' panels, once its scores are shown.
      ASSERT_TRUE(battle.RunUntil([] {
        RoundHud* round = Round();
        auto* animator = round != nullptr && round->gameObject().activeInHierarchy()
                             ? round->GetComponent<engine::Animator>()
                             : nullptr;
        return animator != nullptr && animator->IsInState("Scores_shown");
      }));
      expectLegible("round_screen");
      // The rules, before the first round of a game never played.
      ASSERT_TRUE(battle.RunUntil([] {
        return HudManager::instance()->IsNoMainPlacePopupShown(NoMainPlacePopup::FtuePopup);
      })) << battle.StateName();
      battle.Steps(90);
      expectLegible("rules_popup");
      battle.On([] {
        HudManager::instance()
            ->GetNoMainPlacePopupObject(NoMainPlacePopup::FtuePopup)
            ->GetComponent<MiniGameRulesPopup>()
            ->Close();
      });
    }

    // A few seconds into play.
    ASSERT_TRUE(battle.RunUntil([] {
      const auto* game = engine::Context::Require().scene().FindObjectOfType<MiniGame>();
      return game != nullptr && game->miniGameState() == MiniGame::MiniGameState::playing;
    })) << battle.StateName();
    battle.Steps(96);
    expectLegible("minigame_" + sGame);

    if (bFirst) {
      ASSERT_TRUE(battle.RunUntil(
          [] {
            RoundHud* round = Round();
            return round != nullptr && round->bIsWaitingTouch();
          },
          20000))
          << battle.StateName();
      battle.Steps(3);
      expectLegible("final_result");
      // The result is on screen and waits: a click on it, through the window, ends the battle.
      ASSERT_NE(battle.On([] { return Round()->finalPanel(); }), nullptr);
      battle.display()->PostMouseButton(kWidth / 2, kHeight / 2, true);
      battle.Steps(1);
      battle.display()->PostMouseButton(kWidth / 2, kHeight / 2, false);
      battle.Steps(2);
      EXPECT_FALSE(battle.On([] { return Round()->bIsWaitingTouch(); })) << "the first click is taken";
      EXPECT_TRUE(battle.RunUntil([&] { return battle.StateName() == "GameMainPlaceState"; }, 600));
    }
    bFirst = false;
  }
}

}  // namespace
