#pragma once

#include <array>
#include <functional>
#include <string>

#include "account/game/MiniGames.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "flow/round/RoundSceneData.h"
#include "toolkit/qvEnumArray.h"

namespace engine {
class Animator;
class GameObject;
namespace ui {
class Canvas;
class Image;
class RectTransform;
class RichTextLabel;
}  // namespace ui
}  // namespace engine

// A mini-game's card face: picture, title, the local player's level and one level text per
// battle player. The roulette's cards, the collection carousel and the new-mini-game popup use it.
class MiniGameCardBase : public engine::Component {
 public:
  // Each mini-game's picture.
  class MiniGameSprite : public qvEnumArray<MiniGames, RoundSpritePtr> {};
  static constexpr int kBattlePlayerCount = 2;

  // An id at or past the last mini-game stands for the next mini-game to come.
  void InitGame(int nMiniGameId);
  // Levels are stored from 0 and shown from 1.
  void SetLevel(int nLevel);
  // Null for a value that is no mini-game.
  RoundSpritePtr GetMiniGameSprite(int nMiniGame) const;

  const engine::ui::Image* miniGameImage() const { return m_miniGameImage.Get(); }
  const engine::ui::RichTextLabel* miniGameName() const { return m_miniGameName.Get(); }
  const engine::ui::RichTextLabel* miniGameLevel() const { return m_miniGameLevel.Get(); }
  // Null where the card has no text for that player.
  const engine::ui::RichTextLabel* miniGameLevelText(int nPlayer) const;

  // The face's widgets on root: picture, title, own level, the players' levels.
  static void BuildFace(engine::GameObject& root, MiniGameCardBase& card, bool bPlayerLevels);

 protected:
  engine::Ref<engine::ui::Image> m_miniGameImage;
  MiniGameSprite m_miniGameSpriteArray;
  engine::Ref<engine::ui::RichTextLabel> m_miniGameName;
  engine::Ref<engine::ui::RichTextLabel> m_miniGameLevel;
  std::array<engine::Ref<engine::ui::RichTextLabel>, kBattlePlayerCount> m_miniGameLevelArray;
};

// One card of the roulette, with its own drawing order and its selection and level animations.
class MiniGameCard : public MiniGameCardBase {
 public:
  static constexpr const char* kTemplate = "Round/MiniGameCard";

  void onEndSelectionAnim(std::function<void()> cbk) { m_onEndSelectionAnim = std::move(cbk); }

  void Init(int nMiniGameId) { InitGame(nMiniGameId); }
  void SetAvailable(bool bAvailable);
  void SetOrderInLayer(int nSortingOrder);
  void SetPositionAndOrderInLayer(engine::Vector3 vPosition, int nSortingOrder);
  void SetAngle(float fAngle);
  void PlaySelectedAnim();
  void ShowLevels(std::function<void()> cbk);
  void HideLevels(std::function<void()> cbk);
  void EqualizeLevels(int nLevel);
  void RemoveCanvas();

  // Animation events.
  void OnEndSelectionAnim();
  void OnEndLevelShownAnim();
  void OnEndLevelHideAnim();
  void OnLevelsEqualized();

  int orderInLayer() const;
  const engine::Animator* animator() const { return m_animator.Get(); }

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::Animator> m_animator;
  engine::Ref<engine::ui::Image> m_CardBase;
  engine::Ref<engine::ui::Image> m_StarImg;
  std::array<RoundSpritePtr, 2> m_normalLockedSprite;
  engine::Ref<engine::ui::Canvas> m_canvas;
  engine::Ref<engine::ui::RectTransform> m_rectTransform;
  std::function<void()> m_onEndSelectionAnim;
  std::function<void()> m_onEndLevelShownAnim;
  std::function<void()> m_onEndLevelHideAnim;
  int m_nEqualizedLevels = 0;
};
