#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/player/GameItem.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"
#include "toolkit/qvEnumArray.h"
#include "toolkit/qvEnumTraits.h"

namespace engine {
class GameObject;
class ParticleSystem;
namespace ui {
class Image;
class RichTextLabel;
class Sprite;
}  // namespace ui
}  // namespace engine

// One reward as the party, quest, progression and inbox screens show it: an icon by the reward's
// kind with "x<value>", or the value and the reward's text when it has no icon. It draws its own
// copy, so the caller's item never changes.
class SpecialEventRewardItem : public engine::Component, public IScreenContract {
 public:
  enum class RewardItemSprite : int {
    virtualCurrency = 0,
    realCurrency = 1,
    energyTicket = 2,
    jokerDouble = 3,
    jokerRelaunch = 4,
    questSlot = 5,
    title = 6,
    miniGame = 7
  };
  static constexpr const char* kTemplateName = "Cells/SpecialEventRewardItem";

  void Setup(const GameItem& gameItem);
  void SetupUnlockMiniGame(int nMiniGameCount);
  void ChangeToKidMode();
  void SetColorText(engine::Color color);
  void SetInformation();

  const GameItem* gameItem() const { return m_gameItem ? &*m_gameItem : nullptr; }
  const engine::ui::Image* rewardImage() const { return m_rewardImage.Get(); }
  const engine::ui::RichTextLabel* rewardText() const { return m_rewardText.Get(); }
  const engine::ui::RichTextLabel* rewardTextWithoutImage() const { return m_rewardTextWithoutImage.Get(); }
  std::shared_ptr<const engine::ui::Sprite> sprite(RewardItemSprite eSprite) const;
  const engine::ParticleSystem* sparkles() const { return m_blasonfxSparkles.Get(); }

  std::vector<std::string> MissingFields() const override;

  static void Build(engine::GameObject& root);

 private:
  void ShowIcon(std::shared_ptr<const engine::ui::Sprite> sprite, int nValue);
  void ShowText(const std::string& sText);

  std::array<std::shared_ptr<const engine::ui::Sprite>, 8> m_rewardSprite;
  engine::Ref<engine::ui::Image> m_rewardImage;
  engine::Ref<engine::ui::RichTextLabel> m_rewardText;
  engine::Ref<engine::ui::RichTextLabel> m_rewardTextWithoutImage;
  std::optional<GameItem> m_gameItem;
  engine::Ref<engine::ParticleSystem> m_blasonfxSparkles;
};

QV_ENUM_TRAITS(SpecialEventRewardItem::RewardItemSprite,
               QV_ENUM_ENTRY(SpecialEventRewardItem::RewardItemSprite, virtualCurrency),
               QV_ENUM_ENTRY(SpecialEventRewardItem::RewardItemSprite, realCurrency),
               QV_ENUM_ENTRY(SpecialEventRewardItem::RewardItemSprite, energyTicket),
               QV_ENUM_ENTRY(SpecialEventRewardItem::RewardItemSprite, jokerDouble),
               QV_ENUM_ENTRY(SpecialEventRewardItem::RewardItemSprite, jokerRelaunch),
               QV_ENUM_ENTRY(SpecialEventRewardItem::RewardItemSprite, questSlot),
               QV_ENUM_ENTRY(SpecialEventRewardItem::RewardItemSprite, title),
               QV_ENUM_ENTRY(SpecialEventRewardItem::RewardItemSprite, miniGame));
