/*
 * Builds the balloon drill's objects and runs its round. Awake prepares the pool, the launch band
 * and the records, then spawns the network configuration or waits for it to appear. During warm-up
 * and play, CheckSpawn takes the due balloons from the configuration and hands them to the
 * spawner, whose callbacks lead back here to judge touches and supply the wind. The configuration
 * reports objective and wind changes through the delegates, so these must be set before its data
 * arrives.
 */
#include "minigames/balloondrill/BD_BalloonDrill.h"

#include <cmath>
#include <string>
#include <type_traits>

#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/input/Camera.h"
#include "engine/physics/Physics2DRaycaster.h"
#include "flow/SceneData.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "minigames/framework/MiniGameData.h"

namespace {

using RefillMode = BD_BalloonDrillNetworkConfig::RefillMode;

float Value(std::string_view sId, float fDefault) { return SceneData::Of(BD_Balloon::SCENE_DATA).Float(sId, fDefault); }

// A callback that reaches the controller only while it exists.
template <class F>
auto Bound(BD_BalloonDrill& game, F call) {
  // The reference is looked up at each call, not when the callback is made, since the holder may
  // outlive the controller.
  return [self = engine::Ref<BD_BalloonDrill>(game), call](auto&&... args) {
    using Result = std::invoke_result_t<F, BD_BalloonDrill&, decltype(args)...>;
    if (BD_BalloonDrill* alive = self.Get()) return call(*alive, std::forward<decltype(args)>(args)...);
    // Once the controller is gone the caller gets a default value, such as 0 or false. A balloon
    // still in the air then has speed multiplier 0 and can no longer be burst.
    return Result();
  };
}

// The scene's launch bands: where they stand, how wide they are and where their balloons go.
struct Band {
  const char* sId;
  engine::Vector3 vPos;
  float fSize;
  engine::Vector2 vDir;
};
// The side directions have a length of about 1, so their balloons travel as fast as the centre's.
// From -1100 up to the delete height of 2000, the left band's lean adds about 535 units to the
// right, taking a balloon from x -120 to about 415 without wind.
constexpr Band kBands[] = {
    {"Centre", {0, -1100, 0}, 900, {0, 1}},
    {"Left", {-120, -1100, 0}, 800, {0.17f, 0.985f}},
    {"Right", {120, -1100, 0}, 800, {-0.17f, 0.985f}},
};

std::shared_ptr<engine::AnimatorController> BuildCloudController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddState("Clouds_idle", 1, true);
  // Trigger and state share a name, Clouds1 to Clouds4. CheckCloud draws the same numbers, so a
  // change of the count must be made there too.
  for (int i = 1; i <= 4; ++i) {
    const std::string sName = "Clouds" + std::to_string(i);
    controller->AddTrigger(sName);
    // The default pass of 4 s is shorter than CLOUD_PERIOD, so a pass is over before the next
    // regular trigger.
    controller->AddState(sName, SceneData::Of(BD_Balloon::SCENE_DATA).Duration("Clouds.Pass", 4.0f));
    controller->AddAnyStateTransition(sName).When(sName);
    controller->AddTransition(sName, "Clouds_idle").AtEnd();
  }
  return controller;
}

}  // namespace

// --- Templates ----------------------------------------------------------------------------------

void BD_BalloonDrill::Build(engine::GameObject& root) {
  engine::Scene& scene = root.scene();
  auto& balancing = root.AddComponent<BD_Balancing>();
  // The records are read while the template is built, because Awake only looks into the filled
  // arrays.
  balancing.LoadResource();

  engine::GameObject& eye = scene.CreateObject("BalloonDrillCamera", &root.transform());
  eye.transform().SetPosition({0, 0, -100});
  // The size is half the height of the view, so the screen ends at -960 and the default bands at
  // -1100 launch out of sight.
  eye.AddComponent<engine::Camera>().SetOrthographicSize(960);
  // The raycaster lets pointer touches find the balloons' 2D colliders; without it OnPointerDown
  // would not be reached.
  eye.AddComponent<engine::Physics2DRaycaster>();

  std::vector<engine::Ref<BD_BalloonSpawner>> spawners;
  for (const Band& band : kBands) {
    engine::GameObject& object = scene.CreateObject(std::string("BalloonSpawner") + band.sId, &root.transform());
    // Keys read like "Spawner.Left.X". Position and size can be set in the scene data, while the
    // direction comes from the table alone.
    const std::string sId = std::string("Spawner.") + band.sId;
    object.transform().SetPosition({Value(sId + ".X", band.vPos.x), Value(sId + ".Y", band.vPos.y), 0});
    auto& spawner = object.AddComponent<BD_BalloonSpawner>();
    spawner.m_fSize = Value(sId + ".Size", band.fSize);
    spawner.m_vDir = band.vDir;
    spawners.emplace_back(&spawner);
  }

  engine::GameObject& clouds = scene.CreateObject("Clouds", &root.transform());
  auto& cloudAnimator = clouds.AddComponent<engine::Animator>();
  cloudAnimator.SetController(BuildCloudController());

  engine::GameObject* wind = scene.Instantiate(WindFx::TEMPLATE, &root.transform());
  engine::GameObject* balloonTemplate = scene.Instantiate(BD_Balloon::TEMPLATE, &root.transform(), false);

  auto& game = root.AddComponent<BD_BalloonDrill>();
  game.m_miniGameHudPrefab = BalloonDrillHud::TEMPLATE;
  game.m_balloonDrillBalancing = &balancing;
  game.m_balloonSpawner = std::move(spawners);
  game.m_cloudAnimator = &cloudAnimator;
  // A template that could not be instantiated leaves its reference empty. The wind handlers and
  // SetObjective test for that before use.
  if (wind != nullptr) game.m_windFx = wind->GetComponent<WindFx>();
  if (balloonTemplate != nullptr) game.m_balloonPrefab = balloonTemplate->GetComponent<BD_Balloon>();
}

// Build instantiates the balloon and the wind by name, so their templates must be registered
// before the controller's is instantiated.
void RegisterBalloonDrillContent(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(BD_BalloonDrill::TEMPLATE, &BD_BalloonDrill::Build);
  catalogue.RegisterPrefab(BalloonDrillHud::TEMPLATE, &BalloonDrillHud::Build);
  BD_BalloonDrillNetworkConfig::RegisterTemplates(catalogue);
  BD_Balloon::RegisterTemplates(catalogue);
  WindFx::RegisterTemplates(catalogue);
}

// --- Creation -----------------------------------------------------------------------------------

void BD_BalloonDrill::Awake() {
  // The root is created without a parent, so it does not go away with the controller; Clean
  // destroys it.
  engine::GameObject& root = context().scene().CreateObject("BalloonRoot");
  m_balloonRoot = &root;
  m_balloonPool.Init(m_balloonPrefab.Get(), BALLOON_POOL_SIZE, &root.transform());

  if (!m_balloonSpawner.empty()) {
    // The upper bound is exclusive: three bands give 0 to 2. The band is not among the values the
    // configuration sends.
    const int nBand = context().random().Range(0, static_cast<int>(m_balloonSpawner.size()));
    m_selectedSpawner = m_balloonSpawner[static_cast<std::size_t>(nBand)];
  }
  if (BD_BalloonSpawner* spawner = m_selectedSpawner.Get())
    spawner->Init(
        Bound(*this, [](BD_BalloonDrill& g) { return g.GetSpeedMultiplier(); }),
        Bound(*this, [](BD_BalloonDrill& g) { return g.GetMoveModificator(); }), &m_balloonPool,
        Bound(*this, [](BD_BalloonDrill& g, int nColorId, engine::Vector3 v) { return g.DrillBalloon(nColorId, v); }),
        Bound(*this, [](BD_BalloonDrill& g) { return g.CanDestroyBalloon(); }));

  const auto battle = BattleContext::instance();
  const BD_Balancing* balancing = m_balloonDrillBalancing.Get();
  // Both arrays are needed, since a level record and a bot record are each taken by index below.
  const bool bHasRecords =
      balancing != nullptr && !balancing->m_balloonDrillDatas.empty() && !balancing->m_balloonBootDatas.empty();
  if (!bHasRecords) {
    // Without records there is no level to play: nobody reports ready and the wait drops the link.
    engine::LogError("BD_BalloonDrill: no balloon drill records, the round cannot start");
  } else {
    m_nMiniGameDataSelected =
        MiniGameBalancingData::GetDataId(balancing->m_balloonDrillDatas, PlayerData::instance()->levelInfos().nLevel());
    m_balloonDrillData = balancing->m_balloonDrillDatas[m_nMiniGameDataSelected];
    const int nBot = MiniGameBootData::GetDataId(balancing->m_balloonBootDatas, battle->botDifficulty());
    m_currentBoot = balancing->m_balloonBootDatas[static_cast<std::size_t>(nBot)];
  }
  m_fBootNextActionTimer = -1;
  // This works on the copy made above, so it must come after the bot's record has been chosen.
  m_currentBoot.ComputeGoodActionPointWin(MiniGames::BalloonDrill);
  m_nGoodBalloonPointsWin = ComputeGoodActionPoints(MiniGames::BalloonDrill);

  if (bHasRecords) {
    if (engine::GameObject* object = battle->SpawnElement(m_networkConfigPrefab)) {
      m_networkConfig = object->GetComponent<BD_BalloonDrillNetworkConfig>();
      if (m_networkConfig) {
        // The record and the delegates go in before the device reports ready, because readiness
        // lets the first seed be sent.
        m_networkConfig->SetGameData(m_nMiniGameDataSelected, m_balloonDrillData);
        SetupNetworkConfigDelegate();
        ReportMiniGameReady();
      } else {
        engine::LogError("BD_BalloonDrill: " + m_networkConfigPrefab + " carries no configuration");
      }
    } else {
      // No object came back, so this device waits for the configuration to turn up in its scene.
      // It reports ready later, in RecoverGameData.
      StartRoutine(FindNetworkConfigRoutine());
    }
  }
  // Index 0 counts right bursts and index 1 wrong ones.
  m_ballonsDrillsStats = std::vector<int>(2, 0);
}

// Looks once a frame until the configuration exists, then asks the host for the record number and
// the objective.
engine::Routine BD_BalloonDrill::FindNetworkConfigRoutine() {
  while (!m_networkConfig) {
    m_networkConfig = context().scene().FindObjectOfType<BD_BalloonDrillNetworkConfig>();
    if (!m_networkConfig) co_await engine::NextFrame{};
  }
  // The delegates come first: the answer to the request below is turned into a record by
  // recoverGameData, and would find no callback otherwise.
  SetupNetworkConfigDelegate();
  if (MV_NetworkPlayer* local = BattleContext::instance()->GetPlayer(0))
    local->AskServerToRefresh(static_cast<std::uint8_t>(BD_BalloonDrillNetworkConfig::RefreshAsk::init));
}

// Used by both ways of getting the configuration. The configuration is a separate object that
// keeps these callbacks, hence the guard of Bound around each.
void BD_BalloonDrill::SetupNetworkConfigDelegate() {
  BD_BalloonDrillNetworkConfig* config = m_networkConfig.Get();
  if (config == nullptr) return;
  config->onObjectiveChangeDlg(Bound(*this, [](BD_BalloonDrill& g, int n) { g.SetObjective(n); }));
  config->onDisruptiveElementAppear(
      Bound(*this, [](BD_BalloonDrill& g, int x, engine::Vector2 v) { g.OnDisruptiveElementAppear(x, v); }));
  config->onDisruptiveElementDisAppear(
      Bound(*this, [](BD_BalloonDrill& g, int x) { g.OnDisruptiveElementDisappear(x); }));
  config->onDisruptiveElementAlterate(
      Bound(*this, [](BD_BalloonDrill& g, int x, engine::Vector2 v) { g.OnDisruptiveElementAlterate(x, v); }));
  config->recoverGameData(Bound(*this, [](BD_BalloonDrill& g, int n) { return g.RecoverGameData(n); }));
}

std::optional<BD_BalloonDrillTypes::BalloonDrillData> BD_BalloonDrill::RecoverGameData(int nDataId) {
  const BD_Balancing* balancing = m_balloonDrillBalancing.Get();
  // The number comes from the host, so it is checked against this device's own table. A failed
  // lookup returns before the ready report, so this device does not report ready from here.
  if (balancing == nullptr || nDataId < 0 ||
      static_cast<std::size_t>(nDataId) >= balancing->m_balloonDrillDatas.size()) {
    engine::LogError("BD_BalloonDrill: no record " + std::to_string(nDataId) + " for the host's level");
    return std::nullopt;
  }
  // Looking up the record is also what makes a waiting device ready.
  ReportMiniGameReady();
  return balancing->m_balloonDrillDatas[static_cast<std::size_t>(nDataId)];
}

// Answers a device's request by sending the init data; any other number is ignored.
void BD_BalloonDrill::ServerRefreshAsk(int nAskId) {
  if (BD_BalloonDrillNetworkConfig* config = m_networkConfig.Get())
    if (nAskId == static_cast<int>(BD_BalloonDrillNetworkConfig::RefreshAsk::init))
      config->ServerRefreshAsk(BD_BalloonDrillNetworkConfig::RefreshAsk::init);
}

// --- Lifecycle ----------------------------------------------------------------------------------

void BD_BalloonDrill::Init() {
  MiniGame::Init();
  m_hud = HudManager::instance()->GetHud<BalloonDrillHud>(GameHudType::miniGame);
  // No colour has the number -1, so the HUD shows no objective until one is selected.
  SetObjective(-1);
  if (m_hud) m_hud->UpdateTime(-1);
}

bool BD_BalloonDrill::UpdateInit() {
  // SetGameRefillWithSeed ignores a seed while its device holds no record, so the first seed waits
  // until everyone is ready.
  if (!m_bAllPlayerReady) return false;
  // Every device has its record now: the host sends the first seed.
  if (BD_BalloonDrillNetworkConfig* config = m_networkConfig.Get())
    if (BattleContext::instance()->AmITheServer()) config->SetGameRefill();
  return true;
}

void BD_BalloonDrill::InitWarmUp() {
  // The balloon schedule counts from the start of the warm-up, not from StartGame. A sequence's
  // start time therefore includes the warm-up.
  if (BD_BalloonDrillNetworkConfig* config = m_networkConfig.Get())
    config->fGameStartTime(static_cast<float>(context().time().time()));
}

void BD_BalloonDrill::UpdateWarmUp() {
  CheckSpawn();
  CheckCloud();
}

void BD_BalloonDrill::StartGame() {
  MiniGame::StartGame();
  // The objective is published only now, though the warm-up's balloons were already coloured with
  // it in mind.
  if (BD_BalloonDrillNetworkConfig* config = m_networkConfig.Get()) config->SelectObjective();
}

bool BD_BalloonDrill::UpdateGamePlay() {
  CheckSpawn();
  CheckCloud();
  // Whole seconds are counted: with a game time of 60, 12.7 s after the start gives 48. The
  // display reaches 0 at 60 s and play ends at 61 s, when the result turns negative.
  const int nLeft = m_balloonDrillData.gameTime - static_cast<int>(context().time().time() - m_fStartTimer);
  if (nLeft < 0) return false;
  if (m_hud) m_hud->UpdateTime(nLeft);
  return true;
}

void BD_BalloonDrill::Clean() {
  // The pool goes first, because its balloons were created under the root destroyed next.
  m_balloonPool.Destroy();
  if (engine::GameObject* root = m_balloonRoot.Get()) root->scene().Destroy(*root);
  m_balloonRoot.Reset();
  if (BD_BalloonDrillNetworkConfig* config = m_networkConfig.Get()) context().scene().Destroy(config->gameObject());
  m_networkConfig.Reset();
  MiniGame::Clean();
}

std::optional<MiniGame::StatsDic> BD_BalloonDrill::ComputeStatsDic() {
  // The keys are the same indices DrillBalloon counts under: 0 for right bursts, 1 for wrong ones.
  return StatsDic{{0, m_ballonsDrillsStats.at(0)}, {1, m_ballonsDrillsStats.at(1)}};
}

// --- Play ---------------------------------------------------------------------------------------

void BD_BalloonDrill::CheckSpawn() {
  BD_BalloonDrillNetworkConfig* config = m_networkConfig.Get();
  if (config == nullptr) return;
  // Only the countdown counts as warm-up; any other state asks for a running refill.
  const RefillMode mode = m_miniGameState == MiniGameState::countdown ? RefillMode::warmup : RefillMode::running;
  // The loop launches everything that has fallen due, so a slow frame delays balloons but does not
  // lose them. It ends when the next one is still early or the queue is empty.
  while (std::optional<BalloonSpawn> spawn = config->CheckIfBalloonToSpawn(mode))
    if (BD_BalloonSpawner* spawner = m_selectedSpawner.Get())
      spawner->SpawnBalloon(spawn->fSpawnerRatioPos, spawn->fSpeed, spawn->nColorId, spawn->fDepth);
}

// The clouds' time starts at 0 and moves 5 s per passing, so at the start it catches up with the
// engine time by 5 s a frame, one cloud trigger a frame; the game has always done so.
void BD_BalloonDrill::CheckCloud() {
  if (!(context().time().time() > m_fCloudTime)) return;
  // If the first call comes at engine time 23, five frames in a row fire a trigger, moving this
  // value from 0 to 25.
  m_fCloudTime += CLOUD_PERIOD;
  // The upper bound is exclusive, so this names Clouds1 to Clouds4.
  if (engine::Animator* clouds = m_cloudAnimator.Get())
    clouds->SetTrigger("Clouds" + std::to_string(context().random().Range(1, 5)));
}

// Books the points and the count for a burst, and tells the balloon which burst to show. The
// balloon calls it once per burst, after CanDestroyBalloon has agreed.
bool BD_BalloonDrill::DrillBalloon(int nColorId, engine::Vector3 vBalloonPos) {
  const BD_BalloonDrillNetworkConfig* config = m_networkConfig.Get();
  // Without a configuration or a selected objective this is -1, which matches no colour number, so
  // the touch counts as wrong.
  const int nObjective = config != nullptr ? config->nObjectiveId() : -1;
  const auto battle = BattleContext::instance();
  HudManager& hud = *HudManager::instance();
  if (nColorId == nObjective) {
    battle->AddPoint(m_nGoodBalloonPointsWin, 0);
    hud.SpawnWinScore(vBalloonPos, m_nGoodBalloonPointsWin, "", "");
    ++m_ballonsDrillsStats[0];
    return true;
  }
  battle->AddPoint(-m_nBadBalloonPointsLost, 0);
  hud.SpawnLoseScore(vBalloonPos, -m_nBadBalloonPointsLost);
  ++m_ballonsDrillsStats[1];
  return false;
}

// Warm-up balloons are visible but cannot be burst, so no points change hands before play.
bool BD_BalloonDrill::CanDestroyBalloon() const { return m_miniGameState == MiniGameState::playing; }

void BD_BalloonDrill::SetObjective(int nObjectiveId) {
  BalloonDrillHud* hud = m_hud.Get();
  if (hud == nullptr) return;
  const BD_Balloon* balloon = m_balloonPrefab.Get();
  // The picture comes from the balloon template's own array, so the HUD and the balloons agree on
  // each colour number. A number outside it clears the display.
  if (nObjectiveId < 0 || balloon == nullptr ||
      static_cast<std::size_t>(nObjectiveId) >= balloon->m_spritesArray.size()) {
    hud->SetObjective(nullptr);
    return;
  }
  hud->SetObjective(balloon->m_spritesArray[static_cast<std::size_t>(nObjectiveId)]);
}

void BD_BalloonDrill::OnDisruptiveElementAppear(int xMask, engine::Vector2 vSpeed) {
  // The mask may carry several elements at once; only the wind bit matters here, and an empty mask
  // does nothing.
  if (!IsWindIn(xMask)) return;
  if (WindFx* wind = m_windFx.Get()) wind->SetWind(vSpeed);
  // Balloons ask for this value every frame, so the wind also moves those already in flight.
  m_vMoveModificator = vSpeed;
}

void BD_BalloonDrill::OnDisruptiveElementAlterate(int xMask, engine::Vector2 vSpeed) {
  if (!IsWindIn(xMask)) return;
  if (WindFx* wind = m_windFx.Get()) {
    // The effect is stopped and set again for the new speed. The drift itself is replaced, not
    // added to the old one.
    wind->StopWind();
    wind->SetWind(vSpeed);
  }
  m_vMoveModificator = vSpeed;
}

void BD_BalloonDrill::OnDisruptiveElementDisappear(int xMask) {
  if (!IsWindIn(xMask)) return;
  if (WindFx* wind = m_windFx.Get()) wind->StopWind();
  // With no drift left, balloons in flight go on along their band's direction.
  m_vMoveModificator = {0, 0};
}

// --- Bot ----------------------------------------------------------------------------------------

void BD_BalloonDrill::UpdatePlayerBoot(MV_NetworkPlayer& player) {
  if (m_miniGameState != MiniGameState::playing) return;
  const double fNow = context().time().time();
  if (!(fNow > m_fBootNextActionTimer)) return;
  // Share of the round played, where the bot's curves are read: 15 s into a 60 s game gives 0.25.
  // It passes 1 slightly in the last second before UpdateGamePlay ends the round.
  const auto u = static_cast<float>((fNow - m_fStartTimer) / m_balloonDrillData.gameTime);
  // The bot's first call only schedules its first tap.
  if (m_fBootNextActionTimer != -1) {
    // The curve gives a share from 0 to 1, which is scaled to compare with this draw: 0.5 becomes
    // 50.
    const int r = context().random().Range(0, 100);
    if (r <= static_cast<int>(m_currentBoot.goodClickPercent.Evaluate(u) * 100))
      player.AddLocalCurrentScore(m_currentBoot.m_nGoodActionPointWin);
    else
      player.AddLocalCurrentScore(-m_nBadBalloonPointsLost);
  }
  // A rate of 2 taps per second puts the next one 0.5 s from now. Counting from now means that
  // taps missed in a long frame are not made up. The table check refuses rates that reach 0 during
  // the round.
  m_fBootNextActionTimer = fNow + 1.0 / m_currentBoot.clickBySecond.Evaluate(u);
}
