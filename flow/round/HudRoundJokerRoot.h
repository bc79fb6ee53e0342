#pragma once

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "account/design/TutorialManager.h"
#include "account/player/GameItem.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "flow/hud/IFTUEPopupHud.h"
#include "flow/round/RoundSceneData.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
namespace ui {
class Button;
class Image;
class RichTextLabel;
}  // namespace ui
}  // namespace engine
class JokerUI;

// The joker bar of the round screen: a button and a count per joker kind, a countdown ring, the
// badges of the jokers either player played and the first-joker tutorial bubbles. The versus
// state opens it, counts and sends the jokers, and is told when it has closed.
class HudRoundJokerRoot : public engine::Component {
 public:
  using JokerType = GameItem::JokerType;
  static constexpr int kJokerCount = 3;
  static constexpr int kPlayerCount = 2;
  // Height above a joker button at which its tutorial bubble stands.
  static constexpr float kTutoBubbleOffset = 300;

  // Length of the phase in seconds; the template sets the real one from the scene data.
  float PLAYER_INTERACTABLE_TIME = 101.5f;

  void updateDlg(std::function<void(float)> cbk) { m_updateDlg = std::move(cbk); }

  void Show(std::function<void()> onComeOutAction, std::function<int(GameItem::JokerType)> onJoker,
            std::vector<int> nValues, int nLevelsGap);
  void Hide();
  void AddJokerPlayed(int nPlayerId, GameItem::JokerType joker);
  void CleanJokerPlayed();
  void Exit();

  // Animation events and the buttons.
  void OnJokerRootComeIn();
  void OnJokerRootComeOut();
  void ChangeText();
  void OnJokerButton(int nJokerType);

  void SetupJokerTuto(TutorialManager::TutoDataPtr tutoData);
  void SetupTutorialInfos();
  engine::Vector3 ComputePositionForAnchor(TutorialManager::mainPlaceTutorialAnchor anchor,
                                           engine::Vector3 vDefault) const;
  std::vector<IFTUEPopupHud::FtueHighlightedObject> ComputeHighlightList(int xHighlightMask) const;

  bool bIsPlayerInteractable() const { return m_bIsPlayerInteractable; }
  // Between Show and the start of the hide: the phase may still run.
  bool bIsPhaseOpen() const { return m_bIsPhaseOpen; }
  const TutorialManager::TutoDataPtr& currentTuto() const { return m_currentTuto; }
  const engine::ui::Image* countdownImg() const { return m_countdownImg.Get(); }
  const engine::ui::RichTextLabel* caption() const { return m_txt.Get(); }
  engine::ui::Button* jokerButton(int nJoker) const;
  const engine::ui::RichTextLabel* jokerValue(int nJoker) const;
  const std::vector<engine::Ref<JokerUI>>& playedJokers() const { return m_playedJokers; }
  engine::Transform* playerJokerRoot(int nPlayer) const;

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void StartCountdown();
  void SetButton(int nJoker, int nCount, bool bAllowed);

  engine::Ref<engine::Animator> m_animator;
  engine::Ref<engine::ui::RichTextLabel> m_txt;
  engine::Ref<engine::ui::Image> m_countdownImg;
  engine::Ref<engine::GameObject> m_jokerAppearRoot;
  std::array<engine::Ref<engine::GameObject>, kPlayerCount> m_playerJokerRoot;
  std::array<engine::Ref<engine::ui::RichTextLabel>, kJokerCount> m_playerJokerValue;
  std::array<engine::Ref<engine::ui::Button>, kJokerCount> m_playerJokerBtn;
  engine::Ref<engine::Animator> m_jokerFxAnimator;
  std::function<void()> m_onComeOutAction;
  std::function<int(GameItem::JokerType)> m_onJoker;
  bool m_bIsPlayerInteractable = false;
  double m_fStartTimer = 0;
  std::function<void(float)> m_updateDlg;
  std::vector<engine::Ref<JokerUI>> m_playedJokers;
  TutorialManager::TutoDataPtr m_currentTuto;
  // The phase runs from Show until its hide starts; a joker that comes back later restarts nothing.
  bool m_bIsPhaseOpen = false;
  // Kinds this player has tapped in this phase: a second tap before the host's echo is dropped.
  std::set<int> m_pendingJokers;
};

// One played-joker badge: it appears, then moves under its player's badge row.
class JokerUI : public engine::Component {
 public:
  void SetJoker(GameItem::JokerType joker, engine::Transform* parent);
  void MoveOff();
  void OnEndAppearAnim();
  void OnEndMoveOffAnim();

  const engine::ui::Image* image() const { return m_img.Get(); }

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::ui::Image> m_img;
  std::array<RoundSpritePtr, HudRoundJokerRoot::kJokerCount> m_sprites;
  engine::Ref<engine::Animator> m_animator;
  engine::Ref<engine::GameObject> m_parent;
};
