/*
 * Runs a round of the snow arena: its prefabs, level, balls, targets, scoring and bot. Build lays
 * out the template; Awake turns its planes into the shared areas, fills the pools and, on the
 * host, makes the level, while a client gets its own through RecoverGameData and GetInitialData.
 * During play, due targets come from the network configuration, and balls, targets and obstacles
 * report back through callbacks that score, free cells or refill the launch area. Clean takes down
 * the pools, roots and configuration and restores the collision matrix.
 */
#include "minigames/snowarena/SA_SnowArena.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "account/player/MiniGameStats.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/input/Camera.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics2DRaycaster.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/sound/SoundSystem.h"
#include "engine/ui/Sprite.h"
#include "flow/SceneData.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "minigames/framework/MiniGameSprite.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using ObstacleType = SA_ObstacleType;

// RegisterSnowArenaContent registers the prefabs under these names and Build instantiates them by
// the same constants, so the two cannot drift apart.
constexpr const char* kBallTemplate = "SA_Snowball";
constexpr const char* kTargetTemplate = "SA_Target";
constexpr const char* kFixedObstacleTemplate = "SA_Obstacle_nomobile";
constexpr const char* kSnowmanTemplate = "SA_Obstacle_mobile";

float Value(std::string_view sId, float fDefault) {
  return SceneData::Of(SA_SnowArena::SCENE_DATA).Float(sId, fDefault);
}
float Duration(std::string_view sId, float fDefault) {
  return SceneData::Of(SA_SnowArena::SCENE_DATA).Duration(sId, fDefault);
}

// A callback that reaches the controller only while it exists.
template <class F>
auto Bound(SA_SnowArena& game, F call) {
  // The callback holds a Ref and looks the controller up at each call, because the object or
  // configuration that keeps the callback may outlast it.
  return [self = engine::Ref<SA_SnowArena>(game), call](auto&&... args) {
    using Result = std::invoke_result_t<F, SA_SnowArena&, decltype(args)...>;
    if (SA_SnowArena* alive = self.Get()) return call(*alive, std::forward<decltype(args)>(args)...);
    // With the controller gone, the caller gets an empty result: false from CanMove or
    // IsInLaunchArea, no record from RecoverGameData, and nothing where the call returns void.
    return Result();
  };
}

// The animated part of an object: its sprite and its animator, under the object.
engine::GameObject& AddAnimatedPart(engine::GameObject& root, std::shared_ptr<const engine::ui::Sprite> sprite,
                                    std::shared_ptr<engine::AnimatorController> controller) {
  engine::GameObject& part = root.scene().CreateObject("Anim", &root.transform());
  part.AddComponent<engine::SpriteRenderer>().SetSprite(std::move(sprite));
  part.AddComponent<engine::Animator>().SetController(std::move(controller));
  return part;
}

// The end animations of a ball and a target, each with its end event.
void AddEndState(engine::AnimatorController& controller, const std::string& sState, float fLength) {
  // Trigger and state share one name, and the transition leaves from any state, so an end
  // animation can cut in on whatever is playing. The event sits at fLength, the very end, so the
  // animation is shown in full before it fires.
  controller.AddTrigger(sState);
  controller.AddState(sState, fLength).AddEvent(fLength, "OnEndTouchAnim");
  controller.AddAnyStateTransition(sState).When(sState);
}

void BuildBall(engine::GameObject& root) {
  root.SetLayer(SA_SnowArena::BALL_LAYER);
  auto& ball = root.AddComponent<SA_Snowball>();
  auto& collider = root.AddComponent<engine::CircleCollider2D>();
  collider.SetRadius(Value("Ball.Radius", 45));
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddBool("Holding");
  controller->AddState("Ball_idle", 1, true);
  controller->AddState("Holding", 1, true);
  // Holding names both a flag and a state: setting the flag leads from idle to the state, and
  // IfNot leads back once it is cleared.
  controller->AddTransition("Ball_idle", "Holding").When("Holding");
  controller->AddTransition("Holding", "Ball_idle").When("Holding", engine::AnimatorConditionMode::IfNot);
  AddEndState(*controller, "Touch", Duration("Ball.Touch", 0.3f));
  AddEndState(*controller, "TouchWrong", Duration("Ball.TouchWrong", 0.4f));
  engine::GameObject& part =
      AddAnimatedPart(root, MiniGameSprite::Load("Sprites/SnowArena/Snowball", 90, 90), controller);
  // The animator sits on the child part, so the wrapper that points back to the ball is added
  // there and not on the root.
  part.AddComponent<SA_SnowBallWrapper>().m_ball = &ball;
  ball.m_collider = &collider;
  ball.m_animator = part.GetComponent<engine::Animator>();
}

void BuildTarget(engine::GameObject& root) {
  root.SetLayer(SA_SnowArena::TARGET_LAYER);
  auto& target = root.AddComponent<SA_Target>();
  auto& collider = root.AddComponent<engine::CircleCollider2D>();
  // As a trigger, the collider reports a ball's contact without blocking its flight.
  collider.SetIsTrigger(true);
  collider.SetRadius(Value("Target.Radius", 55));
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger("Target_blink");
  controller->AddState("Target_idle", 1, true);
  // Loops, and has no transition of its own back to idle, so a blinking target goes on blinking
  // until one of the end states takes over.
  controller->AddState("Target_blink", Duration("Target.Blink", 0.25f), true);
  controller->AddTransition("Target_idle", "Target_blink").When("Target_blink");
  AddEndState(*controller, "Touched", Duration("Target.Touched", 0.35f));
  AddEndState(*controller, "Target_out", Duration("Target.Out", 0.3f));
  // Art-less targets: red, the gold one yellow, apart from the obstacles' blue and purple.
  target.m_normalGoldSprite = {MiniGameSprite::LoadKind("Sprites/SnowArena/Target", 110, 110, 0),
                               MiniGameSprite::LoadKind("Sprites/SnowArena/GoldTarget", 110, 110, 3)};
  // Starts with the normal sprite at index 0; index 1 holds the gold one.
  engine::GameObject& part = AddAnimatedPart(root, target.m_normalGoldSprite[0], controller);
  part.AddComponent<SA_TargetWrapper>().m_target = &target;
  target.m_animator = part.GetComponent<engine::Animator>();
  target.m_image = part.GetComponent<engine::SpriteRenderer>();
}

// Builds both kinds of obstacle, which differ in component, size and art. sName picks the size
// entry as well as the sprite: "Rock" reads "Obstacle.Rock.Size" and loads the sprite of that
// name.
template <class TObstacle>
void BuildObstacle(engine::GameObject& root, const std::string& sName, int nKind) {
  root.SetLayer(SA_SnowArena::OBSTACLE_LAYER);
  auto& obstacle = root.AddComponent<TObstacle>();
  auto& collider = root.AddComponent<engine::BoxCollider2D>();
  collider.SetIsTrigger(true);
  const float fSize = Value("Obstacle." + sName + ".Size", 100);
  collider.SetSize({fSize, fSize});
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger("gotcha");
  controller->AddState("Obstacle_idle", 1, true);
  const float fCatch = Duration("Obstacle.Gotcha", 0.4f);
  controller->AddState("gotcha", fCatch);
  controller->AddAnyStateTransition("gotcha").When("gotcha");
  // The catch goes back to idle by itself, unlike the end animations of balls and targets, since
  // the obstacle stays in the arena.
  controller->AddTransition("gotcha", "Obstacle_idle").AtEnd();
  obstacle.m_animator = AddAnimatedPart(root,
                                        MiniGameSprite::LoadKind("Sprites/SnowArena/" + sName, static_cast<int>(fSize),
                                                                 static_cast<int>(fSize), nKind),
                                        controller)
                            .GetComponent<engine::Animator>();
}

void BuildHud(engine::GameObject& root) {
  auto& hud = root.AddComponent<MiniGameCommonHud>();
  MiniGameCommonHud::BuildBase(root, hud);
}

}  // namespace

// --- Templates ----------------------------------------------------------------------------------

void SA_SnowArena::Build(engine::GameObject& root) {
  engine::Scene& scene = root.scene();
  auto& balancing = root.AddComponent<SA_Balancing>();
  // Read here so that the records are in place when Awake looks at them through m_gameBalancing.
  balancing.LoadResource();

  // The world's origin at the centre of the 1080x1920 screen.
  engine::GameObject& eye = scene.CreateObject("SnowArenaCamera", &root.transform());
  eye.transform().SetPosition({0, 0, -100});
  // An orthographic size is half the visible height: 960 up and 960 down cover the screen's 1920.
  eye.AddComponent<engine::Camera>().SetOrthographicSize(960);
  eye.AddComponent<engine::Physics2DRaycaster>();

  // A plane is only a rectangle in object form: its position is the centre and its scale the width
  // and height, which AreaOf later reads back. The values passed in are defaults that the scene
  // data can replace.
  auto plane = [&](const std::string& sName, Vector2 vCentre, Vector2 vSize) -> engine::GameObject& {
    engine::GameObject& object = scene.CreateObject(sName, &root.transform());
    object.transform().SetPosition({Value(sName + ".X", vCentre.x), Value(sName + ".Y", vCentre.y), 0});
    object.transform().SetLocalScale({Value(sName + ".Width", vSize.x), Value(sName + ".Height", vSize.y), 1});
    return object;
  };
  engine::GameObject& launch = plane("ModelPlaneRect", {0, -760}, {900, 300});
  engine::GameObject& arena = plane("GamePlaneRect", {0, 130}, {1000, 1300});

  auto instance = [&](const char* sTemplate) { return scene.Instantiate(sTemplate, &root.transform(), false); };
  // One instance of each template hangs under the root, as the model its pool is initialised with
  // in Awake.
  engine::GameObject* ball = instance(kBallTemplate);
  engine::GameObject* target = instance(kTargetTemplate);
  engine::GameObject* fixed = instance(kFixedObstacleTemplate);
  engine::GameObject* snowman = instance(kSnowmanTemplate);

  auto& game = root.AddComponent<SA_SnowArena>();
  game.m_miniGameHudPrefab = HUD_TEMPLATE;
  game.m_sMusicAmbName = "event:/Frozen/Ambience";
  game.m_networkConfigPrefab = SA_NetworkConfig::TEMPLATE;
  game.m_gameBalancing = &balancing;
  game.m_modelPlaneRect = &launch;
  game.m_gamePlaneRect = &arena;
  // The member's own initial value serves as the default, so it is written down in one place.
  game.m_fGoldTargetTime = Value("GoldTargetTime", game.m_fGoldTargetTime);
  game.m_snowBallMinSpeed = Value("SnowBallMinSpeed", 1400);
  game.m_playerScale = Value("Scale.Player", 1);
  game.m_obstacleScale = Value("Scale.Obstacle", 1);
  game.m_mobileObstacleScale = Value("Scale.MobileObstacle", 1);
  game.m_targetScale = Value("Scale.Target", 1);
  // A template that could not be instantiated leaves its prefab reference unset instead of
  // stopping the build.
  if (ball != nullptr) game.m_snowballPrefab = ball->GetComponent<SA_Snowball>();
  if (target != nullptr) game.m_targetPrefab = target->GetComponent<SA_Target>();
  if (fixed != nullptr) game.m_obstaclePrefab[ObstacleType::nomobile] = fixed->GetComponent<SA_Obstacle>();
  if (snowman != nullptr) game.m_obstaclePrefab[ObstacleType::mobile] = snowman->GetComponent<SA_Obstacle>();
}

void RegisterSnowArenaContent(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(SA_SnowArena::TEMPLATE, &SA_SnowArena::Build);
  catalogue.RegisterPrefab(SA_SnowArena::HUD_TEMPLATE, &BuildHud);
  SA_NetworkConfig::RegisterTemplates(catalogue);
  catalogue.RegisterPrefab(kBallTemplate, &BuildBall);
  catalogue.RegisterPrefab(kTargetTemplate, &BuildTarget);
  catalogue.RegisterPrefab(kFixedObstacleTemplate,
                           [](engine::GameObject& root) { BuildObstacle<SA_Obstacle>(root, "Rock", 1); });
  catalogue.RegisterPrefab(kSnowmanTemplate,
                           [](engine::GameObject& root) { BuildObstacle<SA_MobileObstacle>(root, "Snowman", 4); });
}

// --- Creation -----------------------------------------------------------------------------------

SA_SnowArenaTypes::Rect SA_SnowArena::AreaOf(const engine::GameObject* plane, bool bUpperEdge) {
  if (plane == nullptr) return {};
  const Vector3 c = plane->transform().position();
  const Vector3 s = plane->transform().localScale();
  // The rectangle's y is the lower edge for the launch area and the upper edge for the arena. With
  // the default planes, the launch area's corner is (-450, -910) and the arena's is (-500, 780).
  return {c.x - s.x / 2, bUpperEdge ? c.y + s.y / 2 : c.y - s.y / 2, s.x, s.y};
}

void SA_SnowArena::Awake() {
  InitGameDataAndBot(MiniGames::SnowArena);
  // These areas are shared with the network configuration and the snowmen, which work out cell
  // centres and depths from them. They have to be filled before InitData and GenerateObstacles
  // run, or the level would be laid out on old or empty rectangles.
  Areas& areas = CurrentAreas();
  areas.s_LaunchArea = AreaOf(m_modelPlaneRect.Get(), false);
  areas.s_gameArea = AreaOf(m_gamePlaneRect.Get(), true);
  // Marks that the bot has nothing scheduled yet; UpdatePlayerBoot tests for this exact value.
  m_fBootNextActionTimer = -1;
  areas.s_snowBallMinSpeed = m_snowBallMinSpeed;

  engine::Physics2D& physics = engine::Physics2D::Current();
  for (const auto& [nLayerA, nLayerB] : IGNORED_LAYER_PAIRS) physics.IgnoreLayerCollision(nLayerA, nLayerB);

  engine::Scene& scene = context().scene();
  engine::GameObject& ballsRoot = scene.CreateObject("BallsRoot");
  m_ballsRoot = &ballsRoot;
  m_snowballPool.Init(m_snowballPrefab.Get(), POOL_SIZE, &ballsRoot.transform());
  engine::GameObject& targetRoot = scene.CreateObject("TargetRoot");
  m_targetRoot = &targetRoot;
  m_targetPool.Init(m_targetPrefab.Get(), POOL_SIZE, &targetRoot.transform());
  engine::GameObject& obstacleRoot = scene.CreateObject("ObstacleRoot");
  m_obstacleRoot = &obstacleRoot;
  // One pool for each type, since a snowman needs a prefab with its own component.
  for (ObstacleType type : qvEnumValueList<ObstacleType>)
    m_obstaclePool[type].Init(m_obstaclePrefab[type].Get(), POOL_SIZE, &obstacleRoot.transform());
  m_nAvailableTargetCells.clear();
  m_nUsedTargetCells.clear();

  const SA_Balancing* balancing = m_gameBalancing.Get();
  if (balancing == nullptr || balancing->m_datas.empty() || balancing->m_bootDatas.empty()) {
    // Without records there is no level to play: nobody reports ready and the wait drops the link.
    engine::LogError("SA_SnowArena: no snow arena records, the round cannot start");
  } else if (GenerateNetworkConfig(Bound(*this, [](SA_SnowArena& g) { g.ServerAskAfterGettingNetworkConfig(); }))) {
    SA_NetworkConfig& config = *m_networkConfig;
    // The level is drawn from m_gameData, so the record must be set before InitData. The index and
    // seed stored beside it are what ServerRefreshAsk later sends to a client, which has to repeat
    // the same draws.
    config.m_gameData = m_gameData;
    config.m_nGameDataId = m_nMiniGameDataSelected;
    config.m_nInitSeed = DrawInitSeed();
    config.InitData(config.m_nInitSeed);
    // Every target cell starts out free; SpawnTarget and OnTargetDelete then move cells between
    // the free and the used list.
    m_nAvailableTargetCells = config.GetGridCellsWithValue(SA_Grid::kTarget);
    ReportMiniGameReady();
    GenerateObstacles();
  }
  // The first ball is laid out here, level or not; each further one follows a throw, through
  // OnSnowBallThrown.
  SpawnSnowBall();
}

void SA_SnowArena::SetupNetworkConfigDelegate() {
  SA_NetworkConfig* config = m_networkConfig.Get();
  if (config == nullptr) return;
  // Both have to be set before the host's answer arrives. Without the first, the client would draw
  // its level from whatever record the configuration already holds; without the second, it would
  // neither place obstacles nor report ready.
  config->recoverGameData(Bound(*this, [](SA_SnowArena& g, int n) { return g.RecoverGameData(n); }));
  config->onInitialDataGet(Bound(*this, [](SA_SnowArena& g) { g.GetInitialData(); }));
}

// Called by the network configuration on a client. The range is checked before the cast because a
// uint8_t wraps: 256 would otherwise select record 0.
std::optional<SA_SnowArenaTypes::SnowArenaData> SA_SnowArena::RecoverGameData(int nDataId) {
  // The client plays, and times the round with, the host's record.
  if (nDataId < 0 || nDataId > 255 || !ApplyRecord(static_cast<std::uint8_t>(nDataId))) return std::nullopt;
  return m_gameData;
}

// The client's counterpart to the host's branch in Awake, run once the configuration has drawn the
// level. Ready is reported last, when the obstacles and the free cells are in place.
void SA_SnowArena::GetInitialData() {
  GenerateObstacles();
  if (SA_NetworkConfig* config = m_networkConfig.Get())
    m_nAvailableTargetCells = config->GetGridCellsWithValue(SA_Grid::kTarget);
  m_nUsedTargetCells.clear();
  ReportMiniGameReady();
}

// Handed to GenerateNetworkConfig in Awake; the host's reply to this request is what leads to
// GetInitialData.
void SA_SnowArena::ServerAskAfterGettingNetworkConfig() {
  AskServerToRefresh(static_cast<std::uint8_t>(SA_NetworkConfig::RefreshAsk::recoverGameData));
}

void SA_SnowArena::GenerateObstacles() {
  SA_NetworkConfig* config = m_networkConfig.Get();
  engine::GameObject* root = m_obstacleRoot.Get();
  if (config == nullptr || root == nullptr) return;
  const Rect& area = CurrentAreas().s_gameArea;
  auto canMove = Bound(*this, [](SA_SnowArena& g) { return g.CanMove(); });
  auto onHit = Bound(*this, [](SA_SnowArena& g, SA_Obstacle& o, SA_Snowball* b) { g.OnObstacleHit(o, b); });
  for (const SA_NetworkConfig::ObstacleSpawnInfo& info : config->noMobileSpawns()) {
    SA_Obstacle* obstacle = m_obstaclePool[ObstacleType::nomobile].GetInstance(&root->transform());
    if (obstacle == nullptr) continue;
    obstacle->transform().SetPosition({info.fX, info.fY, Depth(area, info.fY)});
    obstacle->transform().SetLocalScale(Vector3::One() * m_obstacleScale);
    obstacle->Setup(ObstacleType::nomobile, canMove, onHit);
  }
  for (const SA_NetworkConfig::MobileObstacleSpawnInfo& info : config->mobileSpawns()) {
    // The pool hands out the base type, and the Setup that takes a path belongs to the snowman and
    // is not virtual, so the cast is needed; an instance of another type is skipped.
    auto* snowman =
        dynamic_cast<SA_MobileObstacle*>(m_obstaclePool[ObstacleType::mobile].GetInstance(&root->transform()));
    if (snowman == nullptr) continue;
    // Cell ids become world points here, because a snowman walks from position to position and
    // does not know the grid.
    std::vector<Vector2> path = config->ComputePathFromCells(info.path);
    if (path.empty()) continue;
    // The clamp puts an index outside the path on its nearest end. The point is copied out now,
    // since the path itself is moved into the snowman below.
    const Vector2 start =
        path[static_cast<std::size_t>(std::clamp(info.nStartCell, 0, static_cast<int>(path.size()) - 1))];
    snowman->transform().SetPosition({start.x, start.y, Depth(area, start.y)});
    snowman->transform().SetLocalScale(Vector3::One() * m_mobileObstacleScale);
    snowman->Setup(ObstacleType::mobile, canMove, onHit, std::move(path), info.nStartCell, info.bReverse, info.fSpeed);
  }
}

// --- Lifecycle ----------------------------------------------------------------------------------

void SA_SnowArena::Init() {
  MiniGame::Init();
  InstanciateHud();
  // Two counters, indexed by SnowArenaStats: goodChoice for targets hit and BadChoice for snowmen
  // hit. They have to exist before the first hit is scored.
  m_gameStats = std::vector<int>(2, 0);
}

// Targets that fall due during the warm-up already appear, though OnTargetHit ignores contacts
// until play starts.
void SA_SnowArena::UpdateWarmUp() { CheckTargetSpawn(); }

bool SA_SnowArena::UpdateGamePlay() {
  CheckTargetSpawn();
  return CheckAndUpdateTime();
}

void SA_SnowArena::Clean() {
  // The pools go before the roots, because their instances hang under those objects.
  for (ObstacleType type : qvEnumValueList<ObstacleType>) m_obstaclePool[type].Destroy();
  m_snowballPool.Destroy();
  m_targetPool.Destroy();
  for (engine::Ref<engine::GameObject>* root : {&m_ballsRoot, &m_targetRoot, &m_obstacleRoot}) {
    // A root may already be gone, hence the test; the reference is reset either way.
    if (engine::GameObject* object = root->Get()) object->scene().Destroy(*object);
    root->Reset();
  }
  DestroyNetworkConfig();
  // The device's collision matrix outlives the round.
  engine::Physics2D& physics = engine::Physics2D::Current();
  for (const auto& [nLayerA, nLayerB] : IGNORED_LAYER_PAIRS) physics.IgnoreLayerCollision(nLayerA, nLayerB, false);
  MiniGame::Clean();
}

// --- Targets ------------------------------------------------------------------------------------

void SA_SnowArena::CheckTargetSpawn() {
  // Several targets may fall due between two calls, so the loop takes all of them and counts
  // afresh for each. With nTargetMax 5 and 4 in use, the first of two due targets appears and the
  // second is lost.
  SA_NetworkConfig* config = m_networkConfig.Get();
  if (config == nullptr) return;
  // A due target that finds the arena full is dropped, not delayed.
  while (std::optional<SA_NetworkConfig::TargetSpawnInfo> info = config->CheckIfTargetToSpawn())
    if (ComputeTargetCount() < m_gameData.nTargetMax) SpawnTarget(info->nCellId, info->bGold);
}

// A target counts from the moment it leaves the pool until OnTargetDelete returns it, so one that
// has been hit still takes up room until then.
int SA_SnowArena::ComputeTargetCount() const { return std::max(0, m_targetPool.GetUsedInstanceCount()); }

SA_Target* SA_SnowArena::SpawnTarget(int nCellId, bool bGold) {
  // The schedule is drawn in advance and cannot know which cells are still taken. If cell 5 is due
  // but in use while 3 and 7 are free, one of those two is drawn instead; with no cell free, the
  // target is dropped.
  if (std::find(m_nUsedTargetCells.begin(), m_nUsedTargetCells.end(), nCellId) != m_nUsedTargetCells.end()) {
    if (m_nAvailableTargetCells.empty()) return nullptr;
    // Not seeded: the two devices may place this one differently.
    const int n = context().random().Range(0, static_cast<int>(m_nAvailableTargetCells.size()));
    nCellId = m_nAvailableTargetCells[static_cast<std::size_t>(n)];
  }
  // The cell moves from the free list to the used one, so a later target cannot be placed on top
  // of this one; OnTargetDelete makes the move back.
  auto available = std::find(m_nAvailableTargetCells.begin(), m_nAvailableTargetCells.end(), nCellId);
  if (available != m_nAvailableTargetCells.end()) m_nAvailableTargetCells.erase(available);
  m_nUsedTargetCells.push_back(nCellId);

  engine::GameObject* root = m_targetRoot.Get();
  SA_Target* target = m_targetPool.GetInstance(root != nullptr ? &root->transform() : nullptr);
  if (target == nullptr) return nullptr;
  const Rect& area = CurrentAreas().s_gameArea;
  const Vector2 v = CellCenter(m_gameData.grid, area, nCellId);
  target->transform().SetPosition({v.x, v.y, Depth(area, v.y)});
  target->transform().SetLocalScale(Vector3::One() * m_targetScale);
  // Only a gold target is given m_fGoldTargetTime; a normal one gets -1 in its place. The
  // callbacks lead to OnTargetEndTime, OnTargetHit and OnTargetDelete, and only the last one frees
  // the cell.
  target->Setup(Bound(*this, [](SA_SnowArena& g, SA_Target& t) { g.OnTargetEndTime(t); }), nCellId, bGold,
                bGold ? m_fGoldTargetTime : -1,
                Bound(*this, [](SA_SnowArena& g, SA_Target& t, SA_Snowball* b) { g.OnTargetHit(t, b); }),
                Bound(*this, [](SA_SnowArena& g, SA_Target& t) { g.OnTargetDelete(t); }));
  return target;
}

std::string SA_SnowArena::TargetSoundPath(int k) {
  // Target0 to Target3 are the bank's events: a contact without a ball never asks for "Target-1".
  return "event:/Frozen/Target" + std::to_string(std::clamp(k, 0, 3));
}

void SA_SnowArena::OnTargetHit(SA_Target& target, SA_Snowball* ball) {
  // A contact outside play, as in the warm-up, neither scores nor affects the target.
  if (m_miniGameState != MiniGameState::playing) return;
  int n = m_nGoodPointsWin;
  std::string sSound;
  if (target.bGold()) {
    if (ball != nullptr) ball->nTargetTouch(ball->nTargetTouch() + 1);
    sSound = "event:/Frozen/GoldTarget";
    // Gold pays double: with m_nGoodPointsWin at 10, the hit is worth 20.
    n *= 2;
  } else {
    // Read before it is raised, so a ball whose count starts at 0 plays Target0 on its first
    // target, Target1 on its second, and Target3 from the fourth on. Gold hits raise the count
    // too, although they have a sound of their own. Without a ball, the -1 is clamped to Target0.
    const int k = ball != nullptr ? ball->nTargetTouch() : -1;
    if (ball != nullptr) ball->nTargetTouch(k + 1);
    sSound = TargetSoundPath(k);
  }
  engine::CurrentSoundSystem().PlayOneShot(sSound);
  target.Hit();
  AddPoint(true, target.transform().position(), n);
}

void SA_SnowArena::AddPoint(bool bGood, Vector3 vPos, int nPoints) {
  if (!bGood) return;
  BattleContext::instance()->AddPoint(nPoints, 0);
  HudManager::instance()->SpawnWinScore(vPos, nPoints, "", "");
  ++(*m_gameStats)[static_cast<std::size_t>(MiniGameStats::SnowArenaStats::goodChoice)];
}

void SA_SnowArena::OnTargetEndTime(SA_Target& target) { target.GetOut(); }

void SA_SnowArena::OnTargetDelete(SA_Target& target) {
  auto used = std::find(m_nUsedTargetCells.begin(), m_nUsedTargetCells.end(), target.nCellId());
  // Only a cell that is listed as used goes back, which keeps the free list from holding it twice.
  if (used != m_nUsedTargetCells.end()) {
    m_nUsedTargetCells.erase(used);
    m_nAvailableTargetCells.push_back(target.nCellId());
  }
  // Comes last, because the cell id is still read from the target above and a pooled object may be
  // handed out again.
  m_targetPool.PoolObject(&target);
}

// --- Balls and obstacles ------------------------------------------------------------------------

SA_Snowball* SA_SnowArena::SpawnSnowBall() {
  engine::GameObject* root = m_ballsRoot.Get();
  SA_Snowball* ball = m_snowballPool.GetInstance(root != nullptr ? &root->transform() : nullptr);
  if (ball == nullptr) return nullptr;
  const Rect& launch = CurrentAreas().s_LaunchArea;
  // The launch area's y is its lower edge, so half the height is added to reach the centre: -910 +
  // 150 = -760 with the default plane.
  ball->transform().SetPosition({launch.x + launch.width / 2, launch.y + launch.height / 2, 0});
  ball->transform().SetLocalScale(Vector3::One() * m_playerScale);
  // The ball is given its rules and its reports as callbacks: whether it may move, whether a point
  // lies in the launch area, that it was thrown, and that it is finished.
  ball->Setup(Bound(*this, [](SA_SnowArena& g) { return g.CanMove(); }),
              Bound(*this, [](SA_SnowArena& g, Vector3 p) { return g.IsInLaunchArea(p); }),
              Bound(*this, [](SA_SnowArena& g, SA_Snowball&) { g.OnSnowBallThrown(); }),
              Bound(*this, [](SA_SnowArena& g, SA_Snowball& b) { g.OnBallDelete(b); }));
  return ball;
}

// Snowmen ask this every frame and so stand still outside play; balls are given the same test.
bool SA_SnowArena::CanMove() const { return m_miniGameState == MiniGameState::playing; }

bool SA_SnowArena::IsInLaunchArea(Vector3 p) const {
  // Edges count as inside. Adding the height is right because AreaOf stored this area's lower
  // edge; by default, x from -450 to 450 and y from -910 to -610 are accepted.
  const Rect& a = CurrentAreas().s_LaunchArea;
  return p.x >= a.x && p.x <= a.x + a.width && p.y >= a.y && p.y <= a.y + a.height;
}

// Each throw lays out the next ball at once, while the thrown one stays in use until OnBallDelete
// returns it to the pool.
void SA_SnowArena::OnSnowBallThrown() { SpawnSnowBall(); }

void SA_SnowArena::OnBallDelete(SA_Snowball& ball) { m_snowballPool.PoolObject(&ball); }

void SA_SnowArena::OnObstacleHit(SA_Obstacle& obstacle, SA_Snowball* ball) {
  // A rock only stops the ball, while a snowman also plays a sound and counts as a bad choice.
  if (obstacle.obstacleType() == ObstacleType::mobile) {
    engine::CurrentSoundSystem().PlayOneShot("event:/Frozen/HitSnowman");
    if (m_gameStats) ++(*m_gameStats)[static_cast<std::size_t>(MiniGameStats::SnowArenaStats::BadChoice)];
  }
  // The obstacle reports any contact and passes null when the other object carries no snowball, so
  // there may be nothing to stop.
  if (ball != nullptr) ball->Hit();
}

// --- Bot ----------------------------------------------------------------------------------------

void SA_SnowArena::UpdatePlayerBoot(MV_NetworkPlayer& player) {
  if (m_miniGameState != MiniGameState::playing) return;
  const double fNow = context().time().time();
  if (!(fNow > m_fBootNextActionTimer)) return;
  // e is the time into the round in seconds and q the share of it that has passed, at which the
  // bot's curves are read: 15 s of a 60 s round give 0.25. Without a play time, q is 1 and the
  // division is avoided.
  const auto e = static_cast<float>(fNow - m_fStartTimer);
  const float q = m_gameData.gameTime > 0 ? e / static_cast<float>(m_gameData.gameTime) : 1.0f;
  engine::Random& random = context().random();
  // The first expiry only schedules the first hit.
  if (m_fBootNextActionTimer != -1) {
    // The bot's curve scales the gold chance of the sequence running at this moment: 0.5 on the
    // curve and 0.2 in the sequence make 0.1.
    const float c = m_currentBoot.goldTargetPercent.Evaluate(q) * m_gameData.GetSequence(e).goldTargetChance;
    const int r = random.Range(0, 100);
    const bool bGold = r <= static_cast<int>(c * 100);
    // Gold pays the bot double, as it pays a player in OnTargetHit.
    player.AddLocalCurrentScore(bGold ? 2 * m_currentBoot.m_nGoodActionPointWin : m_currentBoot.m_nGoodActionPointWin);
  }
  // Halved because the draw below goes to both sides: a rate of 2 a second with a delta of 0.2
  // gives 0.5 s plus or minus 0.1, so the next hit comes 0.4 to 0.6 s from now.
  const float d = m_currentBoot.targetBySecondRandomDelta.Evaluate(q) * 0.5f;
  const float fBySecond = m_currentBoot.targetBySecond.Evaluate(q);
  // A rate of zero or less falls back to one second, which also avoids dividing by zero.
  const double fInterval = fBySecond > 0 ? 1.0 / fBySecond : 1.0;
  m_fBootNextActionTimer = fNow + fInterval + static_cast<double>(random.Range(-d, d));
}
