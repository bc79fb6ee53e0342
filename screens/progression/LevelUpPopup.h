#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/player/GameItem.h"
#include "account/progression/LevelUp.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"

namespace engine {
class Animator;
class GameObject;
namespace ui {
class Image;
class RichTextLabel;
class Sprite;
}  // namespace ui
}  // namespace engine

// One reward of the level-up popup: a picture with its text beside it, or the text alone.
class LevelUpRewardItem : public engine::Component, public IScreenContract {
 public:
  void Setup(const std::string& sTxt, std::shared_ptr<const engine::ui::Sprite> spr);

  const engine::ui::Image* rewardImg() const { return m_rewardImg.Get(); }
  const engine::ui::RichTextLabel* rewardTxt() const { return m_rewardtxt.Get(); }
  const engine::ui::RichTextLabel* rewardTxtWithoutSprite() const { return m_rewardtxtWithoutSprite.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 private:
  engine::Ref<engine::ui::Image> m_rewardImg;
  engine::Ref<engine::ui::RichTextLabel> m_rewardtxt;
  engine::Ref<engine::ui::RichTextLabel> m_rewardtxtWithoutSprite;
};

// The popup of a reached level (no-main-place popup levelUp): the new level and its rewards. Its
// OK button claims them; the device moves to the next level at once and the popup hides at the
// end of its close animation.
class LevelUpPopup : public engine::Component, public IScreenContract {
 public:
  static constexpr const char* kOkTrigger = "OKButton";
  static constexpr const char* kEndCloseEvent = "OnEndCloseAnimation";
  static constexpr int kRewardSpriteCount = 8;

  // levelUpData is null past the last level of the table: the level shows with no reward.
  void Setup(int nLevel, const LevelUp::LevelUpModel* levelUpData);
  void Close();
  void OnEndCloseAnimation();

  bool bIsClosing() const { return m_bIsClosing; }
  const engine::ui::RichTextLabel* levelTxt() const { return m_levelTxt.Get(); }
  const std::vector<engine::Ref<LevelUpRewardItem>>& rewardsArray() const { return m_rewardsArray; }
  std::shared_ptr<const engine::ui::Sprite> miniGameSprite() const { return m_miniGameSprite; }
  std::shared_ptr<const engine::ui::Sprite> rewardSprite(int nSpriteId) const;
  engine::Animator* animator() const { return m_animator.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void OnEnable() override;

 private:
  // The text and picture of one reward, from a copy the caller may change.
  void SetupReward(LevelUpRewardItem& cell, GameItem item) const;

  engine::Ref<engine::ui::RichTextLabel> m_levelTxt;
  std::vector<engine::Ref<LevelUpRewardItem>> m_rewardsArray;
  std::shared_ptr<const engine::ui::Sprite> m_miniGameSprite;
  std::vector<std::shared_ptr<const engine::ui::Sprite>> m_rewardsSprite;
  engine::Ref<engine::Animator> m_animator;
  bool m_bIsClosing = false;
};
