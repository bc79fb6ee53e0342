/*
 * Builds localisation keys for quest and objective texts and fills in their placeholders. A key
 * grows from the quest type, the mini-game and the value shown; Localised fetches its text and
 * inserts the mini-game title, and GetLabel adds the number.
 */
#include "account/quests/QuestLabel.h"

#include "account/game/MiniGames.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvTools.h"

namespace {

// An id the catalogue does not know, such as -1 for any mini-game, leaves the quest untied.
bool IsTied(int nMiniGameId) { return MiniGameCatalogue::IsMiniGame(nMiniGameId); }

std::string MiniGameName(int nMiniGameId) {
  return std::string(MiniGameCatalogue::GetMiniGameName(static_cast<MiniGames>(nMiniGameId)));
}

std::string Localised(const std::string& sKey, int nMiniGameId) {
  std::string sText = qvLanguageManager::instance()->GetString(sKey);
  // The name lookup casts the id to the enum, so it is made only for ids the catalogue knows.
  if (IsTied(nMiniGameId))
    qvTools::ReplaceAll(sText, "%MINIGAME%",
                        qvLanguageManager::instance()->GetString(QuestLabel::GetMiniGameTitleKey(nMiniGameId)));
  return sText;
}

}  // namespace

std::string QuestLabel::GetMiniGameTitleKey(int nMiniGameId) {
  return "str_miniGameTitle_" + MiniGameName(nMiniGameId);
}

std::string QuestLabel::GetTitleKey(Quests::QuestType questType, int nMiniGameId) {
  return "str_quest_title_" + std::string(qvEnumName(questType)) + (IsTied(nMiniGameId) ? "_minigame" : "");
}

// Good actions differ from one mini-game to the next, so a tied quest names its own; an upgrade
// shows the level reached, one above the goal.
QuestLabel::LabelKey QuestLabel::GetLabelKey(Quests::QuestType questType, int nMiniGameId, int nGoalValue,
                                             Subject subject) {
  using Type = Quests::QuestType;
  LabelKey key{"str_quest_label_" + std::string(qvEnumName(questType)), nGoalValue};
  const bool bNamesTheGame = subject == Subject::quest && questType == Type::goodActionDone;
  if (IsTied(nMiniGameId)) key.sKey.append("_").append(bNamesTheGame ? MiniGameName(nMiniGameId) : "minigame");
  // Must precede the test for 1 below, which looks at the value shown: an upgrade goal of 1 shows
  // 2 and takes the plural key, while a goal of 0 shows 1 and takes "_single".
  if (questType == Type::gameUpgrade) ++key.nValue;
  // Comes last in the key: a tied goodActionDone objective with goal 1 ends in "_minigame_single".
  // The two excluded types use the same key for every value.
  if (key.nValue == 1 && questType != Type::blasonChange && questType != Type::titleChange) key.sKey += "_single";
  return key;
}

std::string QuestLabel::GetTitle(Quests::QuestType questType, int nMiniGameId) {
  return Localised(GetTitleKey(questType, nMiniGameId), nMiniGameId);
}

std::string QuestLabel::GetLabel(Quests::QuestType questType, int nMiniGameId, int nGoalValue, Subject subject) {
  const LabelKey key = GetLabelKey(questType, nMiniGameId, nGoalValue, subject);
  std::string sText = Localised(key.sKey, nMiniGameId);
  // Uses the value from the key, not the goal passed in, so the number agrees with the chosen
  // wording.
  qvTools::ReplaceAll(sText, "%VALUE%", std::to_string(key.nValue));
  return sText;
}
