#include "account/party/EventData.h"

#include "account/design/DesignTable.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

// Only the attributes named after a battle result count.
EventData::ResultTypeInt ReadRewards(const qvXmlReader& xr) {
  EventData::ResultTypeInt rewards;
  for (const auto& entry : qvEnumEntries<BattleResultType>()) rewards[entry.value] = xr.GetAttributeInt(entry.name, 0);
  return rewards;
}

// Count closes the currencies and is no name to read, but it is what an event without one pays.
GameItem::Currency ReadCurrency(const qvXmlReader& xr) {
  if (!xr.GetAttribute("currency")) return GameItem::Currency::Count;
  return DesignTable::GetAttributeEnum(xr, "currency", GameItem::Currency::Count);
}

}  // namespace

EventData EventData::Read(qvXmlReader& xr) {
  EventData data;
  data.m_sId = xr.GetAttribute("sId", "");
  data.m_partySpecialEvent = DesignTable::GetAttributeEnum(xr, "special", PartyTypes::partySpecialEvent::none);
  data.m_eventCurrency = ReadCurrency(xr);
  while (xr.Read()) {
    if (xr.NodeType() == qvXmlReader::qvXmlNodeType::EndElement && xr.Name() == "EVENT") break;
    if (!xr.IsNodeElement()) continue;
    if (xr.Name() == "PARAM")
      data.m_params = PartyParams::FromXml(xr);
    else if (xr.Name() == "REWARDS")
      data.m_battleCurrencyRewards = ReadRewards(xr);
  }
  return data;
}
