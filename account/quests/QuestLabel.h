#pragma once

#include <string>

#include "account/quests/Quests.h"

// The texts of a daily quest and of a level objective: both say what is counted the same way, so
// they share the keys "str_quest_title_*" and "str_quest_label_*".
class QuestLabel {
 public:
  QuestLabel() = delete;

  // A daily quest names the mini-game of its good actions; a level objective does not.
  enum class Subject { quest, objective };

  struct LabelKey {
    std::string sKey;
    int nValue = 0;  // the number the text shows for %VALUE%
  };

  // nMiniGameId is a MiniGames value, or negative for any mini-game.
  static std::string GetTitleKey(Quests::QuestType questType, int nMiniGameId);
  static LabelKey GetLabelKey(Quests::QuestType questType, int nMiniGameId, int nGoalValue, Subject subject);
  static std::string GetTitle(Quests::QuestType questType, int nMiniGameId);
  static std::string GetLabel(Quests::QuestType questType, int nMiniGameId, int nGoalValue, Subject subject);
  static std::string GetMiniGameTitleKey(int nMiniGameId);
};
