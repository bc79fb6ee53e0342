/*
 * Turns small seeds into the round's orders and meal schedule, so that devices exchange numbers
 * instead of whole queues. Init on the host, or RpcRecoverGameData on a client, stores the record
 * first and then expands the seeds, because the generators do nothing without phases. After that
 * the two CheckIf methods take entries from the queues, and a queue running low leads to a
 * request. Update answers the pending requests on the host by drawing a new seed and sending it.
 * The seeded draws go through the shared TwRndHandler, so each generator reseeds it before its
 * first draw.
 */
#include "minigames/conveyorbelt/CB_NetworkConfig.h"

#include <algorithm>
#include <string>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkRegistry.h"
#include "flow/battle/BattleContext.h"
#include "toolkit/TwRndHandler.h"

using engine::net::NetworkCall;
using engine::net::NetworkReader;
using engine::net::NetworkRegistry;
using engine::net::NetworkWriter;

namespace {

void BuildConfigObject(engine::GameObject& root) {
  root.AddComponent<engine::net::NetworkIdentity>();
  root.AddComponent<CB_NetworkConfig>();
}

// Stands in when the record has no phase. The getters return it by reference, so it has to outlive
// their calls.
const CB_NetworkConfig::ConveyorBeltDataSequence kNoSequence{};

}  // namespace

// The receivers: each reads its arguments and gives back the body.
struct ConveyorBeltConfigMessages {
  using C = CB_NetworkConfig;

  static void Register(NetworkRegistry& r) {
    r.RegisterCommand<C>(C::kCmdCmdSetRefill, "CmdSetRefill",
                         [](C& c, NetworkReader&) { return NetworkCall([&c] { c.CmdSetRefill(); }); });
    // The argument is read from the message before the call is built and is captured by value, so
    // the body no longer needs the reader. The component is captured by reference and must still
    // exist when the call runs.
    r.RegisterRpc<C>(C::kRpcRpcSendRefillDataSeed, "RpcSendRefillDataSeed", [](C& c, NetworkReader& in) {
      const std::uint32_t nSeed = in.ReadPackedUInt32();
      return NetworkCall([&c, nSeed] { c.RpcSendRefillDataSeed(nSeed); });
    });
    r.RegisterRpc<C>(C::kRpcRpcSentOrderSeed, "RpcSentOrderSeed", [](C& c, NetworkReader& in) {
      const std::uint32_t nSeed = in.ReadPackedUInt32();
      return NetworkCall([&c, nSeed] { c.RpcSentOrderSeed(nSeed); });
    });
    RegisterRecoverGameData<C>(r, C::kRpcRpcRecoverGameData);
    r.RegisterNetworkedClass("CB_NetworkConfig", 0);
    r.RegisterSpawnablePrefab(C::TEMPLATE);
  }
};

namespace {
const engine::net::NetworkRegistrar s_registrar(&ConveyorBeltConfigMessages::Register);
}  // namespace

void CB_NetworkConfig::RegisterTemplates(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(TEMPLATE, &BuildConfigObject);
}

std::uint32_t CB_NetworkConfig::DrawSubSeed() {
  constexpr std::uint32_t nMin = 1;
  constexpr std::uint32_t nMax = 0xFFFFFFFFu;
  // A draw of 0.5 gives 0.5 * 4294967294 + 1 = 2147483648, already too large for a signed 32-bit
  // number, hence the 64-bit step below.
  const double d = TwRndHandler::Rnd() * static_cast<double>(nMax - nMin) + static_cast<double>(nMin);
  // d lies in [1, 4294967295): exact in 64 bits, and below 2^32 once there.
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(d));
}

// --- Life cycle ---------------------------------------------------------------------------------

void CB_NetworkConfig::Awake() { m_fGameStartTime = static_cast<float>(context().time().time()); }

float CB_NetworkConfig::gameTime() const {
  return static_cast<float>(context().time().time() - static_cast<double>(m_fGameStartTime));
}

void CB_NetworkConfig::Update() {
  if (HasSequences()) {
    const auto& sequences = m_gameData->sequencesArray;
    // Read before GetCurrentSequence, which may advance the id. Afterwards the old phase could no
    // longer be compared with the new one.
    const int nOldId = m_gameDataCurrentSequenceId;
    const ConveyorBeltDataSequence& current = GetCurrentSequence();
    if (m_gameDataCurrentSequenceId != nOldId &&
        current.conveyorSpeed != sequences[static_cast<std::size_t>(nOldId)].conveyorSpeed)
      SetConveyorSpeed(current.conveyorSpeed);
  }
  // CmdSetRefill only raises this flag, so several requests arriving before one Update produce a
  // single batch.
  if (m_bHaveToRefill) {
    // The host queues no meals on this line. They are added when RpcSendRefillDataSeed runs,
    // which, unlike the other two Rpc bodies, has no isServer test.
    if (isServer()) CallRpcSendRefillDataSeed(TwRndHandler::DrawSeed());
    m_bHaveToRefill = false;
  }
  if (m_bHaveToRefillOrder) {
    if (isServer()) {
      m_nOrderInitSeed = TwRndHandler::DrawSeed();
      GenerateOrderWithSeed(m_nOrderInitSeed);
      // The clients append the same batch at the same place of their queues, so the orders stay
      // the same on every device past the first batch.
      CallRpcSentOrderSeed(m_nOrderInitSeed);
    }
    m_bHaveToRefillOrder = false;
  }
}

void CB_NetworkConfig::Init(std::uint8_t nGameData, ConveyorBeltData gameData) {
  // Must come first: GenerateOrderWithSeed returns without queuing anything while the record is
  // missing or has no phase.
  m_gameData = std::move(gameData);
  m_nGameDataId = nGameData;
  m_nGlobalInitSeed = TwRndHandler::DrawSeed();
  DeriveSubSeeds(m_nGlobalInitSeed);
  GenerateOrderWithSeed(m_nOrderInitSeed);
  GenerateReorderElts(m_nReorderInitSeed);
}

// Init and RpcRecoverGameData both come through here, so one global seed gives the same three
// sub-seeds on both sides. The order of the draws is part of that agreement: swapping two lines
// would hand each purpose the other's seed.
void CB_NetworkConfig::DeriveSubSeeds(std::uint32_t nGlobalSeed) {
  TwRndHandler::RndSeed(nGlobalSeed);
  m_nReorderInitSeed = DrawSubSeed();
  m_nMealInitSeed = DrawSubSeed();
  m_nOrderInitSeed = DrawSubSeed();
}

// --- Requests and rebuild -----------------------------------------------------------------------

void CB_NetworkConfig::ServerRefreshAsk(RefreshAsk refreshAsk) {
  // Only two of the requests are answered here; speed and order fall through to the default and do
  // nothing.
  switch (refreshAsk) {
    case RefreshAsk::recoverGameData:
      CallRpcRecoverGameData(m_nGameDataId, m_nGlobalInitSeed);
      break;
    case RefreshAsk::refillOrder: {
      const std::uint32_t nSeed = TwRndHandler::DrawSeed();
      // The host appends its own batch here because RpcSentOrderSeed returns at once on the
      // server.
      GenerateOrderWithSeed(nSeed);
      CallRpcSentOrderSeed(nSeed);
      break;
    }
    default:
      break;
  }
}

void CB_NetworkConfig::RpcSentOrderSeed(std::uint32_t nOrderInitSeed) {
  // The host appended the batch when it sent it.
  if (isServer()) return;
  GenerateOrderWithSeed(nOrderInitSeed);
}

void CB_NetworkConfig::RpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t initSeed) {
  // The host built its data in Init.
  if (isServer()) return;
  m_nGlobalInitSeed = initSeed;
  DeriveSubSeeds(initSeed);
  m_nGameDataId = nGameDataId;
  // Only the record's id travels, and the callback turns it into the record. With no callback, or
  // no record for the id, m_gameData keeps what it held.
  if (m_recoverGameData)
    if (std::optional<ConveyorBeltData> data = m_recoverGameData(nGameDataId)) m_gameData = std::move(*data);
  // The generators run in another order than in Init, which does not alter their draws since each
  // one reseeds with its own sub-seed.
  GenerateReorderElts(m_nReorderInitSeed);
  GenerateOrderWithSeed(m_nOrderInitSeed);
  SetGameRefillWithSeed(m_nMealInitSeed);
  // Update reports a speed only on a phase change, so the starting speed has to be announced here.
  SetConveyorSpeed(GetCurrentSequence().conveyorSpeed);
}

// --- Generation ---------------------------------------------------------------------------------

void CB_NetworkConfig::GenerateReorderElts(std::uint32_t nSeed) {
  TwRndHandler::RndSeed(nSeed);
  // Starting again from the plain order makes the result depend on the seed alone, not on an
  // earlier call.
  m_nReorderEltId = {0, 1, 2, 3, 4, 5};
  auto& e = m_nReorderEltId;
  for (int i = 0; i + 1 < DISH_COUNT; ++i) {
    const int t = e[static_cast<std::size_t>(i + 1)];
    int j = i;
    while (j >= 0 && RandomSort(t, e[static_cast<std::size_t>(j)]) < 0) {
      e[static_cast<std::size_t>(j + 1)] = e[static_cast<std::size_t>(j)];
      --j;
    }
    e[static_cast<std::size_t>(j + 1)] = t;
  }
}

int CB_NetworkConfig::RandomSort(int, int) { return TwRndHandler::RndRange(-1, 2); }

void CB_NetworkConfig::GenerateOrderWithSeed(std::uint32_t nSeed) {
  if (!HasSequences()) return;
  // One copied phase serves the whole batch, even if the game enters another phase before these
  // orders are shown.
  const ConveyorBeltDataSequence phase = GetCurrentSequence();
  TwRndHandler::RndSeed(nSeed);
  for (int i = 0; i < ORDERS_BY_REFILL; ++i) {
    OrderSpawn order;
    order.nItemId = TwRndHandler::RndRange(0, m_gameData->nElementsCount);
    const int r = TwRndHandler::RndRange(0, 100);
    // Colour -1 means that any colour will do. With anyColorPercent at 30, draws 0 to 29 give -1
    // and 30 to 99 draw a colour. That extra draw happens only in the second case, so changing the
    // number or order of draws changes every later order of the batch.
    order.nColorId = r < phase.anyColorPercent ? -1 : TwRndHandler::RndRange(0, m_gameData->nColorsCount);
    const int r2 = TwRndHandler::RndRange(0, 100);
    // When false, the order accepts every element except nItemId. With isNotEltPercent at 20,
    // draws 0 to 19 give such an order.
    order.bIsElement = r2 >= phase.isNotEltPercent;
    m_orderSpawnQueue.push_back(order);
  }
}

void CB_NetworkConfig::SetGameRefillWithSeed(std::uint32_t nSeed) {
  if (!m_gameData) return;
  if (!HasSequences()) {
    engine::LogError("CB_NetworkConfig: the record has no phase, no meal is scheduled");
    return;
  }
  // The host's schedule, not this device's clock at receipt: the batch goes on from the last meal
  // of the one before, so the meals fall due at the same times on every device.
  float t = m_fScheduleEndTime;
  TwRndHandler::RndSeed(nSeed);
  for (int i = 0; i < MEALS_BY_REFILL; ++i) {
    const ConveyorBeltDataSequence& phase = GetSequence(t);
    // Drawn even when the meal is forced to be good, so each meal uses exactly one draw.
    const int r = TwRndHandler::RndRange(0, 100);
    bool bGood = true;
    // Limits a run of bad meals. With maxBadMealInRow at 2, the meal after two bad ones is good
    // whatever r is, and the count restarts at 0. The count is a member, so a run continues across
    // batches.
    if (m_nBadElementInRow < phase.maxBadMealInRow) {
      bGood = r < phase.goodMealPercent;
      m_nBadElementInRow = bGood ? 0 : m_nBadElementInRow + 1;
    } else {
      m_nBadElementInRow = 0;
    }
    // The gap comes from the phase in force at the previous meal's time. At 2 meals a second, a
    // first batch starting from 0 falls due at 0.5, 1.0 and so on up to 25, and the next batch
    // starts at 25.5. mealBySecond must be above 0 for the times to rise.
    t += 1.0f / phase.mealBySecond;
    m_mealSpawnQueue.push_back({t, bGood});
  }
  m_fScheduleEndTime = t;
}

// --- Phases -------------------------------------------------------------------------------------

const CB_NetworkConfig::ConveyorBeltDataSequence& CB_NetworkConfig::GetSequence(float fTime) const {
  if (!HasSequences()) return kNoSequence;
  const auto& sequences = m_gameData->sequencesArray;
  // Phases must be sorted by startTime. With starts at 0, 30 and 60, a time of 45 stops at index
  // 1. A time before the first start still gets the first phase.
  std::size_t i = 0;
  while (i + 1 < sequences.size() && fTime >= sequences[i + 1].startTime) ++i;
  return sequences[i];
}

const CB_NetworkConfig::ConveyorBeltDataSequence& CB_NetworkConfig::GetCurrentSequence() {
  if (!HasSequences()) return kNoSequence;
  const auto& sequences = m_gameData->sequencesArray;
  const int nCount = static_cast<int>(sequences.size());
  const float fTime = gameTime();
  // The id only moves forward, possibly over several phases in one call, and stays on the last
  // one. Unlike GetSequence, this changes state, and it does not go back if fGameStartTime is set
  // to a later time.
  while (m_gameDataCurrentSequenceId < nCount - 1 &&
         fTime >= sequences[static_cast<std::size_t>(m_gameDataCurrentSequenceId + 1)].startTime)
    ++m_gameDataCurrentSequenceId;
  return sequences[static_cast<std::size_t>(m_gameDataCurrentSequenceId)];
}

// Gives -1 without a record; a record with no phases gives the speed of kNoSequence instead.
float CB_NetworkConfig::GetCurrentSpeed() { return m_gameData ? GetCurrentSequence().conveyorSpeed : -1; }

bool CB_NetworkConfig::HasColorInGame() const {
  if (!m_gameData) return true;
  return std::any_of(m_gameData->sequencesArray.begin(), m_gameData->sequencesArray.end(),
                     [](const ConveyorBeltDataSequence& s) { return s.anyColorPercent < 100; });
}

void CB_NetworkConfig::SetConveyorSpeed(float fSpeed) {
  // The speed is not stored here; without a listener the call has no effect.
  if (m_onConveyorSpeedChange) m_onConveyorSpeedChange(fSpeed);
}

// --- Meals and orders ---------------------------------------------------------------------------

std::optional<CB_NetworkConfig::ConveyorBeltSpawn> CB_NetworkConfig::CheckIfMealToSpawn() {
  // An empty queue makes the host ask again on each call until a batch arrives. A client just
  // waits for the seed.
  if (m_mealSpawnQueue.empty()) {
    if (isServer()) CallCmdSetRefill();
    return std::nullopt;
  }
  const MealSpawn head = m_mealSpawnQueue.front();
  // Times rise along the queue, so the front is the earliest meal. One call yields at most one
  // meal, and overdue meals come out over the following calls.
  if (!(gameTime() > head.fSpawnTime)) return std::nullopt;
  m_mealSpawnQueue.pop_front();
  if (m_mealSpawnQueue.empty() && isServer()) CallCmdSetRefill();
  int nEltId = 0, nColorId = 0;
  SearchMeal(head.bGood, nEltId, nColorId);
  return ConveyorBeltSpawn{context().random().Range(0.0f, 1.0f), head.fSpawnTime, nEltId, nColorId};
}

// Cells are numbered colour * nElts + element. The search starts at a random cell and walks
// forward, wrapping at the end, until it finds one that serves an order (bSearch) or serves none.
// With 4 elements and 3 colours, cell 6 is element 2 in colour 1, and cell 11 is followed by cell
// 0.
void CB_NetworkConfig::SearchMeal(bool bSearch, int& nEltId, int& nColorId) {
  const int nElts = m_gameData ? m_gameData->nElementsCount : 0;
  const int nClrs = m_gameData ? m_gameData->nColorsCount : 0;
  const int nCells = nElts * nClrs;
  if (nCells <= 0) {
    nEltId = nColorId = 0;
    return;
  }
  std::vector<bool> allowed(static_cast<std::size_t>(nCells), false);
  std::vector<bool> unserved(static_cast<std::size_t>(nCells), false);
  int k = 0;
  for (const OrderSpawn& order : m_currentOrderList) {
    // Orders that the last chosen meal would not satisfy are also marked in their own grid, so
    // that the next good meal can go to one of them.
    if (!order.IsMealValid(m_nLastItemId, m_nLastColorId)) {
      ++k;
      UpdateAllowedMeal(unserved, order, nElts, nClrs);
    }
    UpdateAllowedMeal(allowed, order, nElts, nClrs);
  }
  const int nStart = context().random().Range(0, nCells);
  // A bad meal must be checked against all the shown orders, so it always uses the full grid. A
  // good one uses it only when the last meal suits every order.
  const std::vector<bool>& grid = bSearch && k > 0 ? unserved : allowed;
  int e = nStart;
  while (grid[static_cast<std::size_t>(e)] != bSearch) {
    e = (e + 1) % nCells;
    // After a full turn without a match, the random starting cell is kept. This happens, for
    // example, when a good meal is wanted and no order is shown.
    if (e == nStart) break;
  }
  nEltId = e % nElts;
  nColorId = e / nElts;
  m_nLastItemId = nEltId;
  m_nLastColorId = nColorId;
}

// Only ever sets cells to true, so successive calls on one grid add up to the meals accepted by at
// least one order. With 4 elements, an order for element 2 in colour 1 marks cell 6; with
// bIsElement false it marks 4, 5 and 7.
void CB_NetworkConfig::UpdateAllowedMeal(std::vector<bool>& allowedMeal, const OrderSpawn& order, int nEltCount,
                                         int nClrCount) {
  for (int c = 0; c < nClrCount; ++c) {
    if (order.nColorId != -1 && order.nColorId != c) continue;
    for (int e = 0; e < nEltCount; ++e) {
      if ((e == order.nItemId) != order.bIsElement) continue;
      const std::size_t nCell = static_cast<std::size_t>(c * nEltCount + e);
      if (nCell < allowedMeal.size()) allowedMeal[nCell] = true;
    }
  }
}

std::optional<CB_NetworkConfig::OrderSpawn> CB_NetworkConfig::CheckIfOrderToSpawn() {
  if (m_orderSpawnQueue.empty() || !m_gameData) return std::nullopt;
  const ConveyorBeltDataSequence& phase = GetCurrentSequence();
  // Orders stay queued while the screen already holds orderShown of them; ReleaseOrder makes room.
  if (static_cast<int>(m_currentOrderList.size()) >= phase.orderShown) return std::nullopt;
  const OrderSpawn order = m_orderSpawnQueue.front();
  m_orderSpawnQueue.pop_front();
  m_currentOrderList.push_back(order);
  // The request goes out with one order still in hand, leaving time for the next batch. The host
  // raises a flag for Update, while a client has to ask through its local player; without that
  // player no request is sent.
  if (m_orderSpawnQueue.size() <= 1) {
    if (isServer()) {
      m_bHaveToRefillOrder = true;
    } else if (MV_NetworkPlayer* local = BattleContext::instance()->GetPlayer(0)) {
      local->AskServerToRefresh(static_cast<std::uint8_t>(RefreshAsk::refillOrder));
    }
  }
  return order;
}

void CB_NetworkConfig::ReleaseOrder(int nEltId, int nColorId, bool bIsElt) {
  const OrderSpawn wanted{nEltId, nColorId, bIsElt};
  // Only the first equal order is removed, so identical orders shown together are released one at
  // a time. If none matches, the list is unchanged.
  const auto it = std::find(m_currentOrderList.begin(), m_currentOrderList.end(), wanted);
  if (it != m_currentOrderList.end()) m_currentOrderList.erase(it);
}

// --- Senders ------------------------------------------------------------------------------------

void CB_NetworkConfig::CallCmdSetRefill() {
  SendCommand(
      kCmdCmdSetRefill, "CmdSetRefill", [](NetworkWriter&) {}, [this] { CmdSetRefill(); });
}

// What a sender writes must match in type and order what its receiver reads in Register, here one
// packed 32-bit number.
void CB_NetworkConfig::CallRpcSendRefillDataSeed(std::uint32_t nSeed) {
  SendRpc(kRpcRpcSendRefillDataSeed, "RpcSendRefillDataSeed",
          [nSeed](NetworkWriter& w) { w.WritePackedUInt32(nSeed); });
}

void CB_NetworkConfig::CallRpcSentOrderSeed(std::uint32_t nOrderInitSeed) {
  SendRpc(kRpcRpcSentOrderSeed, "RpcSentOrderSeed",
          [nOrderInitSeed](NetworkWriter& w) { w.WritePackedUInt32(nOrderInitSeed); });
}

void CB_NetworkConfig::CallRpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t initSeed) {
  SendRpc(kRpcRpcRecoverGameData, "RpcRecoverGameData",
          [nGameDataId, initSeed](NetworkWriter& w) { WriteRecoverGameData(w, nGameDataId, initSeed); });
}
