/*
 * Loads the shipped mini-game, quest and level tables and checks their content, not the reader's
 * logic. The tests look at the raw XML text, the loaded rewards, goals and levels, and finally the
 * texts in each language. Quests and level objectives are flattened into one list by EveryCounted,
 * because both are worded by QuestLabel. A failure here generally points at an edit of the data,
 * and the messages name the quest, level or key concerned.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "account/design/MiniGameInfos.h"
#include "account/progression/LevelUp.h"
#include "account/quests/QuestLabel.h"
#include "account/quests/Quests.h"
#include "tests/account/design/ContentTesting.h"
#include "tests/testing/Testing.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/xml/qvXmlReader.h"

// The shipped quests and levels: each table loads, and holds what the code and the backend use.
namespace {

using Type = Quests::QuestType;

class QuestsContentTest : public testing_support::DeviceTest {
 protected:
  // The tables are loaded anew before each test, so messages logged while loading are there for
  // the test to count.
  void SetUp() override {
    MiniGameInfos::Init();
    Quests::Init();
    LevelUp::Init();
  }

  // What is counted, by whom: every quest and every level objective.
  struct Counted {
    // The quest or objective id, used only to name the culprit in a failure message.
    std::string sWhere;
    Type questType;
    int nMiniGameId;
    int nGoalValue;
    // Has to travel with the entry, since the same type, mini-game and goal can be worded
    // differently for a quest and for an objective.
    QuestLabel::Subject subject;
  };
  static std::vector<Counted> EveryCounted() {
    std::vector<Counted> counted;
    for (const auto& [sId, quest] : Quests::QUESTS_DICTIONARY())
      counted.push_back(
          {sId, quest->m_questType, quest->m_nMiniGameId, quest->m_nGoalValue, QuestLabel::Subject::quest});
    for (const auto& [nLevel, level] : LevelUp::LEVELUP_DICTIONARY())
      for (const LevelUp::ObjectiveModel& objective : level->objectives())
        counted.push_back({objective.m_sId, objective.m_questType, objective.m_nMiniGameId, objective.m_nGoalValue,
                           QuestLabel::Subject::objective});
    return counted;
  }

  std::string Text(const std::string& sPath) { return *device().resources().LoadText(sPath); }
};

TEST_F(QuestsContentTest, BothTablesLoadWithoutAMessage) {
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
  EXPECT_EQ(CountLogged(engine::LogType::Warning), 0u);
  // The bounds leave room to add or drop a few quests without touching the test, yet catch a table
  // that was cut short.
  EXPECT_GE(Quests::QUESTS_DICTIONARY().Count(), 8u);
  EXPECT_LE(Quests::QUESTS_DICTIONARY().Count(), 12u);
  EXPECT_GE(LevelUp::LEVELUP_DICTIONARY().size(), 20u);
}

// A container written as an empty-element tag would swallow the elements after it, and a
// mini-game name the reader does not know would silently bind to the first mini-game.
TEST_F(QuestsContentTest, ContainersKeepTheirEndTagsAndMiniGamesAreNamedExactly) {
  // LEVELUP holds LEVEL elements that are containers themselves, so both names are checked there,
  // while the quest table has just its root.
  const std::pair<std::string_view, std::set<std::string>> files[] = {
      {Quests::RESOURCE_PATH, {"QUESTS"}},
      {LevelUp::RESOURCE_PATH, {"LEVELUP", "LEVEL"}},
  };
  for (const auto& [sPath, containers] : files) {
    content_testing::ExpectContainersClosed(sPath, Text(std::string(sPath)), containers, [&](const qvXmlReader& xr) {
      if (const std::optional<std::string> sMiniGame = xr.GetAttribute("eMiniGame")) {
        // "none" is a valid way to say that no mini-game is meant, though it is not found among
        // the enumerators.
        EXPECT_TRUE(*sMiniGame == "none" || qvEnumFromName<MiniGames>(*sMiniGame)) << sPath << " " << *sMiniGame;
      }
    });
  }
}

TEST_F(QuestsContentTest, TheQuestsCoverTheEventsTheGameReportsAndEachGivesAReward) {
  std::set<Type> types;
  for (const auto& [sId, quest] : Quests::QUESTS_DICTIONARY()) {
    types.insert(quest->m_questType);
    EXPECT_GT(quest->m_nGoalValue, 0) << sId;
    EXPECT_GT(quest->rewardValue(), 0) << sId;
    const int nIndex = quest->m_nRewardIndex;
    // The index has no meaning without the reward type: it picks a currency in one case and a
    // joker in the other, so its range is checked per type.
    switch (quest->m_rewardType) {
      case GameItem::ItemType::Currency:
        EXPECT_TRUE(nIndex == static_cast<int>(GameItem::Currency::Real) ||
                    nIndex == static_cast<int>(GameItem::Currency::Virtual))
            << sId;
        break;
      case GameItem::ItemType::Joker:
        EXPECT_TRUE(qvEnumIsDefined<GameItem::JokerType>(nIndex)) << sId;
        break;
      default:
        ADD_FAILURE() << sId << " rewards neither currency nor a joker";
    }
  }
  // At least one quest per listed type must exist. A type used in the table but absent from this
  // list is accepted without a check.
  for (Type type : {Type::gamePlayed, Type::gameWin, Type::pointsWin, Type::goodActionDone, Type::scoreReached,
                    Type::gameUpgrade, Type::jokerUse, Type::blasonChange, Type::questComplete})
    EXPECT_TRUE(types.contains(type)) << qvEnumName(type);
}

TEST_F(QuestsContentTest, LevelsFollowEachOtherAndEachHasRewardsAndObjectivesOpenToThePlayer) {
  int nExpected = 0;
  for (const auto& [nLevel, level] : LevelUp::LEVELUP_DICTIONARY()) {
    // Levels must come out as 0, 1, 2 and so on. A gap, as in 0, 1, 3, fails at 3, where 2 was
    // expected.
    EXPECT_EQ(nLevel, nExpected++);
    EXPECT_FALSE(level->itemsGet().empty()) << nLevel;
    for (const GameItem& item : level->itemsGet()) {
      EXPECT_NE(item.eType(), GameItem::ItemType::None) << nLevel;
      EXPECT_GT(item.nValue(), 0) << nLevel;
      EXPECT_EQ(item.eSource(), GameItem::ItemSource::LevelUp) << nLevel;
    }
    EXPECT_FALSE(level->objectives().empty()) << nLevel;
    // The set is made anew for each level: objective ids must be unique within a level, and a
    // repeat in another level is not checked here.
    std::set<std::string> ids;
    for (const LevelUp::ObjectiveModel& objective : level->objectives()) {
      EXPECT_FALSE(objective.m_sId.empty()) << nLevel;
      EXPECT_TRUE(ids.insert(objective.m_sId).second) << objective.m_sId;
      EXPECT_GT(objective.m_nGoalValue, 0) << objective.m_sId;
      // A negative id means any mini-game and has no unlock level. For a tied objective the
      // mini-game must open at this level or earlier: one unlocked at level 5 fits an objective of
      // level 5 but not of level 4.
      if (objective.m_nMiniGameId >= 0) {
        EXPECT_LE(MiniGameInfos::GetMinigameUnlockLevel(objective.m_nMiniGameId), nLevel) << objective.m_sId;
      }
    }
  }
  // The backend's fresh account starts on this objective.
  EXPECT_NE(LevelUp::GetLevelUpModel(0)->GetObjectiveModel("L0_play"), nullptr);
}

TEST_F(QuestsContentTest, QuestSlotsOpenAtAFewLevels) {
  const std::vector<int> spots = LevelUp::GetLevelQuestSpot();
  ASSERT_GE(spots.size(), 3u);
  // The first slot must be open from the very start; the loop then asks for strictly rising levels
  // that exist in the table.
  EXPECT_EQ(spots.front(), 0);
  for (std::size_t n = 1; n < spots.size(); ++n) {
    EXPECT_GT(spots[n], spots[n - 1]);
    EXPECT_NE(LevelUp::GetLevelUpModel(spots[n]), nullptr) << "a slot opens past the last level";
  }
}

TEST_F(QuestsContentTest, EveryTextOfAQuestOrAnObjectiveIsInEveryLanguage) {
  // Keys do not depend on the language, so they are gathered once and looked up again in each. The
  // set drops those shared by several quests.
  std::set<std::string> keys;
  for (const Counted& counted : EveryCounted()) {
    keys.insert(
        QuestLabel::GetLabelKey(counted.questType, counted.nMiniGameId, counted.nGoalValue, counted.subject).sKey);
    if (counted.nMiniGameId >= 0) keys.insert(QuestLabel::GetMiniGameTitleKey(counted.nMiniGameId));
  }
  for (const auto& [sId, quest] : Quests::QUESTS_DICTIONARY())
    keys.insert(QuestLabel::GetTitleKey(quest->m_questType, quest->m_nMiniGameId));
  // Adds the titles of mini-games that no quest or objective is tied to, so those are checked as
  // well.
  for (int n = 0; n < MiniGameCatalogue::miniGameCount; ++n) keys.insert(QuestLabel::GetMiniGameTitleKey(n));

  const std::shared_ptr<qvLanguageManager> manager = qvLanguageManager::instance();
  // With fewer than two languages the loop would prove little, so the test stops here.
  ASSERT_GE(manager->nLanguageCount(), 2);
  for (int i = 0; i < manager->nLanguageCount(); ++i) {
    const std::string sCode = manager->Item(i)->m_sLanguageCulture;
    // The text file is added before the language is loaded, so that its keys are present when they
    // are looked up.
    manager->AddTextFile(sCode, sCode, "Texts");
    manager->SetAndLoadLanguage(i);
    for (const std::string& sKey : keys) EXPECT_TRUE(manager->HasStringKey(sKey)) << sCode << " " << sKey;
    // Labels are built again for each language, since the placeholders sit in the translated text.
    // A '%' left in the result means one was not replaced.
    for (const Counted& counted : EveryCounted()) {
      const std::string sLabel =
          QuestLabel::GetLabel(counted.questType, counted.nMiniGameId, counted.nGoalValue, counted.subject);
      EXPECT_EQ(sLabel.find('%'), std::string::npos) << sCode << " " << counted.sWhere << ": " << sLabel;
    }
  }
}

}  // namespace
