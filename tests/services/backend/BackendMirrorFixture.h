#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/backend/NetworkBDDManager.h"
#include "account/design/CollectionData.h"
#include "account/design/Customisation.h"
#include "account/design/LevelBotDifficultyManager.h"
#include "account/design/MiniGameInfos.h"
#include "account/design/MiniGameLevels.h"
#include "account/design/TutorialManager.h"
#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "account/progression/LevelUp.h"
#include "account/quests/Quests.h"
#include "account/shop/ShopManager.h"
#include "engine/GameObject.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/Simulation.h"
#include "services/backend/BackendServer.h"
#include "tests/account/backend/RecordingBackendHost.h"
#include "toolkit/qvDicTools.h"

namespace backend_testing {

// A device's preference store that outlives the device: a reinstall-free restart hands the same
// store to the next Context.
class SharedPreferences : public engine::IPreferenceStore {
 public:
  explicit SharedPreferences(std::shared_ptr<engine::MemoryPreferenceStore> store) : m_store(std::move(store)) {}
  std::string GetString(const std::string& key, const std::string& value = {}) const override {
    return m_store->GetString(key, value);
  }
  std::int32_t GetInt(const std::string& key, std::int32_t value = 0) const override {
    return m_store->GetInt(key, value);
  }
  float GetFloat(const std::string& key, float value = 0.0f) const override { return m_store->GetFloat(key, value); }
  void SetString(const std::string& key, const std::string& value) override { m_store->SetString(key, value); }
  void SetInt(const std::string& key, std::int32_t value) override { m_store->SetInt(key, value); }
  void SetFloat(const std::string& key, float value) override { m_store->SetFloat(key, value); }
  bool HasKey(const std::string& key) const override { return m_store->HasKey(key); }
  void DeleteKey(const std::string& key) override { m_store->DeleteKey(key); }
  void DeleteAll() override { m_store->DeleteAll(); }
  void Save() override { m_store->Save(); }
  void BeginBatch() override { m_store->BeginBatch(); }
  bool CommitBatch() override { return m_store->CommitBatch(); }
  void RollBackBatch() override { m_store->RollBackBatch(); }
  std::uint64_t CommitCount() const override { return m_store->CommitCount(); }

 private:
  std::shared_ptr<engine::MemoryPreferenceStore> m_store;
};

// The game around the backend client, as the real flow does it for the login (the account
// mirror's own login parameters) and recording what the battle flow would be asked.
class MirrorHost : public RecordingBackendHost {
 public:
  qvJsonObjectPtr GetLoginParams() override {
    m_calls.push_back("GetLoginParams");
    return PlayerData::instance()->ToDictionary(NetworkBDDManager::RequestMethod::UserLogin);
  }
  void LaunchMatchMaking() override { m_calls.push_back("LaunchMatchMaking"); }
  void SetDuelInfo(bool bFriendlyDuel, int nDuelId, int nOpponentId) override {
    m_calls.push_back("SetDuelInfo:" + std::to_string(bFriendlyDuel) + "," + std::to_string(nDuelId) + "," +
                      std::to_string(nOpponentId));
  }
  void ClearDuelRequest() override { m_calls.push_back("ClearDuelRequest"); }
  void SetBattleWebIds(int nBattleId, std::optional<int> nMiniGameId) override {
    m_calls.push_back("SetBattleWebIds:" + std::to_string(nBattleId) + "," + std::to_string(nMiniGameId.value_or(-1)));
  }
  void EnterInitState() override { m_calls.push_back("EnterInitState"); }
};

// One phone: its Context, the account mirror with the design tables loaded as the start-up
// loads them, and the backend client with its own reply handlers in place.
struct MirrorDevice {
  engine::Context* context = nullptr;
  std::shared_ptr<MirrorHost> host = std::make_shared<MirrorHost>();
  NetworkBDDManager* bdd = nullptr;
  std::vector<std::string> replies;                   // "method:nError" in order
  std::map<std::string, qvJsonObjectPtr> lastParams;  // by method

  int LastInt(const std::string& sMethod, const char* sKey) const {
    const auto found = lastParams.find(sMethod);
    return found == lastParams.end() ? -12345 : qvDicTools::GetValueInt32(found->second, sKey, -12345);
  }

  PlayerData& player() const { return *PlayerData::instance(); }
};

// Real clients, each on its own device of one Simulation, against an in-process stand-in over
// loopback HTTP whose clock the test holds. The reply handlers stay: what a test reads is the
// account the handlers mirrored.
class BackendMirrorFixture : public ::testing::Test {
 protected:
  static constexpr std::int64_t kStart = 1767225600;  // 2026-01-01 00:00:00 UTC

  BackendMirrorFixture() {
    m_config.fnNow = [this] { return m_nNow; };
    m_config.fnLog = [this](engine::LogType, const std::string& line) { m_serviceLog.push_back(line); };
    m_server = std::make_unique<backend::BackendServer>(m_config);
    EXPECT_EQ(m_server->Start(), "");
    // Every step serves the stand-in, so plain Steps and RunFor reach it too.
    m_sim.AddStepHook([this] { m_server->Poll(0); });
  }
  void TearDown() override {
    for (int n = 0; n < m_sim.deviceCount(); ++n) {
      engine::ContextScope scope(m_sim.device(n));
      m_sim.device(n).scene().Clear();
    }
  }

  // A phone with this device id; its preferences are kept under the id across restarts.
  MirrorDevice& AddDevice(const std::string& sDeviceId) {
    auto& store = m_stores[sDeviceId];
    if (!store) store = std::make_shared<engine::MemoryPreferenceStore>();
    engine::ContextOptions options;
    options.name = sDeviceId;
    options.preferences = std::make_unique<SharedPreferences>(store);
    options.uniqueDeviceId = sDeviceId;
    auto device = std::make_unique<MirrorDevice>();
    device->context = &m_sim.AddDevice(std::move(options));
    engine::ContextScope scope(*device->context);
    device->context->application().SetDeviceUniqueIdentifier(sDeviceId);
    LoadDesignTables();
    PlayerData::instance()->Load();
    IBackendClientHost::Register(device->host);
    device->bdd = &device->context->scene().CreateObject("Backend").AddComponent<NetworkBDDManager>();
    device->bdd->SetServerUrl(m_server->BaseUrl() + "/Merryvale/request.php");
    MirrorDevice* raw = device.get();
    device->bdd->AddResultCallback([raw](const NetworkBDDManager::NetMessage& result) {
      const std::string sMethod(NetworkBDDMethods::WireName(result.eMethod));
      raw->replies.push_back(sMethod + ":" + std::to_string(static_cast<int>(result.eError)));
      raw->lastParams[sMethod] = result.sParamDic;
    });
    m_devices.push_back(std::move(device));
    return *raw;
  }

  // The phone is switched off: its objects go, its preferences stay for the next start.
  void PowerOff(MirrorDevice& device) {
    engine::ContextScope scope(*device.context);
    device.context->scene().Clear();
    device.bdd = nullptr;
  }

  // Runs frames (serving the stand-in between them) until done; false when it never came.
  bool RunUntil(const std::function<bool()>& done, int nMaxFrames = 600) { return m_sim.RunUntil(done, nMaxFrames); }
  // Does something on a device and waits for the reply of that method.
  bool Call(MirrorDevice& device, const std::string& sMethod, const std::function<void(NetworkBDDManager&)>& send) {
    const std::size_t nBefore = device.replies.size();
    {
      engine::ContextScope scope(*device.context);
      send(*device.bdd);
    }
    return RunUntil([&] {
      for (std::size_t n = nBefore; n < device.replies.size(); ++n)
        if (device.replies[n].rfind(sMethod + ":", 0) == 0) return true;
      return false;
    });
  }
  std::string LastReply(const MirrorDevice& device) const {
    return device.replies.empty() ? "" : device.replies.back();
  }
  // Reads the device's own singletons.
  template <typename F>
  auto In(MirrorDevice& device, F&& fn) {
    engine::ContextScope scope(*device.context);
    return fn(*PlayerData::instance());
  }
  bool LogIn(MirrorDevice& device) {
    return Call(device, "user.login", [](NetworkBDDManager& bdd) { bdd.UserLogin(); }) &&
           RunUntil([&] { return In(device, [](PlayerData& p) -> bool { return p.isReady(); }); });
  }

  backend::BackendAccountStore& accounts() { return m_server->accounts(); }

  std::int64_t m_nNow = kStart;
  backend::BackendConfig m_config;
  std::vector<std::string> m_serviceLog;
  std::unique_ptr<backend::BackendServer> m_server;
  engine::Simulation m_sim{0};
  std::map<std::string, std::shared_ptr<engine::MemoryPreferenceStore>> m_stores;
  std::vector<std::unique_ptr<MirrorDevice>> m_devices;

 private:
  static void LoadDesignTables() {
    for (void (*init)() : {&MiniGameLevels::Init, &MiniGameInfos::Init, &Customisation::Init, &Quests::Init,
                           &PartyManager::Init, &EventManager::Init, &ShopManager::Init, &CollectionData::Init,
                           &TutorialManager::Init, &LevelUp::Init, &LevelBotDifficultyManager::Init})
      init();
  }
};

}  // namespace backend_testing
