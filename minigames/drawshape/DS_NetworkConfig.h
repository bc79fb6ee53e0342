#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/Object.h"
#include "engine/net/NetworkBehaviour.h"
#include "minigames/drawshape/DS_DrawShapeTypes.h"
#include "minigames/framework/MG_NetworkConfig.h"

namespace engine {
class Catalogue;
class GameObject;
}  // namespace engine

// The draw shape's network configuration: the host spawns it for the round, every client finds
// its copy. It keeps every shape generated so far, in order, and makes each one from a seed that
// the host draws and shares, so that both devices hold the same list. Whichever device asks
// first for the next shape has it generated; the other finds it stored when it gets there.
//
// A client shows the shape its player is on as soon as it holds it, and only once, whatever the
// flag of the message says: when both devices ask for the same next shape in the same frame, the
// host's own shape reaches the client marked "store only" and the answer to the client's request
// is the shape after it, and following the flag would make the client skip the one and show the
// other twice. The request carries no shape number, so the client decides from its own position.
class DS_NetworkConfig : public engine::net::NetworkBehaviour, public DS_DrawShapeTypes {
 public:
  enum class RefreshAsk : int { shapeGeneration = 0, recoverGameData = 1 };

  using RecoverGameDataDlg = std::function<std::optional<DrawShapeData>(int nDataId)>;
  using OnShapeGenerationRefreshDlg = std::function<void(const Shape& points)>;

  static constexpr const char* TEMPLATE = "DS_NetworkConfig";
  static constexpr std::uint32_t kRpcRpcSentShapeDatas = MiniGameMessageId("DS_NetworkConfig", "RpcSentShapeDatas");
  static constexpr std::uint32_t kRpcRpcRecoverGameData = MiniGameMessageId("DS_NetworkConfig", "RpcRecoverGameData");

  // The configuration's template: its network identity and this component.
  static void RegisterTemplates(engine::Catalogue& catalogue);

  // Properties.
  void onShapeGenerationRefresh(OnShapeGenerationRefreshDlg dlg) { m_onShapeGenerationRefresh = std::move(dlg); }
  void recoverGameData(RecoverGameDataDlg dlg) { m_recoverGameData = std::move(dlg); }
  bool bIsInitialized() const { return m_gameData.has_value(); }

  // The host's record, its index and the drawing rectangle; the shape sequence starts over.
  void Init(const DrawShapeData& gameData, std::uint8_t nGameData, engine::GameObject* modelPlaneRect);
  void SetModelPlaneRect(engine::GameObject* modelPlaneRect) { m_modelPlaneRect = modelPlaneRect; }
  // Host: shape 0, shown here and on every client.
  void GenerateFirstShape();
  // Moves this device's player to the next shape: the stored one when the other device asked for
  // it first, else nothing (the shape is shown through the callback once it is made).
  std::optional<Shape> GetNextShape();
  // Host: a client's request.
  void ServerRefreshAsk(int refreshAsk);
  // Generates the shape of that seed on the rectangle, appends it and, when bRefresh, shows it.
  void GenerateShape(const engine::GameObject* modelPlaneRect, std::uint32_t nSeed, bool bRefresh);

  // Messages: the senders, and the bodies their receivers run.
  void CallRpcSentShapeDatas(std::uint32_t nSeed, bool bRefresh);
  void CallRpcRecoverGameData(std::uint8_t nGameDataId);
  void RpcSentShapeDatas(std::uint32_t nSeed, bool bRefresh);
  void RpcRecoverGameData(std::uint8_t nGameDataId);

  const std::optional<DrawShapeData>& gameData() const { return m_gameData; }
  std::uint8_t nGameDataId() const { return m_nGameDataId; }
  const std::vector<Shape>& shapeList() const { return m_shapeList; }
  int nCurrentShape() const { return m_nCurrentShape; }
  // The shape this device showed last; -1 before the first.
  int nShownShape() const { return m_nShownShape; }

  // Nothing is synchronised: nothing written, nothing changed, nothing read.
  bool OnSerialize(engine::net::NetworkWriter&, bool) override { return false; }
  void OnDeserialize(engine::net::NetworkReader&, bool) override {}
  void PreStartClient() override {}

 private:
  void Show(int nShape);
  // A client holding the shape its player is on and not showing it yet shows it.
  void ShowCurrentWhenHeld();

  RecoverGameDataDlg m_recoverGameData;
  std::optional<DrawShapeData> m_gameData;
  OnShapeGenerationRefreshDlg m_onShapeGenerationRefresh;
  std::vector<Shape> m_shapeList;
  int m_nCurrentShape = 0;
  engine::Ref<engine::GameObject> m_modelPlaneRect;
  std::uint8_t m_nGameDataId = 0;
  int m_nShownShape = -1;
};
