/*
 * Declares the collection screen's popup: what buttons, the backend and the tutorial can call, and
 * the state kept between those calls. A selection enters through SelectMiniGame. A level-up spans
 * several calls: the backend's answer arrives in one of two methods, and the animation then
 * reports back through two handlers that take no arguments. What those handlers need therefore
 * waits in private members.
 */
#pragma once

#include <string>
#include <vector>

#include "account/design/TutorialManager.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "flow/hud/IFTUEPopupHud.h"
#include "screens/popups/MainPlacePopup.h"

// Ref members and pointer returns need only these names here. A source file that calls into the
// types has to include their headers itself.
class CollectionMiniGameRoulette;
class MiniGameStatsPopup;
class NetworkBDDManager;
namespace engine {
class Animator;
class GameObject;
namespace ui {
class Button;
class TextGraphic;
}  // namespace ui
}  // namespace engine

// The collection building's popup: the carousel of mini-game cards above what the selected
// mini-game is worth at the player's level (points of a good action, best score, the next
// level's price), its rules and statistics, and the coin upgrade with its level-up animation.
// While an upgrade is out the carousel stands still; every answer of the backend gives it back.
class CollectionPopup : public MainPlacePopup {
 public:
  // The trigger and the state share the same text but are different things to the animator: a
  // trigger is set and a state is played. Keep the two constants apart even though their values
  // match.
  static constexpr const char* kLevelUpTrigger = "LevelUp";
  static constexpr const char* kLevelUpState = "LevelUp";
  // This string and the next spell the names of the two public animation handlers below. Animation
  // events are matched by text, so a change here must reach every place that uses the event.
  static constexpr const char* kMidEvent = "OnAnimationUpdateMiniGameLevel";
  static constexpr const char* kEndEvent = "OnAnimationUpdatePlayerLevel";
  static constexpr float kTutorialUpgradeY = 526;
  // What the price reads when there is no next level to buy.
  static constexpr const char* kNoPrice = "...";

  void ClosePopup() override;
  void SelectMiniGame(int nMiniGameId);
  void OnUpgrade();
  void OnMiniGameHelp();
  void OnStats();
  void OnTwitter();
  void OnFaceBook();
  // Both parameters are plain ints, so swapped arguments still compile; the mini-game comes first,
  // then the level.
  void OnMiniGameLevelUp(int nMiniGameId, int nNewLevelValue);
  void OnMiniGameLevelUpFailed();
  void OnAnimationUpdateMiniGameLevel();
  void OnAnimationUpdatePlayerLevel();
  void OnPopupShown();
  void SetupTutorialInfos();
  engine::Vector3 ComputePositionForAnchor(TutorialManager::mainPlaceTutorialAnchor eAnchor,
                                           engine::Vector3 vDefault) const;
  std::vector<IFTUEPopupHud::FtueHighlightedObject> ComputeHighlightList(int xHighlightMask) const;

  // The price of the selected mini-game's next level; -1 at the top level or for no mini-game.
  static int NextLevelPrice(int nMiniGameId, int nLevel);

  int nSelectedMiniGame() const { return m_nSelectedMiniGame; }
  bool bClosable() const { return m_bClosable; }
  // A Ref can be empty, so this pointer and the ones returned below may be null and need a check
  // before use.
  CollectionMiniGameRoulette* roulette() const { return m_roulette.Get(); }
  MiniGameStatsPopup* miniGamesStatsPopup() const { return m_miniGamesStatsPopup.Get(); }
  const engine::Animator* animator() const { return m_animator.Get(); }
  engine::ui::Button* upgradeButton() const { return m_upgradeButton.Get(); }
  engine::ui::Button* tutoButton() const { return m_tutoButton.Get(); }
  engine::ui::Button* recordButton() const { return m_recordButton.Get(); }
  const engine::ui::TextGraphic* goodPointValue() const { return m_goodPointValue.Get(); }
  const engine::ui::TextGraphic* record() const { return m_record.Get(); }
  const engine::ui::TextGraphic* upgradePrice() const { return m_upgradePrice.Get(); }
  const engine::ui::TextGraphic* levelUpAnimatedText() const { return m_levelUpAnimatedText.Get(); }
  const engine::ui::TextGraphic* levelUpValueUpText() const { return m_levelUpValueUpText.Get(); }
  const engine::ui::TextGraphic* unlockText() const { return m_unlockText.Get(); }
  const engine::ui::TextGraphic* miniGameRulesText() const { return m_miniGameRulesText.Get(); }
  const engine::ui::TextGraphic* miniGamePointsLabelText() const { return m_miniGamePointsLabelText.Get(); }
  const engine::ui::TextGraphic* miniGameUpgradeDetailText() const { return m_miniGameUpgradeDetailText.Get(); }
  const engine::GameObject* levelUpAnimatedObject() const { return m_levelUpAnimatedObject.Get(); }
  const engine::GameObject* miniGameNextObject() const { return m_miniGameNextObject.Get(); }
  // Returns a reference to the popup's own list, so it must not be kept longer than the popup
  // lives.
  const std::vector<engine::Ref<engine::GameObject>>& miniGameClassicObjects() const {
    return m_miniGameClassicObjects;
  }

  std::vector<std::string> MissingFields() const override;
  // Being static, this has no popup instance to work on and reaches everything through the root it
  // is given.
  static void Build(engine::GameObject& root);

 protected:
  // These four replace the base popup's versions, and C++ does not run a replaced version by
  // itself. An override that still needs the base behaviour has to call it.
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void SelectRealMiniGame(int nMiniGameId);
  void SelectNextCard();
  // Two adjacent bools: the rules button comes first, then statistics. Swapped arguments compile
  // without a warning.
  void SetButtonsInteractable(bool bRules, bool bStats);
  void EndLevelUp();
  NetworkBDDManager* Backend() const;
  // The address is taken by value so that the routine has its own copy while it runs; a reference
  // could outlast the caller's string.
  engine::Routine OpenURL(std::string sUrl);

  engine::Ref<CollectionMiniGameRoulette> m_roulette;
  engine::Ref<engine::ui::TextGraphic> m_goodPointValue;
  engine::Ref<engine::ui::TextGraphic> m_record;
  engine::Ref<engine::ui::TextGraphic> m_upgradePrice;
  engine::Ref<engine::ui::TextGraphic> m_levelUpAnimatedText;
  engine::Ref<engine::ui::TextGraphic> m_levelUpValueUpText;
  engine::Ref<engine::ui::TextGraphic> m_unlockText;
  engine::Ref<engine::ui::TextGraphic> m_miniGameRulesText;
  engine::Ref<engine::ui::TextGraphic> m_miniGamePointsLabelText;
  engine::Ref<engine::ui::TextGraphic> m_miniGameUpgradeDetailText;
  engine::Ref<engine::ui::Button> m_upgradeButton;
  engine::Ref<engine::ui::Button> m_tutoButton;
  engine::Ref<engine::ui::Button> m_recordButton;
  engine::Ref<engine::ui::Button> m_closeButton;
  engine::Ref<engine::GameObject> m_levelUpAnimatedObject;
  // Holds a GameObject despite its name; the transform has to be fetched from it.
  engine::Ref<engine::GameObject> m_miniGameStatsTransform;
  std::vector<engine::Ref<engine::GameObject>> m_miniGameClassicObjects;
  engine::Ref<engine::GameObject> m_miniGameNextObject;
  // This is only the name of a template; the Ref below it is what points at an actual statistics
  // popup.
  std::string m_miniGamesStatsPopupPrefab;
  engine::Ref<MiniGameStatsPopup> m_miniGamesStatsPopup;
  engine::Ref<engine::Animator> m_animator;
  int m_nSelectedMiniGame = 0;
  bool m_bClosable = true;
  // The upgrade the level-up animation shows, from the backend's answer.
  int m_nLevelUpMiniGame = -1;
  // Belongs with m_nLevelUpMiniGame: the pair describes one upgrade, so both must be written
  // together before the animation handlers read them.
  int m_nLevelUpLevel = 0;
  bool m_bLevelUpRunning = false;
  engine::Ref<NetworkBDDManager> m_backend;
  // The braces give the token a defined value before any subscription exists.
  engine::EventToken m_resultToken{};
};
