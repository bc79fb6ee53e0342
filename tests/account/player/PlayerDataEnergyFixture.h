#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "flow/GameSingleton.h"
#include "tests/account/backend/BackendClientFixture.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace energy_testing {

// The game around the account mirror as the energy rules see it: what the battle would answer,
// and the match-making launches asked for.
class BattleRecordingHost : public backend_testing::RecordingBackendHost {
 public:
  bool m_bInstructorGame = false;
  bool m_bBotGame = false;
  bool m_bFriendDuel = false;

  bool WillBeAnInstructorGame() override { return m_bInstructorGame; }
  bool IsBotGame() override { return m_bBotGame; }
  bool IsFriendDuel() override { return m_bFriendDuel; }
  void LaunchMatchMaking() override { m_calls.push_back("LaunchMatchMaking"); }
};

// A logged-in device with its root object awake, so the player routine has somewhere to run.
class PlayerDataEnergyTest : public backend_testing::BackendClientTest {
 public:
  static constexpr std::int64_t T = 1800000000;

 protected:
  PlayerDataEnergyTest() {
    PlaceRoot();
    IBackendClientHost::Register(m_battleHost);
    LogIn();
    sim().clock().SetUtcSeconds(T);
  }

  // A root already in a state of the test's own starts no login of its own: the fixture's client
  // is the one logged in, and the scripted replies are for it.
  static void PlaceRoot() {
    struct Idle : GameStateOf<Idle> {};
    GameSingleton::instance()->gameStateMachine().ChangeState(std::make_shared<Idle>());
  }

  PlayerData& data() { return *m_data; }
  void SetEnergy(int nEnergy) {
    data().inventory().SetItemValue(GameItem::ItemType::Energy, 0, nEnergy, GameItem::ItemSource::Time, false);
  }
  void SetUnlimited(bool bUnlimited) {
    data().inventory().SetItemValue(GameItem::ItemType::Custom, static_cast<int>(GameItem::CustoType::KidPack),
                                    bUnlimited ? 1 : 0, GameItem::ItemSource::InApp, false);
  }
  void SetNow(std::int64_t nNow) { sim().clock().SetUtcSeconds(nNow); }

  // The parameters of every post of that method from post nFrom on, in order. Each one gets an
  // answer so that the next request can go out.
  std::vector<qvJsonObjectPtr> Sent(const std::string& sMethod, std::size_t nFrom) {
    std::vector<qvJsonObjectPtr> sent;
    for (std::size_t n = nFrom; n < PostCount(); ++n) {
      if (MethodOf(n) != sMethod) continue;
      const qvJsonObjectPtr envelope = qvJSON::Deserialize(RequestText(n)).AsObject();
      sent.push_back(envelope->Find("oParams")->AsObject());
    }
    return sent;
  }
  static int IntOf(const qvJsonObjectPtr& params, const std::string& sKey) {
    return qvDicTools::GetValueInt32(params, sKey, -999);
  }
  // Answers ahead the requests a step is expected to send, so none waits for a reply.
  void AnswerAhead(const std::string& sMethod, int nCount) {
    for (int n = 0; n < nCount; ++n) Answer(sMethod, 0);
  }

  std::shared_ptr<BattleRecordingHost> m_battleHost = std::make_shared<BattleRecordingHost>();
  std::shared_ptr<PlayerData> m_data = PlayerData::instance();
};

}  // namespace energy_testing
