#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account/design/CollectionData.h"
#include "account/party/PartyParams.h"
#include "account/party/PartyTypes.h"
#include "account/player/GameItem.h"
#include "toolkit/json/qvJsonValue.h"

class qvXmlReader;

// A party model, one PARTY element of "GameDesign/Party": how its battles score, its skin, its
// free parameters and the default score steps and rank rewards of the parties run on it.
class PartyData {
 public:
  using partySpecialEvent = PartyTypes::partySpecialEvent;
  using PartyType = PartyTypes::PartyType;
  // A score step reads as a collection step does, from XML and from the backend alike.
  using StepModel = CollectionData::StepModel;

  class LeaderboardRewardModel {
   public:
    LeaderboardRewardModel() = default;
    // A rank range as the backend sends it: "nEndRank" and "aItemsGet" (backend items).
    explicit LeaderboardRewardModel(const qvJsonObjectPtr& dico);

    std::vector<GameItem> m_itemRewards;
    int m_nEndRank = 0;  // last rank of the range; ranges follow each other in list order
  };

  using StepList = std::vector<StepModel>;
  using RewardList = std::vector<LeaderboardRewardModel>;

  // The PARTY element the reader stands on and its children up to the end tag PARTY. Raises on a
  // type or special that names no member and on a step or rank that is not an integer.
  static PartyData Read(qvXmlReader& xr);

  // The PARAM value; nothing when absent, written empty, or when the model has no PARAM.
  std::optional<std::string> GetParam(std::string_view sId) const { return PartyParams::Find(m_params, sId); }

  std::string m_sId;
  partySpecialEvent m_partySpecialEvent = partySpecialEvent::none;
  PartyType m_type = PartyType::none;
  std::optional<PartyParams::Dictionary> m_params;
  std::optional<StepList> m_stepsInfos;
  std::optional<RewardList> m_rewardInfos;
};
