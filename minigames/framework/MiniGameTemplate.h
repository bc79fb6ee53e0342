#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "minigames/framework/MG_Balancing.h"
#include "minigames/framework/MG_NetworkConfig.h"
#include "minigames/framework/MiniGame.h"
#include "minigames/framework/MiniGameData.h"
#include "minigames/framework/MiniGameHud.h"

// A controller base that ties a game to its network configuration, its records, its HUD and its
// balancing component, with the data protocol every game follows:
//  1. host, in the creation hook: InitGameDataAndBot, then GenerateNetworkConfig returns true;
//     the game stores its record index and a seed (DrawInitSeed) in the configuration, builds its
//     level, and reports ready (MiniGame::ReportMiniGameReady) before Init starts the wait;
//  2. client: GenerateNetworkConfig returns false and searches for the copy once a frame; when
//     found, the handlers are bound and the callback asks the host (AskServerToRefresh);
//  3. host: the request reaches ServerRefreshAsk, forwarded to the configuration, which answers
//     with a remote call carrying the record index and the seed;
//  4. client: takes its own record of that index (ApplyRecord), seeds the shared generator,
//     rebuilds and reports ready; the host ignores its own copy of the rebuild message.
// A remote call that arrives before the client's handlers are bound is lost; the client's own
// request, sent once they are, makes the host answer again.
template <class TNetConfig, class TMgData, class TMgBot, class TMgHud, class TMgBalancing>
class MiniGameTemplate : public MiniGame {
  static_assert(std::is_base_of_v<MG_NetworkConfig, TNetConfig>);
  static_assert(std::is_base_of_v<MiniGameBalancingData, TMgData>);
  static_assert(std::is_base_of_v<MiniGameBootData, TMgBot>);
  static_assert(std::is_base_of_v<MiniGameCommonHud, TMgHud>);
  static_assert(std::is_base_of_v<MG_Balancing<TMgBot, TMgData>, TMgBalancing>);

 public:
  // --- Scene values -----------------------------------------------------------------------------
  // Template name of the configuration, a networked template both devices know.
  std::string m_networkConfigPrefab;
  engine::Ref<TMgBalancing> m_gameBalancing;

  // Points of one good action of this device's player, computed when the controller is created.
  int m_nGoodPointsWin = 100;
  // One counter per statistic of the game; made by the game's Init.
  std::optional<std::vector<int>> m_gameStats;
  engine::Ref<TMgHud> m_hud;
  // Absent on a client until its search finds the copy.
  engine::Ref<TNetConfig> m_networkConfig;
  TMgData m_gameData;
  TMgBot m_currentBoot;

  // Chooses the round's records and points; every device does, the clients later take the host's.
  void InitGameDataAndBot(MiniGames miniGame) {
    const auto battle = BattleContext::instance();
    if (TMgBalancing* balancing = m_gameBalancing.Get(); balancing != nullptr && !balancing->m_datas.empty()) {
      m_nMiniGameDataSelected =
          MiniGameBalancingData::GetDataId(balancing->m_datas, PlayerData::instance()->levelInfos().nLevel());
      m_gameData = balancing->m_datas[m_nMiniGameDataSelected];
    }
    m_nGoodPointsWin = ComputeGoodActionPoints(miniGame);
    if (TMgBalancing* balancing = m_gameBalancing.Get(); balancing != nullptr && !balancing->m_bootDatas.empty()) {
      const int nBot = MiniGameBootData::GetDataId(balancing->m_bootDatas, battle->botDifficulty());
      m_currentBoot = balancing->m_bootDatas[static_cast<std::size_t>(nBot)];
    }
    m_currentBoot.ComputeGoodActionPointWin(miniGame);
  }

  // True on the host, which holds its configuration now; false on a client, which looks for it
  // and calls onClientGetNetworkConfig once it is found.
  bool GenerateNetworkConfig(std::function<void()> onClientGetNetworkConfig) {
    if (engine::GameObject* object = BattleContext::instance()->SpawnElement(m_networkConfigPrefab)) {
      m_networkConfig = object->GetComponent<TNetConfig>();
      if (m_networkConfig) {
        SetupNetworkConfigDelegate();
        return true;
      }
      engine::LogError("MiniGameTemplate: " + m_networkConfigPrefab + " carries no configuration");
    }
    StartRoutine(FindNetworkConfigRoutine(std::move(onClientGetNetworkConfig)));
    return false;
  }

  // The client's search, once a frame; it stops with the controller.
  engine::Routine FindNetworkConfigRoutine(std::function<void()> onClientGetNetworkConfig) {
    while (!m_networkConfig) {
      m_networkConfig = context().scene().template FindObjectOfType<TNetConfig>();
      if (!m_networkConfig) co_await engine::NextFrame{};
    }
    SetupNetworkConfigDelegate();
    if (onClientGetNetworkConfig) onClientGetNetworkConfig();
  }

  // Takes the HUD that MiniGame::Init made and blanks its timer; from the game's Init, after the base.
  void InstanciateHud() {
    m_hud = HudManager::instance()->GetHud<TMgHud>(GameHudType::miniGame);
    if (m_hud) m_hud->UpdateTime(-1);
  }

  // False once the time is over; otherwise shows the seconds left. Play lasts gameTime + 1 s: the
  // timer shows 0 for a whole second.
  bool CheckAndUpdateTime() {
    const int nElapsed = static_cast<int>(context().time().time() - m_fStartTimer);
    const int nLeft = m_gameData.gameTime - nElapsed;
    if (nLeft < 0) return false;
    if (m_hud) m_hud->UpdateTime(nLeft);
    return true;
  }

  // Binds the game's handlers onto its configuration; empty here.
  virtual void SetupNetworkConfigDelegate() {}

  void ServerRefreshAsk(int nAskId) override {
    if (TNetConfig* config = m_networkConfig.Get()) config->ServerRefreshAsk(nAskId);
  }
  // The configuration's schedules start with the 3-2-1.
  void InitWarmUp() override {
    if (TNetConfig* config = m_networkConfig.Get()) config->fGameStartTime(config->EngineTime());
  }
  std::optional<StatsDic> ComputeStatsDic() override {
    StatsDic dic;
    if (m_gameStats)
      for (std::size_t i = 0; i < m_gameStats->size(); ++i) dic[static_cast<int>(i)] = (*m_gameStats)[i];
    return dic;
  }

  // --- Helpers of the protocol ------------------------------------------------------------------
  // The host's seed of a level: an ordinary draw in [1, 2147483647).
  static std::uint32_t DrawInitSeed() {
    return static_cast<std::uint32_t>(engine::Context::Require().random().Range(1, INT_MAX));
  }
  // A client takes its own record of the index the host sent; an index it has no record of is
  // refused (logged) and changes nothing.
  bool ApplyRecord(std::uint8_t nGameDataId) {
    TMgBalancing* balancing = m_gameBalancing.Get();
    if (balancing == nullptr || nGameDataId >= balancing->m_datas.size()) {
      engine::LogError("MiniGameTemplate: no record " + std::to_string(nGameDataId) + " for the host's level");
      return false;
    }
    m_nMiniGameDataSelected = nGameDataId;
    m_gameData = balancing->m_datas[nGameDataId];
    return true;
  }
  // This device's player asks the host for data.
  static void AskServerToRefresh(std::uint8_t nRequestId) {
    if (MV_NetworkPlayer* local = BattleContext::instance()->GetPlayer(0)) local->AskServerToRefresh(nRequestId);
  }
  // From the game's Clean, before the base: the configuration's object goes on this device.
  void DestroyNetworkConfig() {
    if (TNetConfig* config = m_networkConfig.Get()) context().scene().Destroy(config->gameObject());
    m_networkConfig.Reset();
  }
};
