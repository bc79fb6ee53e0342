#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "minigames/framework/MG_Balancing.h"
#include "minigames/framework/MG_NetworkConfig.h"
#include "minigames/framework/MiniGameData.h"
#include "minigames/framework/MiniGameHud.h"
#include "minigames/framework/MiniGameTemplate.h"

namespace engine {
class Catalogue;
}

// A small game on the framework's template that proves the spine: its level is a row of targets
// drawn from the host's seed, its player scores a good action every kHitFrames frames of play, and
// its bot is the framework's default bot.
namespace probe {

struct ProbeData : MiniGameBalancingData {
  int nTargets = 4;
};
struct ProbeBot : MiniGameBootData {};
class ProbeHud : public MiniGameCommonHud {
 public:
  static constexpr const char* TEMPLATE = "MiniGame/ProbeHud";
  static void Build(engine::GameObject& root);
};
class ProbeBalancing : public MG_Balancing<ProbeBot, ProbeData> {};

// Request ids of the probe's configuration.
enum class ProbeRequest : std::uint8_t { recoverGameData = 0 };

class ProbeNetworkConfig : public MG_NetworkConfig {
 public:
  static constexpr const char* TEMPLATE = "MiniGame/ProbeNetworkConfig";
  static constexpr std::uint32_t kRpcRecoverGameData = MiniGameMessageId("ProbeNetworkConfig", "RpcRecoverGameData");
  static constexpr std::uint32_t kCmdPing = MiniGameMessageId("ProbeNetworkConfig", "CmdPing");
  static void Build(engine::GameObject& root);

  std::uint32_t m_nInitSeed = 0;
  // A client's rebuild handler; unbound until the controller found this copy.
  std::function<void(std::uint8_t nGameDataId, std::uint32_t nInitSeed)> m_onRecoverGameData;
  int nPings = 0;
  int nRecoverReceived = 0;

  void ServerRefreshAsk(int nAsk) override;
  void CallRpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed);
  void CallCmdPing();
  void RpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed);
  void CmdPing() { ++nPings; }
};

class ProbeGame : public MiniGameTemplate<ProbeNetworkConfig, ProbeData, ProbeBot, ProbeHud, ProbeBalancing> {
 public:
  static constexpr const char* TEMPLATE = "MiniGame/Probe";
  static constexpr int kHitFrames = 8;
  // The records every device reads: one for new players, one for the others.
  static constexpr const char* kRecords = R"(<RECORDS>
    <DATA gameDifficulty="easy" playerLevelMin="1" playerLevelMax="5" gameTime="30" nTargets="4"/>
    <DATA gameDifficulty="medium" playerLevelMin="6" playerLevelMax="20" gameTime="30" nTargets="7"/>
    <BOOT bootDifficulty="easy" miniGameLevelMin="0" miniGameLevelMax="2"/>
  </RECORDS>)";
  static void Build(engine::GameObject& root);

  void Init() override;
  void Clean() override;
  bool UpdateGamePlay() override;
  void SetupNetworkConfigDelegate() override;

  const std::vector<int>& level() const { return m_level; }
  std::uint32_t nSeed() const { return m_nSeed; }
  int nRebuilds() const { return m_nRebuilds; }
  int nRequestsSent() const { return m_nRequestsSent; }
  int nGoodPointsWin() const { return m_nGoodPointsWin; }
  const ProbeData& gameData() const { return m_gameData; }
  const ProbeBot& currentBoot() const { return m_currentBoot; }
  ProbeNetworkConfig* networkConfig() const { return m_networkConfig.Get(); }
  // What the game did, in order ("Clean:game", "Clean:base" ...), for the lifecycle tests.
  std::vector<std::string> m_calls;

 protected:
  void Awake() override;
  void InitWarmUp() override;
  void StartGame() override;
  void StopPlaying() override;

 private:
  void BuildLevel(std::uint32_t nSeed);
  void OnRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed);

  std::vector<int> m_level;
  std::uint32_t m_nSeed = 0;
  int m_nRebuilds = 0;
  int m_nRequestsSent = 0;
  int m_nPlayFrames = 0;
};

// The probe's templates; the manager's slot of `game` then plays it.
void RegisterProbeContent(engine::Catalogue& catalogue);

}  // namespace probe
