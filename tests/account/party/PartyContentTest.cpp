/*
 * Loads the shipped tables with the game's own Init calls and checks that every party and event
 * model is complete and refers only to existing pieces, bundles and texts. m_paramChecks says how
 * a parameter must look, and ExpectParamsHold and ExpectItemsHold apply such rules to one model at
 * a time. Text ids are compared with m_texts, so a test that checks texts has to fill it through
 * CommonTexts before it calls either helper.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "account/design/Customisation.h"
#include "account/design/DesignTable.h"
#include "account/design/MiniGameInfos.h"
#include "account/design/MiniGameLevels.h"
#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/shop/ShopManager.h"
#include "tests/account/design/ContentTesting.h"
#include "tests/testing/Testing.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/xml/qvXmlReader.h"

// The shipped party and event models: each loads, and names only what exists.
namespace {

using PartyType = PartyManager::PartyType;
using SpecialEvent = PartyData::partySpecialEvent;
using ItemType = GameItem::ItemType;

constexpr int DIFFICULTY_COUNT = 5;  // easy, medium, hard, champion, fiesta

// What a champion needs: its bot, its fight chance, its face on the screens and its ticket offer.
const std::vector<std::string> CHAMPION_PARAMS = {
    "botDifficulty", "nFightChancePercent", "sNameTxtId",     "sBlasonId", "sTitleId",    "emotesArray",
    "sEmoticoneId",  "sChampionBanner",     "sChampionLabel", "color",     "packBundleId"};

// Turns the parser's exception into an empty result, so a malformed number fails its check with
// the model's name instead of ending the test by a throw.
std::optional<int> ReadInteger(const std::string& sText) {
  try {
    return qvXmlReader::ParseInvariantInt(sText);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// These three look into the Customisation tables, so they are meaningful only after
// Customisation::Init has run.
bool IsBlason(const std::string& sId) { return Customisation::BLASONS_DICTIONARY().Contains(sId); }
bool IsEmote(const std::string& sId) { return Customisation::EMOTICONES_DICTIONARY().Contains(sId); }
bool IsTitle(const std::string& sId) { return Customisation::TITLES_DICTIONARY().Contains(sId); }

// Splits at "|" and stops at the first piece that fails. An empty piece goes to Check like any
// other unless bEmptyPieces is set: "a||b" then passes when a and b do. Each piece is copied
// because it is only a view into sList.
bool AllOf(const std::string& sList, const std::function<bool(const std::string&)>& Check, bool bEmptyPieces = false) {
  for (const std::string_view sPiece : DesignTable::Split(sList, "|"))
    if (!(sPiece.empty() && bEmptyPieces) && !Check(std::string(sPiece))) return false;
  return true;
}

class PartyContentTest : public testing_support::DeviceTest {
 protected:
  void SetUp() override {
    // In start-up order.
    MiniGameLevels::Init();
    MiniGameInfos::Init();
    Customisation::Init();
    PartyManager::Init();
    EventManager::Init();
    ShopManager::Init();
  }

  static bool IsBundle(const std::string& sId) {
    // A missing "Bundles" context makes every bundle unknown, so the check fails instead of
    // following a null pointer.
    const ShopManager::ShopContext* bundles = ShopManager::instance()->GetShopContext("Bundles");
    return bundles != nullptr && bundles->SearchByItemId(sId) != nullptr;
  }

  // How each parameter a screen, the battle or the bot reads must look, when a model has it.
  const std::map<std::string, std::function<bool(const std::string&)>> m_paramChecks = {
      {"botDifficulty",
       [](const std::string& s) {
         return AllOf(s, [](const std::string& p) {
           // Difficulties are indices from 0 to 4: "1|2|3" passes, while "5" or "1|x" fails.
           const auto n = ReadInteger(p);
           return n && *n >= 0 && *n < DIFFICULTY_COUNT;
         });
       }},
      {"nFightChancePercent",
       [](const std::string& s) {
         const auto n = ReadInteger(s);
         // Zero is refused as well, so a champion that gives a chance must be able to appear; 1
         // and 100 are both allowed.
         return n && *n > 0 && *n <= 100;
       }},
      {"roundCount",
       [](const std::string& s) {
         const auto n = ReadInteger(s);
         return n && *n > 0;
       }},
      {"sNameTxtId", [this](const std::string& s) { return m_texts.contains(s); }},
      {"sBlasonId", IsBlason},
      {"sTitleId", IsTitle},
      {"sEmoticoneId", IsEmote},
      {"emotesArray",
       [](const std::string& s) { return DesignTable::Split(s, "|").size() <= 3 && AllOf(s, IsEmote, true); }},
      {"color",
       [](const std::string& s) {
         // ParseHex reports a bad colour by throwing. The parsed value is not needed, only whether
         // it parses.
         try {
           DesignTable::ParseHex(s);
           return true;
         } catch (const std::exception&) {
           return false;
         }
       }},
      {"forcedMiniGame", [](const std::string& s) { return qvEnumFromName<MiniGames>(s).has_value(); }},
      {"shopBlasons", [](const std::string& s) { return AllOf(s, IsBlason); }},
      {"shopEmotes", [](const std::string& s) { return AllOf(s, IsEmote); }},
      {"packBundleId", IsBundle},
  };

  // A model without parameters passes. One with parameters must give each a value, and those named
  // in m_paramChecks must also satisfy their rule; a name without a rule gets no further check, so
  // a new parameter needs its entry there.
  void ExpectParamsHold(const std::string& sModel, const std::optional<PartyParams::Dictionary>& params) {
    if (!params) return;
    for (const auto& [sName, sValue] : *params) {
      // ASSERT leaves only this helper, not the calling test. It has to come before the value is
      // dereferenced below.
      ASSERT_TRUE(sValue.has_value()) << sModel << " " << sName << " is empty";
      const auto check = m_paramChecks.find(sName);
      if (check != m_paramChecks.end()) {
        EXPECT_TRUE(check->second(*sValue)) << sModel << " " << sName << "=" << *sValue;
      }
    }
  }

  // A piece given as a reward must be a row of its own kind.
  void ExpectItemsHold(const std::string& sWhere, const std::vector<GameItem>& items) {
    // A step or rank that gives nothing is treated as a mistake in the table, as are items without
    // a type or with a value of 0 or less.
    EXPECT_FALSE(items.empty()) << sWhere << " gives nothing";
    for (const GameItem& item : items) {
      EXPECT_NE(item.eType(), ItemType::None) << sWhere;
      EXPECT_GT(item.nValue(), 0) << sWhere;
      // Only a custom item with additional data names a particular piece; the others have no row
      // to look up.
      if (item.eType() != ItemType::Custom || item.sAdditionalData().empty()) continue;
      const std::string& sId = item.sAdditionalData();
      // A custom piece that is neither blason, emote nor title counts as unknown, so a new kind of
      // piece needs a branch here.
      const bool bKnown = item.IsBlason()                            ? IsBlason(sId)
                          : item.IsEmote()                           ? IsEmote(sId)
                          : item.IsCusto(GameItem::CustoType::Title) ? IsTitle(sId)
                                                                     : false;
      EXPECT_TRUE(bKnown) << sWhere << " gives " << sId;
      if (!item.sTxtId().empty()) {
        EXPECT_TRUE(m_texts.contains(item.sTxtId())) << sWhere << " " << item.sTxtId();
      }
    }
  }

  // Every key that all shipped languages have.
  static std::set<std::string> CommonTexts(const std::vector<std::string>& sKeys) {
    auto manager = qvLanguageManager::instance();
    // Starts with every requested key and lets each language strike out those it lacks. A key
    // found in en-US but not in fr-FR is gone at the end, so the result is what all of them share.
    std::set<std::string> common(sKeys.begin(), sKeys.end());
    // Without a language the loop would strike out nothing and every key would seem translated,
    // hence the explicit failure.
    if (manager->nLanguageCount() == 0) ADD_FAILURE() << "no language is shipped";
    for (int i = 0; i < manager->nLanguageCount(); ++i) {
      const std::string sCode = manager->Item(i)->m_sLanguageCulture;
      manager->AddTextFile(sCode, sCode, "Texts");
      // The key lookup below asks the language loaded here, so each one is loaded in turn. The
      // last stays current when the function returns.
      manager->SetAndLoadLanguage(i);
      std::erase_if(common, [&](const std::string& sKey) { return !manager->HasStringKey(sKey); });
    }
    return common;
  }

  // Empty until a test assigns it. The sNameTxtId rule reads it through this at the time of the
  // check, so assigning it after the map is built is enough.
  std::set<std::string> m_texts;
};

TEST_F(PartyContentTest, BothTablesLoadWithoutAMessage) {
  // SetUp has already run the Init calls, so these counts cover what loading the tables logged.
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
  EXPECT_EQ(CountLogged(engine::LogType::Warning), 0u);
  EXPECT_FALSE(PartyManager::PARTY_DICTIONARY().Empty());
  EXPECT_FALSE(EventManager::EVENT_DICTIONARY().Empty());
}

// A container written as an empty-element tag would swallow the elements after it.
TEST_F(PartyContentTest, ContainersKeepTheirEndTags) {
  const std::pair<std::string_view, std::set<std::string>> files[] = {
      {PartyManager::RESOURCE_PATH, {"PARTY", "STEPS", "STEP", "REWARDS", "RANKREWARD"}},
      {EventManager::RESOURCE_PATH, {"EVENT"}},
  };
  // Reads the files again as plain text, because the loaded dictionaries no longer show how a tag
  // was closed.
  for (const auto& [sPath, containers] : files)
    content_testing::ExpectContainersClosed(sPath, *device().resources().LoadText(std::string(sPath)), containers);
}

TEST_F(PartyContentTest, EachPartyTypeHasAModelWithStepsAndRankRewards) {
  std::set<PartyType> types;
  for (const auto& [sId, party] : PartyManager::PARTY_DICTIONARY()) {
    types.insert(party->m_type);
    // Both lists are dereferenced below, so a model lacking one ends the test here.
    ASSERT_TRUE(party->m_stepsInfos && party->m_rewardInfos) << sId;
    EXPECT_GE(party->m_stepsInfos->size(), 3u) << sId;
    EXPECT_LE(party->m_stepsInfos->size(), 5u) << sId;
    EXPECT_EQ(party->m_rewardInfos->size(), 3u) << sId;
    // Starting from 0 with a strict comparison makes the first score positive and forbids repeats:
    // 10, 20, 20 fails at the third step.
    int nLast = 0;
    for (const auto& step : *party->m_stepsInfos) {
      EXPECT_GT(step.m_nScoreValue, nLast) << sId << " steps rise";
      nLast = step.m_nScoreValue;
    }
    // Reset for the ranks, which follow the same rule: each end rank must lie beyond the previous
    // one, or its range would be empty.
    nLast = 0;
    for (const auto& rank : *party->m_rewardInfos) {
      EXPECT_GT(rank.m_nEndRank, nLast) << sId << " rank ranges follow each other";
      nLast = rank.m_nEndRank;
    }
  }
  // Equality works both ways: it fails when a type has no model and also when a model brings a
  // type not listed here.
  EXPECT_EQ(types, (std::set<PartyType>{PartyType::champion, PartyType::gold, PartyType::maxPoints}));
}

TEST_F(PartyContentTest, EveryNameAPartyGivesExists) {
  // Works in two passes: the first collects the text ids of all parties, the second checks the
  // models. This way each language is loaded once, not once per party.
  std::vector<std::string> sKeys;
  const auto AddKeys = [&](const std::vector<GameItem>& items) {
    for (const GameItem& item : items)
      if (!item.sTxtId().empty()) sKeys.push_back(item.sTxtId());
  };
  for (const auto& [sId, party] : PartyManager::PARTY_DICTIONARY()) {
    if (const auto sName = party->GetParam("sNameTxtId")) sKeys.push_back(*sName);
    // value_or returns a list by value, which the loop keeps alive; a party without steps adds
    // nothing.
    for (const auto& step : party->m_stepsInfos.value_or(PartyData::StepList{})) AddKeys(step.m_itemRewards);
    for (const auto& rank : party->m_rewardInfos.value_or(PartyData::RewardList{})) AddKeys(rank.m_itemRewards);
  }
  // Has to be assigned before the second pass, whose helpers look up each text id in it.
  m_texts = CommonTexts(sKeys);

  for (const auto& [sId, party] : PartyManager::PARTY_DICTIONARY()) {
    ExpectParamsHold(sId, party->m_params);
    for (const auto& step : party->m_stepsInfos.value_or(PartyData::StepList{}))
      ExpectItemsHold(sId + " step", step.m_itemRewards);
    for (const auto& rank : party->m_rewardInfos.value_or(PartyData::RewardList{}))
      ExpectItemsHold(sId + " rank", rank.m_itemRewards);
    // The parameters below are demanded of champions only; for other types they are checked if
    // present.
    if (party->m_type != PartyType::champion) continue;
    for (const std::string& sParam : CHAMPION_PARAMS)
      EXPECT_TRUE(party->GetParam(sParam).has_value()) << sId << " has no " << sParam;
  }
}

TEST_F(PartyContentTest, EventsDressTheGameSellOnlyKnownPiecesAndPayWhatTheyAnnounce) {
  std::set<SpecialEvent> specials;
  for (const auto& [sId, event] : EventManager::EVENT_DICTIONARY()) {
    specials.insert(event->m_partySpecialEvent);
    ExpectParamsHold(sId, event->m_params);
    EXPECT_TRUE(event->GetParam("packBundleId").has_value()) << sId;
    // One of the two lists is enough, and their contents have already been checked by the
    // shopBlasons and shopEmotes rules.
    EXPECT_TRUE(event->GetBlasonsEvent() || event->GetEmotesEvent()) << sId << " sells nothing";
    // Count stands for no currency, and such an event needs no rewards.
    if (event->m_eventCurrency == GameItem::Currency::Count) continue;
    // Guards the dereference in the next loop.
    ASSERT_TRUE(event->m_battleCurrencyRewards.has_value()) << sId << " pays a currency without rewards";
    for (const int nReward : *event->m_battleCurrencyRewards) EXPECT_GT(nReward, 0) << sId;
  }
  // An event without a skin would add none to the set and fail here too.
  EXPECT_EQ(specials, (std::set<SpecialEvent>{SpecialEvent::winter, SpecialEvent::halloween}));
}

}  // namespace
