/*
 * Builds a party model in one forward pass of the XML reader. Read walks the children of PARTY and
 * passes the lists to ReadList, which calls ReadStep or ReadRankReward for a child, and these
 * collect their items with ReadItems. A nested call leaves the reader on the end tag of its own
 * element, so the caller's next Read goes on with the following sibling. Rank rewards can also
 * come from a backend dictionary.
 */
#include "account/party/PartyData.h"

#include "account/design/DesignTable.h"
#include "toolkit/qvDicTools.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

bool IsEndOf(const qvXmlReader& xr, std::string_view sName) {
  return xr.NodeType() == qvXmlReader::qvXmlNodeType::EndElement && xr.Name() == sName;
}

// The GET children of the current element up to its own end tag.
std::vector<GameItem> ReadItems(qvXmlReader& xr, std::string_view sOwner) {
  std::vector<GameItem> items;
  // Also ends when the input runs out, returning what was collected so far.
  while (xr.Read() && !IsEndOf(xr, sOwner))
    if (xr.IsNodeElement() && xr.Name() == "GET") items.emplace_back(xr);
  return items;
}

// Every sChild element up to the end tag sContainer, each read by Dlg.
template <class T, class ReadChild>
std::vector<T> ReadList(qvXmlReader& xr, std::string_view sContainer, std::string_view sChild, ReadChild Dlg) {
  std::vector<T> list;
  while (xr.Read() && !IsEndOf(xr, sContainer))
    if (xr.IsNodeElement() && xr.Name() == sChild) list.push_back(Dlg(xr));
  return list;
}

PartyData::StepModel ReadStep(qvXmlReader& xr) {
  PartyData::StepModel step;
  // The attribute must be read before ReadItems, which moves the reader off the STEP element.
  step.m_nScoreValue = xr.GetAttributeInt("scoreValue", 0);
  step.m_itemRewards = ReadItems(xr, "STEP");
  return step;
}

PartyData::LeaderboardRewardModel ReadRankReward(qvXmlReader& xr) {
  PartyData::LeaderboardRewardModel reward;
  reward.m_nEndRank = xr.GetAttributeInt("nEndRank", 0);
  reward.m_itemRewards = ReadItems(xr, "RANKREWARD");
  return reward;
}

}  // namespace

// A missing item list gives a rank range without rewards, not an error.
PartyData::LeaderboardRewardModel::LeaderboardRewardModel(const qvJsonObjectPtr& dico)
    : m_itemRewards(
          GameItem::FromDictionaryList(qvDicTools::GetValueList(dico, "aItemsGet")).value_or(std::vector<GameItem>{})),
      m_nEndRank(qvDicTools::GetValueInt32(dico, "nEndRank", 0)) {}

PartyData PartyData::Read(qvXmlReader& xr) {
  PartyData data;
  data.m_sId = xr.GetAttribute("sId", "");
  data.m_type = DesignTable::GetAttributeEnum(xr, "type", PartyType::none);
  data.m_partySpecialEvent = DesignTable::GetAttributeEnum(xr, "special", partySpecialEvent::none);
  // Children may come in any order and unknown ones are skipped. A STEPS element without any STEP
  // sets an empty list, which differs from the unset list of a model that has no STEPS.
  while (xr.Read() && !IsEndOf(xr, "PARTY")) {
    if (!xr.IsNodeElement()) continue;
    const std::string sName = xr.Name();
    if (sName == "PARAM")
      data.m_params = PartyParams::FromXml(xr);
    else if (sName == "STEPS")
      data.m_stepsInfos = ReadList<StepModel>(xr, "STEPS", "STEP", ReadStep);
    else if (sName == "REWARDS")
      data.m_rewardInfos = ReadList<LeaderboardRewardModel>(xr, "REWARDS", "RANKREWARD", ReadRankReward);
  }
  return data;
}
