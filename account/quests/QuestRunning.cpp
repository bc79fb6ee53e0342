/*
 * Holds the progress of one running quest and the score to animate from. Both scores start equal,
 * so a fresh quest has nothing to animate. A local count through CheckQuestComplete first copies
 * the current score to the old one, while UpdateInfo replaces only state and score.
 * bJustUpdate(false) then levels the two.
 */
#include <algorithm>

#include "account/quests/Quests.h"

Quests::QuestRunning::QuestRunning(int nId, QuestData data, int nValue, QuestState questState)
    : m_nId(nId), m_questState(questState), m_nCurrentScore(nValue), m_data(std::move(data)), m_nOldScore(nValue) {}

// Only false does something; true leaves both scores alone.
void Quests::QuestRunning::bJustUpdate(bool bValue) {
  if (!bValue) m_nOldScore = m_nCurrentScore;
}

std::string Quests::QuestRunning::GetQuestCurrentState() const {
  return std::to_string(m_nCurrentScore) + "/" + std::to_string(m_data.m_nGoalValue);
}

std::string Quests::QuestRunning::GetQuestCurrentStateWithSpace() const {
  return std::to_string(m_nCurrentScore) + " / " + std::to_string(m_data.m_nGoalValue);
}

std::string Quests::QuestRunning::GetQuestPreviousState() const {
  return std::to_string(m_nOldScore) + "/" + std::to_string(m_data.m_nGoalValue);
}

void Quests::QuestRunning::UpdateInfo(QuestState questState, int nScore) {
  m_questState = questState;
  m_nCurrentScore = nScore;
}

// A score, an upgrade level and a winning streak are bests, not sums.
bool Quests::QuestRunning::CheckQuestComplete(QuestType questType, int nMiniGameId, int nAddValue) {
  // A quest no longer in progress ignores events, so its end is reported once.
  if (m_questState != QuestState::inProgress || questType != m_data.m_questType) return false;
  if (m_data.IsTiedToMiniGame() && m_data.m_nMiniGameId != nMiniGameId) return false;
  m_nOldScore = m_nCurrentScore;
  const bool bBest =
      questType == QuestType::scoreReached || questType == QuestType::gameUpgrade || questType == QuestType::winInRow;
  // From 4 with 3 added, a sum gives 7 while a best stays 4.
  m_nCurrentScore = bBest ? std::max(m_nCurrentScore, nAddValue) : m_nCurrentScore + nAddValue;
  if (m_nCurrentScore < m_data.m_nGoalValue) return false;
  m_questState = QuestState::finish;
  return true;
}
