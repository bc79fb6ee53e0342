/*
 * Runs one round: builds the scene, chooses the records, puts meals on the belt and orders on the
 * plates, and scores what the player delivers. Build sets the scene values that Awake then uses to
 * make the pool, the plates and the link to the network configuration. From there the
 * configuration decides which meal or order comes and when; the update methods draw from it and
 * show the result. Meals and plates report back through callbacks, and one bit per spot in
 * m_xPlotUsedMask marks the spots that show an order. The bot shares the round's clock but touches
 * neither meals nor plates.
 */
#include "minigames/conveyorbelt/CB_ConveyorBelt.h"

#include <cmath>
#include <string>
#include <type_traits>

#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/assets/Texture2D.h"
#include "engine/input/Camera.h"
#include "engine/physics/Physics2DRaycaster.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "flow/SceneData.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "minigames/framework/MiniGameData.h"

namespace {

constexpr const char* kSceneData = "SceneData/ConveyorBelt";

float Value(std::string_view sId, float fDefault) { return SceneData::Of(kSceneData).Float(sId, fDefault); }

// A callback that reaches the controller only while it exists.
template <class F>
auto Bound(CB_ConveyorBelt& game, F call) {
  // Capturing a Ref and not the reference lets a meal or plate outlive the controller: the call
  // then returns the result type's default, such as speed 0, false for a test or an empty
  // optional.
  return [self = engine::Ref<CB_ConveyorBelt>(game), call](auto&&... args) {
    using Result = std::invoke_result_t<F, CB_ConveyorBelt&, decltype(args)...>;
    if (CB_ConveyorBelt* alive = self.Get()) return call(*alive, std::forward<decltype(args)>(args)...);
    return Result();
  };
}

// The order spots around the belt: where they stand and how their bubbles sit.
struct Spot {
  const char* sId;
  engine::Vector2 vPos;
  bool bBubbleUp;
  bool bBubbleLeft;
  bool bLeftSpot;
};
// The positions are fallbacks handed to Value under keys such as Spot.LeftTop.X, while the three
// flags are used as they stand. The array order fixes the spot index, which is also the plate's
// slot id and its bit in the used mask.
constexpr Spot kSpots[] = {
    {"LeftTop", {-390, 1350}, false, false, true},  {"LeftMiddle", {-390, 850}, true, false, true},
    {"LeftBottom", {-390, 350}, true, false, true}, {"RightTop", {390, 1350}, false, true, false},
    {"RightMiddle", {390, 850}, true, true, false}, {"RightBottom", {390, 350}, true, true, false},
};

CB_Belt& BuildBelt(engine::GameObject& root, int nBeltSize) {
  engine::GameObject& belt = root.scene().CreateObject("Belt", &root.transform());
  // Depth 10 puts the belt behind the spots at 0 and the meals at -100, seen from the camera at
  // -1000. Its x must stay 0, as IsMealOnTheBelt measures from the world's x 0.
  belt.transform().SetPosition({0, Value("Belt.Y", 810), 10});
  belt.transform().SetLocalScale({static_cast<float>(nBeltSize), Value("Belt.Height", 2200), 1});
  belt.AddComponent<engine::MeshFilter>();
  auto& renderer = belt.AddComponent<engine::MeshRenderer>();
  auto material = std::make_shared<engine::Material>("ConveyorBelt");
  material->SetMainTexture(std::make_shared<engine::Texture2D>("Textures/ConveyorBelt/Belt",
                                                               static_cast<int>(Value("Belt.TextureWidth", 512)),
                                                               static_cast<int>(Value("Belt.TextureHeight", 1024))));
  renderer.SetSharedMaterial(std::move(material));
  return belt.AddComponent<CB_Belt>();
}

}  // namespace

// --- Templates ----------------------------------------------------------------------------------

void CB_ConveyorBelt::Build(engine::GameObject& root) {
  engine::Scene& scene = root.scene();
  auto& balancing = root.AddComponent<CB_Balancing>();
  balancing.LoadResource();

  // The screen shows the belt from just above the meals' exit to just below their entry.
  engine::GameObject& eye = scene.CreateObject("ConveyorBeltCamera", &root.transform());
  eye.transform().SetPosition({0, Value("Camera.Y", 810), -1000});
  eye.AddComponent<engine::Camera>().SetOrthographicSize(960);
  eye.AddComponent<engine::Physics2DRaycaster>();

  const int nBeltSize = static_cast<int>(Value("Belt.Size", 380));
  CB_Belt& belt = BuildBelt(root, nBeltSize);

  std::vector<engine::Ref<CB_OrderSpot>> spots;
  for (const Spot& spot : kSpots) {
    engine::GameObject& object = scene.CreateObject(std::string("OrderSpot") + spot.sId, &root.transform());
    const std::string sId = std::string("Spot.") + spot.sId;
    object.transform().SetPosition({Value(sId + ".X", spot.vPos.x), Value(sId + ".Y", spot.vPos.y), 0});
    auto& orderSpot = object.AddComponent<CB_OrderSpot>();
    orderSpot.m_bIsBubbleUp = spot.bBubbleUp;
    orderSpot.m_bIsBubbleLeft = spot.bBubbleLeft;
    orderSpot.m_bIsLeftSpot = spot.bLeftSpot;
    spots.emplace_back(&orderSpot);
  }

  engine::GameObject* mealTemplate = scene.Instantiate(CB_Meal::TEMPLATE, &root.transform(), false);

  // These values have to be in place before Awake runs, which makes the plates from m_orderSpots
  // and fills the pool from m_mealPrefab.
  auto& game = root.AddComponent<CB_ConveyorBelt>();
  game.m_miniGameHudPrefab = ConveyorBeltHud::TEMPLATE;
  game.m_conveyorBeltBalancing = &balancing;
  game.m_nBeltSize = nBeltSize;
  game.m_fDistBetweenPlateAndBubble = Value("BubbleDistance", 200);
  game.m_orderSpots = std::move(spots);
  game.m_belt = &belt;
  if (mealTemplate != nullptr) game.m_mealPrefab = mealTemplate->GetComponent<CB_Meal>();
}

void RegisterConveyorBeltContent(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(CB_ConveyorBelt::TEMPLATE, &CB_ConveyorBelt::Build);
  catalogue.RegisterPrefab(ConveyorBeltHud::TEMPLATE, &ConveyorBeltHud::Build);
  CB_NetworkConfig::RegisterTemplates(catalogue);
  CB_Meal::RegisterTemplates(catalogue);
  CB_OrderView::RegisterTemplates(catalogue);
}

// --- Creation -----------------------------------------------------------------------------------

void CB_ConveyorBelt::Awake() {
  engine::Scene& scene = context().scene();
  engine::GameObject& root = scene.CreateObject("MealRoot");
  m_mealRoot = &root;
  m_mealPool.Init(m_mealPrefab.Get(), MEAL_POOL_SIZE, &root.transform());
  m_orderList.clear();
  m_nGoodPointsWin = ComputeGoodActionPoints(MiniGames::ConveyorBelt);

  const auto battle = BattleContext::instance();
  const CB_Balancing* balancing = m_conveyorBeltBalancing.Get();
  const bool bHasRecords =
      balancing != nullptr && !balancing->m_conveyorBeltDatas.empty() && !balancing->m_cbBootDatas.empty();
  if (!bHasRecords) {
    // Without records there is no level to play: nobody reports ready and the wait drops the link.
    engine::LogError("CB_ConveyorBelt: no conveyor belt records, the round cannot start");
  } else {
    // This device's own level picks the record. On a device that joins a host, RecoverGameData
    // later replaces it with the host's.
    m_nMiniGameDataSelected =
        MiniGameBalancingData::GetDataId(balancing->m_conveyorBeltDatas, PlayerData::instance()->levelInfos().nLevel());
    m_conveyorBeltData = balancing->m_conveyorBeltDatas[m_nMiniGameDataSelected];
    const int nBot = MiniGameBootData::GetDataId(balancing->m_cbBootDatas, battle->botDifficulty());
    m_currentBoot = balancing->m_cbBootDatas[static_cast<std::size_t>(nBot)];
  }
  m_fBootNextActionTimer = -1;
  m_currentBoot.ComputeGoodActionPointWin(MiniGames::ConveyorBelt);

  // One mask bit per spot allows 32 at most; shifting a 32-bit value by 32 or more is undefined.
  const std::size_t nSpots = std::min<std::size_t>(m_orderSpots.size(), MAX_ORDER_SPOTS);
  m_orderViews.assign(nSpots, {});
  for (std::size_t i = 0; i < nSpots; ++i) {
    CB_OrderSpot* spot = m_orderSpots[i].Get();
    if (spot == nullptr) continue;
    engine::GameObject* plateObject = scene.Instantiate(m_orderViewPrefab, &spot->transform());
    engine::GameObject* bubbleObject = scene.Instantiate(m_orderBubblePrefab, &spot->transform());
    CB_OrderView* plate = plateObject != nullptr ? plateObject->GetComponent<CB_OrderView>() : nullptr;
    CB_OrderBubble* bubble = bubbleObject != nullptr ? bubbleObject->GetComponent<CB_OrderBubble>() : nullptr;
    if (plate == nullptr || bubble == nullptr) {
      engine::LogError("CB_ConveyorBelt: spot " + std::to_string(i) + " has no plate or no bubble");
      continue;
    }
    const float d = m_fDistBetweenPlateAndBubble;
    bubble->transform().SetLocalPosition({0, spot->m_bIsBubbleUp ? d : -d, -10});
    bubble->SetTips(!spot->m_bIsBubbleUp, spot->m_bIsBubbleLeft);
    plate->bubble(bubble);
    plate->SetSlotId(static_cast<int>(i), spot->m_bIsLeftSpot);
    // The plate answers in two parts: the result scores the meal and releases the order, the end
    // callback frees the spot for the next one. Until then the spot stays taken.
    plate->onEndMealGiven(Bound(*this, [](CB_ConveyorBelt& g, int n) { g.OnOrderFinish(n); }));
    plate->onMealResult(Bound(*this, [](CB_ConveyorBelt& g, bool b, int n) { g.TellValidMeal(b, n); }));
    plate->SetActive(false);
    m_orderViews[i] = plate;
  }
  m_xPlotUsedMask = 0;

  if (bHasRecords) {
    // A device that gets an object here sets it up itself and is ready at once. One that gets none
    // waits for the configuration to appear in the scene, and reports ready only from
    // RecoverGameData.
    if (engine::GameObject* object = battle->SpawnElement(m_networkConfigPrefab)) {
      m_networkConfig = object->GetComponent<CB_NetworkConfig>();
      if (m_networkConfig) {
        m_networkConfig->Init(m_nMiniGameDataSelected, m_conveyorBeltData);
        SetupNetworkConfigDelegate();
        ReportMiniGameReady();
      } else {
        engine::LogError("CB_ConveyorBelt: " + m_networkConfigPrefab + " carries no configuration");
      }
    } else {
      StartRoutine(FindNetworkConfigRoutine());
    }
  }
  m_conveyorBeltStats = std::vector<int>(2, 0);
}

engine::Routine CB_ConveyorBelt::FindNetworkConfigRoutine() {
  while (!m_networkConfig) {
    m_networkConfig = context().scene().FindObjectOfType<CB_NetworkConfig>();
    if (!m_networkConfig) co_await engine::NextFrame{};
  }
  // The callbacks go in before the request is sent, so that the host's answer finds them set.
  SetupNetworkConfigDelegate();
  if (MV_NetworkPlayer* local = BattleContext::instance()->GetPlayer(0))
    local->AskServerToRefresh(static_cast<std::uint8_t>(CB_NetworkConfig::RefreshAsk::recoverGameData));
}

void CB_ConveyorBelt::SetupNetworkConfigDelegate() {
  CB_NetworkConfig* config = m_networkConfig.Get();
  if (config == nullptr) return;
  config->onConveyorSpeedChange(Bound(*this, [](CB_ConveyorBelt& g, float f) { g.SetConveyorSpeed(f); }));
  config->recoverGameData(Bound(*this, [](CB_ConveyorBelt& g, int n) { return g.RecoverGameData(n); }));
}

// Answers the configuration with the host's record, looked up in this device's own table. With 3
// records the indices 0 to 2 pass; 3 or -1 is logged and gives nothing, and ready is then not
// reported from here.
std::optional<CB_ConveyorBeltTypes::ConveyorBeltData> CB_ConveyorBelt::RecoverGameData(int nDataId) {
  const CB_Balancing* balancing = m_conveyorBeltBalancing.Get();
  if (balancing == nullptr || nDataId < 0 ||
      static_cast<std::size_t>(nDataId) >= balancing->m_conveyorBeltDatas.size()) {
    engine::LogError("CB_ConveyorBelt: no record " + std::to_string(nDataId) + " for the host's level");
    return std::nullopt;
  }
  ReportMiniGameReady();
  // The round is timed with the host's record too, so that both devices end it together whatever
  // their own levels chose.
  m_conveyorBeltData = balancing->m_conveyorBeltDatas[static_cast<std::size_t>(nDataId)];
  return m_conveyorBeltData;
}

void CB_ConveyorBelt::ServerRefreshAsk(int nAskId) {
  if (CB_NetworkConfig* config = m_networkConfig.Get())
    config->ServerRefreshAsk(static_cast<CB_NetworkConfig::RefreshAsk>(nAskId));
}

// --- Lifecycle ----------------------------------------------------------------------------------

void CB_ConveyorBelt::Init() {
  MiniGame::Init();
  m_hud = HudManager::instance()->GetHud<ConveyorBeltHud>(GameHudType::miniGame);
  if (m_hud) m_hud->UpdateTime(-1);
  CB_NetworkConfig* config = m_networkConfig.Get();
  // A configuration that was initialised before this point is applied now: its refill is set from
  // its stored seed and the belt takes its current speed. Otherwise the speed arrives through the
  // callback.
  if (config != nullptr && config->bIsInitialized()) {
    config->SetGameRefillWithSeed(config->nMealInitSeed());
    SetConveyorSpeed(config->GetCurrentSpeed());
  }
}

void CB_ConveyorBelt::InitWarmUp() {
  if (CB_NetworkConfig* config = m_networkConfig.Get())
    config->fGameStartTime(static_cast<float>(context().time().time()));
}

// Meals and orders already come during the warm-up, so the belt is in use when play starts;
// CanMoveMeal keeps the meals from being grabbed until then.
void CB_ConveyorBelt::UpdateWarmUp() {
  CheckSpawn();
  CheckOrder();
}

bool CB_ConveyorBelt::UpdateGamePlay() {
  CheckSpawn();
  CheckOrder();
  // Whole elapsed seconds are subtracted, so with a gameTime of 60 the display shows 1 at 59.9 s
  // and 0 from 60 s; only at 61 s does the result fall to -1 and end the round.
  const int nLeft = m_conveyorBeltData.gameTime - static_cast<int>(context().time().time() - m_fStartTimer);
  if (nLeft < 0) return false;
  if (m_hud) m_hud->UpdateTime(nLeft);
  return true;
}

void CB_ConveyorBelt::Clean() {
  m_mealPool.Destroy();
  if (engine::GameObject* root = m_mealRoot.Get()) root->scene().Destroy(*root);
  m_mealRoot.Reset();
  if (CB_NetworkConfig* config = m_networkConfig.Get()) context().scene().Destroy(config->gameObject());
  m_networkConfig.Reset();
  MiniGame::Clean();
}

std::optional<MiniGame::StatsDic> CB_ConveyorBelt::ComputeStatsDic() {
  return StatsDic{{0, m_conveyorBeltStats.at(0)}, {1, m_conveyorBeltStats.at(1)}};
}

// --- Meals and orders ---------------------------------------------------------------------------

void CB_ConveyorBelt::CheckSpawn() {
  CB_NetworkConfig* config = m_networkConfig.Get();
  if (config == nullptr) return;
  // Loops because several meals can fall due within one long frame; each call hands over one until
  // none is left.
  while (std::optional<ConveyorBeltSpawn> spawn = config->CheckIfMealToSpawn())
    SpawnMeal(spawn->fSpawnerRatioPos, spawn->nItemId, spawn->nColorId);
}

void CB_ConveyorBelt::SpawnMeal(float fSpawnerRatioPos, int nItemId, int nColorId) {
  const CB_NetworkConfig* config = m_networkConfig.Get();
  // The ratio is centred on the belt: at width 380, 0 gives -190, 0.25 gives -95 and 1 gives 190.
  const engine::Vector3 vLocal{(fSpawnerRatioPos - 0.5f) * static_cast<float>(m_nBeltSize), fMEAL_START_Y, -100};
  CB_Meal* meal = m_mealPool.GetInstance(vLocal, &transform());
  if (meal == nullptr) return;
  const bool bUseColor = config == nullptr || config->HasColorInGame();
  // The shown picture goes through the configuration's reordering, while nItemId stays the id that
  // orders are matched on. CheckOrder uses the same table, so equal ids show equal pictures. An id
  // outside the table is passed on as it is.
  const int nShown = config != nullptr && nItemId >= 0 && nItemId < DISH_COUNT
                         ? config->reorderEltId()[static_cast<std::size_t>(nItemId)]
                         : nItemId;
  // Speed, play state and belt bounds are asked for through callbacks and not copied, so that a
  // speed change or the end of play reaches meals already on the belt.
  meal->Setup(nItemId, nColorId, Bound(*this, [](CB_ConveyorBelt& g) { return g.GetBeltSpeed(); }),
              Bound(*this, [](CB_ConveyorBelt& g, CB_Meal& m) { g.DeleteMeal(m); }),
              Bound(*this, [](CB_ConveyorBelt& g) { return g.CanMoveMeal(); }),
              Bound(*this, [](CB_ConveyorBelt& g, engine::Vector3 v) { return g.IsMealOnTheBelt(v); }), bUseColor,
              nShown);
}

void CB_ConveyorBelt::CheckOrder() {
  CB_NetworkConfig* config = m_networkConfig.Get();
  if (config == nullptr) return;
  // A free spot is required before the configuration is asked, so that no order is drawn without a
  // spot to show it.
  while (ComputeFreeSpotCount() > 0) {
    const std::optional<OrderSpawn> spawn = config->CheckIfOrderToSpawn();
    if (!spawn) return;
    const int nSpot = GetSpotId();
    if (nSpot == -1) return;
    const int nShown = spawn->nItemId >= 0 && spawn->nItemId < DISH_COUNT
                           ? config->reorderEltId()[static_cast<std::size_t>(spawn->nItemId)]
                           : spawn->nItemId;
    const CB_Order order(spawn->nItemId, spawn->nColorId, spawn->bIsElement, nShown);
    if (CB_OrderView* plate = m_orderViews[static_cast<std::size_t>(nSpot)].Get()) plate->SetOrder(order);
    m_orderList.push_back(order);
  }
}

int CB_ConveyorBelt::ComputeFreeSpotCount() const {
  int nFree = 0;
  for (std::size_t i = 0; i < m_orderViews.size(); ++i)
    if ((m_xPlotUsedMask & (1u << i)) == 0) ++nFree;
  return nFree;
}

// Picks a free spot and marks it taken in the same step. The search starts at a random index and
// wraps round: with 6 spots, a start at 4 and spots 4 and 5 taken, it tries 4, 5 and 0 and returns
// 0. It gives -1 when there are no spots or none is free.
int CB_ConveyorBelt::GetSpotId() {
  const int nCount = static_cast<int>(m_orderViews.size());
  if (nCount == 0) return -1;
  const int nStart = context().random().Range(0, nCount);
  for (int i = 0; i < nCount; ++i) {
    const int s = (nStart + i) % nCount;
    if ((m_xPlotUsedMask & (1u << s)) == 0) {
      m_xPlotUsedMask |= 1u << s;
      return s;
    }
  }
  return -1;
}

void CB_ConveyorBelt::OnOrderFinish(int nSpotId) {
  if (nSpotId >= 0 && nSpotId < MAX_ORDER_SPOTS) m_xPlotUsedMask &= ~(1u << nSpotId);
}

// Scores one delivered meal, good or bad, then hands the plate's order back to the configuration
// in both cases. The order is read from the plate itself, so the plate must still hold it while it
// reports. An unknown spot id still scores, with the score shown at the origin and no order
// released.
void CB_ConveyorBelt::TellValidMeal(bool bValid, int nSpotId) {
  const auto battle = BattleContext::instance();
  HudManager& hud = *HudManager::instance();
  const CB_OrderView* plate = nSpotId >= 0 && static_cast<std::size_t>(nSpotId) < m_orderViews.size()
                                  ? m_orderViews[static_cast<std::size_t>(nSpotId)].Get()
                                  : nullptr;
  const engine::Vector3 vSpot = nSpotId >= 0 && static_cast<std::size_t>(nSpotId) < m_orderSpots.size() &&
                                        m_orderSpots[static_cast<std::size_t>(nSpotId)]
                                    ? m_orderSpots[static_cast<std::size_t>(nSpotId)]->transform().position()
                                    : engine::Vector3{};
  if (bValid) {
    battle->AddPoint(m_nGoodPointsWin, 0);
    hud.SpawnWinScore(vSpot, m_nGoodPointsWin, "", "");
    ++m_conveyorBeltStats[0];
  } else {
    battle->AddPoint(-m_nBadPointsLost, 0);
    hud.SpawnLoseScore(vSpot, -m_nBadPointsLost);
    ++m_conveyorBeltStats[1];
  }
  if (CB_NetworkConfig* config = m_networkConfig.Get(); config != nullptr && plate != nullptr) {
    const CB_Order& order = plate->GetOrder();
    config->ReleaseOrder(order.eltId(), order.colorId(), order.isElt());
  }
}

// Only x counts, and the edge belongs to the belt: at width 380, 190 is on it and 190.5 is off.
bool CB_ConveyorBelt::IsMealOnTheBelt(engine::Vector3 vPos) const {
  return std::fabs(vPos.x) - static_cast<float>(m_nBeltSize) * 0.5f <= 0;
}

void CB_ConveyorBelt::DeleteMeal(CB_Meal& meal) { m_mealPool.PoolObject(&meal); }

void CB_ConveyorBelt::SetConveyorSpeed(float fSpeed) {
  if (CB_Belt* belt = m_belt.Get()) belt->SetSpeed(fSpeed);
  m_fConveyorSpeed = fSpeed;
}

// --- Bot ----------------------------------------------------------------------------------------

void CB_ConveyorBelt::UpdatePlayerBoot(MV_NetworkPlayer& player) {
  if (m_miniGameState != MiniGameState::playing) return;
  const double fNow = context().time().time();
  // Acts at most once per call, and the next delay counts from now, so time lost to a slow frame
  // is not made up.
  if (!(fNow > m_fBootNextActionTimer)) return;
  const auto p = static_cast<float>((fNow - m_fStartTimer) / m_conveyorBeltData.gameTime);
  // The bot's first call only schedules its first action; it plays no meals, only these draws.
  if (m_fBootNextActionTimer != -1) {
    // A curve value of 0.8 makes a draw up to 80 a good action; a higher draw costs the bot the
    // same points as a bad meal costs the player.
    const int r = context().random().Range(0, 100);
    if (r <= static_cast<int>(m_currentBoot.goodClickPercent.Evaluate(p) * 100))
      player.AddLocalCurrentScore(m_currentBoot.m_nGoodActionPointWin);
    else
      player.AddLocalCurrentScore(-m_nBadPointsLost);
  }
  // The rate is turned into a delay: 2 actions a second wait 0.5 s. It has to be above 0 for the
  // division.
  m_fBootNextActionTimer = fNow + 1.0 / m_currentBoot.clickBySecond.Evaluate(p);
}
