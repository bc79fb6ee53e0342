#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "minigames/expressions/EX_Balancing.h"
#include "minigames/expressions/EX_Character.h"
#include "minigames/expressions/EX_ExpressionsTypes.h"
#include "minigames/expressions/EX_MoveConfig.h"
#include "minigames/expressions/EX_NetworkConfig.h"
#include "minigames/expressions/ExpressionsHud.h"
#include "minigames/framework/MiniGameTemplate.h"
#include "toolkit/qvObjectPool.h"

namespace engine {
class Catalogue;
namespace ui {
class Sprite;
}
}  // namespace engine

// Expressions: the HUD shows a few wanted faces (two eyes and a mouth); characters peek out of
// hiding spots showing a face, stay a moment and hide again. The player taps the characters that
// show a wanted face, or the slot of a wanted face while such a character is out; the sooner the
// catch, the more it is worth, and a decoy costs points. Both devices play the host's schedule;
// the host plays the bot from its plan.
class EX_Expressions
    : public MiniGameTemplate<EX_NetworkConfig, EX_ExpressionsTypes::ExpressionsData,
                              EX_ExpressionsTypes::ExpressionsDataBotData, ExpressionsHud, EX_Balancing>,
      public EX_ExpressionsTypes {
 public:
  using SpriteArray = EX_Character::SpriteArray;
  using ItemSpawnInfo = EX_NetworkConfig::ItemSpawnInfo;
  using ItemBotInfo = EX_NetworkConfig::ItemBotInfo;

  static constexpr const char* TEMPLATE = "MiniGame/Expressions";
  static constexpr const char* SCENE_DATA = "SceneData/Expressions";
  static constexpr const char* ITEM_ROOT_NAME = "ItemRoot";
  static constexpr int ITEM_POOL_SIZE = 5;
  static constexpr int HIDE_SPOT_COUNT_DEFAULT = 6;

  static void Build(engine::GameObject& root);
  // A sprite by path, or a blank one of that size where the file is missing.
  static std::shared_ptr<const engine::ui::Sprite> LoadSprite(const std::string& sPath, int nWidth, int nHeight);

  // --- Scene values ---------------------------------------------------------------------------
  int m_nBadPointsLost = 1000;
  float m_fTimeToSeeCharacter = 10;
  std::vector<ApparitionAnimationData> m_apparitionAnimationDataArray;
  std::vector<engine::Ref<EX_MoveConfig>> m_hideSpotArray;
  std::vector<std::shared_ptr<const engine::ui::Sprite>> m_eyeSpritesArray;
  std::vector<std::shared_ptr<const engine::ui::Sprite>> m_mouthSpritesArray;
  engine::Ref<EX_Character> m_itemPrefab;

  // --- MiniGame -------------------------------------------------------------------------------
  void Init() override;
  void Clean() override;
  void UpdateWarmUp() override;
  void UpdatePlayerBoot(MV_NetworkPlayer& player) override;
  bool UpdateGamePlay() override;
  void SetupNetworkConfigDelegate() override;

  void SetupHud();
  void ServerAskAfterGettingNetworkConfig();
  // The record of that index; none (logged) for an index this device has no record of.
  std::optional<ExpressionsData> RecoverGameData(int nDataId);
  void GetInitialData();
  void CheckSpawn();
  EX_Character* SpawnItem(const ItemSpawnInfo& spawn);
  SpriteArray GenerateSpriteArrayFromMask(int nMask) const;
  void DeleteItem(EX_Character& item);
  bool OnItemPress(EX_Character& item);
  bool OnSlotPress(int nExpressionMask, engine::Vector3 vSlotPos);
  void ComputeAndAddPointForItem(EX_Character& item);
  void AddPoint(bool bGood, engine::Vector3 vPos, int nPoints);

  EX_NetworkConfig* networkConfig() const { return m_networkConfig.Get(); }
  ExpressionsHud* hud() const { return m_hud.Get(); }
  const ExpressionsData& gameData() const { return m_gameData; }
  const ExpressionsDataBotData& currentBoot() const { return m_currentBoot; }
  int nGoodPointsWin() const { return m_nGoodPointsWin; }
  void nGoodPointsWin(int nPoints) { m_nGoodPointsWin = nPoints; }
  const std::optional<std::vector<int>>& gameStats() const { return m_gameStats; }
  const qvObjectPool<EX_Character>& itemPool() const { return m_itemPool; }
  engine::GameObject* itemRoot() const { return m_itemRoot.Get(); }
  const std::optional<std::vector<ItemBotInfo>>& botItemInfoList() const { return m_botItemInfoList; }

 protected:
  // The creation hook: the pool, the records and points, the configuration.
  void Awake() override;

 private:
  qvObjectPool<EX_Character> m_itemPool;
  engine::Ref<engine::GameObject> m_itemRoot;
  // The bot's plan, made at its first update in play.
  std::optional<std::vector<ItemBotInfo>> m_botItemInfoList;
};

// The expressions game's templates: the controller in the manager's slot, its HUD and slots, its
// network configuration and its character.
void RegisterExpressionsContent(engine::Catalogue& catalogue);
