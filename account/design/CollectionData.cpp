/*
 * Fills three lists of reward steps from an XML text and hands them out by collection. ReadTable,
 * ReadSteps and ReadStep share one reader: each nested call consumes its element up to the
 * matching end tag, so its caller carries on right behind it. Init or LoadXml goes before
 * GetSteps, which reads whatever the shared instance holds at that moment.
 */
#include "account/design/CollectionData.h"

#include "account/design/DesignTable.h"
#include "toolkit/qvDicTools.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

bool IsEndOf(const qvXmlReader& xr, std::string_view sName) {
  return xr.NodeType() == qvXmlReader::qvXmlNodeType::EndElement && xr.Name() == sName;
}

// The GET children of the STEP the reader stands on, up to the end tag STEP.
CollectionData::StepModel ReadStep(qvXmlReader& xr) {
  CollectionData::StepModel step;
  step.m_nScoreValue = xr.GetAttributeInt("scoreValue", 0);
  while (xr.Read() && !IsEndOf(xr, "STEP"))
    if (xr.IsNodeElement() && xr.Name() == "GET") step.m_itemRewards.emplace_back(xr);
  return step;
}

// The STEP elements up to the collection's own end tag.
CollectionData::StepList ReadSteps(qvXmlReader& xr, const std::string& sCollection) {
  CollectionData::StepList steps;
  while (xr.Read() && !IsEndOf(xr, sCollection))
    if (xr.IsNodeElement() && xr.Name() == "STEP") steps.push_back(ReadStep(xr));
  return steps;
}

}  // namespace

// When FromDictionaryList yields no list, the step gets an empty one, so callers can loop over the
// rewards without a test.
CollectionData::StepModel::StepModel(const qvJsonObjectPtr& dico)
    : m_itemRewards(
          GameItem::FromDictionaryList(qvDicTools::GetValueList(dico, "aItemsGet")).value_or(std::vector<GameItem>{})),
      m_nScoreValue(qvDicTools::GetValueInt32(dico, "scoreValue", 0)) {}

void CollectionData::Init() { LoadXml(DesignTable::LoadResourceText(RESOURCE_PATH)); }

void CollectionData::LoadXml(std::string_view sXml) {
  // Filled apart from the shared instance: an exception leaves before the move, and the lists in
  // use stay as they were.
  CollectionData table;
  DesignTable::Read(RESOURCE_PATH, sXml, [&](qvXmlReader& xr) { table.ReadTable(xr); });
  *instance() = std::move(table);
}

const CollectionData::StepList& CollectionData::GetSteps(CollectionType collectionType) {
  // Static, because the function returns a reference; it serves a value cast from an integer
  // outside 0 to 2.
  static const StepList EMPTY;
  const auto data = instance();
  switch (collectionType) {
    case CollectionType::blasons:
      return data->m_stepsBlasons;
    case CollectionType::titles:
      return data->m_stepsTitles;
    case CollectionType::emotes:
      return data->m_stepsEmotes;
  }
  return EMPTY;
}

CollectionData::StepList* CollectionData::FindList(std::string_view sElement) {
  if (sElement == "BLASONS") return &m_stepsBlasons;
  if (sElement == "TITLES") return &m_stepsTitles;
  if (sElement == "EMOTICONES") return &m_stepsEmotes;
  return nullptr;
}

void CollectionData::ReadTable(qvXmlReader& xr) {
  while (xr.Read() && !IsEndOf(xr, "COLLECTIONS")) {
    if (!xr.IsNodeElement()) continue;
    // ReadSteps moves the reader on, so the name is kept for its end-tag test. If a collection
    // occurs twice, the last one wins, since the list is assigned and not extended.
    const std::string sName = xr.Name();
    if (StepList* list = FindList(sName)) *list = ReadSteps(xr, sName);
  }
}
