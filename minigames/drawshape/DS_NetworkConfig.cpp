/*
 * Turns seeds into shapes and keeps the lists on host and clients alike by sending seeds instead
 * of points. The host draws a seed, makes the shape and sends the seed on; a client repeats the
 * same draws and appends the result. The lists match as long as seeds are handled in the order
 * sent and both sides have the same record and rectangle before the first one. A shape's number is
 * its index in the list, and a client compares its player's number with the one last shown to
 * decide whether to display.
 */
#include "minigames/drawshape/DS_NetworkConfig.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkRegistry.h"
#include "flow/battle/BattleContext.h"
#include "toolkit/TwRndHandler.h"
#include "toolkit/qvRndArray.h"

using engine::net::NetworkCall;
using engine::net::NetworkReader;
using engine::net::NetworkRegistry;
using engine::net::NetworkWriter;

namespace {

void BuildConfigObject(engine::GameObject& root) {
  root.AddComponent<engine::net::NetworkIdentity>();
  root.AddComponent<DS_NetworkConfig>();
}

}  // namespace

// The receivers: each reads its arguments and gives back the body.
struct DrawShapeConfigMessages {
  using C = DS_NetworkConfig;

  // The readers must take the arguments in the order the Call methods write them. The body is
  // returned as a closure, so it captures the values read and not the reader.
  static void Register(NetworkRegistry& r) {
    r.RegisterRpc<C>(C::kRpcRpcSentShapeDatas, "RpcSentShapeDatas", [](C& c, NetworkReader& in) {
      const std::uint32_t nSeed = in.ReadPackedUInt32();
      const bool bRefresh = in.ReadBool();
      return NetworkCall([&c, nSeed, bRefresh] { c.RpcSentShapeDatas(nSeed, bRefresh); });
    });
    r.RegisterRpc<C>(C::kRpcRpcRecoverGameData, "RpcRecoverGameData", [](C& c, NetworkReader& in) {
      const std::uint8_t nGameDataId = in.ReadPackedByte();
      return NetworkCall([&c, nGameDataId] { c.RpcRecoverGameData(nGameDataId); });
    });
    r.RegisterNetworkedClass("DS_NetworkConfig", 0);
    r.RegisterSpawnablePrefab(C::TEMPLATE);
  }
};

namespace {
// Nothing uses this object by name; it exists for its constructor, which receives Register during
// static initialisation.
const engine::net::NetworkRegistrar s_registrar(&DrawShapeConfigMessages::Register);
}  // namespace

void DS_NetworkConfig::RegisterTemplates(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(TEMPLATE, &BuildConfigObject);
}

void DS_NetworkConfig::Init(const DrawShapeData& gameData, std::uint8_t nGameData, engine::GameObject* modelPlaneRect) {
  m_gameData = gameData;
  m_nGameDataId = nGameData;
  m_modelPlaneRect = modelPlaneRect;
  m_nCurrentShape = 0;
}

// --- Shapes -------------------------------------------------------------------------------------

void DS_NetworkConfig::GenerateShape(const engine::GameObject* modelPlaneRect, std::uint32_t nSeed, bool bRefresh) {
  // Without a record or a rectangle nothing is appended, so later shapes would get lower numbers
  // here than on the other device.
  if (!m_gameData) return;
  if (modelPlaneRect == nullptr) {
    engine::LogError("DS_NetworkConfig: no drawing rectangle, shape of seed " + std::to_string(nSeed) + " not made");
    return;
  }
  // From the seed to the last point nothing else draws from the shared generator.
  TwRndHandler::RndSeed(nSeed);
  const engine::Transform& rect = modelPlaneRect->transform();
  const float W = rect.localScale().x;
  const float H = rect.localScale().y;
  // The rectangle's position is its centre, so half the size is taken off to reach the lower left
  // corner.
  const float L = rect.position().x - W / 2;
  const float B = rect.position().y - H / 2;
  const int C = m_gameData->nGridColumnCount;
  const int R = m_gameData->nGridRowCount;
  const float w = W / static_cast<float>(C);
  const float h = H / static_cast<float>(R);
  qvRndArray bag(static_cast<std::uint32_t>(C * R));
  const int n =
      TwRndHandler::RndRange(static_cast<int>(m_gameData->pointsCount.x), static_cast<int>(m_gameData->pointsCount.y));
  Shape points;
  // A count below zero would become a huge size in reserve. The shape is then empty but still
  // appended, which keeps the numbering.
  points.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
  for (int i = 0; i < n; ++i) {
    // The order cell, dx, dy is part of what a seed means: changing it on one device alone gives
    // different points. Cells are numbered row by row: with 3 columns, k = 7 gives column 1 and
    // row 2, so on a 900 by 1200 rectangle with 4 rows x lies 300 to 600 from the left and y 600
    // to 900 from the bottom.
    const auto k = static_cast<int>(bag.ChooseValue(true));
    const float dx = TwRndHandler::RndRange(0.0f, w);
    const float dy = TwRndHandler::RndRange(0.0f, h);
    const int c = k % C;
    const int r = k / C;
    points.push_back({L + (dx + w * static_cast<float>(c)), B + (dy + h * static_cast<float>(r))});
  }
  m_shapeList.push_back(std::move(points));
  if (bRefresh) Show(static_cast<int>(m_shapeList.size()) - 1);
}

void DS_NetworkConfig::Show(int nShape) {
  m_nShownShape = nShape;
  // The callback gets a reference into the list, which a later append can invalidate, so it must
  // copy what it keeps.
  if (m_onShapeGenerationRefresh) m_onShapeGenerationRefresh(m_shapeList[static_cast<std::size_t>(nShape)]);
}

void DS_NetworkConfig::ShowCurrentWhenHeld() {
  // A seed may arrive for a shape further on than the player's; this keeps the current one from
  // being shown twice.
  if (m_nShownShape == m_nCurrentShape) return;
  if (m_nCurrentShape < 0 || static_cast<std::size_t>(m_nCurrentShape) >= m_shapeList.size()) return;
  Show(m_nCurrentShape);
}

void DS_NetworkConfig::GenerateFirstShape() {
  if (!isServer()) return;
  const std::uint32_t nSeed = TwRndHandler::DrawSeed();
  GenerateShape(m_modelPlaneRect.Get(), nSeed, true);
  CallRpcSentShapeDatas(nSeed, true);
}

// The number moves on even when the shape is not held yet, which lets a client recognise it on
// arrival. With shapes 0 and 1 stored and the player on 1, it becomes 2, a request goes out, and
// the next seed fills index 2 and shows it.
std::optional<DS_DrawShapeTypes::Shape> DS_NetworkConfig::GetNextShape() {
  ++m_nCurrentShape;
  if (static_cast<std::size_t>(m_nCurrentShape) < m_shapeList.size()) {
    // The caller displays the returned shape, so it is marked as shown here without going through
    // the callback.
    m_nShownShape = m_nCurrentShape;
    return m_shapeList[static_cast<std::size_t>(m_nCurrentShape)];
  }
  if (isServer()) {
    const std::uint32_t nSeed = TwRndHandler::DrawSeed();
    GenerateShape(m_modelPlaneRect.Get(), nSeed, true);
    CallRpcSentShapeDatas(nSeed, false);
  } else if (MV_NetworkPlayer* local = BattleContext::instance()->GetPlayer(0)) {
    local->AskServerToRefresh(static_cast<std::uint8_t>(RefreshAsk::shapeGeneration));
  }
  return std::nullopt;
}

void DS_NetworkConfig::ServerRefreshAsk(int refreshAsk) {
  if (refreshAsk == static_cast<int>(RefreshAsk::shapeGeneration)) {
    const std::uint32_t nSeed = TwRndHandler::DrawSeed();
    // The host stores the shape without showing it, since its own player may still be on an
    // earlier one; GetNextShape finds it later.
    GenerateShape(m_modelPlaneRect.Get(), nSeed, false);
    CallRpcSentShapeDatas(nSeed, true);
  } else if (refreshAsk == static_cast<int>(RefreshAsk::recoverGameData)) {
    CallRpcRecoverGameData(m_nGameDataId);
  }
}

// --- Messages -----------------------------------------------------------------------------------

void DS_NetworkConfig::RpcSentShapeDatas(std::uint32_t nSeed, bool /*bRefresh*/) {
  // The host made the shape when it drew the seed.
  if (isServer()) return;
  GenerateShape(m_modelPlaneRect.Get(), nSeed, false);
  ShowCurrentWhenHeld();
}

void DS_NetworkConfig::RpcRecoverGameData(std::uint8_t nGameDataId) {
  // The host set both when it spawned the configuration.
  if (isServer()) return;
  m_nGameDataId = nGameDataId;
  // When the lookup yields nothing, the previous record stays in place.
  if (m_recoverGameData)
    if (std::optional<DrawShapeData> data = m_recoverGameData(nGameDataId)) m_gameData = *data;
}

void DS_NetworkConfig::CallRpcSentShapeDatas(std::uint32_t nSeed, bool bRefresh) {
  SendRpc(kRpcRpcSentShapeDatas, "RpcSentShapeDatas", [nSeed, bRefresh](NetworkWriter& w) {
    w.WritePackedUInt32(nSeed);
    w.WriteBool(bRefresh);
  });
}

void DS_NetworkConfig::CallRpcRecoverGameData(std::uint8_t nGameDataId) {
  SendRpc(kRpcRpcRecoverGameData, "RpcRecoverGameData",
          [nGameDataId](NetworkWriter& w) { w.WritePackedUInt32(nGameDataId); });
}
