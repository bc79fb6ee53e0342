#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/input/Input.h"
#include "engine/ui/EventData.h"
#include "minigames/framework/MiniGame.h"
#include "minigames/greatclimbing/GC_Balancing.h"
#include "minigames/greatclimbing/GC_GreatClimbingTypes.h"
#include "minigames/greatclimbing/GC_Grip.h"
#include "minigames/greatclimbing/GC_NetworkConfig.h"
#include "minigames/greatclimbing/GC_WallElement.h"
#include "minigames/greatclimbing/GreatClimbingHud.h"
#include "toolkit/qvObjectPool.h"

namespace engine {
class Camera;
class Catalogue;
class Transform;
}  // namespace engine

// The great climbing: each player climbs an endless wall by pressing grips and pulling them
// down. The first finger still holding a grip is the strong hand and the view follows it; with
// no grip held the view waits, then falls back, never below its start. The score is the highest
// altitude reached times the points per metre. Both devices grow the same wall from the host's
// seed; on the host a bot's altitude follows a curve.
class GC_GreatClimbing : public MiniGame, public GC_GreatClimbingTypes {
 public:
  static constexpr const char* TEMPLATE = "MiniGame/GreatClimbing";
  static constexpr const char* SCENE_DATA = "SceneData/GreatClimbing";
  static constexpr int POOL_SIZE = 100;
  static constexpr double BOOT_UPDATE_PERIOD = 0.2;

  // A finger holding a grip.
  struct WallTouch {
    engine::Ref<GC_Grip> m_grip;
    int m_nFingerId = 0;
    // The world point held under the finger.
    engine::Vector3 m_vPosition;
  };

  static void Build(engine::GameObject& root);

  // --- Scene values -----------------------------------------------------------------------------
  float m_fWallEltSize = 0;
  float m_fFallSpeed = 100;  // world units per second
  float m_fTimeBeforeFall = 100;
  float m_fTimeToReachFallSpeed = 100;
  int m_nMeterPointsWin = 100;
  int m_nMeterUnits = 1000;  // world units per metre
  int m_nGeneratedWallOffsetInY = 5;
  int m_nGeneratedWallOffsetInX = 3;
  engine::Ref<GC_Balancing> m_greatClimbingBalancing;
  engine::Ref<GC_WallElement> m_wallPrefab;
  std::string m_networkConfigPrefab = GC_NetworkConfig::TEMPLATE;
  engine::Ref<GC_Grip> m_gripPrefab;
  engine::Ref<engine::GameObject> m_wallRoot;
  engine::Ref<engine::GameObject> m_wallBkg;
  // The view: an orthographic camera looking along z.
  engine::Ref<engine::Camera> m_mainCamera;

  // --- MiniGame ---------------------------------------------------------------------------------
  void Init() override;
  void Clean() override;
  std::optional<StatsDic> ComputeStatsDic() override;
  void ServerRefreshAsk(int nAskId) override;
  void UpdatePlayerBoot(MV_NetworkPlayer& player) override;
  bool UpdateGamePlay() override;

  void OnGripDownDlg(engine::ui::PointerEventData& eventData, GC_Grip& grip);
  void OnFlowerHit() { ++m_nFlowerKills; }
  float ComputeAltFunc(int nX, int nY) const;
  // The record of that index; none (logged) for an index this device has no record of.
  std::optional<GreatClimbingData> RecoverGameData(int nDataId);
  void GenerateWall(const std::vector<WallEltPtr>& dataList);
  void CheckAndGenerateNewWallElements(Cell vOld, Cell vNew);
  void ManageStrongHand();
  void ManageScroll();
  // The world point under a screen position, at depth 0.
  engine::Vector3 TouchWorldPoint(engine::Vector2 vScreen) const;
  Cell CameraCell() const;

  GC_NetworkConfig* networkConfig() const { return m_networkConfig.Get(); }
  GreatClimbingHud* hud() const { return m_hud.Get(); }
  const GreatClimbingData& greatClimbingData() const { return m_greatClimbingData; }
  const GreatClimbingBootData& currentBoot() const { return m_currentBoot; }
  const std::vector<WallTouch>& wallTouchList() const { return m_wallTouchList; }
  const std::map<std::string, engine::Ref<GC_WallElement>>& wallElementDico() const { return m_wallElementDico; }
  const qvObjectPool<GC_WallElement>& wallPool() const { return m_wallPool; }
  const qvObjectPool<GC_Grip>& gripPool() const { return m_gripPool; }
  float nMaxAltitudeReach() const { return m_nMaxAltitudeReach; }
  float fTotalFall() const { return m_fTotalFall; }
  float fFallTime() const { return m_fFallTime; }
  int nFlowerKills() const { return m_nFlowerKills; }
  engine::Vector3 mainCameraInitialPosition() const { return m_mainCameraInitialPosition; }
  engine::Vector3 cameraPosition() const;
  float fBootFinalAltitude() const { return m_fBootFinalAltitude; }
  int nBootAnimCurveSelected() const { return m_nBootAnimCurveSelected; }
  float fBootMaxScore() const { return m_fBootMaxScore; }

 protected:
  // The creation hook: pools, points, the view, the records, the bot, the configuration.
  void Awake() override;

 private:
  engine::Routine FindNetworkConfigRoutine();
  void SetupNetworkConfigDelegate();
  const engine::Touch* FindTouch(int nFingerId) const;
  engine::Transform* CameraTransform() const;

  qvObjectPool<GC_WallElement> m_wallPool;
  qvObjectPool<GC_Grip> m_gripPool;
  std::map<std::string, engine::Ref<GC_WallElement>> m_wallElementDico;
  engine::Ref<GC_NetworkConfig> m_networkConfig;
  GreatClimbingData m_greatClimbingData;
  std::vector<WallTouch> m_wallTouchList;
  float m_nMaxAltitudeReach = 0;
  engine::Vector3 m_mainCameraInitialPosition;
  float m_fFallTime = -1;
  engine::Ref<GreatClimbingHud> m_hud;
  float m_fTotalFall = 0;
  int m_nFlowerKills = 0;
  GreatClimbingBootData m_currentBoot;
  double m_fBootNextActionTimer = -1;
  float m_fBootFinalAltitude = 0;
  int m_nBootAnimCurveSelected = 0;
  float m_fBootMaxScore = 0;
};

// The great climbing's templates: the controller in the manager's slot, its HUD, its network
// configuration, the wall element and the grip.
void RegisterGreatClimbingContent(engine::Catalogue& catalogue);
