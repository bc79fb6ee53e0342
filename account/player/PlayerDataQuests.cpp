/*
 * Keeps the running quests in m_quests in step with the lists passed in, and tells listeners about
 * new and completed ones. SetupQuests replaces the list, AddNewQuests appends to it, UpdateQuests
 * changes entries in place and RemoveQuest drops one. Beside it, m_updatedQuestList is a queue of
 * quest ids that SetupQuests and UpdateQuests fill and PopUpdatedQuest empties, oldest first.
 */
#include <algorithm>

#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/Log.h"
#include "toolkit/qvDicTools.h"

namespace {

float RealTimeNow() { return static_cast<float>(engine::Context::Require().time().realtimeSinceStartup()); }

// One element of a running list: {"sQuestId", "nQuestId", "nCurrentValue", "nState"}. A quest the
// table does not define has neither texts nor rules to count by, so it is left out.
std::optional<Quests::QuestRunning> ReadRunningQuest(const qvJsonValue& element) {
  const qvJsonObjectPtr dic = element.AsObject();
  if (!dic) {
    engine::LogWarning("Quests : a running quest that is not a dictionary is ignored");
    return std::nullopt;
  }
  const std::string sQuestId = qvDicTools::GetValueString(dic, "sQuestId", "");
  const Quests::QuestDataPtr data = Quests::GetQuestData(sQuestId);
  const int nState = qvDicTools::GetValueInt32(dic, "nState", 0);
  // The state is checked before the cast below, so a QuestRunning is built only from a defined
  // state.
  if (!data || !qvEnumIsDefined<Quests::QuestState>(nState)) {
    engine::LogWarning("Quests : running quest '" + sQuestId + "' in state " + std::to_string(nState) +
                       " is not known to this version and is ignored");
    return std::nullopt;
  }
  return Quests::QuestRunning(qvDicTools::GetValueInt32(dic, "nQuestId", 0), *data,
                              qvDicTools::GetValueInt32(dic, "nCurrentValue", 0),
                              static_cast<Quests::QuestState>(nState));
}

std::vector<Quests::QuestRunning> ReadRunningQuests(const qvJsonListPtr& questsList) {
  std::vector<Quests::QuestRunning> quests;
  // A null list counts as an empty one.
  if (!questsList) return quests;
  for (const qvJsonValue& element : *questsList)
    if (std::optional<Quests::QuestRunning> quest = ReadRunningQuest(element)) quests.push_back(std::move(*quest));
  return quests;
}

}  // namespace

void PlayerData::SetupQuests(const qvJsonListPtr& questsList, int nQuestRemainTime) {
  m_quests = ReadRunningQuests(questsList);
  // The queue is rebuilt together with the quests, so ids from the replaced list do not linger,
  // and each loaded quest is announced as updated.
  m_updatedQuestList.clear();
  for (const Quests::QuestRunning& quest : m_quests) m_updatedQuestList.push_back(quest.nId());
  // The remaining time becomes a deadline on the clock that counts from startup: 600 seconds left
  // at second 50 gives 650. Changing the device's date does not move it.
  m_fQuestRefreshTimer = RealTimeNow() + static_cast<float>(nQuestRemainTime);
}

void PlayerData::AddNewQuests(const qvJsonListPtr& newQuests, int nQuestRemainTime) {
  // Set before the check for an empty list, so the timer is renewed even when no usable quest
  // arrived.
  m_fQuestRefreshTimer = RealTimeNow() + static_cast<float>(nQuestRemainTime);
  std::vector<Quests::QuestRunning> quests = ReadRunningQuests(newQuests);
  if (quests.empty()) return;
  // Counts only the quests that could be read. Listeners get this number; the new ids do not enter
  // m_updatedQuestList.
  const int nCount = static_cast<int>(quests.size());
  m_quests.insert(m_quests.end(), std::make_move_iterator(quests.begin()), std::make_move_iterator(quests.end()));
  m_onNewQuest(nCount);
}

void PlayerData::UpdateQuests(const qvJsonListPtr& updateQuestList) {
  if (!updateQuestList || updateQuestList->empty()) return;
  for (const qvJsonValue& element : *updateQuestList) {
    const qvJsonObjectPtr dic = element.AsObject();
    const int nQuestId = qvDicTools::GetValueInt32(dic, "nQuestId", 0);
    // The keys differ from those of a running list: eState and nScore here, nState and
    // nCurrentValue in ReadRunningQuest.
    const int nState = qvDicTools::GetValueInt32(dic, "eState", 0);
    const auto it = std::find_if(m_quests.begin(), m_quests.end(),
                                 [&](const Quests::QuestRunning& quest) { return quest.nId() == nQuestId; });
    // An update for a quest that is not running is passed over without a warning.
    if (it == m_quests.end()) continue;
    if (!qvEnumIsDefined<Quests::QuestState>(nState)) {
      engine::LogWarning("Quests : update of quest " + std::to_string(nQuestId) + " to unknown state " +
                         std::to_string(nState) + " is ignored");
      continue;
    }
    it->UpdateInfo(static_cast<Quests::QuestState>(nState), qvDicTools::GetValueInt32(dic, "nScore", 0));
    // A quest updated twice before its id is taken from the queue is handed out once.
    if (std::find(m_updatedQuestList.begin(), m_updatedQuestList.end(), nQuestId) == m_updatedQuestList.end())
      m_updatedQuestList.push_back(nQuestId);
  }
  // Sent once after the whole list, with the total of complete quests rather than the change, even
  // if no entry matched.
  m_onQuestCompleteChange(GetQuestComplete());
}

int PlayerData::GetQuestComplete() const {
  return static_cast<int>(std::count_if(m_quests.begin(), m_quests.end(),
                                        [](const Quests::QuestRunning& quest) { return quest.bComplete(); }));
}

const Quests::QuestRunning* PlayerData::GetQuestRunning(int nQuestId) const {
  const auto it = std::find_if(m_quests.begin(), m_quests.end(),
                               [&](const Quests::QuestRunning& quest) { return quest.nId() == nQuestId; });
  // The pointer leads into m_quests, so it must not be kept across SetupQuests, AddNewQuests or
  // RemoveQuest, which can move or destroy the elements.
  return it == m_quests.end() ? nullptr : &*it;
}

void PlayerData::RemoveQuest(int nQuestId) {
  const auto it = std::find_if(m_quests.begin(), m_quests.end(),
                               [&](const Quests::QuestRunning& quest) { return quest.nId() == nQuestId; });
  // An unknown id changes nothing and sends no notice.
  if (it == m_quests.end()) return;
  m_quests.erase(it);
  m_onQuestCompleteChange(GetQuestComplete());
}

void PlayerData::CountQuestProgress(Quests::QuestType questType, int nMiniGameId, int nAddValue) {
  // Each quest decides for itself whether the progress concerns it. No completion notice is sent
  // from here.
  for (Quests::QuestRunning& quest : m_quests) quest.CheckQuestComplete(questType, nMiniGameId, nAddValue);
}

std::optional<int> PlayerData::PopUpdatedQuest() {
  if (m_updatedQuestList.empty()) return std::nullopt;
  // The quest may have been removed since its id was queued, in which case GetQuestRunning returns
  // null.
  const int nQuestId = m_updatedQuestList.front();
  m_updatedQuestList.erase(m_updatedQuestList.begin());
  return nQuestId;
}
