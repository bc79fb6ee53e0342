#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account/game/BattleResultType.h"
#include "account/party/PartyParams.h"
#include "account/party/PartyTypes.h"
#include "account/player/GameItem.h"
#include "toolkit/qvEnumArray.h"

class qvXmlReader;

// A special-event model, one EVENT element of "GameDesign/Event": the skin it puts on the game,
// the currency its battles pay, how much of it each battle result earns, and free parameters.
class EventData {
 public:
  // Event currency won per battle result; 0 for each until read.
  class ResultTypeInt : public qvEnumArray<BattleResultType, int> {};

  // The EVENT element the reader stands on and its children up to the end tag EVENT. Raises on a
  // special or currency that names no member and on a reward that is not an integer.
  static EventData Read(qvXmlReader& xr);

  // The PARAM value; nothing when absent, written empty, or when the model has no PARAM.
  std::optional<std::string> GetParam(std::string_view sId) const { return PartyParams::Find(m_params, sId); }
  // The ids on sale during the event; nothing when absent or empty.
  std::optional<std::vector<std::string>> GetEmotesEvent() const {
    return PartyParams::SplitIds(GetParam("shopEmotes"));
  }
  std::optional<std::vector<std::string>> GetBlasonsEvent() const {
    return PartyParams::SplitIds(GetParam("shopBlasons"));
  }

  std::string m_sId;
  GameItem::Currency m_eventCurrency = GameItem::Currency::Count;  // Count: the event pays none
  std::optional<PartyParams::Dictionary> m_params;
  PartyTypes::partySpecialEvent m_partySpecialEvent = PartyTypes::partySpecialEvent::none;
  std::optional<ResultTypeInt> m_battleCurrencyRewards;
};
