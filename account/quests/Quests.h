#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "account/design/OrderedDictionary.h"
#include "account/player/GameItem.h"
#include "toolkit/json/qvJsonValue.h"
#include "toolkit/qvEnumTraits.h"
#include "toolkit/qvSingleton.h"

class qvXmlReader;

// The daily-quest definitions, read once per device from "GameDesign/Quests", and the reports of
// countable events. Which quests run and how far they are is the backend's; PlayerData mirrors it
// and counts locally only so the screens can show progress before the reply arrives.
class Quests : public qvSingleton<Quests> {
 public:
  enum class QuestType : int {
    gamePlayed = 0,
    gameWin = 1,
    pointsWin = 2,
    goodActionDone = 3,
    scoreReached = 4,
    gameUpgrade = 5,
    blasonChange = 6,
    titleChange = 7,
    winInRow = 8,
    questComplete = 9,
    jokerUse = 10,
  };
  enum class QuestState : int { inProgress = 0, finish = 1, claimed = 2, cancel = 3 };

  // One definition.
  class QuestData {
   public:
    int m_nMiniGameId = -1;  // a MiniGames value; -1 for any mini-game
    int m_nGoalValue = 0;
    QuestType m_questType = QuestType::gamePlayed;
    GameItem::ItemType m_rewardType = GameItem::ItemType::None;
    int m_nRewardIndex = 0;
    int m_nRewardValue = 0;
    int m_nRewardAdditionalInfo = -1;
    int m_nEventId = -1;
    int m_nEventParam = -1;

    int rewardValue() const { return m_nRewardValue; }
    bool IsTiedToMiniGame() const { return m_nMiniGameId >= 0; }
    std::string GetQuestTitle() const;
    std::string GetQuestLabel() const;
  };
  using QuestDataPtr = std::shared_ptr<const QuestData>;
  using QuestDictionary = OrderedDictionary<QuestData>;

  // One quest the player runs.
  class QuestRunning {
   public:
    QuestRunning(int nId, QuestData data, int nValue, QuestState questState);

    int nId() const { return m_nId; }
    QuestState questState() const { return m_questState; }
    int currentScore() const { return m_nCurrentScore; }
    int oldScore() const { return m_nOldScore; }
    const QuestData& data() const { return m_data; }
    bool bComplete() const { return m_questState != QuestState::inProgress; }
    // The screens animate from the old progress; false marks the current progress as shown.
    bool bJustUpdate() const { return m_nCurrentScore != m_nOldScore; }
    void bJustUpdate(bool bValue);

    std::string GetQuestCurrentState() const;
    std::string GetQuestCurrentStateWithSpace() const;
    std::string GetQuestPreviousState() const;
    // The backend's word: the old progress stays so the screens can animate the change.
    void UpdateInfo(QuestState questState, int nScore);
    // Counts one event locally; true when it finishes the quest.
    bool CheckQuestComplete(QuestType questType, int nMiniGameId, int nAddValue);

   private:
    int m_nId;
    QuestState m_questState;
    int m_nCurrentScore;
    QuestData m_data;
    int m_nOldScore;
  };

  static constexpr std::string_view RESOURCE_PATH = "GameDesign/Quests";

  // Reads the resource into this device's table.
  static void Init();
  // The same from a text; the table is replaced only when the whole text reads.
  static void LoadXml(std::string_view sXml);

  static const QuestDictionary& QUESTS_DICTIONARY() { return instance()->m_quests; }
  // Null for an id that is not in the table.
  static QuestDataPtr GetQuestData(std::string_view sId);

  // One countable event: counted locally from player level 2 on, always reported.
  static void CheckQuestsComplete(QuestType questType, int nMiniGameId, int nAddValue);
  // Several events at once, each {"questType": name, "miniGameId": int, "nAddValue": int}; the
  // list goes to the backend as it is.
  static void CheckQuestsArrayComplete(const qvJsonListPtr& quests);

  // The mini-game attribute of a quest or objective: "none" or absent gives -1; a text that names
  // no mini-game gives the first one.
  static int ReadMiniGameAttribute(const qvXmlReader& xr, std::string_view sAttr);
  // Whether the player level lets daily quests progress.
  static bool IsQuestLevelReached();

 private:
  void ReadTable(qvXmlReader& xr);

  QuestDictionary m_quests;
};

QV_ENUM_TRAITS(Quests::QuestType, QV_ENUM_ENTRY(Quests::QuestType, gamePlayed),
               QV_ENUM_ENTRY(Quests::QuestType, gameWin), QV_ENUM_ENTRY(Quests::QuestType, pointsWin),
               QV_ENUM_ENTRY(Quests::QuestType, goodActionDone), QV_ENUM_ENTRY(Quests::QuestType, scoreReached),
               QV_ENUM_ENTRY(Quests::QuestType, gameUpgrade), QV_ENUM_ENTRY(Quests::QuestType, blasonChange),
               QV_ENUM_ENTRY(Quests::QuestType, titleChange), QV_ENUM_ENTRY(Quests::QuestType, winInRow),
               QV_ENUM_ENTRY(Quests::QuestType, questComplete), QV_ENUM_ENTRY(Quests::QuestType, jokerUse));
QV_ENUM_TRAITS(Quests::QuestState, QV_ENUM_ENTRY(Quests::QuestState, inProgress),
               QV_ENUM_ENTRY(Quests::QuestState, finish), QV_ENUM_ENTRY(Quests::QuestState, claimed),
               QV_ENUM_ENTRY(Quests::QuestState, cancel));
