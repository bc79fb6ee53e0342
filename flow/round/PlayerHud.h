#pragma once

#include <functional>
#include <string>
#include <vector>

#include "account/design/Customisation.h"
#include "engine/Component.h"
#include "engine/Object.h"

class MV_NetworkPlayer;
namespace engine {
class Animator;
class GameObject;
class ParticleSystem;
namespace ui {
class Image;
class RichTextLabel;
}  // namespace ui
}  // namespace engine
class EmoticoneButton;

// One battle participant's panel: name, title, level, blason, banner, score with its gain or
// loss animation, the leader mark, the local player's emote buttons and the emotes played.
class PlayerHud : public engine::Component {
 public:
  // Emotes sent closer together than this (real time) are dropped.
  static constexpr double kEmoticoneInterval = 0.5;
  // A bot opponent sends its own emote this long after the panel was filled.
  static constexpr double kBotEmoticoneDelay = 1;
  static constexpr int kBotEmoticoneChance = 75;
  static constexpr int kBotMoodGap = 1000;
  static constexpr float kEmoticoneSpacing = 130;

  void SetInfos(const std::string& sName, const std::string& sTitleId, const std::string& sBlasonId, int nLevel);
  void SetName(const std::string& sName);
  void SetTitle(const std::string& sTitleId);
  void SetLevel(int nLevel);
  void SetBlason(const std::string& sBlasonId);
  void SetBanner(int nBannerId, const std::string& sBanName, Customisation::BannerType banType,
                 const std::string& sFontMaterial = {});
  void SetScore(int nScore, bool bAdd);
  void SetWinning(bool bWinning);
  void PlayEmoticone(const std::string& sId);
  void OnEmoticone(const std::string& sEmoticoneId);
  void BotRoundUpdate(MV_NetworkPlayer& player);

  const engine::ui::RichTextLabel* playerName() const { return m_playerName.Get(); }
  const engine::ui::RichTextLabel* playerTitle() const { return m_playerTitle.Get(); }
  const engine::ui::RichTextLabel* playerLevel() const { return m_playerLevel.Get(); }
  const engine::ui::RichTextLabel* playerScore() const { return m_playerScore.Get(); }
  const engine::ui::Image* playerBlason() const { return m_playerBlason.Get(); }
  const engine::ui::Image* banner() const { return m_banner.Get(); }
  const engine::Animator* animator() const { return m_animator.Get(); }
  engine::GameObject* emoticoneChoiceContainer() const { return m_EmoticoneChoiceContainer.Get(); }
  engine::GameObject* emoticonePlayedContainer() const { return m_EmoticonePlayedContainer.Get(); }
  const std::vector<engine::Ref<EmoticoneButton>>& emoticoneList() const { return m_emoticoneList; }
  double botIconeTime() const { return m_fBotIconeTime; }

  // A panel: bEmoteButtons for the local player's, which offers the emote buttons.
  static void Build(engine::GameObject& root, bool bEmoteButtons, bool bFlip);

 protected:
  void OnDisable() override;

 private:
  engine::Ref<engine::ui::RichTextLabel> m_playerName;
  engine::Ref<engine::ui::RichTextLabel> m_playerTitle;
  engine::Ref<engine::ui::RichTextLabel> m_playerLevel;
  engine::Ref<engine::ui::Image> m_playerBlason;
  engine::Ref<engine::ui::RichTextLabel> m_playerScore;
  engine::Ref<engine::Animator> m_animator;
  engine::Ref<engine::ui::Image> m_banner;
  std::vector<std::string> m_scoreTextMaterial;
  engine::Ref<engine::GameObject> m_EmoticoneChoiceContainer;
  engine::Ref<engine::GameObject> m_EmoticonePlayedContainer;
  engine::Ref<engine::ParticleSystem> m_blasonfxSparkles;
  std::vector<engine::Ref<EmoticoneButton>> m_emoticoneList;
  double m_fLastEmoticoneTimer = -1;
  double m_fBotIconeTime = -1;
};

// One emote button of the local player's panel.
class EmoticoneButton : public engine::Component {
 public:
  void onButtonPress(std::function<void(const std::string&)> cbk) { m_onButtonPress = std::move(cbk); }
  void SetEmoticone(const std::string& sId);
  void OnClick();
  const std::string& sEmoticoneId() const { return m_sEmoticoneId; }

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::ui::Image> m_emoticoneImg;
  std::string m_sEmoticoneId;
  std::function<void(const std::string&)> m_onButtonPress;
};

// One emote bubble; it goes away at the end of its animation.
class EmoticonePlayed : public engine::Component {
 public:
  void SetEmoticone(const std::string& sId);
  void OnEndAnimation();
  const std::string& sEmoticoneId() const { return m_sEmoticoneId; }

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::ui::Image> m_emoticoneImg;
  std::string m_sEmoticoneId;
};
