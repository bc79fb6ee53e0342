/*
 * Runs a picking round: it chooses the records, sets up the shared schedule, drops its items from
 * a pool, judges presses on the lanes and scores the player and the bot. On the device that spawns
 * the configuration, Awake builds the schedule and reports ready; elsewhere a routine waits for
 * the configuration, asks the host for its record, and RecoverGameData reports ready when the
 * answer comes. InitWarmUp starts the schedule's clock, and CheckSpawn drops due items in both
 * warm-up and play. Scores change only while the state is playing. Items and baskets come back to
 * their pools through callbacks.
 */
#include "minigames/picking/PK_Picking.h"

#include <array>
#include <cmath>
#include <string>
#include <type_traits>

#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/input/Camera.h"
#include "engine/sound/SoundSystem.h"
#include "flow/SceneData.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "minigames/framework/MiniGameData.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using itemType = PK_ItemType;

float Value(std::string_view sId, float fDefault) { return SceneData::Of(PK_Item::SCENE_DATA).Float(sId, fDefault); }

// A callback that reaches the controller only while it exists.
template <class F>
auto Bound(PK_Picking& game, F call) {
  // Holds a checked reference instead of a raw pointer, since items, HUD and configuration can
  // outlive the controller. Once it is gone the call returns a default value: false for a press,
  // no record for a request, and 0 for the speed multiplier, which stops the item where it is.
  return [self = engine::Ref<PK_Picking>(game), call](auto&&... args) {
    using Result = std::invoke_result_t<F, PK_Picking&, decltype(args)...>;
    if (PK_Picking* alive = self.Get()) return call(*alive, std::forward<decltype(args)>(args)...);
    return Result();
  };
}

// Fall speed ratios by kind: the fast ones fall quicker, the second half of a double-touch item
// flies up quickly and falls at its first half's speed.
constexpr std::array<float, qvEnumValueList<PK_ItemType>.size()> kSpeedRatio = {1.0f, 1.5f, 0.9f, 1.1f, 1.8f};

}  // namespace

// --- Templates ----------------------------------------------------------------------------------

void PK_Picking::Build(engine::GameObject& root) {
  engine::Scene& scene = root.scene();
  auto& balancing = root.AddComponent<PK_Balancing>();
  // A table that does not load leaves the record arrays empty; Awake checks for that.
  balancing.LoadResource();

  // The world's origin at the bottom of the screen: items start above its top and are caught low.
  engine::GameObject& eye = scene.CreateObject("PickingCamera", &root.transform());
  // Half the view's height above the origin, so the camera sees y from 0 to 1920.
  eye.transform().SetPosition({0, 960, -100});
  eye.AddComponent<engine::Camera>().SetOrthographicSize(960);

  // These two serve as the models that the pools copy in Awake.
  engine::GameObject* item = scene.Instantiate(PK_Item::TEMPLATE, &root.transform(), false);
  engine::GameObject* basket = scene.Instantiate(PK_Basket::TEMPLATE, &root.transform(), false);

  auto& game = root.AddComponent<PK_Picking>();
  game.m_miniGameHudPrefab = PickingHud::TEMPLATE;
  game.m_sMusicAmbName = "event:/Picking/Ambience";
  game.m_pickingBalancing = &balancing;
  std::size_t nKind = 0;
  for (itemType type : qvEnumValueList<itemType>) {
    // The scene data can override each ratio under an id such as "Speed.bad". nKind counts along
    // with the enum list, so kSpeedRatio must keep the same order.
    game.m_itemSpeedRatio[type] = Value("Speed." + std::string(qvEnumName(type)), kSpeedRatio[nKind++]);
    if (PK_PickingTypes::IsGood(type)) {
      game.m_itemsSound[type] = "event:/Picking/Catch";
      game.m_itemsSoundPerfect[type] = "event:/Picking/Perfect";
    } else {
      // No perfect sound for a bad item; IsItemPick falls back to the ordinary one when the entry
      // is empty.
      game.m_itemsSound[type] = "event:/Picking/CatchBad";
    }
  }
  if (item != nullptr) game.m_itemPrefab = item->GetComponent<PK_Item>();
  if (basket != nullptr) game.m_basketPrefab = basket->GetComponent<PK_Basket>();
}

// The round creates its objects by these template names, so they must be registered before a round
// is built.
void RegisterPickingContent(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(PK_Picking::TEMPLATE, &PK_Picking::Build);
  catalogue.RegisterPrefab(PickingHud::TEMPLATE, &PickingHud::Build);
  catalogue.RegisterPrefab(PickingSlotHud::TEMPLATE, &PickingSlotHud::Build);
  PK_NetworkConfig::RegisterTemplates(catalogue);
  PK_Item::RegisterTemplates(catalogue);
  PK_Basket::RegisterTemplates(catalogue);
}

// --- Creation -----------------------------------------------------------------------------------

void PK_Picking::Awake() {
  // Pooled objects get roots of their own in the scene, which Clean has to destroy explicitly.
  engine::Scene& scene = context().scene();
  engine::GameObject& itemRoot = scene.CreateObject("ItemRoot");
  m_itemRoot = &itemRoot;
  m_itemPool.Init(m_itemPrefab.Get(), ITEM_POOL_SIZE, &itemRoot.transform());
  engine::GameObject& basketRoot = scene.CreateObject("BasketRoot");
  m_basketRoot = &basketRoot;
  m_basketPool.Init(m_basketPrefab.Get(), BASKET_POOL_SIZE, &basketRoot.transform());

  const auto battle = BattleContext::instance();
  const PK_Balancing* balancing = m_pickingBalancing.Get();
  // Both tables are needed, because an index into an empty one would read out of bounds below.
  const bool bHasRecords = balancing != nullptr && !balancing->m_datas.empty() && !balancing->m_bootDatas.empty();
  if (!bHasRecords) {
    // Without records there is no level to play: nobody reports ready and the wait drops the link.
    engine::LogError("PK_Picking: no picking records, the round cannot start");
  } else {
    // Chosen by the local player's level. On a client this is provisional: RecoverGameData
    // replaces it with the host's record, so both sides play the same one.
    m_nMiniGameDataSelected =
        MiniGameBalancingData::GetDataId(balancing->m_datas, PlayerData::instance()->levelInfos().nLevel());
    m_pickingData = balancing->m_datas[m_nMiniGameDataSelected];
    const int nBot = MiniGameBootData::GetDataId(balancing->m_bootDatas, battle->botDifficulty());
    m_currentBoot = balancing->m_bootDatas[static_cast<std::size_t>(nBot)];
  }
  // Comes after the copy from the table, because the points are worked out inside m_currentBoot
  // and the copy would overwrite them.
  m_currentBoot.ComputeGoodActionPointWin(MiniGames::Picking);
  m_nGoodPickingPointsWin = ComputeGoodActionPoints(MiniGames::Picking);
  m_fBootNextActionTimer = 0;

  if (bHasRecords) {
    // Getting an object back means that this device owns the schedule; otherwise the routine below
    // looks for the copy that arrives over the network.
    if (engine::GameObject* object = battle->SpawnElement(m_networkConfigPrefab)) {
      m_networkConfig = object->GetComponent<PK_NetworkConfig>();
      if (PK_NetworkConfig* config = m_networkConfig.Get()) {
        // The record and speed ratios have to be set before the schedule is built, which refuses
        // to run without them. Ready is reported last, when lanes and items are known.
        SetupNetworkConfigDelegate();
        config->m_nGameDataId = m_nMiniGameDataSelected;
        config->gameData(m_pickingData);
        config->m_itemSpeedRatio = m_itemSpeedRatio;
        // Drawn from the ordinary generator and kept in the configuration, which sends it to a
        // client that asks for the game data.
        config->m_nInitSeed = static_cast<std::uint32_t>(context().random().Range(1, 2147483647));
        config->InitGameItemFallDataWithSeed(config->m_nInitSeed);
        m_nTotalLane = config->ComputeLaneCount();
        ReportMiniGameReady();
      } else {
        engine::LogError("PK_Picking: " + m_networkConfigPrefab + " carries no configuration");
      }
    } else {
      StartRoutine(FindNetworkConfigRoutine());
    }
  }
  // Index 0 counts scoring events and index 1 losing ones; see AddPoint.
  m_pickingStats = std::vector<int>(2, 0);
}

// Looks once a frame until the configuration has arrived. The ratios and the callback are set
// before the request goes out, because the answer builds the schedule at once and needs both.
engine::Routine PK_Picking::FindNetworkConfigRoutine() {
  while (!m_networkConfig) {
    m_networkConfig = context().scene().FindObjectOfType<PK_NetworkConfig>();
    if (!m_networkConfig) co_await engine::NextFrame{};
  }
  m_networkConfig->m_itemSpeedRatio = m_itemSpeedRatio;
  SetupNetworkConfigDelegate();
  if (MV_NetworkPlayer* local = BattleContext::instance()->GetPlayer(0))
    local->AskServerToRefresh(static_cast<std::uint8_t>(PK_NetworkConfig::RefreshAsk::recoverGameData));
}

// Needed on both paths, but RpcRecoverGameData uses the callback only on a device that is not the
// server.
void PK_Picking::SetupNetworkConfigDelegate() {
  if (PK_NetworkConfig* config = m_networkConfig.Get())
    config->recoverGameData(Bound(*this, [](PK_Picking& g, int n) { return g.RecoverGameData(n); }));
}

// Runs inside the configuration's handling of the host's answer, which builds the schedule right
// after this returns. The index comes from another device, so it is checked against this device's
// table. If it does not fit, ready is not reported from here.
std::optional<PK_PickingTypes::PickingData> PK_Picking::RecoverGameData(int nDataId) {
  const PK_Balancing* balancing = m_pickingBalancing.Get();
  if (balancing == nullptr || nDataId < 0 || static_cast<std::size_t>(nDataId) >= balancing->m_datas.size()) {
    engine::LogError("PK_Picking: no record " + std::to_string(nDataId) + " for the host's level");
    return std::nullopt;
  }
  // The client plays, and times the round with, the host's record.
  m_pickingData = balancing->m_datas[static_cast<std::size_t>(nDataId)];
  if (PK_NetworkConfig* config = m_networkConfig.Get()) {
    config->gameData(m_pickingData);
    m_nTotalLane = config->ComputeLaneCount();
  }
  // The answer may arrive before Init has fetched the HUD. Init does the same setup when the
  // record is already there, so either order works.
  if (PickingHud* hud = m_hud.Get())
    hud->Setup(m_nTotalLane, Bound(*this, [](PK_Picking& g, int n) { return g.OnSlotPress(n); }),
               Bound(*this, [](PK_Picking& g) { return g.CanPlayItem(); }));
  ReportMiniGameReady();
  return m_pickingData;
}

// The id arrives as a plain number and is checked against the enum before the cast; an undefined
// one is ignored.
void PK_Picking::ServerRefreshAsk(int nAskId) {
  if (PK_NetworkConfig* config = m_networkConfig.Get())
    if (qvEnumIsDefined<PK_NetworkConfig::RefreshAsk>(nAskId))
      config->ServerRefreshAsk(static_cast<PK_NetworkConfig::RefreshAsk>(nAskId));
}

// --- Lifecycle ----------------------------------------------------------------------------------

void PK_Picking::Init() {
  MiniGame::Init();
  m_hud = HudManager::instance()->GetHud<PickingHud>(GameHudType::miniGame);
  PickingHud* hud = m_hud.Get();
  if (hud == nullptr) return;
  hud->UpdateTime(-1);
  // Without a record the number of lanes is not known yet, and RecoverGameData sets up the HUD
  // later.
  if (PK_NetworkConfig* config = m_networkConfig.Get())
    if (config->bIsInitialized())
      hud->Setup(m_nTotalLane, Bound(*this, [](PK_Picking& g, int n) { return g.OnSlotPress(n); }),
                 Bound(*this, [](PK_Picking& g) { return g.CanPlayItem(); }));
}

// Spawn times count from this moment. Without it the wait since the configuration was created
// would count too, and CheckSpawn would drop all overdue items in one frame.
void PK_Picking::InitWarmUp() {
  if (PK_NetworkConfig* config = m_networkConfig.Get())
    config->fGameStartTime(static_cast<float>(context().time().time()));
}

// Items already fall during the countdown, at the speed given by GetMoveMultiplier, so that some
// are on their way when play begins.
void PK_Picking::UpdateWarmUp() { CheckSpawn(); }

void PK_Picking::StartGame() { MiniGame::StartGame(); }

// Elapsed time is cut to whole seconds and the round ends below zero, so the display holds 0 for a
// full second. With a play time of 60, 60.5 s still shows 0 and goes on, and 61 s ends the round.
bool PK_Picking::UpdateGamePlay() {
  CheckSpawn();
  const int nLeft = m_pickingData.gameTime - static_cast<int>(context().time().time() - m_fStartTimer);
  if (nLeft < 0) return false;
  if (PickingHud* hud = m_hud.Get()) hud->UpdateTime(nLeft);
  return true;
}

// The pools go before the roots that hold their objects, and the references are reset so that
// later calls find nothing to use. The base class cleans up last.
void PK_Picking::Clean() {
  m_itemPool.Destroy();
  if (engine::GameObject* root = m_itemRoot.Get()) root->scene().Destroy(*root);
  m_itemRoot.Reset();
  m_basketPool.Destroy();
  if (engine::GameObject* root = m_basketRoot.Get()) root->scene().Destroy(*root);
  m_basketRoot.Reset();
  if (PK_NetworkConfig* config = m_networkConfig.Get()) context().scene().Destroy(config->gameObject());
  m_networkConfig.Reset();
  MiniGame::Clean();
}

// Uses the same indexes as m_pickingStats: 0 for gains, 1 for losses.
std::optional<MiniGame::StatsDic> PK_Picking::ComputeStatsDic() {
  return StatsDic{{0, m_pickingStats.at(0)}, {1, m_pickingStats.at(1)}};
}

// --- Play ---------------------------------------------------------------------------------------

void PK_Picking::CheckSpawn() {
  // A loop, because a long frame can make several items due at once.
  PK_NetworkConfig* config = m_networkConfig.Get();
  if (config == nullptr) return;
  while (std::optional<PK_NetworkConfig::ItemSpawnInfo> info = config->CheckIfItemToSpawn())
    SpawnItem(info->nLineId, info->nLineId2, info->itemType);
}

// Returns null when the pool has no instance to give. The speed uses the same product of reference
// speed and ratio as the schedule; if the two differed, items would miss their computed dates. The
// end height is the lower edge of the pick window, so an item falls out as soon as it can no
// longer be caught.
PK_Item* PK_Picking::SpawnItem(int nLaneId, int nReboundLaneId, PK_ItemType type) {
  engine::GameObject* root = m_itemRoot.Get();
  const engine::Vector3 vStart{ComputeItemXFromLaneId(nLaneId, m_nTotalLane), fITEM_START_Y, 0};
  PK_Item* item = m_itemPool.GetInstance(vStart, root != nullptr ? &root->transform() : nullptr);
  if (item == nullptr) return nullptr;
  item->Setup(type, m_pickingData.referenceSpeed * m_itemSpeedRatio[type], fPICKZONEY - m_pickingData.fTolerance,
              Bound(*this, [](PK_Picking& g, PK_Item& i) { g.DeleteItem(i); }),
              Bound(*this, [](PK_Picking& g, PK_Item& i) { g.OnItemFallout(i); }), nLaneId, nReboundLaneId,
              Bound(*this, [](PK_Picking& g) { return g.GetMoveMultiplier(); }));
  return item;
}

// Each item asks for this every frame, so items in mid-fall change to full speed in the frame in
// which the countdown ends.
float PK_Picking::GetMoveMultiplier() const {
  const PK_NetworkConfig* config = m_networkConfig.Get();
  return m_miniGameState == MiniGameState::countdown && config != nullptr ? config->fWarmUpSpeedMultiplier() : 1.0f;
}

void PK_Picking::DeleteItem(PK_Item& item) { m_itemPool.PoolObject(&item); }

void PK_Picking::DeleteBasket(PK_Basket& basket) { m_basketPool.PoolObject(&basket); }

// Given to the HUD as its test for presses; OnSlotPress does not check the state itself.
bool PK_Picking::CanPlayItem() const { return m_miniGameState == MiniGameState::playing; }

// Outside play the item goes straight back to the pool, with no score and no end animation.
void PK_Picking::OnItemFallout(PK_Item& item) {
  if (m_miniGameState != MiniGameState::playing) {
    DeleteItem(item);
    return;
  }
  const bool bBad = !IsGood(item.itemType());
  // A good item let fall costs; a bad one let fall scores like a good catch.
  AddPoint(bBad, item.transform().localPosition(), false);
  item.PlayEndAnim(bBad);
}

// Items that are already ending are skipped, so one item cannot be scored by two presses. The
// first good catch ends the walk. A caught bad item makes IsItemPick return false, so the walk
// goes on and the press can still catch a good item in the same lane.
bool PK_Picking::OnSlotPress(int nLaneId) {
  // By index: a catch may take a new item from the pool, which grows the list walked.
  const auto& used = m_itemPool.UsedInstanceArray();
  for (std::size_t i = 0; i < used.size(); ++i) {
    PK_Item* item = used[i].Get();
    if (item == nullptr || item->bEnding() || item->nLaneId() != nLaneId) continue;
    if (IsItemPick(*item)) return true;
  }
  return false;
}

// Scores the item if it is inside the window and starts everything that follows a catch. With a
// tolerance of 100 and a perfect tolerance of 30, a distance of 20 is perfect, 60 is an ordinary
// catch and exactly 100 is none. The result says whether a good item was caught, not whether
// anything was.
bool PK_Picking::IsItemPick(PK_Item& item) {
  const engine::Vector3 vPos = item.transform().localPosition();
  const float d = std::fabs(vPos.y - fPICKZONEY);
  if (!(d < m_pickingData.fTolerance)) return false;
  const bool bPerfect = d < m_pickingData.fPerfectTolerance;
  const bool bGood = IsGood(item.itemType());
  AddPoint(bGood, vPos, bPerfect);

  // A second lane of -1 means that none was free when the schedule was built; the item then counts
  // as a single catch.
  if (item.itemType() == itemType::doubleTouch && item.nReboundLineId() >= 0) {
    const float fSpeed = item.fSpeed();
    // The new item starts with the ratio of its own kind, so its fall speed is replaced by the
    // first half's. With a reference speed of 500 and the default ratios it flies up at 900 and
    // then falls at 450, as the schedule assumed when it reserved the lane.
    if (PK_Item* second = SpawnItem(item.nReboundLineId(), -1, itemType::doubleTouchOther)) {
      second->fSpeed(fSpeed);
      // SpawnItem puts the item at the top of its lane. It has to be moved to the catch point
      // before the routine starts, because the routine takes its start from the current position.
      second->transform().SetLocalPosition(vPos);
      second->StartRoutine(
          second->PlayReboundRoutine(ComputeItemXFromLaneId(item.nReboundLineId(), m_nTotalLane),
                                     m_pickingData.referenceSpeed * m_itemSpeedRatio[itemType::doubleTouchOther]));
    }
    item.RemoveSecondSprite();
  }

  engine::GameObject* basketRoot = m_basketRoot.Get();
  if (PK_Basket* basket = m_basketPool.GetInstance(basketRoot != nullptr ? &basketRoot->transform() : nullptr)) {
    basket->onDeleteAction(Bound(*this, [](PK_Picking& g, PK_Basket& b) { g.DeleteBasket(b); }));
    basket->PlayAnim(vPos);
  }
  // True for a bad item as well: being caught decides the animation, while the kind has decided
  // the score above.
  item.PlayEndAnim(true);

  const std::string& sPerfect = m_itemsSoundPerfect[item.itemType()];
  const std::string& sSound = bPerfect && !sPerfect.empty() ? sPerfect : m_itemsSound[item.itemType()];
  if (!sSound.empty()) engine::CurrentSoundSystem().PlayOneShot(sSound);
  return bGood;
}

// bGood is the outcome, so a bad item that was let fall comes in as true. With 10 points a catch,
// a perfect one gives 20; a loss is the same whether perfect or not. The statistics count events,
// not points.
void PK_Picking::AddPoint(bool bGood, engine::Vector3 vPos, bool bPerfect) {
  const auto battle = BattleContext::instance();
  HudManager& hud = *HudManager::instance();
  if (bGood) {
    const int n = bPerfect ? 2 * m_nGoodPickingPointsWin : m_nGoodPickingPointsWin;
    battle->AddPoint(n, 0);
    const std::string sPrefix =
        bPerfect ? qvLanguageManager::instance()->GetString("str_miniGamePerfect") + "\n" : std::string();
    hud.SpawnWinScore(vPos, n, sPrefix, "");
    ++m_pickingStats[0];
    return;
  }
  battle->AddPoint(-m_nBadPickingPointsLost, 0);
  hud.SpawnLoseScore(vPos, -m_nBadPickingPointsLost);
  ++m_pickingStats[1];
}

// --- Bot ----------------------------------------------------------------------------------------

void PK_Picking::UpdatePlayerBoot(MV_NetworkPlayer& player) {
  // Plays the bot in one of two ways: random clicks paced by a timer, or a plan drawn once from
  // the schedule and carried out as its dates pass.
  PK_NetworkConfig* config = m_networkConfig.Get();
  // Drawn before the state check on purpose: the plan covers only items still in the queue, so
  // waiting for play to begin would lose those dropped in the warm-up.
  if (!m_botItemInfoList && config != nullptr && m_currentBoot.bUseNewBehavior)
    m_botItemInfoList = config->ComputeItemBotInfo(m_currentBoot.goodItemChance, m_currentBoot.badItemChance,
                                                   m_currentBoot.perfectChance);
  if (m_miniGameState != MiniGameState::playing || config == nullptr) return;
  const double fNow = context().time().time();

  if (!m_currentBoot.bUseNewBehavior) {
    if (!(fNow > m_fBootNextActionTimer)) return;
    const auto p = static_cast<float>((fNow - m_fStartTimer) / m_pickingData.gameTime);
    // The timer starts at 0, so the bot acts in the first frame of play.
    if (m_fBootNextActionTimer != -1) {
      // With a good-click value of 0.75 the limit is 75: a draw of 75 still gains and 76 loses.
      const int r = context().random().Range(0, 100);
      if (r > static_cast<int>(m_currentBoot.goodClickPercent.Evaluate(p) * 100))
        player.AddLocalCurrentScore(-m_nBadPickingPointsLost);
      else
        player.AddLocalCurrentScore(m_currentBoot.m_nGoodActionPointWin);
    }
    // The curve gives clicks per second at this point of the round, so a value of 2 sets the next
    // action 0.5 s ahead.
    m_fBootNextActionTimer = fNow + 1.0 / m_currentBoot.clickBySecond.Evaluate(p);
    return;
  }

  if (!m_botItemInfoList) return;
  auto& plan = *m_botItemInfoList;
  // The plan's dates count from the start of the warm-up, so the configuration's clock is used
  // here and not m_fStartTimer.
  const auto e = static_cast<float>(fNow - static_cast<double>(config->fGameStartTime()));
  std::size_t nApplied = 0;
  // Relies on the plan being sorted by time: the first entry that is not due ends the loop.
  while (nApplied < plan.size() && plan[nApplied].fIATime < e) {
    switch (plan[nApplied].botAction) {
      // Counts double, as a perfect catch does for the player in AddPoint.
      case PK_NetworkConfig::BotAction::perfect:
        player.AddLocalCurrentScore(2 * m_currentBoot.m_nGoodActionPointWin);
        break;
      case PK_NetworkConfig::BotAction::good:
        player.AddLocalCurrentScore(m_currentBoot.m_nGoodActionPointWin);
        break;
      case PK_NetworkConfig::BotAction::bad:
        player.AddLocalCurrentScore(-m_nBadPickingPointsLost);
        break;
    }
    ++nApplied;
  }
  // Removes what was applied so that it cannot score again. An emptied plan still counts as drawn,
  // so no new one is made.
  plan.erase(plan.begin(), plan.begin() + static_cast<std::ptrdiff_t>(nApplied));
}
