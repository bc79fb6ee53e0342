/*
 * Tracks the player's current level and the score of each of its objectives. Objectives are built
 * either fresh from the LevelUp table with score 0 or from a backend list matched to that table by
 * id. UpdateProgression then moves the scores, and the two events tell subscribers about a new
 * level or new progress.
 */
#include <algorithm>

#include "account/progression/LevelUp.h"
#include "toolkit/qvDicTools.h"

// Both scores start equal, so a new objective does not count as just updated.
LevelUp::ObjectiveRunning::ObjectiveRunning(std::string sModelId, int nScore, std::optional<ObjectiveModel> objModel)
    : m_sModelId(std::move(sModelId)),
      m_nCurrentScore(nScore),
      m_objModel(std::move(objModel)),
      m_nPreviousScore(nScore) {}

// Going from 3 to 5 keeps 3 as the previous score, which makes bJustUpdate() true. A repeated 5
// makes both equal again. The handler runs after both are stored, even for an unchanged score.
void LevelUp::ObjectiveRunning::UpdateScore(int nNewScore) {
  m_nPreviousScore = m_nCurrentScore;
  m_nCurrentScore = nNewScore;
  if (m_onScoreChange) m_onScoreChange(nNewScore);
}

// Passing true has no effect; only a new score can raise the state.
void LevelUp::ObjectiveRunning::bJustUpdate(bool bValue) {
  if (!bValue) m_nPreviousScore = m_nCurrentScore;
}

bool LevelUp::ObjectiveRunning::IsComplete() const { return m_objModel && m_nCurrentScore >= m_objModel->m_nGoalValue; }

LevelUp::LevelInfos LevelUp::LevelInfos::AtLevel(int nPlayerLevel) {
  LevelInfos infos;
  infos.SetupLevel(nPlayerLevel);
  return infos;
}

void LevelUp::LevelInfos::SetupLevel(int nPlayerLevel) {
  m_nLevel = nPlayerLevel;
  if (const LevelUpModelPtr model = GetLevelUpModel(nPlayerLevel)) SetFreshObjectives(model.get());
}

void LevelUp::LevelInfos::SetupLevel(const qvJsonObjectPtr& dic) {
  m_nLevel = qvDicTools::GetValueInt32(dic, "level", 0);
  m_bLevelComplete = qvDicTools::GetValueBool(dic, "bLevelComplete", false);
  // The level must already be set, since the models are looked up by it. Without the key the
  // current objectives stay.
  if (dic && dic->Contains("objectives")) SetReportedObjectives(qvDicTools::GetValueList(dic, "objectives"));
}

void LevelUp::LevelInfos::UpdateNewLevelInfos(int nLevel, const qvJsonListPtr& objList) {
  m_bLevelComplete = false;
  m_nLevel = nLevel;
  SetReportedObjectives(objList);
  // Raised last, so subscribers find the new level and its objectives in place.
  m_onNewLevelDlg();
}

void LevelUp::LevelInfos::UpdateNewLevelInfosLocaly(int nLevel) {
  m_bLevelComplete = false;
  m_nLevel = nLevel;
  // A level missing from the table empties the objectives here, unlike SetupLevel. The temporary
  // pointer keeps the model alive until the call returns.
  SetFreshObjectives(GetLevelUpModel(nLevel).get());
  m_onNewLevelDlg();
}

// The flag is stored after the notification: subscribers read the objectives, not the flag.
void LevelUp::LevelInfos::UpdateProgression(const qvJsonListPtr& updateObjectivesList, bool bComplete) {
  if (!updateObjectivesList || updateObjectivesList->empty()) return;
  for (const qvJsonValue& entry : *updateObjectivesList) {
    const qvJsonObjectPtr dic = entry.AsObject();
    if (!dic) continue;
    const std::string sId = qvDicTools::GetValueString(dic, "sObjectiveId", "");
    const auto it = std::find_if(m_currentObjective.begin(), m_currentObjective.end(),
                                 [&](const ObjectiveRunning& objective) { return objective.sModelId() == sId; });
    // Ids the level does not hold are ignored, and a missing score counts as 0.
    if (it != m_currentObjective.end()) it->UpdateScore(qvDicTools::GetValueInt32(dic, "nScore", 0));
  }
  m_onProgressionDlg();
  m_bLevelComplete = bComplete;
}

void LevelUp::LevelInfos::SetFreshObjectives(const LevelUpModel* model) {
  m_currentObjective.clear();
  if (model == nullptr) return;
  for (const ObjectiveModel& objective : model->objectives())
    m_currentObjective.emplace_back(objective.m_sId, 0, objective);
}

// Objectives as the backend reports them; one the level does not hold keeps no model.
void LevelUp::LevelInfos::SetReportedObjectives(const qvJsonListPtr& objList) {
  const LevelUpModelPtr model = GetLevelUpModel(m_nLevel);
  std::vector<ObjectiveRunning> objectives;
  if (objList) {
    for (const qvJsonValue& entry : *objList) {
      const qvJsonObjectPtr dic = entry.AsObject();
      if (!dic) continue;
      std::string sId = qvDicTools::GetValueString(dic, "sObjectiveId", "");
      // Points into the model held above, so the objective is copied below to outlive it.
      const ObjectiveModel* objModel = model ? model->GetObjectiveModel(sId) : nullptr;
      objectives.emplace_back(std::move(sId), qvDicTools::GetValueInt32(dic, "nCurrentValue", 0),
                              objModel ? std::optional<ObjectiveModel>(*objModel) : std::nullopt);
    }
  }
  // Replaces the old objectives in one go; a null list leaves none.
  m_currentObjective = std::move(objectives);
}
