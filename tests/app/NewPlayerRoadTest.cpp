#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "account/design/TutorialManager.h"
#include "account/game/GameConstants.h"
#include "account/game/MiniGames.h"
#include "account/player/GameItem.h"
#include "account/player/PlayerData.h"
#include "account/progression/LevelUp.h"
#include "engine/Context.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/GameSingleton.h"
#include "flow/hud/HudManager.h"
#include "flow/round/RoundHud.h"
#include "flow/states/GameStateMachine.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/balloondrill/BD_Balloon.h"
#include "minigames/balloondrill/BD_BalloonDrill.h"
#include "minigames/balloondrill/BD_BalloonDrillNetworkConfig.h"
#include "minigames/framework/MiniGameRulesPopup.h"
#include "screens/ScreensContent.h"
#include "screens/collection/CollectionPopup.h"
#include "screens/collection/NewMiniGamePopup.h"
#include "screens/main_place/MainPlaceMenu.h"
#include "screens/shop/ShopItemPopup.h"
#include "screens/shop/ShopPopup.h"
#include "screens/shop/ShopSpecialOffer.h"
#include "screens/tutorial/FTUEPopupHud.h"
#include "services/backend/BackendAccountStore.h"
#include "services/backend/BackendDatabase.h"
#include "tests/testing/PlayerHand.h"
#include "tests/testing/game/GameHarness.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using Batiment = IMainPlaceMenu::placeBatiment;
using testing_support::GameHarness;
using testing_support::PlayerHand;

// A coarse frame: the game's timers are in seconds and its animations end by time, so a
// twentieth of a second keeps the road short in CPU while every step still takes its frames.
constexpr double kFrame = 0.05;

// One game on a fresh account, against the backend stand-in, with everything the app registers:
// the design tables, the shipped tutorial, the screens and the mini-games.
GameHarness::Options WholeGame() {
  GameHarness::Options options;
  options.nDevices = 1;
  options.fStep = kFrame;
  options.contentRegistrars = {&RegisterScreensContent, &RegisterMiniGamesContent};
  return options;
}

// The player: what they see and what they press, nothing else. Every press goes through the
// event system at the point where the thing is drawn.
class Road {
 public:
  Road() : m_harness(WholeGame()) {}

  GameHarness& harness() { return m_harness; }
  template <class F>
  decltype(auto) On(F&& fn) {
    return m_harness.On(0, std::forward<F>(fn));
  }

  std::string State() {
    return On([] { return std::string(GameSingleton::instance()->gameStateMachine().GetTypeOfCurrentState()); });
  }
  // The states entered, in order, as the log tells them.
  std::vector<std::string> StatesEntered() {
    std::vector<std::string> states;
    for (const auto& entry : m_harness.device(0).log().history()) {
      const auto at = entry.message.find(" -> ");
      if (entry.message.rfind("Game state: ", 0) == 0 && at != std::string::npos)
        states.push_back(entry.message.substr(at + 4));
    }
    return states;
  }
  std::string Step() {
    return On([] { return PlayerData::instance()->sCurrentTutorial(); });
  }
  int UserId() {
    return On([] { return PlayerData::instance()->nPlayerId(); });
  }
  backend::BackendEconomy Account() { return m_harness.backend().accounts().Load(UserId()); }
  std::string AccountName() {
    const auto account = m_harness.backend().database().FindAccount(UserId());
    return account ? account->sName : "<none>";
  }
  MainPlaceMenu* Hub() {
    return On([]() -> MainPlaceMenu* {
      HudManager* hud = HudManager::instance();
      for (GameHudType eType : {GameHudType::mainPlace, GameHudType::mainPlaceNight})
        if (auto* hub = hud->GetHud<MainPlaceMenu>(eType); hub != nullptr && hub->gameObject().activeInHierarchy())
          return hub;
      return nullptr;
    });
  }
  FTUEPopupHud* Bubble(bool bInstructor) {
    return On([bInstructor]() -> FTUEPopupHud* {
      IFTUEPopupHud* bubble =
          bInstructor ? HudManager::instance()->ftuePopupHudV2() : HudManager::instance()->ftuePopupHud();
      auto* hud = dynamic_cast<FTUEPopupHud*>(bubble);
      return hud != nullptr && hud->gameObject().activeInHierarchy() ? hud : nullptr;
    });
  }

  void Frames(int n) { m_harness.Steps(n); }
  bool RunUntil(const std::function<bool()>& done, double fSeconds) {
    return m_harness.RunUntil(done, static_cast<int>(fSeconds / kFrame) + 1);
  }

  // Waits until the object `find` gives can be pressed, then presses it; a failure tells what
  // could be pressed instead.
  bool PressWhenDrawn(const std::string& sWhat, const std::function<const engine::GameObject*()>& find,
                      double fSeconds = 10) {
    const bool bReady = RunUntil(
        [&] {
          return On([&] {
            const engine::GameObject* object = find();
            if (object == nullptr || !object->activeInHierarchy()) return false;
            const auto* control = object->GetComponent<engine::ui::Selectable>();
            return (control == nullptr || control->IsInteractable()) && PlayerHand::ReachablePoints(*object, 1) == 1;
          });
        },
        fSeconds);
    if (!bReady) {
      ADD_FAILURE() << sWhat << " never came within reach in state " << State() << ", tutorial step '" << Step()
                    << "'; within reach: " << Pressable();
      return false;
    }
    const engine::ui::TapResult tap = On([&] { return PlayerHand::Press(*find()); });
    EXPECT_TRUE(tap) << sWhat << ": " << tap.sWhy;
    Frames(1);
    return static_cast<bool>(tap);
  }
  // Taps the object every half second, as an impatient player would, until it is gone.
  bool PressUntilGone(const std::string& sWhat, const std::function<const engine::GameObject*()>& find,
                      double fSeconds = 20) {
    const bool bGone = RunUntil(
        [&] {
          return On([&] {
            const engine::GameObject* object = find();
            if (object == nullptr || !object->activeInHierarchy()) return true;
            const double fNow = engine::Context::Require().time().time();
            if (fNow >= m_fNextImpatientTap && PlayerHand::ReachablePoints(*object, 1) == 1) {
              m_fNextImpatientTap = fNow + 0.5;
              PlayerHand::Press(*object);
            }
            return false;
          });
        },
        fSeconds);
    if (!bGone) ADD_FAILURE() << sWhat << " never went; within reach: " << Pressable();
    return bGone;
  }
  bool PressPath(const std::string& sPath, double fSeconds = 10) {
    return PressWhenDrawn(
        sPath, [sPath] { return PlayerHand::Find(sPath); }, fSeconds);
  }
  std::string Pressable() {
    std::string s;
    for (const std::string& sPath : On([] { return PlayerHand::Pressable(); })) s += "\n  " + sPath;
    return s;
  }

  // Plays a battle from the match making to the hub: the player presses OK on each rules popup
  // when it shows, lets each round's time run out, and touches the final result.
  // With bPlay, the player also plays the balloon drill: a tap on a balloon of the objective's
  // colour every few tenths of a second, at the point of the screen where it is drawn.
  bool PlayBattleToHub(bool bPlay = false, double fSeconds = 400) {
    const std::size_t nBefore = StatesEntered().size();
    const bool bBack = RunUntil(
        [&] {
          On([&] {
            if (bPlay) TapAGoodBalloon();
            HudManager* hud = HudManager::instance();
            if (hud->IsNoMainPlacePopupShown(NoMainPlacePopup::FtuePopup))
              if (auto* rules =
                      hud->GetNoMainPlacePopupObject(NoMainPlacePopup::FtuePopup)->GetComponent<MiniGameRulesPopup>();
                  rules != nullptr && rules->miniGameAnimation() != nullptr && rules->m_validButton &&
                  rules->m_validButton->activeInHierarchy()) {
                // Once per rules popup: its OK closes it, through the popup root's animation.
                ++m_nRulesSeen;
                const auto tap = PlayerHand::Press(*rules->m_validButton);
                EXPECT_TRUE(tap) << "rules OK: " << tap.sWhy;
              }
            if (auto* round = hud->GetHud<RoundHud>(GameHudType::round);
                round != nullptr && round->bIsWaitingTouch() && round->bkgButton() != nullptr &&
                PlayerHand::ReachablePoints(round->bkgButton()->gameObject(), 1) == 1)
              PlayerHand::Press(round->bkgButton()->gameObject());
          });
          const std::vector<std::string> states = StatesEntered();
          return states.size() > nBefore + 2 && states.back() == "GameMainPlaceState";
        },
        fSeconds);
    if (!bBack)
      ADD_FAILURE() << "the battle did not come back to the hub: state " << State()
                    << "; within reach: " << Pressable();
    return bBack;
  }
  int RulesSeen() const { return m_nRulesSeen; }

  // A finger lifted the frame after it touched; the next touch waits for a player's pace.
  void TapAGoodBalloon() {
    engine::Input& input = engine::Input::Current();
    const double fNow = engine::Context::Require().time().time();
    if (m_vFingerDown) {
      input.TouchUp(0, *m_vFingerDown);
      m_vFingerDown.reset();
      return;
    }
    if (fNow < m_fNextBalloonTap) return;
    auto* drill = engine::Context::Require().scene().FindObjectOfType<BD_BalloonDrill>();
    const engine::Camera* eye = engine::Camera::main();
    if (drill == nullptr || eye == nullptr || drill->networkConfig() == nullptr) return;
    const int nObjective = drill->networkConfig()->nObjectiveId();
    if (nObjective < 0) return;
    for (BD_Balloon* balloon : engine::Context::Require().scene().FindObjectsOfType<BD_Balloon>()) {
      if (!balloon->gameObject().activeInHierarchy() || balloon->colorId() != nObjective) continue;
      const engine::Vector3 vScreen = eye->WorldToScreenPoint(balloon->transform().position());
      // Well inside the screen, where a finger reaches it whole.
      if (vScreen.x < 80 || vScreen.y < 200 ||
          vScreen.x > engine::Context::Require().application().screenWidth() - 80 ||
          vScreen.y > engine::Context::Require().application().screenHeight() - 400)
        continue;
      m_vFingerDown = engine::Vector2{vScreen.x, vScreen.y};
      input.TouchDown(0, *m_vFingerDown);
      m_fNextBalloonTap = fNow + 0.3;
      return;
    }
  }

  // The close button of that building's popup, while the popup is open.
  const engine::GameObject* PopupClose(Batiment eBatiment) {
    return On([eBatiment]() -> const engine::GameObject* {
      engine::GameObject* popup = HudManager::instance()->GetPopupObject(eBatiment);
      if (popup == nullptr || !popup->activeInHierarchy()) return nullptr;
      const engine::Transform* close = popup->transform().Find("Panel/CloseButton");
      return close != nullptr ? &close->gameObject() : nullptr;
    });
  }

  bool PlayReachable() {
    return On([&] {
      MainPlaceMenu* hub = Hub();
      return hub != nullptr && hub->playButton()->IsInteractable() &&
             PlayerHand::ReachablePoints(hub->playButton()->gameObject()) == 81;
    });
  }
  int BackendItem(GameItem::ItemType eType, int nIndex) {
    return m_harness.backend().accounts().ItemTotal(UserId(), eType, nIndex);
  }

  std::size_t Errors() {
    return m_harness.CountLogged(0, engine::LogType::Error) + m_harness.CountLogged(0, engine::LogType::Exception);
  }
  std::string ErrorLines() {
    std::string s;
    for (const auto& entry : m_harness.device(0).log().history())
      if (entry.type == engine::LogType::Error || entry.type == engine::LogType::Exception) s += "\n  " + entry.message;
    return s;
  }

 private:
  GameHarness m_harness;
  int m_nRulesSeen = 0;
  std::optional<engine::Vector2> m_vFingerDown;
  double m_fNextBalloonTap = 0;
  double m_fNextImpatientTap = 0;
};

engine::GameObject* BuildingOf(Road& road, Batiment eBatiment) {
  MainPlaceMenu* hub = road.Hub();
  return hub != nullptr ? hub->building(eBatiment) : nullptr;
}

// A new player's whole road, by presses on what is drawn: the splash, the name, both tutorial
// battles with their rules, every tutorial step to the end and a free hub; then every building,
// a battle against the bot, the rename a new player cannot pay for yet, gems bought in the shop
// and the rename paid with them, a battle won and the level it completes claimed, and the
// welcome pack's word.
TEST(NewPlayerRoadTest, ANewPlayerGoesThroughTheTutorialToAFreeHubAndPlaysOnByTapsAlone) {
  Road road;
  // The splash, then the hub where the instructor greets the new player.
  ASSERT_TRUE(road.RunUntil([&] { return road.State() == "GameMainPlaceState"; }, 30));
  EXPECT_EQ(road.StatesEntered(), (std::vector<std::string>{"GameInitState", "GameMainPlaceState"}));
  EXPECT_EQ(road.Step(), "TUTO2_000");
  EXPECT_EQ(road.Account().sTutoId, "TUTO2_000");

  // The name, typed into the instructor's bubble and sent with its button.
  ASSERT_TRUE(road.RunUntil(
      [&] {
        FTUEPopupHud* bubble = road.Bubble(true);
        return bubble != nullptr && bubble->nameInput() != nullptr &&
               bubble->nameInput()->gameObject().activeInHierarchy();
      },
      30))
      << "the name entry never showed; within reach: " << road.Pressable();
  const auto typed = road.On(
      [&] { return engine::ui::EventSystem::Current().TypeText(*road.Bubble(true)->nameInput(), "Rosalind", false); });
  ASSERT_TRUE(typed) << typed.sWhy;
  ASSERT_TRUE(road.PressWhenDrawn("the name's button", [&]() -> const engine::GameObject* {
    FTUEPopupHud* bubble = road.Bubble(true);
    return bubble != nullptr ? &bubble->validButton()->gameObject() : nullptr;
  }));
  ASSERT_TRUE(road.RunUntil([&] { return road.Step() == "TUTO2_001"; }, 10));
  EXPECT_EQ(road.AccountName(), "Rosalind");
  EXPECT_EQ(road.On([] { return PlayerData::instance()->playerName(); }), "Rosalind");

  // The first battle: Play, where the tip points.
  ASSERT_TRUE(road.PressWhenDrawn("Play", [&]() -> const engine::GameObject* {
    MainPlaceMenu* hub = road.Hub();
    return hub != nullptr && road.Bubble(false) != nullptr ? &hub->playButton()->gameObject() : nullptr;
  }));
  ASSERT_TRUE(road.PlayBattleToHub());
  EXPECT_EQ(road.RulesSeen(), 1) << "one round of balloon drill, with its rules";
  EXPECT_EQ(road.Step(), "TUTO2_002");
  EXPECT_EQ(road.Account().sTutoId, "TUTO2_002");

  // The second: the conveyor belt opens, then the instructor's bubble launches two rounds.
  ASSERT_TRUE(road.PressUntilGone("the new mini-game", [&]() -> const engine::GameObject* {
    return road.On([]() -> const engine::GameObject* {
      engine::GameObject* popup =
          HudManager::instance()->GetNoMainPlacePopupObject(NoMainPlacePopup::newMiniGameUnlock);
      if (popup == nullptr || !popup->activeInHierarchy()) return nullptr;
      const engine::Transform* touch = popup->transform().Find("Touch");
      return touch != nullptr ? &touch->gameObject() : nullptr;
    });
  }));
  // The instructor's bubble launches the battle, when it is still there.
  road.Frames(2);
  if (road.State() == "GameMainPlaceState") {
    ASSERT_TRUE(road.PressUntilGone("the instructor", [&]() -> const engine::GameObject* {
      FTUEPopupHud* bubble = road.Bubble(true);
      return bubble != nullptr ? bubble->popupRoot() : nullptr;
    }));
  }
  ASSERT_TRUE(road.PlayBattleToHub());
  EXPECT_EQ(road.RulesSeen(), 3) << "two rounds more, each with its rules";
  EXPECT_EQ(road.Step(), "TUTO2_003");
  EXPECT_NE(road.Account().xAvailableGame & (1 << static_cast<int>(MiniGames::ConveyorBelt)), 0);

  // The quests: the building where the tip points, then the popup's close button.
  ASSERT_TRUE(road.PressWhenDrawn(
      "the quests", [&] { return BuildingOf(road, Batiment::quests); }, 20));
  ASSERT_TRUE(road.RunUntil([&] { return road.Step() == "TUTO2_004"; }, 5));
  ASSERT_TRUE(road.PressWhenDrawn("the quests' close button", [&]() -> const engine::GameObject* {
    return road.On([]() -> const engine::GameObject* {
      engine::GameObject* popup = HudManager::instance()->GetPopupObject(Batiment::quests);
      const engine::Transform* close = popup != nullptr ? popup->transform().Find("Panel/CloseButton") : nullptr;
      return close != nullptr ? &close->gameObject() : nullptr;
    });
  }));
  ASSERT_TRUE(road.RunUntil([&] { return road.Step() == "TUTO2_005"; }, 5));
  EXPECT_EQ(road.Account().sTutoId, "TUTO2_004") << "the steps that are saved";

  // The collection: the building, then the upgrade the tip asks for.
  ASSERT_TRUE(road.PressWhenDrawn(
      "the collection", [&] { return BuildingOf(road, Batiment::collection); }, 20));
  ASSERT_TRUE(road.RunUntil([&] { return road.Step() == "TUTO2_006"; }, 5));
  // The upgrade button, lifted above the tip's dark background.
  ASSERT_TRUE(road.PressWhenDrawn("the upgrade", [&]() -> const engine::GameObject* {
    return road.On([]() -> const engine::GameObject* {
      auto* collection = HudManager::instance()->GetPopup<CollectionPopup>(Batiment::collection);
      return collection != nullptr ? &collection->upgradeButton()->gameObject() : nullptr;
    });
  }));
  ASSERT_TRUE(road.RunUntil([&] { return road.Step().empty(); }, 30))
      << "step '" << road.Step() << "'; within reach: " << road.Pressable();
  EXPECT_TRUE(road.RunUntil([&] { return road.Account().sTutoId.empty(); }, 2)) << "the end is saved";
  EXPECT_EQ(road.StatesEntered(),
            (std::vector<std::string>{"GameInitState", "GameMainPlaceState", "GameMatchMakingState", "GameVsState",
                                      "GameMiniGameState", "GameVsState", "GameMainPlaceState", "GameMatchMakingState",
                                      "GameVsState", "GameMiniGameState", "GameVsState", "GameMiniGameState",
                                      "GameVsState", "GameMainPlaceState"}));
  // The collection, closed: the hub opens whole.
  ASSERT_TRUE(
      road.PressWhenDrawn("the collection's close button", [&] { return road.PopupClose(Batiment::collection); }));
  // A free hub: every building shown, Play and every building but the castle (which waits for a
  // party) in reach, no tip left.
  road.Frames(20);
  EXPECT_EQ(road.Bubble(false), nullptr);
  EXPECT_EQ(road.Bubble(true), nullptr);
  road.On([&] {
    MainPlaceMenu* hub = road.Hub();
    ASSERT_NE(hub, nullptr);
    for (int n = 0; n < MainPlaceMenu::kBuildingSlots; ++n) {
      const auto eBuilding = static_cast<Batiment>(n);
      SCOPED_TRACE(n);
      ASSERT_TRUE(hub->building(eBuilding)->activeInHierarchy());
      EXPECT_EQ(hub->building(eBuilding)->GetComponent<engine::ui::Button>()->IsInteractable(),
                eBuilding != Batiment::castle);
    }
    EXPECT_TRUE(hub->playButton()->IsInteractable());
    EXPECT_EQ(PlayerHand::ReachablePoints(hub->playButton()->gameObject()), 81);
  });

  // Every building that responds opens its popup, whose close button brings the hub back.
  for (Batiment eBuilding : {Batiment::quests, Batiment::post, Batiment::home, Batiment::collection, Batiment::shop,
                             Batiment::options, Batiment::friends}) {
    SCOPED_TRACE(static_cast<int>(eBuilding));
    ASSERT_TRUE(road.PressWhenDrawn("the building", [&] { return BuildingOf(road, eBuilding); }));
    ASSERT_TRUE(road.PressWhenDrawn("its close button", [&] { return road.PopupClose(eBuilding); }));
    ASSERT_TRUE(road.RunUntil([&] { return !road.On([] { return HudManager::instance()->IsPopupShown(); }); }, 5))
        << "within reach: " << road.Pressable();
  }

  // A normal battle: the match maker finds nobody and the bot plays; it costs its energy.
  const int nEnergy = road.BackendItem(GameItem::ItemType::Energy, 0);
  const int nCoins = road.BackendItem(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Virtual));
  ASSERT_TRUE(road.PressWhenDrawn("Play", [&]() -> const engine::GameObject* {
    MainPlaceMenu* hub = road.Hub();
    return hub != nullptr ? &hub->playButton()->gameObject() : nullptr;
  }));
  ASSERT_TRUE(road.PlayBattleToHub());
  EXPECT_LT(road.BackendItem(GameItem::ItemType::Energy, 0), nEnergy);
  EXPECT_GT(road.BackendItem(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Virtual)), nCoins);
  // Back on a free hub once the curtain has opened.
  EXPECT_TRUE(road.RunUntil([&] { return road.PlayReachable(); }, 10)) << "within reach: " << road.Pressable();

  // A new name costs gems, which a new player has not: the profile's rename button says so, and
  // the player closes the word and the profile.
  ASSERT_TRUE(road.PressWhenDrawn("home", [&] { return BuildingOf(road, Batiment::home); }));
  ASSERT_EQ(road.BackendItem(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Real)), 0);
  ASSERT_TRUE(road.PressPath("HudCanvas/PopupRoot/Popup/home/Panel/ChangeNameButton"));
  ASSERT_TRUE(road.PressPath("HudCanvas/Popup/InfoPopup/Panel/Button"));
  ASSERT_TRUE(road.PressWhenDrawn("the profile's close button", [&] { return road.PopupClose(Batiment::home); }));
  EXPECT_TRUE(road.RunUntil([&] { return road.PlayReachable(); }, 10)) << "within reach: " << road.Pressable();
  EXPECT_EQ(road.AccountName(), "Rosalind");

  // The shop opens on the pieces of the day, each priced by the offer of its kind; the player
  // turns to the gems and buys the medium pack, which the store charges and the backend pays.
  ASSERT_TRUE(road.PressWhenDrawn("the shop", [&] { return BuildingOf(road, Batiment::shop); }));
  const auto ShopCells = [&](ShopPopup::shopTabs eTab) {
    return road.On([eTab] {
      auto* shop = HudManager::instance()->GetPopup<ShopPopup>(Batiment::shop);
      return shop != nullptr ? shop->Cells(eTab) : std::vector<ShopItemPopup*>{};
    });
  };
  const auto BuyButtonOf = [&](ShopPopup::shopTabs eTab, std::size_t nCell) -> const engine::GameObject* {
    const std::vector<ShopItemPopup*> cells = ShopCells(eTab);
    if (nCell >= cells.size()) return nullptr;
    const engine::Transform* buy = cells[nCell]->transform().Find("BuyButton");
    return buy != nullptr ? &buy->gameObject() : nullptr;
  };
  ASSERT_TRUE(road.RunUntil(
      [&] {
        return road.On([&] {
          const engine::GameObject* buy = BuyButtonOf(ShopPopup::shopTabs::custo, 0);
          return buy != nullptr && PlayerHand::ReachablePoints(*buy, 1) == 1;
        });
      },
      5))
      << "the pieces of the day are on sale; within reach: " << road.Pressable();
  EXPECT_EQ(ShopCells(ShopPopup::shopTabs::custo).size(), 8u) << "four blasons and four emotes of the day";
  // The starter pack's card: each item drawn at its picture's width, side by side, so that their
  // numbers read apart.
  road.On([&] {
    auto* shop = HudManager::instance()->GetPopup<ShopPopup>(Batiment::shop);
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(shop->specialOffer(), nullptr);
    const auto& items = shop->specialOffer()->specialItemList();
    ASSERT_EQ(items.size(), 3u) << "gems, coins and jokers";
    const auto Span = [](const engine::GameObject& object) {
      const auto corners = engine::ui::RectTransform::Of(object)->GetWorldCorners();
      return std::pair{corners[0].x, corners[2].x};
    };
    for (std::size_t n = 0; n < items.size(); ++n) {
      SCOPED_TRACE(n);
      EXPECT_TRUE(items[n]->image()->gameObject().activeInHierarchy()) << "the item's picture";
      EXPECT_GT(items[n]->width(), 0.0f);
      if (n == 0) continue;
      EXPECT_LE(Span(items[n - 1]->gameObject()).second, Span(items[n]->gameObject()).first + 0.5f);
      EXPECT_LE(Span(items[n - 1]->valueText()->gameObject()).second,
                Span(items[n]->valueText()->gameObject()).first + 0.5f)
          << "'" << items[n - 1]->valueText()->text() << "' runs into '" << items[n]->valueText()->text() << "'";
    }
  });
  ASSERT_TRUE(road.PressPath("HudCanvas/PopupRoot/Popup/shop/Panel/Tabs/HardCurrencyToggle"));
  ASSERT_EQ(ShopCells(ShopPopup::shopTabs::hardCurrency).size(), 3u);
  ASSERT_TRUE(
      road.PressWhenDrawn("the medium gem pack", [&] { return BuyButtonOf(ShopPopup::shopTabs::hardCurrency, 1); }));
  const int nGems = 500;
  EXPECT_TRUE(road.RunUntil(
      [&] {
        return road.BackendItem(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Real)) == nGems &&
               road.On([] {
                 return PlayerData::instance()->inventory().GetItemValue(GameItem::ItemType::Currency,
                                                                         static_cast<int>(GameItem::Currency::Real));
               }) == nGems;
      },
      10))
      << "gems on the backend: "
      << road.BackendItem(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Real));
  ASSERT_TRUE(road.PressWhenDrawn("the shop's close button", [&] { return road.PopupClose(Batiment::shop); }));
  EXPECT_TRUE(road.RunUntil([&] { return road.PlayReachable(); }, 10)) << "within reach: " << road.Pressable();

  // With the gems, the profile's rename opens its window: the new name, confirmed, is the
  // backend's, paid with the rename's price.
  ASSERT_TRUE(road.PressWhenDrawn("home", [&] { return BuildingOf(road, Batiment::home); }));
  ASSERT_TRUE(road.PressPath("HudCanvas/PopupRoot/Popup/home/Panel/ChangeNameButton"));
  const std::string sNameField = "HudCanvas/PopupRoot/Popup/home/Profil/ChangeNamePopup/Window/Name";
  ASSERT_TRUE(road.RunUntil([&] { return road.On([&] { return PlayerHand::CanPress(sNameField); }); }, 5))
      << "within reach: " << road.Pressable();
  const auto renamed = road.On([&] { return PlayerHand::Retype(sNameField, "Rosalind2"); });
  ASSERT_TRUE(renamed) << renamed.sWhy;
  ASSERT_TRUE(road.PressPath("HudCanvas/PopupRoot/Popup/home/Profil/ChangeNamePopup/Window/ConfirmButton"));
  EXPECT_TRUE(road.RunUntil([&] { return road.AccountName() == "Rosalind2"; }, 10)) << road.AccountName();
  EXPECT_TRUE(road.RunUntil(
      [&] {
        return road.BackendItem(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Real)) ==
               nGems - GameConstants::CHANGENAME_COST;
      },
      5));
  EXPECT_EQ(road.On([] { return PlayerData::instance()->playerName(); }), "Rosalind2");
  ASSERT_TRUE(road.RunUntil(
      [&] {
        return road.On(
            [&] { return PlayerHand::Find("HudCanvas/PopupRoot/Popup/home/Profil/ChangeNamePopup") == nullptr; });
      },
      5))
      << "the rename's window closes; within reach: " << road.Pressable();
  ASSERT_TRUE(road.PressWhenDrawn("the profile's close button", [&] { return road.PopupClose(Batiment::home); }));
  EXPECT_TRUE(road.RunUntil([&] { return road.PlayReachable(); }, 10)) << "within reach: " << road.Pressable();
  EXPECT_EQ(road.Errors(), 0u) << road.ErrorLines();

  // The fourth battle, played: the player taps the balloons of the objective's colour and wins
  // it, which completes the first level's objectives (two battles played, one won). Back on the
  // hub the progression opens on the completed level, whose button claims it.
  const auto PressPlay = [&] {
    return road.PressWhenDrawn("Play", [&]() -> const engine::GameObject* {
      MainPlaceMenu* hub = road.Hub();
      return hub != nullptr ? &hub->playButton()->gameObject() : nullptr;
    });
  };
  ASSERT_TRUE(PressPlay());
  ASSERT_TRUE(road.PlayBattleToHub(true));
  EXPECT_EQ(road.Account().nLevel, 0);
  const auto objectives = road.harness().backend().accounts().Objectives(road.UserId());
  EXPECT_EQ(objectives.size(), 2u);
  for (const auto& objective : objectives)
    EXPECT_EQ(objective.nValue, objective.sId == "L0_play" ? 2 : 1) << objective.sId;
  EXPECT_FALSE(road.On([] { return PlayerData::instance()->IsWelcomeAlertAvailable(); }));
  const int nCoinsBeforeClaim =
      road.BackendItem(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Virtual));
  ASSERT_TRUE(road.PressPath("HudCanvas/PopupRoot/Popup/progression/Panel/Tab/NextLevel/NextLevelButton", 20));
  ASSERT_TRUE(road.PressPath("HudCanvas/Popup/levelUp/Panel/OkButton"));
  EXPECT_TRUE(road.RunUntil([&] { return road.Account().nLevel == 1; }, 10)) << "level " << road.Account().nLevel;
  // The progression turns to the new level's objectives, and closes to a free hub.
  ASSERT_TRUE(
      road.PressUntilGone("the progression's close button", [&] { return road.PopupClose(Batiment::progression); }));
  // The new level opens the great climbing: its popup shows, and a tap takes it away.
  ASSERT_TRUE(road.PressUntilGone("the new mini-game", [&]() -> const engine::GameObject* {
    return road.On([]() -> const engine::GameObject* {
      engine::GameObject* popup =
          HudManager::instance()->GetNoMainPlacePopupObject(NoMainPlacePopup::newMiniGameUnlock);
      if (popup == nullptr || !popup->activeInHierarchy()) return nullptr;
      const engine::Transform* touch = popup->transform().Find("Touch");
      return touch != nullptr ? &touch->gameObject() : nullptr;
    });
  }));
  EXPECT_TRUE(road.RunUntil([&] { return road.PlayReachable(); }, 10)) << "within reach: " << road.Pressable();
  EXPECT_EQ(road.On([] { return PlayerData::instance()->levelInfos().nLevel(); }), 1);
  EXPECT_NE(road.Account().xAvailableGame & (1 << static_cast<int>(MiniGames::GreatClimbing)), 0);
  EXPECT_EQ(road.BackendItem(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Virtual)),
            nCoinsBeforeClaim + 200)
      << "the first level's reward";

  // The fifth: the instructor tells of the welcome pack: the bubble is drawn over a free hub with
  // its words, a tap takes it away, and the alert is not shown again.
  ASSERT_TRUE(PressPlay());
  ASSERT_TRUE(road.PlayBattleToHub());
  EXPECT_TRUE(road.On([] { return PlayerData::instance()->IsWelcomeAlertAvailable(); }));
  ASSERT_TRUE(road.PressUntilGone("the welcome pack's bubble", [&]() -> const engine::GameObject* {
    FTUEPopupHud* bubble = road.Bubble(true);
    if (bubble == nullptr) return nullptr;
    EXPECT_EQ(bubble->label()->text(),
              road.On([] { return qvLanguageManager::instance()->GetString("str_tuto_welcomePack"); }));
    return bubble->popupRoot();
  }));
  EXPECT_TRUE(road.RunUntil([&] { return road.PlayReachable(); }, 10)) << "within reach: " << road.Pressable();
  road.Frames(40);
  EXPECT_EQ(road.Bubble(true), nullptr) << "the alert is not shown again";
  const int xWelcomeDone = 1 << static_cast<int>(TutorialManager::tutoCondition::welcomePackAlert);
  EXPECT_TRUE(road.RunUntil(
      [&] { return (road.harness().backend().accounts().LoadPlayer(road.UserId()).xTutoMask & xWelcomeDone) != 0; },
      2));
  EXPECT_EQ(road.Errors(), 0u) << road.ErrorLines();
}

}  // namespace
