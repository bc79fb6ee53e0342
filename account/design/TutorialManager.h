#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "account/design/OrderedDictionary.h"
#include "account/game/MiniGames.h"
#include "engine/Math.h"
#include "toolkit/qvEnumTraits.h"
#include "toolkit/qvSingleton.h"

class qvXmlReader;

// The scripted steps of the first-time tutorial and of the one-off tutorials (first joker,
// first party, welcome pack), read once per device from "GameDesign/Tutorials". The table holds
// no state: the hub, match making, the battle and the screens look the player's current step up
// and act on its fields.
class TutorialManager : public qvSingleton<TutorialManager> {
 public:
  enum class mainPlaceTutorialAnchor : int {
    None = 0,
    ButtonPlay = 1,
    Quests = 2,
    QuestItem = 3,
    Collection = 4,
    UpgradeButton = 5,
    Jokerx2 = 6,
    JokerRelaunch = 7,
    JokerEqualize = 8,
    Home = 9,
    Castle = 10,
  };
  enum class popupTipPosition : int { Down = 0, Up = 1, None = 2, StayInPlace = 3 };
  enum class endTutorialType : int {
    endGame = 0,
    goQuest = 1,
    quitQuest = 2,
    claimQuest = 3,
    goCollection = 4,
    upgradeMiniGame = 5,
    claimLevel = 6,
    levelGet = 7,
    tutoValidation = 8,
    jokerUse = 9,
    upgradeMiniGameDone = 10,
    levelWin = 11,
    codeForced = 12,
    goHome = 13,
  };
  // Bit numbers of a step's highlight mask.
  enum class tutorialHighlight : int {
    miniGameStats = 0,
    progressionObjectives = 1,
    jokers = 2,
    Jokerx2 = 3,
    JokerRelaunch = 4,
    upgradeButton = 5,
  };
  // Also the bit numbers of the player's tutorial-done mask.
  enum class tutoCondition : int { none = 0, firstJoker = 1, firstParty = 2, welcomePackAlert = 3 };
  enum class validationAction : int { none = 0, battle = 1, next = 2, nameEnter = 3 };

  static constexpr std::string_view RESOURCE_PATH = "GameDesign/Tutorials";

  // One step. An absent list (miniGames, miniGameUnlock, botDifficulty) is none, not empty.
  class TutorialData {
   public:
    int m_xMainPlaceButtonMask = -1;
    int m_xMainPlaceButtonInteractableMask = -1;
    int m_xHighlightMask = 0;
    mainPlaceTutorialAnchor m_popupAnchor = mainPlaceTutorialAnchor::ButtonPlay;
    mainPlaceTutorialAnchor m_handAnchor = mainPlaceTutorialAnchor::None;
    engine::Vector3 m_vPos{};
    std::string m_sPopupTxt;  // empty: the step shows no bubble
    std::string m_sQuestId;
    bool m_bAllowMessage = true;
    std::optional<std::vector<MiniGames>> m_miniGames;
    std::optional<std::vector<MiniGames>> m_miniGamesUnlock;
    popupTipPosition m_tipPosition = popupTipPosition::Down;
    std::optional<std::vector<int>> m_nBotDifficulty;
    bool m_bMiniGameTuto = false;
    bool m_bSave = false;
    bool m_bHasInstructor = false;
    bool m_bIsInstructorBattle = true;
    bool m_bUpdateProgression = true;
    int m_nRoundCount = 3;
    endTutorialType m_endTutorialType = endTutorialType::endGame;
    tutoCondition m_tutoCondition = tutoCondition::none;
    tutoCondition m_tutoEndFlag = tutoCondition::none;
    validationAction m_validationAction = validationAction::none;
    std::string m_sNextTutorial;  // empty: the tutorial ends with this step
    bool m_bPlayButtonEnable = true;
    bool m_bPlayButtonVisible = true;
    bool m_bSpecialVsIntro = false;
    bool m_bShowObjectiveEndGame = false;
    bool m_bMainPlaceFtueIntro = false;
    bool m_bPopupBlockInput = true;
    bool m_bForcePopupShown = false;
    bool m_bShowConfigBtn = true;
    int m_nWelcomePackAlert = -1;

    // The attributes of the reader's current TUTORIAL element; raises on a malformed value.
    static TutorialData Read(const qvXmlReader& xr);

    // Building names joined by '|' as a mask over the hub's buildings: "" is every building
    // (-1), "none" is none, a word that names no building counts as the castle.
    static int GenerateMask(std::string_view sTxt);
    // tutorialHighlight names joined by '|': "" and "none" are 0, an unknown word counts as
    // miniGameStats.
    static int GenerateHighlightMask(std::string_view sTxt);
    // MiniGames names joined by '|', in order; an unknown word counts as BalloonDrill.
    static std::vector<MiniGames> GenerateMiniGameList(std::string_view sTxt);
  };

  using TutoDictionary = OrderedDictionary<TutorialData>;
  using TutoDataPtr = std::shared_ptr<const TutorialData>;

  // Reads the resource into this device's table.
  static void Init();
  // The same from a text; the table is replaced only when the whole text reads.
  static void LoadXml(std::string_view sXml);

  static const TutoDictionary& TUTOS_DICTIONARY() { return instance()->m_tutos; }

  // The step of that id; null for an empty or unknown id, and while the player is new unless
  // AllowNewPlayer (the hub's building set-up, so that its masks apply during the intro).
  static TutoDataPtr GetTutoData(std::string_view sId, bool AllowNewPlayer);
  // The first step in file order that starts the one-off tutorial of that condition, while the
  // player has not done it; ("", null) otherwise.
  static std::pair<std::string, TutoDataPtr> GetTutoData(tutoCondition _tutocondition);

 private:
  void ReadTable(qvXmlReader& xr);

  TutoDictionary m_tutos;
};

QV_ENUM_TRAITS(TutorialManager::mainPlaceTutorialAnchor, QV_ENUM_ENTRY(TutorialManager::mainPlaceTutorialAnchor, None),
               QV_ENUM_ENTRY(TutorialManager::mainPlaceTutorialAnchor, ButtonPlay),
               QV_ENUM_ENTRY(TutorialManager::mainPlaceTutorialAnchor, Quests),
               QV_ENUM_ENTRY(TutorialManager::mainPlaceTutorialAnchor, QuestItem),
               QV_ENUM_ENTRY(TutorialManager::mainPlaceTutorialAnchor, Collection),
               QV_ENUM_ENTRY(TutorialManager::mainPlaceTutorialAnchor, UpgradeButton),
               QV_ENUM_ENTRY(TutorialManager::mainPlaceTutorialAnchor, Jokerx2),
               QV_ENUM_ENTRY(TutorialManager::mainPlaceTutorialAnchor, JokerRelaunch),
               QV_ENUM_ENTRY(TutorialManager::mainPlaceTutorialAnchor, JokerEqualize),
               QV_ENUM_ENTRY(TutorialManager::mainPlaceTutorialAnchor, Home),
               QV_ENUM_ENTRY(TutorialManager::mainPlaceTutorialAnchor, Castle));
QV_ENUM_TRAITS(TutorialManager::popupTipPosition, QV_ENUM_ENTRY(TutorialManager::popupTipPosition, Down),
               QV_ENUM_ENTRY(TutorialManager::popupTipPosition, Up),
               QV_ENUM_ENTRY(TutorialManager::popupTipPosition, None),
               QV_ENUM_ENTRY(TutorialManager::popupTipPosition, StayInPlace));
QV_ENUM_TRAITS(TutorialManager::endTutorialType, QV_ENUM_ENTRY(TutorialManager::endTutorialType, endGame),
               QV_ENUM_ENTRY(TutorialManager::endTutorialType, goQuest),
               QV_ENUM_ENTRY(TutorialManager::endTutorialType, quitQuest),
               QV_ENUM_ENTRY(TutorialManager::endTutorialType, claimQuest),
               QV_ENUM_ENTRY(TutorialManager::endTutorialType, goCollection),
               QV_ENUM_ENTRY(TutorialManager::endTutorialType, upgradeMiniGame),
               QV_ENUM_ENTRY(TutorialManager::endTutorialType, claimLevel),
               QV_ENUM_ENTRY(TutorialManager::endTutorialType, levelGet),
               QV_ENUM_ENTRY(TutorialManager::endTutorialType, tutoValidation),
               QV_ENUM_ENTRY(TutorialManager::endTutorialType, jokerUse),
               QV_ENUM_ENTRY(TutorialManager::endTutorialType, upgradeMiniGameDone),
               QV_ENUM_ENTRY(TutorialManager::endTutorialType, levelWin),
               QV_ENUM_ENTRY(TutorialManager::endTutorialType, codeForced),
               QV_ENUM_ENTRY(TutorialManager::endTutorialType, goHome));
QV_ENUM_TRAITS(TutorialManager::tutorialHighlight, QV_ENUM_ENTRY(TutorialManager::tutorialHighlight, miniGameStats),
               QV_ENUM_ENTRY(TutorialManager::tutorialHighlight, progressionObjectives),
               QV_ENUM_ENTRY(TutorialManager::tutorialHighlight, jokers),
               QV_ENUM_ENTRY(TutorialManager::tutorialHighlight, Jokerx2),
               QV_ENUM_ENTRY(TutorialManager::tutorialHighlight, JokerRelaunch),
               QV_ENUM_ENTRY(TutorialManager::tutorialHighlight, upgradeButton));
QV_ENUM_TRAITS(TutorialManager::tutoCondition, QV_ENUM_ENTRY(TutorialManager::tutoCondition, none),
               QV_ENUM_ENTRY(TutorialManager::tutoCondition, firstJoker),
               QV_ENUM_ENTRY(TutorialManager::tutoCondition, firstParty),
               QV_ENUM_ENTRY(TutorialManager::tutoCondition, welcomePackAlert));
QV_ENUM_TRAITS(TutorialManager::validationAction, QV_ENUM_ENTRY(TutorialManager::validationAction, none),
               QV_ENUM_ENTRY(TutorialManager::validationAction, battle),
               QV_ENUM_ENTRY(TutorialManager::validationAction, next),
               QV_ENUM_ENTRY(TutorialManager::validationAction, nameEnter));
