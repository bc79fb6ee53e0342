#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/game/IGameRoot.h"
#include "account/player/PlayerData.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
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

// The game's root as the account sees it: a component of its own object to run routines on.
class RootStandIn : public engine::Component {};

class StandInGameRoot : public IGameRoot {
 public:
  std::optional<std::string> GetServerUrl() override { return std::nullopt; }
  engine::Component* FindRoutineOwner() override { return m_root.Get(); }

  engine::Ref<RootStandIn> m_root;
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

  // The account's part of the root's start-up: the player data is loaded. The stand-in starts no
  // login of its own: the fixture's client is the one logged in, and the scripted replies are for it.
  void PlaceRoot() {
    PlayerData::instance()->Load();
    m_gameRoot->m_root = &scene().CreateObject("Root").AddComponent<RootStandIn>();
    IGameRoot::Register(m_gameRoot);
  }
  // At the end of the frame, as the root's own destruction.
  void DestroyRoot() { scene().Destroy(m_gameRoot->m_root->gameObject()); }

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

  std::shared_ptr<StandInGameRoot> m_gameRoot = std::make_shared<StandInGameRoot>();
  std::shared_ptr<BattleRecordingHost> m_battleHost = std::make_shared<BattleRecordingHost>();
  std::shared_ptr<PlayerData> m_data = PlayerData::instance();
};

}  // namespace energy_testing
