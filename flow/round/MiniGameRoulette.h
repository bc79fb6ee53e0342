#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "account/game/MiniGames.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/anim/AnimationCurve.h"
#include "toolkit/qvEnumArray.h"

class MiniGameCard;
class MiniGameCardBase;
namespace engine {
class Animator;
class GameObject;
class ParticleSystem;
}  // namespace engine

// The round's mini-game reveal: one card per mini-game open in the battle turns around an
// ellipse, the cards park at the front one after the other, and the last one to park, the
// selected mini-game, plays its selection and shows both players' levels.
class MiniGameRoulette : public engine::Component {
 public:
  static constexpr int kFrontOrder = 181;
  static constexpr int kParkedOrder = 91;
  static constexpr float kEndWait = 0.3f;

  std::string miniGameCardPrefab = "Round/MiniGameCard";
  engine::AnimationCurve m_rotationInTime;
  float m_varianceY = 50;
  float m_varianceX = 450;

  void Init();
  void Hide();
  void InitCards();
  void LaunchRouletteAnimation(std::function<void()> cbk);
  void ReLaunchRouletteAnimation(std::function<void()> cbk);
  void EqualizeLevels(int nLevel);
  void OnCardReadyToShowLevels();
  void OnEndCardIntro();

  // Where a card stands on the ellipse at that angle (radians, 0 at the front, at the bottom).
  engine::Vector3 CardPosition(float fAngle) const;
  // Its drawing order there: 181 at the front down to 1 at the back.
  static int CardOrder(float fAngle);

  const std::vector<engine::Ref<MiniGameCard>>& miniGameCards() const { return m_miniGameCards; }
  int rouletteTurn() const { return m_rouletteTurn; }
  bool bIsSpinning() const;

 private:
  struct Spin {
    double fStartTime = 0;
    int nCardShown = 0;
    int nCardArrive = 0;
  };

  MiniGameCard* Card(int n) const;
  MiniGameCard* LastCard() const;
  void SetCardAngle(MiniGameCard& card, float fAngle);
  // One frame of a spin; true once the last card has parked.
  bool SpinStep(Spin& spin, bool bSwitchOn);
  void Start(engine::Routine routine);
  engine::Routine LaunchRouletteAnimationRoutine(std::function<void()> cbk);
  engine::Routine ReLaunchRouletteAnimationRoutine(std::function<void()> cbk);
  engine::Routine RunSpin(bool bSwitchOn, double fStartTime);
  engine::Routine ShowSelectedRoutine(std::function<void()> cbk);

  std::vector<engine::Ref<MiniGameCard>> m_miniGameCards;
  int m_rouletteTurn = 0;
  bool m_bWaitCardAnimation = false;
  engine::RoutineHandle m_spinRoutine;
  bool m_bSpinning = false;
};

// The forced mini-game's own reveal (third round of a champion battle).
class MiniGameSpecialRoulette : public engine::Component {
 public:
  struct MinigameData {
    // Tint the particle effect takes for this mini-game; none keeps the effect as it is.
    std::optional<engine::Color> m_material;
    std::string m_sSound;
  };
  class MinigameDatas : public qvEnumArray<MiniGames, MinigameData> {};

  void Disable();
  void Setup(std::function<void()> onEndPlay, int nMiniGameId);
  void OnEndPlayAnim();

  MinigameDatas& miniGameDatas() { return m_miniGameDatas; }
  const MiniGameCardBase* card() const { return m_miniGameCardBase.Get(); }
  engine::ParticleSystem* particles() const { return m_specialRouletteParticles.Get(); }

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::Animator> m_animator;
  engine::Ref<MiniGameCardBase> m_miniGameCardBase;
  engine::Ref<engine::ParticleSystem> m_specialRouletteParticles;
  MinigameDatas m_miniGameDatas;
  std::function<void()> m_onEndPlay;
};
