/*
 * Checks the panel of one player in a round, with its identity, score, emote buttons and emote
 * bubbles, and then the score pops. The fixture registers a panel template, equips three emotes
 * and records what the local player sends. SetInfos fills the panel, rebuilds the buttons and
 * restarts the bot's wait for an emote, so the tests call it again whenever the player data
 * changes. Bubbles and pops last as long as their animation, and the tests step the simulation
 * until they are gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/hud/HudScorePop.h"
#include "flow/round/PlayerHud.h"
#include "tests/flow/round/RoundTestSupport.h"

namespace {

using round_test::RoundTest;
using Mood = Customisation::CustoEmoticone::EmoMood;
constexpr const char* kPanel = "Test/PlayerPanel";

class PlayerHudTest : public RoundTest {
 protected:
  void SetUp() override {
    RoundTest::SetUp();
    // The root gets its rectangle and size before PlayerHud::Build adds the panel to it. The
    // template must be registered before Panel() can instantiate it.
    device().catalogue().RegisterPrefab(kPanel, [](engine::GameObject& root) {
      auto& rect = root.AddComponent<engine::ui::RectTransform>();
      rect.SetSizeDelta({480, 420});
      PlayerHud::Build(root, true, false);
    });
    // The emotes are separated by bars and keep this order in the button list, where index 1 is
    // emo_002.
    PlayerData::instance()->DeserializeDatas("sEmoticones:emo_001|emo_002|emo_003");
    // Records the ids that really go out, so a press that is dropped leaves no entry.
    Player(0)->m_onEmoticonPlayedDlg = [this](const std::string& sId) { m_sent.push_back(sId); };
  }
  PlayerHud& Panel() {
    engine::GameObject* object = device().scene().Instantiate(kPanel, &Hud().transform(), true);
    EXPECT_NE(object, nullptr);
    return *object->GetComponent<PlayerHud>();
  }
  // Each bubble is a child of this container, so the number of children is the number of emotes
  // now showing.
  static std::size_t Played(const PlayerHud& panel) {
    return panel.emoticonePlayedContainer()->transform().childCount();
  }
  std::vector<std::string> m_sent;
};

TEST_F(PlayerHudTest, ThePanelShowsWhoPlaysAndItsScoreAnimations) {
  PlayerHud& panel = Panel();
  panel.SetInfos("Ann", "tit_001", "bls_001", 7);
  EXPECT_EQ(panel.playerName()->text(), "Ann");
  EXPECT_EQ(panel.playerTitle()->text(), Customisation::GetTitle("tit_001"));
  EXPECT_EQ(panel.playerLevel()->text(), "7");
  EXPECT_EQ(panel.playerBlason()->sprite(), Customisation::GetBlason("bls_001"));
  panel.SetScore(12, false);
  EXPECT_EQ(panel.playerScore()->text(), "12");
  panel.SetScore(15, true);
  panel.SetWinning(true);
  const auto& history = panel.animator()->history();
  // The history is searched for both triggers, so their order and the entries around them do not
  // matter.
  EXPECT_NE(std::find(history.begin(), history.end(), "SetTrigger Lose"), history.end());
  EXPECT_NE(std::find(history.begin(), history.end(), "SetTrigger Win"), history.end());
  EXPECT_TRUE(panel.animator()->GetBool("1st"));
}

TEST_F(PlayerHudTest, AnUnknownBlasonShowsNoPictureAndLeavesTheSparklesAsTheyWere) {
  PlayerHud& panel = Panel();
  panel.SetBlason("bls_001");
  // Counted after a known blason was set, so whatever that one added is included and must survive
  // the unknown id.
  const std::size_t nChildren = panel.playerBlason()->transform().childCount();
  panel.SetBlason("bls_nothing_of_the_sort");
  EXPECT_EQ(panel.playerBlason()->sprite(), nullptr);
  EXPECT_EQ(panel.playerBlason()->transform().childCount(), nChildren);
}

TEST_F(PlayerHudTest, TheEmoteButtonsOfferTheEquippedEmotesOnceTheTutorialIsOver) {
  PlayerHud& panel = Panel();
  panel.SetInfos("Ann", "", "", 1);
  ASSERT_TRUE(panel.emoticoneChoiceContainer()->activeSelf());
  ASSERT_EQ(panel.emoticoneList().size(), 3u);
  EXPECT_EQ(panel.emoticoneList()[1]->sEmoticoneId(), "emo_002");
  // Filled again: the old buttons go.
  panel.SetInfos("Ann", "", "", 1);
  // The old buttons may still be attached when SetInfos returns, so the children are counted one
  // step later. Leftovers would make six.
  Step(1);
  EXPECT_EQ(panel.emoticoneChoiceContainer()->transform().childCount(), 3);

  // Three empty slots: nothing is equipped, so the whole choice is hidden instead of showing blank
  // buttons.
  PlayerData::instance()->DeserializeDatas("sEmoticones:||");
  panel.SetInfos("Ann", "", "", 1);
  EXPECT_FALSE(panel.emoticoneChoiceContainer()->activeSelf());
  // One emote is equipped this time, so the tutorial id is the one reason left to hide the choice.
  PlayerData::instance()->DeserializeDatas("sEmoticones:emo_001;sTutoId:TUTO2_000");
  panel.SetInfos("Ann", "", "", 1);
  EXPECT_FALSE(panel.emoticoneChoiceContainer()->activeSelf());
}

TEST_F(PlayerHudTest, EmotesSentCloserThanHalfASecondAreDropped) {
  PlayerHud& panel = Panel();
  panel.SetInfos("Ann", "", "", 1);
  const std::pair<double, std::size_t> cases[] = {{0.3, 1}, {0.6, 2}};
  for (const auto& [fApart, nSent] : cases) {
    m_sent.clear();
    // Separates this case from the last press of the one before, which would otherwise count as
    // too close.
    sim().RunFor(1);
    const engine::ui::TapResult tap = engine::ui::EventSystem::Current().Press(*panel.emoticoneList()[0]);
    ASSERT_TRUE(tap) << tap.sWhy;
    sim().RunFor(fApart);
    // The press itself succeeds in both cases; at 0.3 seconds it is the sending that is dropped.
    // Using another button shows that the limit is shared by the emotes and not kept for each one.
    ASSERT_TRUE(engine::ui::EventSystem::Current().Press(*panel.emoticoneList()[2]));
    Step(3);
    EXPECT_EQ(m_sent.size(), nSent) << fApart;
    // Of two emotes sent too close together, the first is the one kept.
    EXPECT_EQ(m_sent[0], "emo_001");
  }
}

TEST_F(PlayerHudTest, APlayedEmoteShowsItsBubbleUntilItsAnimationEnds) {
  PlayerHud& panel = Panel();
  panel.PlayEmoticone("emo_002");
  EXPECT_EQ(Played(panel), 1u);
  ASSERT_TRUE(Until([&] { return Played(panel) == 0; }, 200));
  panel.PlayEmoticone("emo_002");
  // The second way for a bubble to end: switching the panel off removes it without waiting for its
  // animation.
  panel.gameObject().SetActive(false);
  Step(1);
  EXPECT_EQ(Played(panel), 0u);
}

TEST_F(PlayerHudTest, ABotSendsOneEmoteOfTheMoodOfTheGapAboutASecondAfterTheFill) {
  struct Case {
    int nLocal, nBot;
    double fDraw;
    Mood mood;  // none: no emote
  };
  // The mood depends on the score gap seen from the bot. Up to 999 ahead, or 500 behind, it is
  // friendly; at 1000 ahead it taunts, and at 1500 behind it cries. The draw decides whether it
  // sends at all: 0.7 still does, 0.8 does not.
  const Case cases[] = {
      {500, 0, 0.1, Mood::friend_}, {0, 999, 0.5, Mood::friend_}, {0, 1000, 0.5, Mood::taunt},
      {1500, 0, 0.7, Mood::cry},    {1500, 0, 0.8, Mood::none},
  };
  PlayerHud& panel = Panel();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nLocal << " against " << c.nBot << ", draw " << c.fDraw);
    SetPlayers(c.nLocal, c.nBot);
    panel.SetInfos("Bot", "", "", 1);
    const double fFilled = device().time().realtimeSinceStartup();
    // The updates fall 0.9 and 1.1 seconds after the fill, on either side of the bot's delay, so
    // the first must do nothing.
    sim().RunFor(0.9);
    panel.BotRoundUpdate(Bot());
    EXPECT_EQ(Played(panel), 0u);
    sim().RunFor(0.2);
    // Scripted right before the update that uses it, so that no earlier draw can take the value.
    device().random().Script({c.fDraw});
    panel.BotRoundUpdate(Bot());
    EXPECT_GE(device().time().realtimeSinceStartup() - fFilled, PlayerHud::kBotEmoticoneDelay);
    if (c.mood == Mood::none) {
      EXPECT_EQ(Played(panel), 0u);
    } else {
      ASSERT_EQ(Played(panel), 1u);
      const auto* played =
          panel.emoticonePlayedContainer()->transform().GetChild(0)->gameObject().GetComponent<EmoticonePlayed>();
      // The mood is compared and not the id, since more than one emote may fit the mood.
      EXPECT_EQ(Customisation::EMOTICONES_DICTIONARY().Find(played->sEmoticoneId())->emoMood, c.mood);
    }
    // Never a second one until the panel is filled again.
    panel.BotRoundUpdate(Bot());
    EXPECT_LE(Played(panel), 1u);
    // Holds for the case without an emote too: a failed draw also uses up the bot's chance until
    // the next fill.
    EXPECT_EQ(panel.botIconeTime(), -1);
    // The panel is shared by the cases, so each must leave it without bubbles for the next count.
    ASSERT_TRUE(Until([&] { return Played(panel) == 0; }, 200));
  }
}

class ScorePopTest : public RoundTest {};

TEST_F(ScorePopTest, APopGoesBackToItsPoolAtTheEndOfItsAnimation) {
  const auto& pool = Hud().scorePopWin();
  // The pool starts full, and the same count at the end shows that the pop was returned and not
  // destroyed.
  ASSERT_EQ(pool.GetPooledInstanceCount(), HudManager::kScorePopPoolSize);
  Hud().SpawnWinScore({}, 5, "+", "");
  EXPECT_EQ(pool.GetUsedInstanceCount(), 1);
  const HudScorePop* pop = pool.UsedInstanceArray()[0].Get();
  ASSERT_NE(pop, nullptr);
  EXPECT_EQ(pop->scoreText()->text(), "+5");
  Step(5);
  // A few steps in, the animation is still running, so the pop must not have gone back yet.
  EXPECT_EQ(pool.GetUsedInstanceCount(), 1);
  ASSERT_TRUE(Until([&] { return pool.GetUsedInstanceCount() == 0; }, 200));
  EXPECT_EQ(pool.GetPooledInstanceCount(), HudManager::kScorePopPoolSize);
}

TEST_F(ScorePopTest, APopWithoutAPoolDestroysItself) {
  engine::GameObject* object = device().scene().Instantiate(HudManager::kScorePopWinTemplate, nullptr, true);
  ASSERT_NE(object, nullptr);
  // The null is the pool. The last two arguments are the texts before and after the number, which
  // gives "3 pts".
  object->GetComponent<HudScorePop>()->Setup(3, nullptr, "", " pts");
  EXPECT_EQ(object->GetComponent<HudScorePop>()->scoreText()->text(), "3 pts");
  // Made while the object still exists. It turns false once the object is destroyed, whereas the
  // plain pointer could no longer be used to ask.
  const engine::Ref<engine::GameObject> alive(*object);
  ASSERT_TRUE(Until([&] { return !alive; }, 200));
}

}  // namespace
