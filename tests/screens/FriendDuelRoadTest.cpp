#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "account/player/GameItem.h"
#include "account/player/PlayerData.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "flow/GameSingleton.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/MatchMakingHud.h"
#include "flow/network/MV_NetworkPlayer.h"
#include "flow/round/ObjectiveContainerHud.h"
#include "flow/states/GameStateMachine.h"
#include "screens/ScreensContent.h"
#include "screens/duel/DuelPopup.h"
#include "screens/friends/FriendPopup.h"
#include "screens/friends/InboxFriendItem.h"
#include "screens/inbox/InboxMessageItem.h"
#include "screens/inbox/InboxPopup.h"
#include "screens/main_place/MainPlaceBatiment.h"
#include "screens/main_place/MainPlaceMenu.h"
#include "tests/testing/game/GameHarness.h"
#include "toolkit/qvDicTools.h"

namespace {

using testing_support::GameHarness;
using Batiment = IMainPlaceMenu::placeBatiment;
using Mode = InboxFriendItem::friendItemMode;

constexpr int kAnn = 0;
constexpr int kBob = 1;
constexpr std::array<const char*, 2> kNames = {"Ann", "Bob"};
// A poll every 15 s: what one game does reaches the other within about that.
constexpr int kPollFrames = 20 * 60;

// Two games on one machine, one backend stand-in and the in-memory match maker, played only by
// presses on what each screen shows: Ann finds Bob by his friend code and asks him, Bob accepts
// in his inbox, then Ann challenges Bob from her friends list and Bob takes the duel.
class FriendDuelRoadTest : public ::testing::Test {
 protected:
  FriendDuelRoadTest() : m_harness(Options()) {
    // Two accounts past the first-time tutorial, known to the stand-in before their games start.
    const std::int64_t nNow = m_harness.sim().clock().UtcMicros() / 1000000;
    for (int n = 0; n < 2; ++n) {
      backend::BackendDatabase& database = m_harness.backend().database();
      backend::BackendAccountStore& accounts = m_harness.backend().accounts();
      const backend::BackendAccount account =
          database.CreateAccount(m_harness.device(n).application().deviceUniqueIdentifier(), nNow);
      database.SetName(account.nUserId, kNames[static_cast<std::size_t>(n)]);
      accounts.EnsureEconomy(account.nUserId, nNow, {"L1_play", "L1_win", "L1_points"});
      backend::BackendEconomy economy = accounts.Load(account.nUserId);
      economy.sTutoId.clear();
      economy.nLevel = 1;
      accounts.Save(account.nUserId, economy);
      backend::BackendPlayer player = accounts.LoadPlayer(account.nUserId);
      player.xMiniGameTuto = 0xFF;
      player.xTutoMask = 2;
      accounts.SavePlayer(account.nUserId, player);
      m_nUserIds[static_cast<std::size_t>(n)] = account.nUserId;
      m_harness.StartGame(n);
    }
  }

  static GameHarness::Options Options() {
    GameHarness::Options options;
    options.bStartGames = false;
    options.contentRegistrars = {&RegisterScreensContent};
    return options;
  }

  template <class F>
  decltype(auto) On(int n, F&& fn) {
    return m_harness.On(n, std::forward<F>(fn));
  }
  std::string State(int n) {
    return On(n, [] { return std::string(GameSingleton::instance()->gameStateMachine().GetTypeOfCurrentState()); });
  }
  int UserId(int n) const { return m_nUserIds[static_cast<std::size_t>(n)]; }
  static HudManager& Hud() { return *HudManager::instance(); }
  static MainPlaceMenu& Hub() { return *Hud().GetHud<MainPlaceMenu>(GameHudType::mainPlace); }

  // A press at the middle of what device n shows there; it fails when anything covers it.
  void Press(int n, const engine::GameObject* target, const std::string& sWhat) {
    ASSERT_NE(target, nullptr) << sWhat;
    const engine::ui::TapResult tap = On(n, [&] { return engine::ui::EventSystem::Current().Press(*target); });
    ASSERT_TRUE(tap) << kNames[static_cast<std::size_t>(n)] << " presses " << sWhat << ": " << tap.sWhy;
    // Long enough for a popup's opening or closing animation.
    m_harness.RunFor(1);
  }
  void Press(int n, const engine::Component* target, const std::string& sWhat) {
    Press(n, target != nullptr ? &target->gameObject() : nullptr, sWhat);
  }
  static const engine::GameObject* Under(const engine::Component* owner, const std::string& sPath) {
    if (owner == nullptr) return nullptr;
    const engine::Transform* found = owner->transform().Find(sPath);
    return found != nullptr ? &found->gameObject() : nullptr;
  }
  bool Friends(int n, int nOther) {
    return On(n, [&] {
      const qvJsonObjectPtr& friends = PlayerData::instance()->friendsDictionnary();
      return friends != nullptr && friends->Contains(std::to_string(UserId(nOther)));
    });
  }
  int BackendEnergy(int n) {
    return m_harness.backend().accounts().ItemTotal(UserId(n), GameItem::ItemType::Energy, 0);
  }

  GameHarness m_harness;
  std::array<int, 2> m_nUserIds{};
};

TEST_F(FriendDuelRoadTest, TwoGamesBefriendEachOtherByCodeAndDuelFromTheFriendsList) {
  ASSERT_TRUE(m_harness.RunUntil(
      [&] { return State(kAnn) == "GameMainPlaceState" && State(kBob) == "GameMainPlaceState"; }, 600));
  m_harness.RunFor(3);  // the hub settles: buildings fall, the header comes
  const std::string sBobCode = On(kBob, [] { return PlayerData::instance()->sFriendCode(); });
  ASSERT_FALSE(sBobCode.empty());

  // Ann searches Bob's code and asks him to be her friend.
  Press(kAnn, On(kAnn, [] { return Hub().friendButton(); }), "the friends button");
  FriendPopup* annFriends = On(kAnn, [] { return Hud().GetPopup<FriendPopup>(Batiment::friends); });
  ASSERT_NE(annFriends, nullptr);
  Press(kAnn, Under(annFriends, "Panel/Tabs/SearchTab"), "the search tab");
  const engine::ui::TapResult typed = On(
      kAnn, [&] { return engine::ui::EventSystem::Current().TypeText(*annFriends->researchField(), sBobCode, false); });
  ASSERT_TRUE(typed) << typed.sWhy;
  Press(kAnn, annFriends->researchButton(), "search");
  InboxFriendItem* found = annFriends->researchFriendItem();
  ASSERT_NE(found, nullptr) << "the search found a player";
  EXPECT_EQ(found->nFriendUserId(), UserId(kBob));
  EXPECT_EQ(found->mode(), Mode::ask);
  Press(kAnn, found->askButton(), "the friend request");
  Press(kAnn, Under(annFriends, "Panel/CloseButton"), "close");

  // Bob's poll brings the request to his inbox, where he accepts it.
  ASSERT_TRUE(m_harness.RunUntil(
      [&] {
        return On(kBob, [] {
          const qvJsonObjectPtr& messages = PlayerData::instance()->inboxMessages();
          return messages != nullptr && !messages->Empty();
        });
      },
      kPollFrames));
  Press(kBob, On(kBob, [] { return Hub().batiment(Batiment::post); })->btn(), "the post building");
  InboxPopup* bobInbox = On(kBob, [] { return Hud().GetPopup<InboxPopup>(Batiment::post); });
  ASSERT_NE(bobInbox, nullptr);
  ASSERT_EQ(bobInbox->inboxContainer()->transform().childCount(), 1);
  const auto* request =
      bobInbox->inboxContainer()->transform().GetChild(0)->gameObject().GetComponent<InboxMessageItem>();
  Press(kBob, Under(request, "Validate/Button"), "accept");
  Press(kBob, Under(bobInbox, "Panel/CloseButton"), "close");

  // Each game's next poll brings the other as a friend who is online.
  ASSERT_TRUE(m_harness.RunUntil([&] { return Friends(kAnn, kBob) && Friends(kBob, kAnn); }, kPollFrames));
  const int nAnnEnergy = BackendEnergy(kAnn);
  const int nBobEnergy = BackendEnergy(kBob);

  // Ann challenges Bob from her friends list.
  Press(kAnn, On(kAnn, [] { return Hub().friendButton(); }), "the friends button");
  Press(kAnn, Under(annFriends, "Panel/Tabs/FriendsTab"), "the friends tab");
  InboxFriendItem* bobCard = annFriends->friendCard(std::to_string(UserId(kBob)));
  ASSERT_NE(bobCard, nullptr);
  EXPECT_EQ(bobCard->mode(), Mode::online) << "Bob's game polled a moment ago";
  Press(kAnn, Under(bobCard, "Online/DuelButton"), "duel");
  ASSERT_TRUE(m_harness.RunUntil([&] { return State(kAnn) == "GameMatchMakingState"; }, 120));
  On(kAnn, [&] {
    EXPECT_FALSE(Hud().IsPopupShown()) << "the friends popup closed";
    const auto battle = BattleContext::instance();
    EXPECT_TRUE(battle->isFriendDuel());
    EXPECT_TRUE(battle->isFriendDuelHost());
    EXPECT_EQ(battle->nFriendDuelOpponentId(), UserId(kBob));
    // The friend's board, with the level's three objectives listed while the friend comes.
    const MatchMakingHud* screen = Hud().GetHud<MatchMakingHud>(GameHudType::matchMaking);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->board(BattleType::friendly)->activeInHierarchy());
    ASSERT_NE(screen->objectivesContainer(), nullptr);
    EXPECT_EQ(screen->objectivesContainer()->nObjectivesCount(), 3);
  });

  // Bob's poll brings the duel; its popup opens on his hub and he accepts.
  ASSERT_TRUE(m_harness.RunUntil(
      [&] { return On(kBob, [] { return Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::duel); }); }, kPollFrames));
  m_harness.RunFor(1);
  EXPECT_EQ(State(kAnn), "GameMatchMakingState") << "the host waits for its friend";
  const engine::GameObject* duelPopup =
      On(kBob, [] { return Hud().GetNoMainPlacePopupObject(NoMainPlacePopup::duel); });
  ASSERT_NE(duelPopup, nullptr);
  Press(kBob, Under(duelPopup->GetComponent<DuelPopup>(), "Panel/AcceptButton"), "accept the duel");

  // Both meet in the same private match and face each other, not a bot.
  ASSERT_TRUE(
      m_harness.RunUntil([&] { return State(kAnn) == "GameVsState" && State(kBob) == "GameVsState"; }, 60 * 60));
  for (int n : {kAnn, kBob}) {
    SCOPED_TRACE(kNames[static_cast<std::size_t>(n)]);
    On(n, [&] {
      const auto battle = BattleContext::instance();
      EXPECT_TRUE(battle->isFriendDuel());
      ASSERT_EQ(battle->playerCount(), 2);
      std::vector<std::string> names;
      for (int i = 0; i < 2; ++i) {
        const MV_NetworkPlayer* player = battle->GetPlayer(i);
        ASSERT_NE(player, nullptr);
        EXPECT_FALSE(player->isBot());
        names.push_back(player->playerName());
      }
      EXPECT_EQ(names[1], kNames[static_cast<std::size_t>(1 - n)]) << "the opponent is the friend";
    });
    EXPECT_EQ(m_harness.CountLogged(n, engine::LogType::Error), 0u);
    EXPECT_EQ(m_harness.CountLogged(n, engine::LogType::Exception), 0u);
  }
  // A duel costs each of them its friendly price, and Bob told the stand-in he took it.
  EXPECT_EQ(BackendEnergy(kAnn), nAnnEnergy - 5);
  EXPECT_EQ(BackendEnergy(kBob), nBobEnergy - 5);
  std::vector<std::string> answers;
  for (const auto& call : m_harness.backendCalls())
    if (call.nDevice == kBob && call.sMethod == "message.sendDuelAnswer") answers.push_back(call.sParams);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_NE(answers[0].find(R"("bAccept":true)"), std::string::npos) << answers[0];
}

}  // namespace
