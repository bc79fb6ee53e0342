/*
 * Checks how a reward cell turns a game item into a picture with a count, or into a line of text
 * when the item has no picture. The cells are made from the real template under the HUD and filled
 * through Setup, which reads the player's tutorial step and kid pack from the shared PlayerData.
 * Both therefore have to be set before Setup runs, and a later change is brought in by
 * ChangeToKidMode.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/design/Customisation.h"
#include "account/design/TutorialManager.h"
#include "account/player/PlayerData.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "screens/rewards/SpecialEventRewardItem.h"
#include "tests/testing/screens/ScreenHarness.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using Item = SpecialEventRewardItem;
using Icon = Item::RewardItemSprite;
using Type = GameItem::ItemType;
using Custo = GameItem::CustoType;
using Source = GameItem::ItemSource;

class RewardItemTest : public screen_testing::ScreenTest {
 protected:
  // The blason and the emoticon name files that do not exist, to reach the case of an item that is
  // known but has no picture. The single tutorial step gives InTutorial something to stand on.
  RewardItemTest() {
    PlayerData::instance()->Load();
    TutorialManager::LoadXml(R"(<TUTORIALS><TUTORIAL sId="FIRST" endTuto="endGame" nextTuto=""/></TUTORIALS>)");
    Customisation::LoadXml(R"(<CUSTOMISATIONS>
      <BLASON sId="bls_plain" sFileName="NoPicture"/>
      <EMOTICONE sId="emo_plain" sFileName="NoSheet"/>
      <TITLE sId="tit_a" sTxtId="str_title_000"/>
    </CUSTOMISATIONS>)");
    InTutorial(false);
  }
  Item& Make() { return *scene().Instantiate(Item::kTemplateName, &Hud().transform())->GetComponent<Item>(); }
  // An empty step id means that no tutorial is running.
  void InTutorial(bool bIn) {
    PlayerData::instance()->DeserializeDatas(std::string("sTutoId:") + (bIn ? "FIRST" : ""));
  }
  // The test calls ChangeToKidMode itself when a cell already on screen has to follow the change.
  void OwnKidPack(bool bOwn) {
    PlayerData::instance()->inventory().SetItemValue(Type::Custom, static_cast<int>(Custo::KidPack), bOwn ? 1 : 0,
                                                     Source::InApp, false);
  }
  // Builds the expected line with the value first, then the translated text, so the test holds in
  // whatever language is loaded.
  static std::string Text(const char* sKey, int nValue) {
    return std::to_string(nValue) + " " + qvLanguageManager::instance()->GetString(sKey);
  }
};

// The icon each kind of reward draws, or its text when it has none.
TEST_F(RewardItemTest, EveryKindOfRewardDrawsItsIconOrItsText) {
  struct Case {
    Type eType;
    int nIndex;
    const char* sData;
    // Several indexes may share an icon: currencies 1 and 3 both draw the virtual one, jokers 1
    // and 2 both the relaunch.
    std::optional<Icon> icon;  // none: the value and the item's text
  } cases[] = {
      {Type::Currency, 0, "", Icon::realCurrency},
      {Type::Currency, 1, "", Icon::virtualCurrency},
      {Type::Currency, 3, "", Icon::virtualCurrency},
      {Type::Energy, 0, "", Icon::energyTicket},
      {Type::Joker, 0, "", Icon::jokerDouble},
      {Type::Joker, 1, "", Icon::jokerRelaunch},
      {Type::Joker, 2, "", Icon::jokerRelaunch},
      {Type::Custom, static_cast<int>(Custo::QuestSpot), "", Icon::questSlot},
      {Type::Custom, static_cast<int>(Custo::Title), "tit_a", std::nullopt},
      {Type::Custom, static_cast<int>(Custo::KidPack), "", std::nullopt},
      {Type::Custom, static_cast<int>(Custo::BlasonRandom), "", std::nullopt},
      {Type::Custom, static_cast<int>(Custo::BlasonRare), "bls_missing", std::nullopt},
      {Type::Custom, static_cast<int>(Custo::BlasonCommon), "bls_plain", std::nullopt},  // no picture shipped
      {Type::Custom, static_cast<int>(Custo::EmoticoneHero), "emo_missing", std::nullopt},
      {Type::UniquePurchase, 1, "", std::nullopt},
      {Type::None, 0, "", std::nullopt},
  };
  // One cell serves all cases, so each Setup also has to clear what the last one left, such as the
  // "x7" beside an icon once a text reward follows.
  Item& cell = Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(qvEnumName(c.eType)) + " " + std::to_string(c.nIndex));
    const GameItem reward(c.eType, c.nIndex, 7, Source::Quest, -1, c.sData, "str_title_000");
    cell.Setup(reward);
    if (c.icon) {
      EXPECT_TRUE(cell.rewardImage()->gameObject().activeSelf());
      EXPECT_EQ(cell.rewardImage()->sprite(), cell.sprite(*c.icon));
      EXPECT_EQ(cell.rewardText()->text(), "x7");
      EXPECT_EQ(cell.rewardTextWithoutImage()->text(), "");
    } else {
      EXPECT_FALSE(cell.rewardImage()->gameObject().activeSelf());
      EXPECT_EQ(cell.rewardText()->text(), "");
      EXPECT_EQ(cell.rewardTextWithoutImage()->text(), Text("str_title_000", 7));
    }
  }
}

TEST_F(RewardItemTest, EnergyTurnsIntoGemsForAKidPackOwnerAfterTheTutorialAndTheCallersItemStays) {
  struct Case {
    const char* sWhat;
    bool bInTutorial, bKidPack;
    Icon icon;
    const char* sCount;
  } cases[] = {
      {"plain player", false, false, Icon::energyTicket, "x3"},
      {"kid pack owner", false, true, Icon::realCurrency, "x24"},
      {"during the tutorial the game is unlimited but energy stays", true, false, Icon::energyTicket, "x3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sWhat);
    InTutorial(c.bInTutorial);
    OwnKidPack(c.bKidPack);
    // The cell converts for its own display and must leave this item as it was, since the caller
    // may still hand it out.
    const GameItem reward(Type::Energy, 0, 3, Source::PartyEvent, -1, "", "");
    Item& cell = Make();
    cell.Setup(reward);
    EXPECT_EQ(cell.rewardImage()->sprite(), cell.sprite(c.icon));
    EXPECT_EQ(cell.rewardText()->text(), c.sCount);
    EXPECT_EQ(reward.eType(), Type::Energy) << "the caller's item is not changed";
    EXPECT_EQ(reward.nValue(), 3);
  }
  // The pack arrives while the cell is on screen.
  InTutorial(false);
  OwnKidPack(false);
  Item& cell = Make();
  // The item is a temporary, gone when Setup returns, so the cell has to keep for itself what
  // ChangeToKidMode needs later.
  cell.Setup(GameItem(Type::Energy, 0, 2, Source::Quest, -1, "", ""));
  OwnKidPack(true);
  cell.ChangeToKidMode();
  EXPECT_EQ(cell.rewardText()->text(), "x16");
  EXPECT_EQ(cell.rewardImage()->sprite(), cell.sprite(Icon::realCurrency));
  // A count of mini-games is no item: kid mode leaves it.
  cell.SetupUnlockMiniGame(2);
  // With no item held, ChangeToKidMode has nothing to convert, so the count of 2 and its icon
  // stay.
  EXPECT_EQ(cell.gameItem(), nullptr);
  cell.ChangeToKidMode();
  EXPECT_EQ(cell.rewardText()->text(), "x2");
  EXPECT_EQ(cell.rewardImage()->sprite(), cell.sprite(Icon::miniGame));
  EXPECT_EQ(cell.rewardTextWithoutImage()->text(), "");
  cell.SetColorText(engine::Color{1, 0, 0, 1});
  EXPECT_EQ(cell.rewardText()->color().g, 0);
}

}  // namespace
