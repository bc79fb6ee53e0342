/*
 * Holds one scheduled party and settles its values between two sources: the overrides sent with
 * the party and the model that PartyManager finds by m_sPartyModelId. Step and rank lists are
 * overridden as a whole, parameters name by name. The model is looked up at each query, so a party
 * may be built before the model table is loaded. The setters store a value first and then call the
 * listener.
 */
#include "account/party/PartyInfo.h"

#include "account/party/PartyManager.h"
#include "engine/Log.h"
#include "toolkit/qvDicTools.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

// One element per object of the list; nothing when the list is missing.
template <class T>
std::optional<std::vector<T>> ReadModels(const qvJsonListPtr& list) {
  // Nothing and an empty list differ here: nothing lets the model's list through, while an empty
  // list from the backend replaces it with no entries.
  if (!list) return std::nullopt;
  std::vector<T> models;
  for (const qvJsonValue& value : *list) models.emplace_back(value.AsObject());
  return models;
}

std::optional<int> ReadInteger(const std::string& sText) {
  // The parser raises on a bad text; turning that into nothing lets GetBotDifficulty refuse the
  // list without raising.
  try {
    return qvXmlReader::ParseInvariantInt(sText);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void Notify(const PartyInfo::OnValueChange& Dlg, int nValue) {
  // Calling an empty std::function raises, and a party starts with no listeners set.
  if (Dlg) Dlg(nValue);
}

}  // namespace

// The previous ranking is copied from the rank just read, so a new party shows no rank movement.
// This relies on m_nPlayerRank being declared before m_nPreviousRanking, since members are
// initialized in declaration order.
PartyInfo::PartyInfo(const qvJsonObjectPtr& dic)
    : m_nPartyId(qvDicTools::GetValueInt32(dic, "nPartyId", 0)),
      m_sPartyModelId(qvDicTools::GetValueString(dic, "sPartyModelId", "")),
      m_dateBegin(qvDicTools::GetValueUInt32(dic, "begin", 0)),
      m_dateEnd(qvDicTools::GetValueUInt32(dic, "end", 0)),
      m_nPlayerStep(qvDicTools::GetValueInt32(dic, "nLevel", 0)),
      m_nPlayerRank(qvDicTools::GetValueInt32(dic, "nRank", 0)),
      m_nPreviousRanking(m_nPlayerRank),
      m_nPlayerScore(qvDicTools::GetValueInt32(dic, "nScore", 0)),
      m_nGamePlayed(qvDicTools::GetValueInt32(dic, "nGamePlayed", 0)),
      m_bGoldenTicket(qvDicTools::GetValueBool(dic, "bGold", false)),
      m_stepsInfos(ReadModels<PartyData::StepModel>(qvDicTools::GetValueList(dic, "aSteps"))),
      m_rewardInfos(ReadModels<PartyData::LeaderboardRewardModel>(qvDicTools::GetValueList(dic, "aRanks"))),
      m_params(PartyParams::FromPacked(qvDicTools::GetValueString(dic, "sParam", ""))) {}

std::optional<std::string> PartyInfo::GetParam(std::string_view sId) const {
  // The name decides, not the value: an override with an empty text still hides the model's value.
  if (PartyParams::Holds(m_params, sId)) return PartyParams::Find(m_params, sId);
  const auto model = PartyManager::GetPartyData(m_sPartyModelId);
  return model ? model->GetParam(sId) : std::nullopt;
}

const std::optional<PartyData::StepList>& PartyInfo::GetPartySteps() const {
  // The function returns a reference, so the empty answer needs an object that outlives the call.
  static const std::optional<PartyData::StepList> NONE;
  if (m_stepsInfos) return m_stepsInfos;
  const auto model = PartyManager::GetPartyData(m_sPartyModelId);
  return model ? model->m_stepsInfos : NONE;
}

const std::optional<PartyData::RewardList>& PartyInfo::GetPartyRanks() const {
  static const std::optional<PartyData::RewardList> NONE;
  if (m_rewardInfos) return m_rewardInfos;
  const auto model = PartyManager::GetPartyData(m_sPartyModelId);
  return model ? model->m_rewardInfos : NONE;
}

// A difficulty that is not a number would put the champion at a level nobody chose: the
// champion keeps its default difficulties instead.
std::optional<std::vector<int>> PartyInfo::GetBotDifficulty() const {
  const std::optional<std::string> sDifficulty = GetParam("botDifficulty");
  const std::optional<std::vector<std::string>> pieces = PartyParams::SplitIds(sDifficulty);
  // Past this line sDifficulty surely has a value, which the warning below relies on. "1|2|3"
  // gives 1, 2, 3; "1|x|3" gives nothing at all, and the 1 already read is dropped.
  if (!pieces) return std::nullopt;
  std::vector<int> difficulties;
  for (const std::string& sPiece : *pieces) {
    const std::optional<int> nDifficulty = ReadInteger(sPiece);
    if (!nDifficulty) {
      engine::LogWarning("Party " + std::to_string(m_nPartyId) + ": botDifficulty '" + *sDifficulty +
                         "' is not a list of integers");
      return std::nullopt;
    }
    difficulties.push_back(*nDifficulty);
  }
  return difficulties;
}

PartyData::partySpecialEvent PartyInfo::GetSpecialEvent() const {
  const auto model = PartyManager::GetPartyData(m_sPartyModelId);
  return model ? model->m_partySpecialEvent : PartyData::partySpecialEvent::none;
}

void PartyInfo::SetScore(int nScore) {
  if (nScore == m_nPlayerScore) return;
  // Stored before the call, so a listener that reads the party sees the new score.
  m_nPlayerScore = nScore;
  Notify(m_onScoreChangeDlg, nScore);
}

void PartyInfo::SetLevel(int nLevel) {
  if (nLevel == m_nPlayerStep) return;
  m_nPlayerStep = nLevel;
  Notify(m_onStepChangeDlg, nLevel);
}

void PartyInfo::SetRanking(int nRanking, int nPreviousRanking) {
  // Stored before the early return: at rank 5, SetRanking(5, 8) sets the previous ranking to 8 and
  // calls no listener.
  m_nPreviousRanking = nPreviousRanking;
  if (nRanking == m_nPlayerRank) return;
  m_nPlayerRank = nRanking;
  Notify(m_onRankChangeDlg, nRanking);
}
