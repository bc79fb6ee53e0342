/*
 * Loads the quest definitions and passes countable events on to two receivers. An event goes first
 * to PlayerData, which counts it locally if the player level allows, and then to the backend
 * client of the scene. The level is checked once per report, and the same answer gates the local
 * count and travels to the backend as a flag. Definitions are read into a separate table that
 * takes the instance's place at the end.
 */
#include "account/quests/Quests.h"

#include "account/backend/NetworkBDDManager.h"
#include "account/design/DesignTable.h"
#include "account/game/MiniGames.h"
#include "account/player/PlayerData.h"
#include "account/quests/QuestLabel.h"
#include "engine/Context.h"
#include "engine/Log.h"
#include "toolkit/qvDicTools.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

// Daily quests progress only above the player's first two levels.
constexpr int QUEST_MIN_LEVEL = 2;

// Looked up in the scene at each report and not cached. Callers skip the report on null, but the
// local count has already been made by then.
NetworkBDDManager* Backend() {
  NetworkBDDManager* bdd = engine::Context::Require().scene().FindObjectOfType<NetworkBDDManager>();
  if (bdd == nullptr) engine::LogError("No backend client to report quest progress to");
  return bdd;
}

}  // namespace

std::string Quests::QuestData::GetQuestTitle() const { return QuestLabel::GetTitle(m_questType, m_nMiniGameId); }

std::string Quests::QuestData::GetQuestLabel() const {
  return QuestLabel::GetLabel(m_questType, m_nMiniGameId, m_nGoalValue, QuestLabel::Subject::quest);
}

void Quests::Init() { LoadXml(DesignTable::LoadResourceText(RESOURCE_PATH)); }

void Quests::LoadXml(std::string_view sXml) {
  Quests table;
  DesignTable::Read(RESOURCE_PATH, sXml, [&](qvXmlReader& xr) { table.ReadTable(xr); });
  *instance() = std::move(table);
}

void Quests::ReadTable(qvXmlReader& xr) {
  while (xr.Read()) {
    if (!xr.IsNodeElement() || xr.Name() != "QUEST") continue;
    const std::string sId = xr.GetAttribute("sId", "");
    // A row without an id is passed over, while a repeated id goes to the Require check below.
    if (sId.empty()) continue;
    QuestData data;
    data.m_nMiniGameId = ReadMiniGameAttribute(xr, "eMiniGame");
    data.m_nGoalValue = xr.GetAttributeInt("nGoalValue", 0);
    data.m_questType = DesignTable::GetAttributeEnum(xr, "questType", QuestType::gamePlayed);
    data.m_rewardType = DesignTable::GetAttributeEnum(xr, "rewardType", GameItem::ItemType::None);
    data.m_nRewardIndex = xr.GetAttributeInt("rewardIndex", 0);
    data.m_nRewardValue = xr.GetAttributeInt("rewardValue", 0);
    data.m_nRewardAdditionalInfo = xr.GetAttributeInt("rewardAdditionalInfo", -1);
    data.m_nEventId = xr.GetAttributeInt("nEventId", -1);
    data.m_nEventParam = xr.GetAttributeInt("nEventParam", -1);
    // The backend names running quests by id: a second definition would make one unreachable.
    DesignTable::Require(m_quests.Add(sId, data), "quest " + sId + " is defined twice");
  }
}

Quests::QuestDataPtr Quests::GetQuestData(std::string_view sId) { return instance()->m_quests.Find(sId); }

int Quests::ReadMiniGameAttribute(const qvXmlReader& xr, std::string_view sAttr) {
  // A missing attribute reads as "none", and the resulting -1 makes IsTiedToMiniGame false, so the
  // quest counts events of any mini-game.
  const std::string sName = xr.GetAttribute(sAttr, "none");
  if (sName == "none") return -1;
  const auto miniGame = qvEnumFromName<MiniGames>(sName);
  // An unknown name ties the quest to BalloonDrill; it does not open it to all mini-games as -1
  // would.
  return static_cast<int>(miniGame.value_or(MiniGames::BalloonDrill));
}

bool Quests::IsQuestLevelReached() { return PlayerData::instance()->levelInfos().nLevel() >= QUEST_MIN_LEVEL; }

void Quests::CheckQuestsComplete(QuestType questType, int nMiniGameId, int nAddValue) {
  const bool bUpdateDailyQuests = IsQuestLevelReached();
  if (bUpdateDailyQuests) PlayerData::instance()->CountQuestProgress(questType, nMiniGameId, nAddValue);
  if (NetworkBDDManager* bdd = Backend())
    bdd->CheckQuestsComplete(qvEnumName(questType), nMiniGameId, nAddValue, bUpdateDailyQuests);
}

// A null list skips the local count but is still handed to the backend.
void Quests::CheckQuestsArrayComplete(const qvJsonListPtr& quests) {
  const bool bUpdateDailyQuests = IsQuestLevelReached();
  if (bUpdateDailyQuests && quests) {
    const std::shared_ptr<PlayerData> player = PlayerData::instance();
    for (const qvJsonValue& entry : *quests) {
      const qvJsonObjectPtr dic = entry.AsObject();
      const std::optional<QuestType> questType =
          qvEnumFromName<QuestType>(qvDicTools::GetValueString(dic, "questType", ""));
      // Only the local count drops this entry; the list sent below still contains it.
      if (!questType) {
        engine::LogWarning("Quest report of an unknown type is not counted");
        continue;
      }
      // Without a miniGameId the event carries -1, which QuestRunning::CheckQuestComplete matches
      // only to quests not tied to a mini-game. A missing nAddValue adds 0.
      player->CountQuestProgress(*questType, qvDicTools::GetValueInt32(dic, "miniGameId", -1),
                                 qvDicTools::GetValueInt32(dic, "nAddValue", 0));
    }
  }
  if (NetworkBDDManager* bdd = Backend()) bdd->CheckQuestsArrayComplete(quests, bUpdateDailyQuests);
}
