#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "minigames/drawshape/DS_Balancing.h"
#include "minigames/drawshape/DS_DrawShapeTypes.h"
#include "minigames/drawshape/DS_NetworkConfig.h"
#include "minigames/drawshape/DrawShapeHud.h"
#include "minigames/framework/MiniGame.h"
#include "toolkit/mesh/qvLinesMesh.h"

class SplineController;
namespace engine {
class Animator;
class Camera;
class Catalogue;
class MeshFilter;
class SoundInstance;
}  // namespace engine

// The draw shape: a closed curve (the model) is shown; the player traces over it with a finger
// and a needle follows, leaving the player's own line. Every few world units along the stroke the
// point under the line is tested: on the model it wins points, off the model it loses some, on
// the player's own earlier line it does nothing. Three seconds after the first stroke on a shape a
// button offers the next one. Both devices show the same shapes in the same order, made from the
// host's seeds; the host plays the bot from its curves.
class DS_DrawShape : public MiniGame, public DS_DrawShapeTypes {
 public:
  enum class ModelShowState : int { visible = 0, fade = 1, hide = 2 };

  static constexpr const char* TEMPLATE = "MiniGame/DrawShape";
  static constexpr const char* SCENE_DATA = "SceneData/DrawShape";
  // The model is sampled at i / 101 for i = 0 to 99 and closed by its last piece.
  static constexpr int MODEL_SAMPLES = 100;
  static constexpr float MODEL_SAMPLE_STEP = 0.00990099f;
  static constexpr float NEXT_SHAPE_DELAY = 0.1f;
  static constexpr float BOOT_PERIOD = 0.2f;
  // The pointer's point lies this far in front of the camera's near plane; the point test's ray
  // starts this far behind the point.
  static constexpr float INPUT_DEPTH = 10;
  static constexpr float RAY_BACK = 100;

  static void Build(engine::GameObject& root);

  // --- Scene values -----------------------------------------------------------------------------
  int m_nGoodDrawPointsWin = 100;
  int m_nBadDrawPointsLost = 15;
  bool m_bFadeModel = false;
  // The pointer must move more than this to extend the line, cut into pieces at least this long.
  float m_fMeshHeight = 10;
  float m_fMaterialUvoffset = 0.5f;
  std::vector<engine::Color> m_drawColors;
  float m_fNeedleLatencyAnimTime = 0.3f;
  // Diameter of the disc in which drawing counts, its centre (x and y used) and the lowest y.
  float m_fDrawingAreaRange = 1390;
  engine::Vector3 m_vAreaCenter{0, 857, 10};
  float m_fDrawMinY = 0;
  float m_fTimeBeforeNextButtonAppear = 3;
  engine::Ref<DS_Balancing> m_drawShapeBalancing;
  engine::Ref<SplineController> m_splineController;
  std::string m_networkConfigPrefab = DS_NetworkConfig::TEMPLATE;
  // Its object is named "ModelMesh".
  engine::Ref<engine::MeshFilter> m_meshFilter;
  // Its object is named "PlayerMesh" and has a mesh collider.
  engine::Ref<engine::MeshFilter> m_playerMeshFilter;
  engine::Ref<engine::GameObject> m_modelPlaneRect;
  engine::Ref<engine::Animator> m_playerNeedle;
  std::string m_sPickingSound;
  // The camera that turns the pointer into world points; the main camera when unset.
  engine::Ref<engine::Camera> m_camera;

  // --- MiniGame ---------------------------------------------------------------------------------
  void Init() override;
  void Clean() override;
  std::optional<StatsDic> ComputeStatsDic() override;
  void StartGame() override;
  // Nothing can be drawn during the 3-2-1.
  void UpdateWarmUp() override {}
  void StopPlaying() override;
  bool UpdateInit() override;
  void ServerRefreshAsk(int nAskId) override;
  void UpdatePlayerBoot(MV_NetworkPlayer& player) override;
  bool UpdateGamePlay() override;

  void SetupNetworkConfigDelegate();
  engine::Routine FindNetworkConfigRoutine();
  // The record of that index, whose game time this device's round takes, and this device's player
  // ready; none (logged) for an index this device has no record of.
  std::optional<DrawShapeData> RecoverGameData(int nDataId);
  void GenerateModelShape(const Shape& points);
  void OnNextShape();
  void GenerateNextShape();
  // The point test: on the model, off it, or on the player's own line.
  void CheckDrawPoint(engine::Vector3 v);
  void AddScore(bool bGood, engine::Vector3 vPosition);

  DS_NetworkConfig* networkConfig() const { return m_networkConfig.Get(); }
  DrawShapeHud* hud() const { return m_hud.Get(); }
  const DrawShapeData& drawShapeData() const { return m_drawShapeData; }
  const DrawShapeBootData& currentBoot() const { return m_currentBoot; }
  const std::vector<int>& drawShapeStats() const { return m_drawShapeStats; }
  const qvLinesMesh* modelShape() const { return m_modelShape.get(); }
  const qvLinesMesh& playerShape() const { return m_playerShape; }
  engine::Vector3 vLastInputPos() const { return m_vLastInputPos; }
  ModelShowState modelShowState() const { return m_modelShowState; }
  int nPlayerInMeshPoint() const { return m_nPlayerInMeshPoint; }
  double fNeedleLastAnimTime() const { return m_fNeedleLastAnimTime; }
  double fStartDrawTimer() const { return m_fStartDrawTimer; }
  bool bIsDrawStart() const { return m_bIsDrawStart; }
  const std::shared_ptr<engine::SoundInstance>& pickingSound() const { return m_pickingSound; }
  float fBootFinalScore() const { return m_fBootFinalScore; }
  int nBootAnimCurveSelected() const { return m_nBootAnimCurveSelected; }
  // The shapes shown on this device, in order, by their number in the configuration's list.
  const std::vector<int>& shownShapes() const { return m_shownShapes; }

 protected:
  // The creation hook: the records and points, the bot, the configuration, the sound.
  void Awake() override;

 private:
  void UpdateTracing();
  void ContinueStroke(engine::Vector3 p);
  void EndNeedle(bool bHide);
  void StartDrawingSound();
  void ShowNeedle(engine::Vector3 vPos);
  engine::Routine ModelFadeOutRoutine();
  // The pointer's world point in front of the camera's near plane.
  std::optional<engine::Vector3> PointerWorldPoint() const;
  engine::Camera* DrawCamera() const;
  // Gives the builder's mesh to a holder and to its object's mesh collider (added when missing).
  static void ShowMesh(engine::MeshFilter* filter, const engine::Mesh* mesh);
  void ClearShownShape();

  engine::Ref<DS_NetworkConfig> m_networkConfig;
  engine::Ref<DrawShapeHud> m_hud;
  DrawShapeData m_drawShapeData;
  std::vector<int> m_drawShapeStats;
  std::unique_ptr<qvLinesMesh> m_modelShape;
  qvLinesMesh m_playerShape;
  engine::Vector3 m_vLastInputPos;
  ModelShowState m_modelShowState = ModelShowState::visible;
  int m_nPlayerInMeshPoint = 0;
  double m_fNeedleLastAnimTime = -1;
  float m_fAreaRangeSqrt = 0;
  double m_fStartDrawTimer = -1;
  bool m_bIsDrawStart = false;
  std::optional<engine::RoutineHandle> m_modelFadeOutRoutine;
  std::shared_ptr<engine::SoundInstance> m_pickingSound;
  // The drawing sound has its "bGood" parameter; without it nothing is set on it.
  bool m_bHasGoodParameter = false;
  DrawShapeBootData m_currentBoot;
  double m_fBootNextActionTimer = -1;
  float m_fBootFinalScore = 0;
  int m_nBootAnimCurveSelected = 0;
  std::vector<int> m_shownShapes;
};

// The draw shape's templates: the controller in the manager's slot, its HUD and its network
// configuration.
void RegisterDrawShapeContent(engine::Catalogue& catalogue);
