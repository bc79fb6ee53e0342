/*
 * Runs one round of a drag-to-collect game: builds its template from scene values, spawns candies
 * and enemies from pools, and turns contacts into points. Awake prepares the area, the character
 * and the pools; the host then fills the network configuration at once, while the other device
 * asks for the host's record and finishes in RecoverGameData and GetInitialData. From there the
 * frame updates pull due candies and ghosts from that configuration, and the pieces report back
 * through callbacks that score, send them out or return them to their pool. Clean undoes the
 * shared collision settings made by Awake.
 */
#include "minigames/trickortreat/TT_TrickOrTreat.h"

#include <cmath>
#include <string>
#include <type_traits>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/input/Camera.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics2DRaycaster.h"
#include "engine/sound/SoundSystem.h"
#include "flow/SceneData.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"

namespace {

float Value(std::string_view sId, float fDefault) {
  return SceneData::Of(TT_TrickOrTreat::SCENE_DATA).Float(sId, fDefault);
}

// A callback that reaches the controller only while it exists.
template <class F>
auto Bound(TT_TrickOrTreat& game, F call) {
  // The reference and the callable are captured by value, so the closure can outlive both the
  // caller's scope and the controller.
  return [self = engine::Ref<TT_TrickOrTreat>(game), call](auto&&... args) {
    using Result = std::invoke_result_t<F, TT_TrickOrTreat&, decltype(args)...>;
    if (TT_TrickOrTreat* alive = self.Get()) return call(*alive, std::forward<decltype(args)>(args)...);
    // With the controller gone the answer is a value-initialised result: false for a bool such as
    // CanMove, an empty optional for RecoverGameData, nothing for void.
    return Result();
  };
}

// Indexed by the position in TT_EnemyType, so the order must follow the enum: the reaper template
// at 2 serves frankensty.
constexpr const char* kEnemyTemplates[] = {"TT_EnemyGhost", "TT_EnemyPumpky", "TT_EnemyReaper"};
// Points of a pickup by kind, times one good action, and how long a candy stays.
constexpr float kPointCoeff[] = {1.0f, 1.0f, 3.0f};
constexpr float kShowTime[] = {4.0f, 3.0f, 2.0f};
constexpr const char* kCandyFx[] = {"event:/TrickOrTreat/Candy", "event:/TrickOrTreat/Flash",
                                    "event:/TrickOrTreat/GoldCandy"};

}  // namespace

// --- Templates ----------------------------------------------------------------------------------

void TrickOrTreatHud::Build(engine::GameObject& root) {
  auto& hud = root.AddComponent<TrickOrTreatHud>();
  MiniGameCommonHud::BuildBase(root, hud);
}

void TT_TrickOrTreat::Build(engine::GameObject& root) {
  engine::Scene& scene = root.scene();
  auto& balancing = root.AddComponent<TT_Balancing>();
  balancing.LoadResource();

  // The world's origin at the bottom of the screen; the camera's ray caster lets the character
  // take the drags.
  engine::GameObject& eye = scene.CreateObject("TrickOrTreatCamera", &root.transform());
  // At height 960 with a half-height of 960, the view spans y from 0 to 1920.
  eye.transform().SetPosition({0, 960, -100});
  eye.AddComponent<engine::Camera>().SetOrthographicSize(960);
  eye.AddComponent<engine::Physics2DRaycaster>().SetEventMask(engine::LayerMask::Bit(LAYER_TOASTY));

  engine::GameObject& plane = scene.CreateObject("ModelPlaneRect", &root.transform());
  // The plane only carries the play area to Awake, as position and scale. The defaults give x from
  // -480 to 480 and y from 240 to 1520.
  plane.transform().SetPosition({Value("Area.CenterX", 0), Value("Area.CenterY", 880), 0});
  plane.transform().SetLocalScale({Value("Area.Width", 960), Value("Area.Height", 1280), 1});

  auto& game = root.AddComponent<TT_TrickOrTreat>();
  game.m_miniGameHudPrefab = TrickOrTreatHud::TEMPLATE;
  game.m_sMusicAmbName = "event:/TrickOrTreat/Ambience";
  game.m_networkConfigPrefab = TT_NetworkConfig::TEMPLATE;
  game.m_gameBalancing = &balancing;
  game.m_modelPlaneRect = &plane;
  game.m_nBadPointsLost = static_cast<int>(Value("BadPointsLost", 200));
  game.m_fInvincibleTime = Value("InvincibleTime", 2);
  game.m_playerScale = Value("Scale.Player", 1);
  game.m_enemyScale = Value("Scale.Enemy", 1);
  game.m_candyScale = Value("Scale.Candy", 1);
  for (CandyType type : qvEnumValueList<CandyType>) {
    const int i = qvEnumPosition(type);
    const std::string sName(qvEnumName(type));
    CandyData& data = game.m_candyDatas[type];
    // The key is put together from the enum's name, as in "Candy.gold.PointCoeff"; without such an
    // entry gold keeps its table value of 3. Renaming an enum entry therefore also changes the
    // scene data keys.
    data.fPointCoeff = Value("Candy." + sName + ".PointCoeff", kPointCoeff[i]);
    data.fShowTime = Value("Candy." + sName + ".ShowTime", kShowTime[i]);
    data.sCandyFx = kCandyFx[i];
    if (engine::GameObject* candy = scene.Instantiate(TrickOrTreatCandyTemplate(type), &root.transform(), false))
      game.m_candyPrefabs[static_cast<std::size_t>(i)] = candy->GetComponent<TT_Candy>();
  }
  for (EnemyType type : qvEnumValueList<EnemyType>) {
    const auto i = static_cast<std::size_t>(qvEnumPosition(type));
    if (engine::GameObject* enemy = scene.Instantiate(kEnemyTemplates[i], &root.transform(), false))
      game.m_enemyPrefab[i] = enemy->GetComponent<TT_Enemy>();
  }
  if (engine::GameObject* toasty = scene.Instantiate(TT_Toasty::TEMPLATE, &root.transform(), false))
    game.m_toastyPrefab = toasty->GetComponent<TT_Toasty>();
}

void RegisterTrickOrTreatContent(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(TT_TrickOrTreat::TEMPLATE, &TT_TrickOrTreat::Build);
  catalogue.RegisterPrefab(TrickOrTreatHud::TEMPLATE, &TrickOrTreatHud::Build);
  TT_NetworkConfig::RegisterTemplates(catalogue);
  TT_Toasty::RegisterTemplates(catalogue);
  RegisterTrickOrTreatCandyTemplates(catalogue);
  RegisterTrickOrTreatEnemyTemplates(catalogue);
}

// --- Creation -----------------------------------------------------------------------------------

void TT_TrickOrTreat::Awake() {
  // Comes first because the host's configuration is initialised below from the record held in
  // m_gameData.
  InitGameDataAndBot(MiniGames::TrickOrTreat);

  if (engine::GameObject* plane = m_modelPlaneRect.Get()) {
    const engine::Vector3 c = plane->transform().position(), s = plane->transform().localScale();
    // Turns centre and size into the lower left corner and size: centre (0, 880) with scale (960,
    // 1280) becomes x -480, y 240, width 960, height 1280.
    m_gameArea = {c.x - s.x / 2, c.y - s.y / 2, s.x, s.y};
  }
  const engine::Vector3 vCentre{m_gameArea.x + m_gameArea.width / 2, m_gameArea.y + m_gameArea.height / 2, TOASTY_Z};

  engine::Scene& scene = context().scene();
  engine::Physics2D& physics = engine::Physics2D::Current();
  // These three pairs leave the character as the one piece that still meets candies and enemies.
  // The settings belong to the physics device and not to this object, so Clean has to switch them
  // back.
  physics.IgnoreLayerCollision(LAYER_CANDY, LAYER_CANDY);
  physics.IgnoreLayerCollision(LAYER_ENEMY, LAYER_ENEMY);
  physics.IgnoreLayerCollision(LAYER_CANDY, LAYER_ENEMY);
  if (TT_Toasty* prefab = m_toastyPrefab.Get()) {
    if (engine::GameObject* object = scene.Instantiate(prefab->gameObject(), vCentre, &transform(), true)) {
      object->SetLayer(LAYER_TOASTY);
      m_toasty = object->GetComponent<TT_Toasty>();
      object->transform().SetPosition(vCentre);
      object->transform().SetLocalScale(engine::Vector3::One() * m_playerScale);
      // The character asks this before moving, and CanMove is true in the playing state alone, so
      // drags during the warm-up do nothing.
      m_toasty->canMove(Bound(*this, [](TT_TrickOrTreat& g) { return g.CanMove(); }));
      m_toasty->fInvincibleTime(m_fInvincibleTime);
    }
  }

  engine::GameObject& candyRoot = scene.CreateObject("ItemRoot");
  m_candyRoot = &candyRoot;
  // Pools and prefabs share the enum position as index; TakeEnemy, SpawnCandy and the delete
  // callbacks rely on it to find the right pool.
  for (std::size_t i = 0; i < m_candysPool.size(); ++i)
    m_candysPool[i].Init(m_candyPrefabs[i].Get(), POOL_SIZE, &candyRoot.transform());
  engine::GameObject& enemyRoot = scene.CreateObject("EnemyRoot");
  m_enemyRoot = &enemyRoot;
  for (std::size_t i = 0; i < m_enemyPool.size(); ++i)
    m_enemyPool[i].Init(m_enemyPrefab[i].Get(), POOL_SIZE, &enemyRoot.transform());

  const bool bHost =
      GenerateNetworkConfig(Bound(*this, [](TT_TrickOrTreat& g) { g.ServerAskAfterGettingNetworkConfig(); }));
  // The other device stops here: its enemies and its ready report wait for GetInitialData, once
  // the host's record has been applied.
  if (!bHost) return;
  TT_Balancing* balancing = m_gameBalancing.Get();
  if (balancing == nullptr || balancing->m_datas.empty()) {
    // Without records there is no level to play: nobody reports ready and the wait drops the link.
    engine::LogError("TT_TrickOrTreat: no trick or treat records, the round cannot start");
    return;
  }
  // Must precede GeneratePermanentEnemy, which reads its spawn lists from the configuration.
  m_networkConfig->Init(m_gameData, m_nMiniGameDataSelected);
  ReportMiniGameReady();
  GeneratePermanentEnemy();
}

void TT_TrickOrTreat::SetupNetworkConfigDelegate() {
  TT_NetworkConfig* config = m_networkConfig.Get();
  if (config == nullptr) return;
  config->m_gameArea = m_gameArea;
  config->recoverGameData(Bound(*this, [](TT_TrickOrTreat& g, int n) { return g.RecoverGameData(n); }));
  config->onInitialDataGet(Bound(*this, [](TT_TrickOrTreat& g) { g.GetInitialData(); }));
}

// Returns the record for the host's id, or nothing when the id is unknown. The range test comes
// before the cast because 256 would otherwise narrow to 0 and select the wrong record.
std::optional<TT_TrickOrTreatTypes::TrickOrTreatData> TT_TrickOrTreat::RecoverGameData(int nDataId) {
  // The client plays, and times the round with, the host's record.
  if (nDataId < 0 || nDataId > 255 || !ApplyRecord(static_cast<std::uint8_t>(nDataId))) return std::nullopt;
  return m_gameData;
}

void TT_TrickOrTreat::GetInitialData() {
  GeneratePermanentEnemy();
  ReportMiniGameReady();
}

void TT_TrickOrTreat::ServerAskAfterGettingNetworkConfig() {
  AskServerToRefresh(static_cast<std::uint8_t>(TT_NetworkConfig::RefreshAsk::recoverGameData));
}

// Takes an instance from the pool of its kind, or returns null when the pool gives none. Layer,
// scale and area are written on each take, so a reused enemy does not depend on its previous run;
// the caller still has to call Setup.
TT_Enemy* TT_TrickOrTreat::TakeEnemy(EnemyType type, engine::Vector3 vPos) {
  engine::GameObject* root = m_enemyRoot.Get();
  TT_Enemy* enemy =
      m_enemyPool.at(static_cast<std::size_t>(type)).GetInstance(vPos, root != nullptr ? &root->transform() : nullptr);
  if (enemy == nullptr) return nullptr;
  enemy->gameObject().SetLayer(LAYER_ENEMY);
  enemy->transform().SetLocalScale(engine::Vector3::One() * m_enemyScale);
  enemy->gameArea(m_gameArea);
  return enemy;
}

// Places the enemies that stay for the round. Both devices read them from their own configuration.
// Chasers are given the character as target and pumpkins a direction, and neither gets a delete
// callback, so OnEnemyDelete does not pool them.
void TT_TrickOrTreat::GeneratePermanentEnemy() {
  TT_NetworkConfig* config = m_networkConfig.Get();
  if (config == nullptr) return;
  auto canMove = Bound(*this, [](const TT_TrickOrTreat& g) { return g.CanMove(); });
  auto onHit = Bound(*this, [](TT_TrickOrTreat& g, TT_Enemy& e) { g.OnToastyHit(e); });
  for (const TT_NetworkConfig::FrankySpawnInfo& info : config->frankyList())
    if (TT_Enemy* enemy = TakeEnemy(EnemyType::frankensty, {info.fX, info.fY, 0}))
      if (TT_Toasty* toasty = m_toasty.Get())
        enemy->Setup(EnemyType::frankensty, *toasty, canMove, nullptr, onHit, info.fSpeed);
  for (const TT_NetworkConfig::PumpkySpawnInfo& info : config->pumpkyList())
    if (TT_Enemy* enemy = TakeEnemy(EnemyType::pumpky, {info.fX, info.fY, 0}))
      enemy->Setup(EnemyType::pumpky, {info.fDirX, info.fDirY, 0}, canMove, nullptr, onHit, info.fSpeed);
}

// --- Lifecycle ----------------------------------------------------------------------------------

void TT_TrickOrTreat::Init() {
  MiniGameTemplate::Init();
  InstanciateHud();
  // Two counters at zero, indexed as TrickOrTreatStats: 0 for good choices, 1 for bad ones.
  // AddPoint skips the counting until they exist.
  m_gameStats = std::vector<int>(2, 0);
}

// Candies already appear during the warm-up, since the schedule counts from its start; ghosts wait
// for UpdateGamePlay.
void TT_TrickOrTreat::UpdateWarmUp() { CheckCandySpawn(); }

bool TT_TrickOrTreat::UpdateGamePlay() {
  CheckCandySpawn();
  CheckGhostSpawn();
  return CheckAndUpdateTime();
}

void TT_TrickOrTreat::Clean() {
  // The pools go before the roots, because their instances are created under those roots.
  for (auto& pool : m_candysPool) pool.Destroy();
  for (auto& pool : m_enemyPool) pool.Destroy();
  engine::Scene& scene = context().scene();
  if (engine::GameObject* root = m_candyRoot.Get()) scene.Destroy(*root);
  if (engine::GameObject* root = m_enemyRoot.Get()) scene.Destroy(*root);
  if (TT_Toasty* toasty = m_toasty.Get()) scene.Destroy(toasty->gameObject());
  m_candyRoot.Reset();
  m_enemyRoot.Reset();
  m_toasty.Reset();
  DestroyNetworkConfig();
  // The device's collision matrix outlives the round.
  engine::Physics2D& physics = engine::Physics2D::Current();
  physics.IgnoreLayerCollision(LAYER_CANDY, LAYER_CANDY, false);
  physics.IgnoreLayerCollision(LAYER_ENEMY, LAYER_ENEMY, false);
  physics.IgnoreLayerCollision(LAYER_CANDY, LAYER_ENEMY, false);
  MiniGameTemplate::Clean();
}

// --- Play ---------------------------------------------------------------------------------------

void TT_TrickOrTreat::CheckCandySpawn() {
  // The loop drains all entries that are due, so a long frame can spawn several candies. The count
  // is taken again for each one: with nCandyMax 5 and 4 present, two due candies give one spawn
  // and one drop.
  TT_NetworkConfig* config = m_networkConfig.Get();
  if (config == nullptr) return;
  // A candy due while the area is full is dropped for good.
  while (std::optional<TT_NetworkConfig::CandySpawnInfo> info = config->CheckIfCandyToSpawn())
    if (ComputeCandyCount() < m_gameData.nCandyMax) SpawnCandy(info->candyType, info->fX, info->fY);
}

// Sums the used instances of the three pools. A candy on its way out still counts until
// OnCandyDelete pools it, and a negative count is taken as 0.
int TT_TrickOrTreat::ComputeCandyCount() const {
  int n = 0;
  for (const auto& pool : m_candysPool) n += std::max(0, pool.GetUsedInstanceCount());
  return n;
}

TT_Candy* TT_TrickOrTreat::SpawnCandy(CandyType type, float fX, float fY) {
  engine::GameObject* root = m_candyRoot.Get();
  TT_Candy* candy = m_candysPool.at(static_cast<std::size_t>(type))
                        .GetInstance({fX, fY, 0}, root != nullptr ? &root->transform() : nullptr);
  if (candy == nullptr) return nullptr;
  candy->gameObject().SetLayer(LAYER_CANDY);
  candy->transform().SetLocalScale(engine::Vector3::One() * m_candyScale);
  // End of time and pickup both lead to SetOut; the delete callback is the separate last step that
  // gives the instance back to its pool.
  candy->Setup(type, m_candyDatas[type].fShowTime,
               Bound(*this, [](TT_TrickOrTreat& g, TT_Candy& c) { g.OnCandyEndTime(c); }),
               Bound(*this, [](TT_TrickOrTreat& g, TT_Candy& c) { g.OnCandyPickup(c); }),
               Bound(*this, [](TT_TrickOrTreat& g, TT_Candy& c) { g.OnCandyDelete(c); }));
  return candy;
}

void TT_TrickOrTreat::CheckGhostSpawn() {
  TT_NetworkConfig* config = m_networkConfig.Get();
  if (config == nullptr) return;
  while (std::optional<TT_NetworkConfig::GhostSpawnInfo> info = config->CheckIfGhostToSpawn()) {
    // A ghost starts on one vertical edge and heads for the other: in an area from -480 to 480 a
    // reversed one starts at 480 with direction -1.
    const float x = info->bReverse ? m_gameArea.x + m_gameArea.width : m_gameArea.x;
    const float s = info->bReverse ? -1.0f : 1.0f;
    TT_Enemy* ghost = TakeEnemy(EnemyType::ghosty, {x, info->fY, 0});
    // The entry is already consumed, so a ghost without an instance is lost, and the loop goes on
    // with the next one due.
    if (ghost == nullptr) continue;
    // A reversed ghost is mirrored.
    ghost->transform().SetLocalScale({m_enemyScale * s, m_enemyScale, m_enemyScale});
    ghost->Setup(EnemyType::ghosty, {s, 0, 0}, Bound(*this, [](const TT_TrickOrTreat& g) { return g.CanMove(); }),
                 Bound(*this, [](TT_TrickOrTreat& g, TT_Enemy& e) { g.OnEnemyDelete(e); }),
                 Bound(*this, [](TT_TrickOrTreat& g, TT_Enemy& e) { g.OnToastyHit(e); }), info->fSpeed);
  }
}

void TT_TrickOrTreat::OnCandyEndTime(TT_Candy& candy) { candy.SetOut(); }

void TT_TrickOrTreat::OnCandyPickup(TT_Candy& candy) {
  // Outside the playing state a touched candy still leaves, but without sound, points or effect on
  // the ghosts.
  if (m_miniGameState == MiniGameState::playing) {
    const CandyData& data = m_candyDatas[candy.candyType()];
    if (!data.sCandyFx.empty()) engine::CurrentSoundSystem().PlayOneShot(data.sCandyFx);
    if (candy.candyType() == CandyType::flash) KillGhosts();
    // The cast drops the fraction: a coefficient of 3 with 100 points gives 300, while 1.25 with
    // 10 gives 12.
    AddPoint(true, candy.transform().position(),
             static_cast<int>(data.fPointCoeff * static_cast<float>(m_nGoodPointsWin)));
    if (TT_Toasty* toasty = m_toasty.Get()) toasty->GetCandy();
  }
  candy.SetOut();
}

void TT_TrickOrTreat::OnCandyDelete(TT_Candy& candy) {
  // The pool is chosen by the candy's own kind, which must still be the one SpawnCandy gave it.
  m_candysPool.at(static_cast<std::size_t>(candy.candyType())).PoolObject(&candy);
}

void TT_TrickOrTreat::OnEnemyDelete(TT_Enemy& enemy) {
  m_enemyPool.at(static_cast<std::size_t>(enemy.enemyType())).PoolObject(&enemy);
}

void TT_TrickOrTreat::KillGhosts() {
  const auto& used = m_enemyPool.at(static_cast<std::size_t>(EnemyType::ghosty)).UsedInstanceArray();
  // Walks from the last index down because Kill may lead to OnEnemyDelete, which shortens this
  // same array. Going up, removing index 0 would move the next ghost into its place and skip it.
  for (std::size_t i = used.size(); i-- > 0;)
    if (TT_Enemy* ghost = used[i].Get()) ghost->Kill();
}

void TT_TrickOrTreat::OnToastyHit(TT_Enemy& enemy) {
  TT_Toasty* toasty = m_toasty.Get();
  // The invincibility test keeps an enemy that stays in contact from costing points again before
  // the delay is over.
  if (m_miniGameState != MiniGameState::playing || toasty == nullptr || toasty->IsInvincible()) return;
  AddPoint(false, enemy.transform().position(), m_nBadPointsLost);
  enemy.CatchPlayer();
  toasty->GetHit();
}

// nPoints is positive in both cases and the sign is applied here: a hit passed as 200 reaches the
// battle score and the HUD as -200.
void TT_TrickOrTreat::AddPoint(bool bGood, engine::Vector3 vPos, int nPoints) {
  const auto battle = BattleContext::instance();
  HudManager& hud = *HudManager::instance();
  if (bGood) {
    battle->AddPoint(nPoints, 0);
    hud.SpawnWinScore(vPos, nPoints, "", "");
    if (m_gameStats) ++(*m_gameStats)[0];
    return;
  }
  battle->AddPoint(-nPoints, 0);
  hud.SpawnLoseScore(vPos, -nPoints);
  if (m_gameStats) ++(*m_gameStats)[1];
}

// --- Bot ----------------------------------------------------------------------------------------

void TT_TrickOrTreat::UpdatePlayerBoot(MV_NetworkPlayer& player) {
  TT_NetworkConfig* config = m_networkConfig.Get();
  if (m_miniGameState != MiniGameState::playing || config == nullptr) return;
  // The curve named for flash candies decides the gold ones.
  if (!m_botItemInfoList)
    m_botItemInfoList =
        config->ComputeItemBotInfo(m_currentBoot.percentChanceToTakeFlashCandy, m_currentBoot.timeToTakeCandy,
                                   m_candyDatas[CandyType::gold].fShowTime);
  // The subtraction is done in double and narrowed afterwards, so a large clock value does not
  // cost the elapsed time its precision.
  const double fNow = context().time().time();
  const auto t = static_cast<float>(fNow - static_cast<double>(config->fGameStartTime()));
  auto& plan = *m_botItemInfoList;
  // Relies on the plan being in increasing spawn time, as it stops at the first candy not yet
  // spawned. At t = 10, a candy spawned at 7 and taken at 9 scores and is erased, one spawned at 8
  // for 11 stays, and one due at 12 ends the loop.
  for (auto it = plan.begin(); it != plan.end() && it->fSpawnTime < t;) {
    if (it->fTakeTime < t) {
      player.AddLocalCurrentScore(static_cast<int>(m_candyDatas[it->candyType].fPointCoeff *
                                                   static_cast<float>(m_currentBoot.m_nGoodActionPointWin)));
      it = plan.erase(it);
    } else {
      ++it;
    }
  }
  // The timer starts at -1, which any clock reading from 0 up exceeds, so the first call goes
  // straight to scheduling.
  if (m_fBotNextEnemyTimer < fNow) {
    // The first expiry only schedules the first draw.
    if (m_fBotNextEnemyTimer != -1) {
      // The curve takes the share of the round played: 30 seconds into a 60 second round reads it
      // at 0.5.
      const float p = m_currentBoot.percentChanceToBeHitByEnemy.Evaluate(t / static_cast<float>(m_gameData.gameTime));
      if (context().random().Value() <= p) player.AddLocalCurrentScore(-m_nBadPointsLost);
    }
    // Set again whether or not the bot was hit. With a range of 2 to 4 and a draw of 3 at time 50,
    // the next draw comes on the first update after 53.
    m_fBotNextEnemyTimer =
        fNow + context().random().Range(m_currentBoot.minTimeBeforeEnemyHit.x, m_currentBoot.minTimeBeforeEnemyHit.y);
  }
}
