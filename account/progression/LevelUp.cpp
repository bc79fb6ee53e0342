/*
 * Loads the level table from XML and answers lookups on it. Init fetches the resource text and
 * LoadXml parses it through ReadTable and ReadLevel, which share one forward-only reader. Lookups
 * work on the singleton's list, so they find levels only after a load.
 */
#include "account/progression/LevelUp.h"

#include <algorithm>
#include <set>

#include "account/design/DesignTable.h"
#include "account/quests/QuestLabel.h"
#include "toolkit/xml/qvXmlReader.h"

std::string LevelUp::ObjectiveModel::GetObjectiveLabel() const {
  return QuestLabel::GetLabel(m_questType, m_nMiniGameId, m_nGoalValue, QuestLabel::Subject::objective);
}

bool LevelUp::LevelUpModel::HasQuestSlot() const {
  return std::any_of(m_itemsGet.begin(), m_itemsGet.end(),
                     [](const GameItem& item) { return item.IsCusto(GameItem::CustoType::QuestSpot); });
}

const LevelUp::ObjectiveModel* LevelUp::LevelUpModel::GetObjectiveModel(std::string_view sModelId) const {
  const auto it = std::find_if(m_objectives.begin(), m_objectives.end(),
                               [&](const ObjectiveModel& model) { return model.m_sId == sModelId; });
  return it == m_objectives.end() ? nullptr : &*it;
}

void LevelUp::Init() { LoadXml(DesignTable::LoadResourceText(RESOURCE_PATH)); }

void LevelUp::LoadXml(std::string_view sXml) {
  LevelUp table;
  // Filled in a separate table and moved into the singleton afterwards. Models already handed out
  // survive the swap because callers share their ownership, but a reference from
  // LEVELUP_DICTIONARY shows the new content.
  DesignTable::Read(RESOURCE_PATH, sXml, [&](qvXmlReader& xr) { table.ReadTable(xr); });
  *instance() = std::move(table);
}

void LevelUp::ReadTable(qvXmlReader& xr) {
  std::set<int> levels;
  while (xr.Read()) {
    if (!xr.IsNodeElement() || xr.Name() != "LEVEL") continue;
    const int nLevel = xr.GetAttributeInt("nLevel", -1);
    // insert reports false for a number already seen. A LEVEL without the attribute counts as -1,
    // so two of those also clash.
    DesignTable::Require(levels.insert(nLevel).second, "level " + std::to_string(nLevel) + " is defined twice");
    m_levels.emplace_back(nLevel, std::make_shared<const LevelUpModel>(ReadLevel(xr)));
  }
}

// Children up to the end tag LEVEL: a LEVEL written as an empty-element tag has none of its own
// and takes those of the elements after it.
LevelUp::LevelUpModel LevelUp::ReadLevel(qvXmlReader& xr) {
  LevelUpModel model;
  while (xr.Read()) {
    // Consumes the end tag, so ReadTable carries on with whatever follows this level.
    if (xr.NodeType() == qvXmlReader::qvXmlNodeType::EndElement && xr.Name() == "LEVEL") break;
    if (!xr.IsNodeElement()) continue;
    if (xr.Name() == "GET") {
      model.m_itemsGet.emplace_back(xr);
    } else if (xr.Name() == "OBJECTIVE") {
      ObjectiveModel objective;
      objective.m_sId = xr.GetAttribute("sId", "");
      // The attributes belong to the element the reader stands on, so they must all be taken
      // before the next Read.
      objective.m_nMiniGameId = Quests::ReadMiniGameAttribute(xr, "eMiniGame");
      objective.m_nGoalValue = xr.GetAttributeInt("nGoalValue", 0);
      objective.m_questType = DesignTable::GetAttributeEnum(xr, "questType", Quests::QuestType::gamePlayed);
      model.m_objectives.push_back(std::move(objective));
    }
  }
  return model;
}

// Searches the whole list, since file order need not be ascending. The returned pointer shares
// ownership, so it stays valid after a reload.
LevelUp::LevelUpModelPtr LevelUp::GetLevelUpModel(int nLevel) {
  const LevelList& levels = instance()->m_levels;
  const auto it = std::find_if(levels.begin(), levels.end(), [&](const auto& level) { return level.first == nLevel; });
  return it == levels.end() ? nullptr : it->second;
}

std::vector<int> LevelUp::GetLevelQuestSpot() {
  std::vector<int> spots{0};
  // The slot opens once the level is completed, hence the next level: slots granted by levels 3
  // and 7 give 0, 4, 8.
  for (const auto& [nLevel, model] : instance()->m_levels)
    if (model->HasQuestSlot()) spots.push_back(nLevel + 1);
  return spots;
}
