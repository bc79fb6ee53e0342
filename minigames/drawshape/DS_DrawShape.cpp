/*
 * Runs a round in which the player traces a closed curve and scores by whether the line lies on
 * it. Awake picks the level and bot records and gets the network configuration, whose callback
 * brings the control points to GenerateModelShape. In play, UpdateTracing turns pointer moves into
 * short line pieces, and CheckDrawPoint casts a ray at each new point to score it. The next-shape
 * button clears both meshes and asks for new points after a delay. The bot draws nothing: its
 * score follows a curve over the round's time.
 */
#include "minigames/drawshape/DS_DrawShape.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/sound/SoundSystem.h"
#include "flow/SceneData.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "minigames/framework/MiniGameData.h"
#include "toolkit/mesh/SplineController.h"
#include "toolkit/mesh/SplineInterpolator.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// CheckDrawPoint tells the two meshes apart by these object names, so Build has to create the
// objects under the same constants.
constexpr const char* kModelMeshName = "ModelMesh";
constexpr const char* kPlayerMeshName = "PlayerMesh";
constexpr const char* kGoodParameter = "bGood";
constexpr const char* kNextShapeInvoke = "GenerateNextShape";
constexpr float kGoodSound = 0.75f;
constexpr float kBadSound = 0.25f;

float Value(std::string_view sId, float fDefault) {
  return SceneData::Of(DS_DrawShape::SCENE_DATA).Float(sId, fDefault);
}

// A callback that reaches the controller only while it exists.
template <class F>
auto Bound(DS_DrawShape& game, F call) {
  return [self = engine::Ref<DS_DrawShape>(game), call](auto&&... args) {
    using Result = std::invoke_result_t<F, DS_DrawShape&, decltype(args)...>;
    if (DS_DrawShape* alive = self.Get()) return call(*alive, std::forward<decltype(args)>(args)...);
    // Once the controller is gone the caller gets an empty result: nothing from a void callback,
    // an empty optional from recoverGameData.
    return Result();
  };
}

std::shared_ptr<engine::AnimatorController> BuildNeedleController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddBool("Move");
  controller->AddState("Idle", 1, true);
  controller->AddState("Move", Value("Needle.Move", 0.4f), true);
  controller->AddTransition("Idle", "Move").When("Move", engine::AnimatorConditionMode::If);
  controller->AddTransition("Move", "Idle").When("Move", engine::AnimatorConditionMode::IfNot);
  return controller;
}

engine::MeshFilter& AddMeshHolder(engine::GameObject& object) {
  auto& filter = object.AddComponent<engine::MeshFilter>();
  auto& renderer = object.AddComponent<engine::MeshRenderer>();
  // Each holder gets a material of its own, so that Init can tint the player's line without
  // tinting the model.
  renderer.SetSharedMaterial(std::make_shared<engine::Material>(object.name()));
  return filter;
}

}  // namespace

// --- Templates ----------------------------------------------------------------------------------

void DS_DrawShape::Build(engine::GameObject& root) {
  engine::Scene& scene = root.scene();
  auto& balancing = root.AddComponent<DS_Balancing>();
  // The records are loaded while the template is built, before the controller that reads them in
  // Awake is added.
  balancing.LoadResource();

  // The camera looks along +z from in front of the meshes: the pointer's point, 10 beyond the
  // near plane, still lies in front of the model (at the rectangle's depth) and of the line.
  engine::GameObject& eye = scene.CreateObject("DrawShapeCamera", &root.transform());
  eye.transform().SetPosition({0, Value("Camera.Y", 857), Value("Camera.Z", -100)});
  auto& camera = eye.AddComponent<engine::Camera>();
  camera.SetOrthographicSize(Value("Camera.Size", 960));

  engine::GameObject& rect = scene.CreateObject("ModelPlaneRect", &root.transform());
  rect.transform().SetPosition({Value("Rect.X", 0), Value("Rect.Y", 857), Value("Rect.Z", 0)});
  rect.transform().SetLocalScale({Value("Rect.Width", 700), Value("Rect.Height", 900), 1});

  engine::GameObject& spline = scene.CreateObject("ModelSpline", &root.transform());
  spline.AddComponent<SplineInterpolator>();
  auto& splineController = spline.AddComponent<SplineController>();
  // The spline object is its own root: GenerateModelShape creates the nodes as its children, and
  // ClearShownShape destroys whatever children it has.
  splineController.SplineRoot = &spline;
  // With a duration of 1, the sample times in GenerateModelShape are fractions of the whole closed
  // curve.
  splineController.Duration = 1;
  splineController.AutoStart = true;
  splineController.AutoClose = true;
  // The nodes stay where they are: the strip is what shows.
  splineController.HideOnExecute = false;

  engine::GameObject& model = scene.CreateObject(kModelMeshName, &root.transform());
  engine::MeshFilter& modelFilter = AddMeshHolder(model);
  engine::GameObject& line = scene.CreateObject(kPlayerMeshName, &root.transform());
  engine::MeshFilter& lineFilter = AddMeshHolder(line);
  line.AddComponent<engine::MeshCollider>();

  engine::GameObject& needle = scene.CreateObject("Needle", &root.transform());
  auto& needleAnimator = needle.AddComponent<engine::Animator>();
  needleAnimator.SetController(BuildNeedleController());

  auto& game = root.AddComponent<DS_DrawShape>();
  game.m_miniGameHudPrefab = DrawShapeHud::TEMPLATE;
  game.m_sMusicAmbName = "event:/DrawShape/Ambiance";
  game.m_sPickingSound = "event:/DrawShape/Picking";
  game.m_drawColors = {engine::Color::FromBytes(229, 57, 53), engine::Color::FromBytes(30, 136, 229),
                       engine::Color::FromBytes(67, 160, 71), engine::Color::FromBytes(142, 36, 170)};
  // A number serves as the flag here; with the default 0 the model does not fade when a stroke
  // starts.
  game.m_bFadeModel = Value("FadeModel", 0) != 0;
  game.m_fDrawMinY = Value("DrawMinY", 0);
  game.m_drawShapeBalancing = &balancing;
  game.m_splineController = &splineController;
  game.m_meshFilter = &modelFilter;
  game.m_playerMeshFilter = &lineFilter;
  game.m_modelPlaneRect = &rect;
  game.m_playerNeedle = &needleAnimator;
  game.m_camera = &camera;
}

void RegisterDrawShapeContent(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(DS_DrawShape::TEMPLATE, &DS_DrawShape::Build);
  catalogue.RegisterPrefab(DrawShapeHud::TEMPLATE, &DrawShapeHud::Build);
  DS_NetworkConfig::RegisterTemplates(catalogue);
}

// --- Creation -----------------------------------------------------------------------------------

void DS_DrawShape::Awake() {
  const auto battle = BattleContext::instance();
  const DS_Balancing* balancing = m_drawShapeBalancing.Get();
  const bool bHasRecords = balancing != nullptr && !balancing->m_datas.empty() && !balancing->m_bootDatas.empty();
  if (!bHasRecords) {
    // Without records there is no level to play: nobody reports ready and the wait drops the link.
    engine::LogError("DS_DrawShape: no draw shape records, the round cannot start");
  } else {
    m_nMiniGameDataSelected =
        MiniGameBalancingData::GetDataId(balancing->m_datas, PlayerData::instance()->levelInfos().nLevel());
    // The record is copied, so RecoverGameData can change the round's time without touching the
    // table.
    m_drawShapeData = balancing->m_datas[m_nMiniGameDataSelected];
    const int nBot = MiniGameBootData::GetDataId(balancing->m_bootDatas, battle->botDifficulty());
    m_currentBoot = balancing->m_bootDatas[static_cast<std::size_t>(nBot)];
  }
  m_currentBoot.ComputeGoodActionPointWin(MiniGames::DrawShape);
  const float fCoeff = m_currentBoot.ComputeLevelCoeff(MiniGames::DrawShape);
  // -1 marks a bot whose timer is not armed yet; UpdatePlayerBoot tests for it before it writes a
  // score.
  m_fBootNextActionTimer = -1;
  // One target and one curve are drawn for the whole round. With a coefficient of 1.5 and a range
  // of 100 to 200, the target lies between 150 and 300.
  m_fBootFinalScore = fCoeff * context().random().Range(m_currentBoot.finalScore.x, m_currentBoot.finalScore.y);
  const int nCurves = static_cast<int>(m_currentBoot.pointsEvolution.size());
  m_nBootAnimCurveSelected = nCurves > 0 ? context().random().Range(0, nCurves) : 0;
  m_nGoodDrawPointsWin = ComputeGoodActionPoints(MiniGames::DrawShape);
  // The drawing range is a diameter, and what is stored is the squared radius: a range of 800
  // gives 400 times 400, or 160000. UpdateTracing compares it with a squared distance and so needs
  // no root.
  m_fAreaRangeSqrt = (m_fDrawingAreaRange * 0.5f) * (m_fDrawingAreaRange * 0.5f);

  if (bHasRecords) {
    // A spawned object is set up at once and this device reports ready. Without one, the routine
    // waits for a configuration to appear in the scene, and ready is reported only when
    // RecoverGameData finds the host's record.
    if (engine::GameObject* object = battle->SpawnElement(m_networkConfigPrefab)) {
      m_networkConfig = object->GetComponent<DS_NetworkConfig>();
      if (DS_NetworkConfig* config = m_networkConfig.Get()) {
        // The callbacks are set before Init, so that a shape announced from then on has somewhere
        // to go.
        SetupNetworkConfigDelegate();
        config->Init(m_drawShapeData, m_nMiniGameDataSelected, m_modelPlaneRect.Get());
        ReportMiniGameReady();
      } else {
        engine::LogError("DS_DrawShape: " + m_networkConfigPrefab + " carries no configuration");
      }
    } else {
      StartRoutine(FindNetworkConfigRoutine());
    }
  }

  // Index 0 counts points on the model and index 1 points off it; a point on the player's own line
  // counts in neither.
  m_drawShapeStats = std::vector<int>(2, 0);
  if (engine::Animator* needle = m_playerNeedle.Get()) needle->gameObject().SetActive(false);
  m_pickingSound = engine::CurrentSoundSystem().CreateInstance(m_sPickingSound);
  // A device whose sound bank lacks the parameter plays the sound unchanged.
  m_bHasGoodParameter = m_pickingSound->isValid() && m_pickingSound->parameters().contains(kGoodParameter);
  if (!m_bHasGoodParameter) engine::LogError("bGood parameter not found in drawShapeSound");
}

engine::Routine DS_DrawShape::FindNetworkConfigRoutine() {
  // The configuration can turn up some frames later, so the scene is searched once a frame; the
  // pass that finds it goes on without another wait.
  while (!m_networkConfig) {
    m_networkConfig = context().scene().FindObjectOfType<DS_NetworkConfig>();
    if (!m_networkConfig) co_await engine::NextFrame{};
  }
  m_networkConfig->SetModelPlaneRect(m_modelPlaneRect.Get());
  // The callbacks have to be in place before the refresh is asked for, since the game data is
  // taken in through recoverGameData.
  SetupNetworkConfigDelegate();
  if (MV_NetworkPlayer* local = BattleContext::instance()->GetPlayer(0))
    local->AskServerToRefresh(static_cast<std::uint8_t>(DS_NetworkConfig::RefreshAsk::recoverGameData));
}

void DS_DrawShape::SetupNetworkConfigDelegate() {
  DS_NetworkConfig* config = m_networkConfig.Get();
  if (config == nullptr) return;
  config->onShapeGenerationRefresh(
      Bound(*this, [](DS_DrawShape& g, const Shape& points) { g.GenerateModelShape(points); }));
  config->recoverGameData(Bound(*this, [](DS_DrawShape& g, int n) { return g.RecoverGameData(n); }));
}

std::optional<DS_DrawShapeTypes::DrawShapeData> DS_DrawShape::RecoverGameData(int nDataId) {
  const DS_Balancing* balancing = m_drawShapeBalancing.Get();
  // An index outside this device's table ends here without a ready report, so no round starts on a
  // level it cannot look up.
  if (balancing == nullptr || nDataId < 0 || static_cast<std::size_t>(nDataId) >= balancing->m_datas.size()) {
    engine::LogError("DS_DrawShape: no record " + std::to_string(nDataId) + " for the host's level");
    return std::nullopt;
  }
  const DrawShapeData& hostRecord = balancing->m_datas[static_cast<std::size_t>(nDataId)];
  // The line's width and the fade stay this device's own; the round lasts as long as the host's,
  // so that both devices end it together whatever their records say.
  m_drawShapeData.gameTime = hostRecord.gameTime;
  ReportMiniGameReady();
  return hostRecord;
}

void DS_DrawShape::ServerRefreshAsk(int nAskId) {
  if (DS_NetworkConfig* config = m_networkConfig.Get()) config->ServerRefreshAsk(nAskId);
}

// --- Lifecycle ----------------------------------------------------------------------------------

void DS_DrawShape::Init() {
  MiniGame::Init();
  m_hud = HudManager::instance()->GetHud<DrawShapeHud>(GameHudType::miniGame);
  if (DrawShapeHud* hud = m_hud.Get()) {
    // The button stays off until UpdateGamePlay enables it, some time after the first stroke on a
    // shape.
    hud->SetButtonInteractive(false);
    hud->onNextShapeAction(Bound(*this, [](DS_DrawShape& g) { g.OnNextShape(); }));
    hud->UpdateTime(-1);
  }
  // The player's line stays open and unconnected, because separate strokes share this one mesh;
  // the model's mesh is set up the other way, looped and continuous.
  m_playerShape = qvLinesMesh();
  m_playerShape.SetLoop(false);
  m_playerShape.SetUseLastPoints(true);
  m_playerShape.SetUseContinuousLines(false);
  m_playerShape.SetBorderSize(0);
  m_playerShape.ClearLines();
  // Mesh updates go through ShowMesh, so the collider follows the drawn line and CheckDrawPoint
  // can recognise ground already covered.
  m_playerShape.SetOnUpdateMesh(
      Bound(*this, [](DS_DrawShape& g, engine::Mesh& mesh) { ShowMesh(g.m_playerMeshFilter.Get(), &mesh); }));
  if (engine::MeshFilter* filter = m_playerMeshFilter.Get()) {
    filter->SetSharedMesh(m_playerShape.mesh());
    if (!m_drawColors.empty())
      if (auto* renderer = filter->GetComponent<engine::MeshRenderer>(); renderer && renderer->material())
        renderer->material()->SetColor(
            m_drawColors[static_cast<std::size_t>(context().random().Range(0, static_cast<int>(m_drawColors.size())))]);
  }
}

bool DS_DrawShape::UpdateInit() {
  if (!m_bAllPlayerReady) return false;
  // Only the server generates the first shape; its points reach GenerateModelShape through the
  // refresh callback.
  if (DS_NetworkConfig* config = m_networkConfig.Get())
    if (BattleContext::instance()->AmITheServer()) config->GenerateFirstShape();
  return true;
}

void DS_DrawShape::StartGame() { MiniGame::StartGame(); }

// Play can stop in the middle of a stroke, which would otherwise leave the needle in view and the
// sound running.
void DS_DrawShape::StopPlaying() { EndNeedle(true); }

void DS_DrawShape::Clean() {
  if (DS_NetworkConfig* config = m_networkConfig.Get()) context().scene().Destroy(config->gameObject());
  m_networkConfig.Reset();
  if (m_pickingSound && m_pickingSound->isValid()) {
    // The sound has to be stopped while the instance still exists, hence before the release.
    m_pickingSound->Stop(true);
    m_pickingSound->Release();
  }
  MiniGame::Clean();
}

std::optional<MiniGame::StatsDic> DS_DrawShape::ComputeStatsDic() {
  // Awake gives the vector its two entries; asked before that, at() would throw.
  return StatsDic{{0, m_drawShapeStats.at(0)}, {1, m_drawShapeStats.at(1)}};
}

// --- Model --------------------------------------------------------------------------------------

void DS_DrawShape::ShowMesh(engine::MeshFilter* filter, const engine::Mesh* mesh) {
  if (filter == nullptr) return;
  filter->SetSharedMesh(mesh);
  // The collider bakes the mesh when it is given one: cleared first, so that it bakes it again.
  auto& collider = filter->gameObject().GetOrAddComponent<engine::MeshCollider>();
  collider.SetSharedMesh(nullptr);
  collider.SetSharedMesh(mesh);
}

void DS_DrawShape::GenerateModelShape(const Shape& points) {
  SplineController* spline = m_splineController.Get();
  const engine::GameObject* rect = m_modelPlaneRect.Get();
  if (spline == nullptr || rect == nullptr) return;
  if (const DS_NetworkConfig* config = m_networkConfig.Get()) m_shownShapes.push_back(config->nShownShape());
  const float z = rect->transform().position().z;
  for (const Vector2& point : points) {
    engine::GameObject& node = context().scene().CreateObject("node", &spline->gameObject().transform());
    // The points are world positions in x and y; only the depth comes from the rectangle.
    node.transform().SetPosition({point.x, point.y, z});
  }
  m_modelShape = std::make_unique<qvLinesMesh>();
  m_modelShape->SetLoop(true);
  m_modelShape->SetUseContinuousLines(true);
  m_modelShape->SetUseLastPoints(true);
  m_modelShape->SetBorderSize(0);
  // Init comes after the nodes are created, so that the spline can collect them; the count tested
  // below is what it has found.
  spline->Init();
  m_modelShape->ClearLines();
  if (spline->transforms().size() >= 2) {
    std::vector<Vector3> samples;
    samples.reserve(MODEL_SAMPLES);
    for (int i = 0; i < MODEL_SAMPLES; ++i) {
      const Vector3 p = spline->GetPositionAtTime(static_cast<float>(i) * MODEL_SAMPLE_STEP);
      // The curve's depth is dropped, so the strip is flat at 0 whatever depth the nodes have.
      samples.push_back({p.x, p.y, 0});
    }
    // The remainder joins the last sample to the first: with four samples the pieces would be 0-1,
    // 1-2, 2-3 and 3-0.
    for (int i = 0; i < MODEL_SAMPLES; ++i)
      m_modelShape->AddLine(samples[static_cast<std::size_t>(i)],
                            samples[static_cast<std::size_t>((i + 1) % MODEL_SAMPLES)], engine::Color::White(),
                            m_drawShapeData.fShapeWidth, false);
    m_modelShape->ApplyLines();
  } else {
    engine::LogError("DS_DrawShape: a shape of " + std::to_string(points.size()) + " points draws no curve");
  }
  // This also runs when no curve could be drawn, so the old mesh is replaced and the state below
  // is reset in both cases.
  ShowMesh(m_meshFilter.Get(), m_modelShape->mesh());
  // Together with m_bIsDrawStart this makes the next-shape button wait for the first stroke on the
  // new shape.
  m_fStartDrawTimer = -1;
  m_modelShowState = ModelShowState::visible;
  m_bIsDrawStart = false;
}

engine::Routine DS_DrawShape::ModelFadeOutRoutine() {
  m_modelShowState = ModelShowState::fade;
  const double fStart = context().time().time();
  const float T = m_drawShapeData.fModelFadeOutTime;
  while (true) {
    const auto fElapsed = static_cast<float>(context().time().time() - fStart);
    // The alpha falls in a straight line: with T at 2, half a second gives 0.75. The clamp keeps a
    // late frame from going below 0, and the colour is set before the exit test, so the last pass
    // ends at 0.
    if (m_modelShape) m_modelShape->ChangeLinesColor({1, 1, 1, 1 - std::min(fElapsed / T, 1.0f)});
    if (fElapsed >= T) break;
    co_await engine::NextFrame{};
  }
  // Only the colour has faded. The mesh and its collider stay, so the hidden model still decides
  // the score.
  m_modelShowState = ModelShowState::hide;
}

void DS_DrawShape::ClearShownShape() {
  if (SplineController* spline = m_splineController.Get()) {
    // The spline is reset before its nodes are destroyed, so that it does not keep hold of
    // transforms that are gone.
    spline->Reset();
    // The loop walks a copy of the child list, because destroying a node can change the list
    // itself.
    std::vector<engine::Transform*> nodes = spline->gameObject().transform().children();
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) context().scene().Destroy((*it)->gameObject());
  }
  // The meshes go with their colliders' shapes: nothing of the old shape is hit any more.
  for (engine::MeshFilter* filter : {m_meshFilter.Get(), m_playerMeshFilter.Get()}) {
    if (filter == nullptr) continue;
    filter->SetSharedMesh(nullptr);
    if (auto* collider = filter->GetComponent<engine::MeshCollider>()) collider->SetSharedMesh(nullptr);
  }
  // The filter and the collider have let go of the mesh by now, so the shape it came from can be
  // destroyed.
  m_modelShape.reset();
  // The player's line object is reused for the next shape; its filter stays without a mesh until
  // the update callback sets one through ShowMesh.
  m_playerShape.ClearLines();
}

void DS_DrawShape::OnNextShape() {
  // A fade still running would go on to the next model, turning it transparent and marking it
  // hidden.
  if (m_modelFadeOutRoutine) StopRoutine(*m_modelFadeOutRoutine);
  m_modelFadeOutRoutine.reset();
  // Switched off at once, so that a second press during the delay cannot ask for another shape.
  if (DrawShapeHud* hud = m_hud.Get()) hud->SetButtonInteractive(false);
  ClearShownShape();
  Invoke(kNextShapeInvoke, NEXT_SHAPE_DELAY, Bound(*this, [](DS_DrawShape& g) { g.GenerateNextShape(); }));
}

void DS_DrawShape::GenerateNextShape() {
  DS_NetworkConfig* config = m_networkConfig.Get();
  if (config == nullptr) return;
  // An empty answer builds nothing here; the refresh callback is the other way for points to reach
  // GenerateModelShape.
  if (std::optional<Shape> points = config->GetNextShape()) GenerateModelShape(*points);
}

// --- Tracing ------------------------------------------------------------------------------------

engine::Camera* DS_DrawShape::DrawCamera() const {
  if (engine::Camera* camera = m_camera.Get()) return camera;
  return engine::Camera::main();
}

std::optional<Vector3> DS_DrawShape::PointerWorldPoint() const {
  const engine::Camera* camera = DrawCamera();
  if (camera == nullptr) return std::nullopt;
  const Vector2 vScreen = engine::Input::Current().mousePosition();
  Vector3 p = camera->ScreenToWorldPoint({vScreen.x, vScreen.y, camera->nearClipPlane()});
  p.z += INPUT_DEPTH;
  return p;
}

void DS_DrawShape::UpdateTracing() {
  const engine::Input& input = engine::Input::Current();
  if (!input.GetMouseButton(0)) {
    // The stroke is ended in the frame of the release; later frames without a finger have nothing
    // to do.
    if (input.GetMouseButtonUp(0)) EndNeedle(true);
    return;
  }
  const std::optional<Vector3> pointer = PointerWorldPoint();
  if (!pointer) return;
  const Vector3 p = *pointer;
  const float dx = p.x - m_vAreaCenter.x;
  const float dy = p.y - m_vAreaCenter.y;
  // The drawing area is a circle whose part below m_fDrawMinY is cut off.
  if (dx * dx + dy * dy > m_fAreaRangeSqrt || p.y < m_fDrawMinY) {
    EndNeedle(true);
    return;
  }
  // A last position of exactly 0, 0 means that no stroke has been made yet, so a finger already
  // down when play begins starts one without a new press.
  if (input.GetMouseButtonDown(0) || (m_vLastInputPos.x == 0 && m_vLastInputPos.y == 0)) {
    if (m_modelShowState == ModelShowState::visible && m_bFadeModel)
      m_modelFadeOutRoutine = StartRoutine(ModelFadeOutRoutine());
    // Set first, because CheckDrawPoint shows the score text at this position.
    m_vLastInputPos = p;
    CheckDrawPoint(p);
    // The count restarts with each stroke: the texture begins anew, and the first piece is added
    // without the flag that later pieces carry.
    m_nPlayerInMeshPoint = 0;
    ShowNeedle(p);
    m_fNeedleLastAnimTime = context().time().time();
    StartDrawingSound();
    // Only the first stroke on a shape starts the button's delay, so later strokes do not push it
    // back.
    if (!m_bIsDrawStart) {
      m_fStartDrawTimer = context().time().realtimeSinceStartup();
      m_bIsDrawStart = true;
    }
    return;
  }
  ContinueStroke(p);
}

void DS_DrawShape::ContinueStroke(Vector3 p) {
  const Vector3 a = m_vLastInputPos;
  const float d = (p - a).Magnitude();
  const double fNow = context().time().time();
  // A move this short adds no piece, and since the last position stays where it was, several small
  // moves add up until they are long enough.
  if (d <= m_fMeshHeight) {
    // The needle stops but stays in view once the finger has rested for the latency time.
    // EndNeedle sets the time to -1, which keeps this from repeating each frame.
    if (m_fNeedleLastAnimTime != -1 && fNow - m_fNeedleLastAnimTime > m_fNeedleLatencyAnimTime) EndNeedle(false);
    return;
  }
  // -1 means that the needle had stopped, so its movement and the sound are started again.
  if (m_fNeedleLastAnimTime == -1) {
    if (engine::Animator* needle = m_playerNeedle.Get()) needle->SetBool("Move", true);
    StartDrawingSound();
  }
  m_fNeedleLastAnimTime = fNow;
  // The move is cut into equal pieces that end on the pointer: a distance of 25 with a mesh height
  // of 10 gives two pieces of 12.5. Each end is scored, so a fast stroke is judged along its way
  // too.
  const int n = std::max(1, static_cast<int>(d / m_fMeshHeight));
  const float fStep = d / static_cast<float>(n);
  const Vector3 u = (p - a).Normalized();
  const float o = m_fMaterialUvoffset;
  Vector3 previous = a;
  for (int j = 1; j <= n; ++j) {
    const Vector3 q = previous + u * fStep;
    CheckDrawPoint(q);
    // The piece number shifts the texture, so it runs on from piece to piece: with an offset of
    // 0.25, piece 2 covers 0.5 to 0.75 and piece 3 starts at 0.75.
    const auto k = static_cast<float>(m_nPlayerInMeshPoint);
    m_playerShape.AddLine(previous, q, engine::Color::White(), m_drawShapeData.fShapeWidth,
                          {{o * k, 0}, {o * k, 1}, {o * (k + 1), 0}, {o * (k + 1), 1}}, {}, {},
                          m_nPlayerInMeshPoint > 0);
    ++m_nPlayerInMeshPoint;
    previous = q;
  }
  // Applied once after the loop, so the points checked above were tested against the line as it
  // stood before this move, not against their own pieces.
  m_playerShape.ApplyLines();
  m_vLastInputPos = previous;
  if (engine::Animator* needle = m_playerNeedle.Get()) needle->transform().SetPosition(previous);
}

void DS_DrawShape::ShowNeedle(Vector3 vPos) {
  engine::Animator* needle = m_playerNeedle.Get();
  if (needle == nullptr) return;
  // Moved before it is shown, so that it does not appear for a moment where the last stroke ended.
  needle->transform().SetPosition(vPos);
  needle->gameObject().SetActive(true);
  // A stroke starts with the needle moving; it stops once the finger rests.
  needle->SetBool("Move", true);
}

// A resting finger stops the needle but leaves it in view; a lifted finger, or one outside the
// area, hides it as well.
void DS_DrawShape::EndNeedle(bool bHide) {
  m_fNeedleLastAnimTime = -1;
  if (engine::Animator* needle = m_playerNeedle.Get()) {
    needle->SetBool("Move", false);
    if (bHide) needle->gameObject().SetActive(false);
  }
  if (m_pickingSound && m_pickingSound->isValid() && m_pickingSound->playing()) m_pickingSound->Stop(true);
}

void DS_DrawShape::StartDrawingSound() {
  if (m_pickingSound && m_pickingSound->isValid()) m_pickingSound->Start();
}

void DS_DrawShape::CheckDrawPoint(Vector3 v) {
  // The ray starts RAY_BACK before the point, so that it also meets a mesh lying slightly in
  // front. All hits are needed, as the model and the player's line can overlap.
  const std::vector<engine::RaycastHit> hits = engine::Physics::Current().RaycastAllAlongZ({v.x, v.y, v.z - RAY_BACK});
  bool bOnModel = false;
  bool bOnOwn = false;
  for (const engine::RaycastHit& hit : hits) {
    const engine::MeshCollider* collider = hit.collider.Get();
    if (collider == nullptr) continue;
    const std::string& sName = collider->gameObject().name();
    bOnModel = bOnModel || sName == kModelMeshName;
    bOnOwn = bOnOwn || sName == kPlayerMeshName;
  }
  // The player's own line sounds good too, although it scores nothing.
  if (m_bHasGoodParameter) m_pickingSound->SetParameter(kGoodParameter, (bOnModel || bOnOwn) ? kGoodSound : kBadSound);
  // The own line wins over the model: going over a drawn part again neither gains nor loses
  // points.
  if (bOnOwn) return;
  if (bOnModel) {
    ++m_drawShapeStats[0];
    // The text goes to the last stroke position, not to v, so the points of one fast move show up
    // in the same place.
    AddScore(true, m_vLastInputPos);
  } else {
    ++m_drawShapeStats[1];
    AddScore(false, m_vLastInputPos);
  }
}

void DS_DrawShape::AddScore(bool bGood, Vector3 vPosition) {
  const auto battle = BattleContext::instance();
  HudManager& hud = *HudManager::instance();
  if (bGood) {
    battle->AddPoint(m_nGoodDrawPointsWin, 0);
    hud.SpawnWinScore(vPosition, m_nGoodDrawPointsWin, "", "");
  } else {
    // The loss is kept as a positive amount and negated for both the score and the text.
    battle->AddPoint(-m_nBadDrawPointsLost, 0);
    hud.SpawnLoseScore(vPosition, -m_nBadDrawPointsLost);
  }
}

// --- Play ---------------------------------------------------------------------------------------

bool DS_DrawShape::UpdateGamePlay() {
  // Tracing comes before the time check, so the frame in which the time runs out still counts its
  // points.
  UpdateTracing();
  if (m_bIsDrawStart && m_fStartDrawTimer > 0 &&
      context().time().realtimeSinceStartup() > m_fStartDrawTimer + m_fTimeBeforeNextButtonAppear) {
    // Back to -1, so that the button is enabled once for each shape.
    m_fStartDrawTimer = -1;
    if (DrawShapeHud* hud = m_hud.Get()) hud->SetButtonInteractive(true);
  }
  // Whole seconds are subtracted: with a game time of 30, 29.9 s leaves 1 and 30.5 s leaves 0. The
  // round ends at 31 s, when the result is -1, so 0 stays on the timer for a full second.
  const int nLeft = m_drawShapeData.gameTime - static_cast<int>(context().time().time() - m_fStartTimer);
  if (nLeft < 0) return false;
  if (DrawShapeHud* hud = m_hud.Get()) hud->UpdateTime(nLeft);
  return true;
}

// --- Bot ----------------------------------------------------------------------------------------

void DS_DrawShape::UpdatePlayerBoot(MV_NetworkPlayer& player) {
  if (m_miniGameState != MiniGameState::playing) return;
  const double fNow = context().time().time();
  if (!(fNow > m_fBootNextActionTimer)) return;
  // The bot's first call only arms its timer.
  if (m_fBootNextActionTimer != -1 && !m_currentBoot.pointsEvolution.empty()) {
    const engine::AnimationCurve& curve = m_currentBoot.pointsEvolution[static_cast<std::size_t>(
        std::clamp(m_nBootAnimCurveSelected, 0, static_cast<int>(m_currentBoot.pointsEvolution.size()) - 1))];
    // The score is set, not added, so the curve describes the total so far: 15 s of 30 gives 0.5,
    // and a curve value of 0.4 there with a target of 200 gives 80.
    const auto u = static_cast<float>((fNow - m_fStartTimer) / m_drawShapeData.gameTime);
    player.SetLocalCurrentScore(static_cast<int>(curve.Evaluate(u) * m_fBootFinalScore));
  }
  // Counted from now rather than from the due time, so a late frame is not followed by a burst of
  // catch-up updates.
  m_fBootNextActionTimer = fNow + BOOT_PERIOD;
}
