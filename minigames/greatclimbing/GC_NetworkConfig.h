#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/NetworkBehaviour.h"
#include "minigames/framework/MG_NetworkConfig.h"
#include "minigames/greatclimbing/GC_GreatClimbingTypes.h"

namespace engine {
class Catalogue;
}

// The great climbing's network configuration: the host spawns it for the round, every client
// finds its copy. It grows the wall from the host's seed, lazily, as the views ask for cells:
// grips grow upwards like a tree from one first grip, each child only where there is room, with
// rescue grips when the growth stalls; it caches every cell it built, and carries the host's
// record index and seed to the clients.
//
// The wall is grown in areas of AREA_ROWS rows, all columns, one after the other. Area 0 follows
// the first grip on the host's seed itself, at once; every later area k restarts the seeded generator from
// AreaSeed(host's seed, k) and expands exactly the grips of its rows, and a finished area's grips
// leave the growth for their cells. So the grips of every area depend only on the seed, never on
// which cells each device's view asked for first: both devices build the same wall everywhere.
class GC_NetworkConfig : public engine::net::NetworkBehaviour, public GC_GreatClimbingTypes {
 public:
  enum class RefreshAsk : int { wallInit = 0, recoverGameData = 1, wallGeneration = 2 };

  using RecoverGameDataDlg = std::function<std::optional<GreatClimbingData>(int nDataId)>;
  using ComputeAltDlg = std::function<float(int nX, int nY)>;

  static constexpr const char* TEMPLATE = "GC_NetworkConfig";
  static constexpr int AREA_ROWS = 5;
  // Rescues one area may add before its growth is given up (content that never accepts a child).
  static constexpr int MAX_RESCUES_BY_AREA = 64;
  static constexpr std::uint32_t kRpcRpcRecoverGameData = MiniGameMessageId("GC_NetworkConfig", "RpcRecoverGameData");

  static void RegisterTemplates(engine::Catalogue& catalogue);
  // The seed of area k >= 1: the host's seed and the area's index mixed through splitmix64, in
  // unsigned 64-bit arithmetic (the same on every device), folded into 1..2147483646 so that the
  // generator never dies.
  static std::uint32_t AreaSeed(std::uint32_t nSeed, int nArea);

  // Properties (set only).
  void computeAltFunc(ComputeAltDlg dlg) { m_computeAltFunc = std::move(dlg); }
  void recoverGameData(RecoverGameDataDlg dlg) { m_recoverGameData = std::move(dlg); }

  // Host: the record, its index and the cell size; draws the seed, grows the first grip and the
  // first area.
  void Init(const GreatClimbingData& gameData, std::uint8_t nGameData, float fWallEltSize);
  // Every device that receives the host's record: the same first grip from the host's seed. The
  // cell cache stays.
  void InitAfterRecover(const GreatClimbingData& gameData);

  // Rows nStartY to nEndY - 1 (outer), columns nStartX to nEndX - 1 (inner).
  std::vector<WallEltPtr> GetWallElt(int nStartX, int nEndX, int nStartY, int nEndY);
  // Column, row pairs; the cells in the order of the pairs, built or taken from the cache.
  std::vector<WallEltPtr> GetWallElt(const std::vector<int>& coordList);
  // The band of a cell's altitude.
  const GreatClimbingDataSequence& GetSequence(int nX, int nY) const;

  void ServerRefreshAsk(RefreshAsk refreshAsk);
  void CallRpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed);
  void RpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed);

  float fWallEltSize() const { return m_fWallEltSize; }
  void fWallEltSize(float fSize) { m_fWallEltSize = fSize; }
  std::uint8_t nGameDataId() const { return m_nGameDataId; }
  std::uint32_t nGlobalInitSeed() const { return m_nGlobalInitSeed; }
  const std::optional<GreatClimbingData>& gameData() const { return m_gameData; }
  const std::vector<GripData>& waitingGripList() const { return m_waitingGripList; }
  const std::map<std::string, WallEltPtr>& wallEltData() const { return m_wallEltData; }
  // Areas grown so far.
  int nGrownAreas() const { return m_nGrownAreas; }
  // Grips of grown areas whose cells have not been built yet.
  std::size_t nPlacedGripCount() const;

  bool OnSerialize(engine::net::NetworkWriter&, bool) override { return false; }
  void OnDeserialize(engine::net::NetworkReader&, bool) override {}

 private:
  void StartGrowth(const GreatClimbingData& gameData);
  void CreateFirstGrip();
  // Grows every area up to the one holding that row.
  void GrowUpTo(int nMaxRow);
  void GrowArea(int nArea);
  // Expands the waiting grips up to that row; the list grows during the walk.
  void CheckAndGenerateNewGrip(int nMaxRow);
  void Expand(std::size_t nIndex);
  bool Accepts(const GripData& parent, Cell cell) const;
  bool CheckIfWeNeedToAddAGrip();
  // Size id then life, drawn from the band's curves.
  void DrawSizeAndLife(const GreatClimbingDataSequence& band, GripData& grip) const;
  WallEltPtr BuildCell(int nX, int nY);

  RecoverGameDataDlg m_recoverGameData;
  std::map<std::string, WallEltPtr> m_wallEltData;
  ComputeAltDlg m_computeAltFunc;
  std::optional<GreatClimbingData> m_gameData;
  std::vector<GripData> m_waitingGripList;
  float m_fWallEltSize = 1;
  std::uint8_t m_nGameDataId = 0;
  std::uint32_t m_nGlobalInitSeed = 0;
  int m_nGrownAreas = 0;
  // By cell key, in the order they grew.
  std::map<std::string, std::vector<GripData>> m_placedGrips;
};
