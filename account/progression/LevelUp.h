#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "account/player/GameItem.h"
#include "account/quests/Quests.h"
#include "engine/Event.h"
#include "toolkit/json/qvJsonValue.h"
#include "toolkit/qvSingleton.h"

class qvXmlReader;

// The player levels, read once per device from "GameDesign/LevelUp": what completing each level
// grants and the objectives that complete it. LevelInfos is the player's live progression; the
// backend decides when objectives progress and when a level is complete.
class LevelUp : public qvSingleton<LevelUp> {
 public:
  class ObjectiveModel {
   public:
    std::string m_sId;       // unique within its level; the backend names objectives by it
    int m_nMiniGameId = -1;  // a MiniGames value; -1 for any mini-game
    int m_nGoalValue = 0;
    Quests::QuestType m_questType = Quests::QuestType::gamePlayed;

    std::string GetObjectiveLabel() const;
  };

  class LevelUpModel {
   public:
    std::vector<GameItem> m_itemsGet;
    std::vector<ObjectiveModel> m_objectives;

    const std::vector<GameItem>& itemsGet() const { return m_itemsGet; }
    const std::vector<ObjectiveModel>& objectives() const { return m_objectives; }
    // Completing this level opens one more daily-quest slot.
    bool HasQuestSlot() const;
    // Null when the level has no objective of that id.
    const ObjectiveModel* GetObjectiveModel(std::string_view sModelId) const;
  };
  using LevelUpModelPtr = std::shared_ptr<const LevelUpModel>;
  using LevelList = std::vector<std::pair<int, LevelUpModelPtr>>;  // file order

  class ObjectiveRunning {
   public:
    ObjectiveRunning(std::string sModelId, int nScore, std::optional<ObjectiveModel> objModel);

    const std::string& sModelId() const { return m_sModelId; }
    int nCurrentScore() const { return m_nCurrentScore; }
    int nPreviousScore() const { return m_nPreviousScore; }
    // Empty when the level holds no objective of this id.
    const std::optional<ObjectiveModel>& objModel() const { return m_objModel; }
    void UpdateScore(int nNewScore);
    bool bJustUpdate() const { return m_nCurrentScore != m_nPreviousScore; }
    // False marks the current score as seen.
    void bJustUpdate(bool bValue);
    // An objective the table does not know cannot be checked, so it never counts as met.
    bool IsComplete() const;

    std::function<void(int)> m_onScoreChange;

   private:
    std::string m_sModelId;
    int m_nCurrentScore;
    std::optional<ObjectiveModel> m_objModel;
    int m_nPreviousScore;
  };

  class LevelInfos {
   public:
    using OnNewLevelDlg = engine::Event<>;
    using OnProgressionDlg = engine::Event<>;

    // The progression of a level's fresh objectives, as a new player starts.
    static LevelInfos AtLevel(int nPlayerLevel);

    int nLevel() const { return m_nLevel; }
    bool bLevelComplete() const { return m_bLevelComplete; }
    const std::vector<ObjectiveRunning>& currentObjective() const { return m_currentObjective; }
    std::vector<ObjectiveRunning>& currentObjective() { return m_currentObjective; }
    // Subscribers stay for the life of the progression.
    void addNewLevelDlg(OnNewLevelDlg::Handler handler) { m_onNewLevelDlg.Add(std::move(handler)); }
    void addProgressionDlg(OnProgressionDlg::Handler handler) { m_onProgressionDlg.Add(std::move(handler)); }

    // Fresh objectives of the level when the table has it; otherwise they stay as they were.
    void SetupLevel(int nPlayerLevel);
    // {"level", "bLevelComplete", "objectives": [{"sObjectiveId", "nCurrentValue"}]}.
    void SetupLevel(const qvJsonObjectPtr& dic);
    // The backend's answer to a claimed level.
    void UpdateNewLevelInfos(int nLevel, const qvJsonListPtr& objList);
    // The next level shown before the claim is answered.
    void UpdateNewLevelInfosLocaly(int nLevel);
    // [{"sObjectiveId", "nScore"}]; an empty list changes nothing, the flag included.
    void UpdateProgression(const qvJsonListPtr& updateObjectivesList, bool bComplete);

   private:
    void SetFreshObjectives(const LevelUpModel* model);
    void SetReportedObjectives(const qvJsonListPtr& objList);

    std::vector<ObjectiveRunning> m_currentObjective;
    int m_nLevel = 0;
    bool m_bLevelComplete = false;
    OnNewLevelDlg m_onNewLevelDlg;
    OnProgressionDlg m_onProgressionDlg;
  };

  static constexpr std::string_view RESOURCE_PATH = "GameDesign/LevelUp";

  // Reads the resource into this device's table.
  static void Init();
  // The same from a text; the table is replaced only when the whole text reads.
  static void LoadXml(std::string_view sXml);

  static const LevelList& LEVELUP_DICTIONARY() { return instance()->m_levels; }
  // Null when the level is not in the table.
  static LevelUpModelPtr GetLevelUpModel(int nLevel);
  // The player levels at which a daily-quest slot is open: 0, then in table order the level that
  // follows each level granting a slot.
  static std::vector<int> GetLevelQuestSpot();

 private:
  void ReadTable(qvXmlReader& xr);
  static LevelUpModel ReadLevel(qvXmlReader& xr);

  LevelList m_levels;
};
