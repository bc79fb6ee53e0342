#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account/party/PartyData.h"
#include "toolkit/json/qvJsonValue.h"

// One party the backend has scheduled: its model, its dates and the player's standing in it.
// The backend may override the model's steps, rank rewards and parameters for this party.
class PartyInfo {
 public:
  using OnValueChange = std::function<void(int)>;

  PartyInfo() = default;
  // An entry of the backend's party list. A value of the wrong type raises, as the dictionary
  // getters do; the dates are read as unsigned, the type they have.
  explicit PartyInfo(const qvJsonObjectPtr& dic);

  // Begin and end are both part of the party.
  bool IsPartyRunning(std::uint32_t nDate) const { return m_dateBegin <= nDate && nDate <= m_dateEnd; }
  std::uint32_t GetTimeUntilStart(std::uint32_t nDate) const { return nDate < m_dateBegin ? m_dateBegin - nDate : 0; }
  std::uint32_t GetRemainTime(std::uint32_t nDate) const { return IsPartyRunning(nDate) ? m_dateEnd - nDate : 0; }

  // The backend's override when it names sId, else the model's value; nothing when neither has it.
  std::optional<std::string> GetParam(std::string_view sId) const;
  // The backend's lists when it sent them, else the model's; nothing when neither has them.
  const std::optional<PartyData::StepList>& GetPartySteps() const;
  const std::optional<PartyData::RewardList>& GetPartyRanks() const;
  // The champion's difficulty per round; nothing when absent, empty or not all integers.
  std::optional<std::vector<int>> GetBotDifficulty() const;
  std::optional<std::vector<std::string>> GetEmotesParty() const {
    return PartyParams::SplitIds(GetParam("shopEmotes"));
  }
  std::optional<std::vector<std::string>> GetBlasonsParty() const {
    return PartyParams::SplitIds(GetParam("shopBlasons"));
  }
  // The skin of its model; none without one.
  PartyData::partySpecialEvent GetSpecialEvent() const;

  // Each stores a new value and tells the party screen; an unchanged value tells nothing.
  void SetScore(int nScore);
  void SetLevel(int nLevel);
  // The previous ranking is stored in every case.
  void SetRanking(int nRanking, int nPreviousRanking);

  int m_nPartyId = 0;
  std::string m_sPartyModelId;
  std::uint32_t m_dateBegin = 0;
  std::uint32_t m_dateEnd = 0;
  int m_nPlayerStep = 0;
  int m_nPlayerRank = 0;
  int m_nPreviousRanking = 0;
  int m_nPlayerScore = 0;
  int m_nGamePlayed = 0;
  bool m_bGoldenTicket = false;
  OnValueChange m_onScoreChangeDlg;
  OnValueChange m_onRankChangeDlg;
  OnValueChange m_onStepChangeDlg;
  std::optional<PartyData::StepList> m_stepsInfos;
  std::optional<PartyData::RewardList> m_rewardInfos;
  std::optional<PartyParams::Dictionary> m_params;
};
