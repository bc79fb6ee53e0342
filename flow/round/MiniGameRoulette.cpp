/*
 * Runs the mini-game reveal: it builds one card per available game, turns the cards round an
 * ellipse and parks them until the selected one is in front. Init must come first, since it
 * creates the cards and derives the number of turns from the rotation curve; InitCards then deals
 * the games, the selected one to the last card. The launch routines chain the phases, pausing on
 * m_bWaitCardAnimation until a card's animation callback clears it, and call the caller's callback
 * at the end. The special roulette shows a single given game with one clip instead.
 */
#include "flow/round/MiniGameRoulette.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/sound/SoundSystem.h"
#include "engine/ui/Sprite.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudWidgets.h"
#include "flow/round/MiniGameCard.h"
#include "flow/round/RoundSceneData.h"
#include "toolkit/qvRndArray.h"

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr float kDegToRad = std::numbers::pi_v<float> / 180;
constexpr const char* kSpinningSound = "event:/Menu/Spinning";

double Now() { return engine::Context::Require().time().time(); }

}  // namespace

RoundSpritePtr RoundSprite(const std::string& sPath, int nWidth, int nHeight) {
  // The width and height matter only for the fallback, when nothing loads from the path.
  if (RoundSpritePtr loaded = engine::ui::Sprite::Load(sPath)) return loaded;
  return engine::ui::Sprite::Create(sPath, nWidth, nHeight);
}

engine::AnimationCurve RouletteRotationCurve() {
  const SceneData& data = SceneData::Of(kRoundHudSceneData);
  std::vector<engine::Keyframe> keys;
  for (int n = 0;; ++n) {
    const std::string sKey = "Roulette.Rotation.Key" + std::to_string(n) + ".";
    // Keys are read from number 0 up to the first one without a Time, so a gap in the numbering
    // drops everything after it.
    if (!data.Has(sKey + "Time")) break;
    keys.push_back({data.Float(sKey + "Time", 0), data.Float(sKey + "Value", 0), data.Float(sKey + "InTangent", 0),
                    data.Float(sKey + "OutTangent", 0)});
  }
  if (!keys.empty()) return engine::AnimationCurve(std::move(keys));
  // Speeds up, then comes to rest: five turns in 4 s.
  return engine::AnimationCurve::EaseInOut(0, 0, 4, 1800);
}

// --- Geometry ------------------------------------------------------------------------------------

engine::Vector3 MiniGameRoulette::CardPosition(float fAngle) const {
  // With the default radii, angle 0 gives (0, -50), a quarter turn (-450, 0) and a half turn (0,
  // 50).
  return {-std::sin(fAngle) * m_varianceX, -std::cos(fAngle) * m_varianceY, 0};
}

int MiniGameRoulette::CardOrder(float fAngle) {
  // Whole turns are dropped and the order falls by one per degree away from the front, on either
  // side: 0 gives 181, 90 and 270 both give 91, and 180 gives 1.
  int nDegrees = static_cast<int>(fAngle / kDegToRad) % 360;
  if (nDegrees < 0) nDegrees += 360;
  return nDegrees <= 180 ? kFrontOrder - nDegrees : kFrontOrder - (360 - nDegrees);
}

void MiniGameRoulette::SetCardAngle(MiniGameCard& card, float fAngle) {
  card.SetPositionAndOrderInLayer(CardPosition(fAngle), CardOrder(fAngle));
}

// An index out of range gives null, which also covers LastCard on an empty roulette, where it asks
// for -1.
MiniGameCard* MiniGameRoulette::Card(int n) const {
  if (n < 0 || n >= static_cast<int>(m_miniGameCards.size())) return nullptr;
  return m_miniGameCards[static_cast<std::size_t>(n)].Get();
}

MiniGameCard* MiniGameRoulette::LastCard() const { return Card(static_cast<int>(m_miniGameCards.size()) - 1); }

bool MiniGameRoulette::bIsSpinning() const { return m_bSpinning; }

// --- Set-up --------------------------------------------------------------------------------------

void MiniGameRoulette::Init() {
  // The running spin is stopped before its cards are destroyed, and its callback is then not
  // called.
  StopRoutine(m_spinRoutine);
  m_bSpinning = false;
  for (auto& card : m_miniGameCards)
    if (card) gameObject().scene().Destroy(card->gameObject());
  m_miniGameCards.clear();
  const std::vector<MiniGames>& available = BattleContext::instance()->GetAvailableMiniGames();
  for (MiniGames miniGame : available) {
    engine::GameObject* object = gameObject().scene().Instantiate(miniGameCardPrefab, &transform(), true);
    MiniGameCard* card = object != nullptr ? object->GetComponent<MiniGameCard>() : nullptr;
    if (card == nullptr) {
      // An instance without a card component is removed again, so the roulette can hold fewer
      // cards than there are available games.
      if (object != nullptr) gameObject().scene().Destroy(*object);
      continue;
    }
    card->Init(static_cast<int>(miniGame));
    SetCardAngle(*card, 0);
    m_miniGameCards.emplace_back(card);
  }
  // One turn less than the curve makes, because the last card trails the first by almost a full
  // turn. A curve ending at 1800 degrees gives 4: of four cards, the first parks at 1440 and the
  // last at 1710, still within the curve.
  const auto& keys = m_rotationInTime.keys();
  const float fLast = keys.empty() ? 0 : keys.back().value;
  m_rouletteTurn = static_cast<int>(fLast / 360 - 1);
}

void MiniGameRoulette::Hide() {
  for (auto& card : m_miniGameCards)
    if (card) card->gameObject().SetActive(false);
}

void MiniGameRoulette::InitCards() {
  const int nCards = static_cast<int>(m_miniGameCards.size());
  if (nCards == 0) return;
  const auto battle = BattleContext::instance();
  const std::vector<MiniGames>& available = battle->GetAvailableMiniGames();
  const MiniGames selected = battle->selectedMiniGame();
  // The last card is the last to park and ends on top, so it has to carry the selected game.
  LastCard()->Init(static_cast<int>(selected));
  // The bag holds indexes into the available list. The selected game's index is marked as taken
  // first, so that the draws for the other cards leave it out.
  qvRndArray bag(static_cast<std::uint32_t>(available.size()));
  if (const auto it = std::find(available.begin(), available.end(), selected); it != available.end())
    bag.SetValueAsChoosen(static_cast<std::uint32_t>(it - available.begin()));
  for (int n = 0; n + 1 < nCards && n < static_cast<int>(available.size()); ++n)
    Card(n)->Init(static_cast<int>(available[bag.ChooseValue(false)]));
}

void MiniGameRoulette::EqualizeLevels(int nLevel) {
  if (MiniGameCard* card = LastCard()) card->EqualizeLevels(nLevel);
}

// Runs when the last card's selection clip ends. The wait goes on until the levels have appeared
// too, since only then does OnEndCardIntro clear the flag.
void MiniGameRoulette::OnCardReadyToShowLevels() {
  if (MiniGameCard* card = LastCard()) card->ShowLevels([this] { OnEndCardIntro(); });
}

void MiniGameRoulette::OnEndCardIntro() { m_bWaitCardAnimation = false; }

// --- Spins ---------------------------------------------------------------------------------------

void MiniGameRoulette::Start(engine::Routine routine) {
  // Only one spin runs at a time: a new launch cuts off the previous routine, whose callback is
  // then dropped.
  StopRoutine(m_spinRoutine);
  m_bSpinning = true;
  m_spinRoutine = StartRoutine(std::move(routine));
}

void MiniGameRoulette::LaunchRouletteAnimation(std::function<void()> cbk) {
  InitCards();
  Start(LaunchRouletteAnimationRoutine(std::move(cbk)));
}

void MiniGameRoulette::ReLaunchRouletteAnimation(std::function<void()> cbk) {
  Start(ReLaunchRouletteAnimationRoutine(std::move(cbk)));
}

bool MiniGameRoulette::SpinStep(Spin& spin, bool bSwitchOn) {
  const int nCards = static_cast<int>(m_miniGameCards.size());
  const float fElapsed = static_cast<float>(Now() - spin.fStartTime);
  const float fRotation = m_rotationInTime.Evaluate(fElapsed);
  for (int n = 0; n < nCards; ++n) {
    MiniGameCard* card = Card(n);
    if (card == nullptr) continue;
    // Each card trails the one before by an equal share of the circle: with four cards, card 1
    // starts moving once the rotation passes 90 degrees. Until its angle is positive a card stays
    // where it is.
    const float fAngle = (fRotation - static_cast<float>(n) * 360.0f / static_cast<float>(nCards)) * kDegToRad;
    if (fAngle <= 0) continue;
    // On a first launch the next card appears at the front as soon as the one before it starts to
    // move, so the cards come in one by one.
    if (bSwitchOn && n + 1 == spin.nCardShown && spin.nCardShown < nCards) {
      if (MiniGameCard* next = Card(spin.nCardShown)) {
        next->gameObject().SetActive(true);
        SetCardAngle(*next, 0);
      }
      ++spin.nCardShown;
    }
    // A card keeps turning until it has made m_rouletteTurn whole turns, then stays at the front.
    // Parked orders grow with the index, so each later card covers the earlier ones.
    if (static_cast<int>(fAngle / kTwoPi) < m_rouletteTurn) {
      SetCardAngle(*card, fAngle);
    } else {
      card->SetPositionAndOrderInLayer(CardPosition(0), n + kParkedOrder);
      spin.nCardArrive = std::max(spin.nCardArrive, n);
    }
  }
  // Lower indexes are always ahead on the curve, so the highest parked index is enough to tell
  // that all have arrived. As nCardArrive starts at 0, a lone card ends the spin on its first
  // step.
  if (spin.nCardArrive >= nCards - 1) return true;
  // A curve too short for every card to come round would spin for ever: once it has ended, the
  // cards still out park where they are due.
  if (fElapsed > m_rotationInTime.lastTime() + 1) {
    for (int n = 0; n < nCards; ++n)
      if (MiniGameCard* card = Card(n)) {
        card->gameObject().SetActive(true);
        card->SetPositionAndOrderInLayer(CardPosition(0), n + kParkedOrder);
      }
    spin.nCardArrive = nCards - 1;
    return true;
  }
  return false;
}

engine::Routine MiniGameRoulette::RunSpin(bool bSwitchOn, double fStartTime) {
  Spin spin;
  spin.fStartTime = fStartTime;
  // On a relaunch all cards count as shown already, so none is switched on during the spin.
  spin.nCardShown = bSwitchOn ? 1 : static_cast<int>(m_miniGameCards.size());
  while (!SpinStep(spin, bSwitchOn)) co_await engine::NextFrame();
}

engine::Routine MiniGameRoulette::ShowSelectedRoutine(std::function<void()> cbk) {
  if (MiniGameCard* last = LastCard()) {
    // Raised before the animation is asked for, so that the callback clearing it cannot be
    // overwritten.
    m_bWaitCardAnimation = true;
    last->onEndSelectionAnim([this] { OnCardReadyToShowLevels(); });
    last->PlaySelectedAnim();
    while (m_bWaitCardAnimation) co_await engine::NextFrame();
    // The handler is taken off so that a later selection clip on this card does not show the
    // levels by itself.
    if (MiniGameCard* still = LastCard()) still->onEndSelectionAnim(nullptr);
  }
  co_await engine::WaitSeconds(kEndWait);
  // Cleared before the callback, which therefore already finds the roulette at rest.
  m_bSpinning = false;
  if (cbk) cbk();
}

engine::Routine MiniGameRoulette::LaunchRouletteAnimationRoutine(std::function<void()> cbk) {
  // The curve's time counts from here, before the first card plays its selection.
  const double fStartTime = Now();
  Hide();
  MiniGameCard* first = Card(0);
  if (first == nullptr) {
    // Nothing to show: the round goes on.
    co_await engine::WaitSeconds(kEndWait);
    m_bSpinning = false;
    if (cbk) cbk();
    co_return;
  }
  first->gameObject().SetActive(true);
  m_bWaitCardAnimation = true;
  first->onEndSelectionAnim([this] { OnEndCardIntro(); });
  first->PlaySelectedAnim();
  while (m_bWaitCardAnimation) co_await engine::NextFrame();
  if (MiniGameCard* still = Card(0)) still->onEndSelectionAnim(nullptr);
  // A lone card is both first and last, so InitCards gave it the selected game: its selection clip
  // is the whole reveal, with no spin and no levels shown.
  if (m_miniGameCards.size() == 1) {
    co_await engine::WaitSeconds(kEndWait);
    m_bSpinning = false;
    if (cbk) cbk();
    co_return;
  }
  engine::CurrentSoundSystem().PlayOneShot(kSpinningSound);
  co_await RunSpin(true, fStartTime);
  co_await ShowSelectedRoutine(std::move(cbk));
}

engine::Routine MiniGameRoulette::ReLaunchRouletteAnimationRoutine(std::function<void()> cbk) {
  if (MiniGameCard* last = LastCard()) {
    m_bWaitCardAnimation = true;
    // The games are dealt again only after the old levels are hidden, so the faces do not change
    // while those levels are still on view.
    last->HideLevels([this] { OnEndCardIntro(); });
    while (m_bWaitCardAnimation) co_await engine::NextFrame();
  }
  InitCards();
  const double fStartTime = Now();
  engine::CurrentSoundSystem().PlayOneShot(kSpinningSound);
  co_await RunSpin(false, fStartTime);
  co_await ShowSelectedRoutine(std::move(cbk));
}

// --- MiniGameSpecialRoulette ---------------------------------------------------------------------

void MiniGameSpecialRoulette::Awake() {
  m_animator = GetComponent<engine::Animator>();
  if (m_animator) m_animator->AddEventHandler("OnEndPlayAnim", *this, [this] { OnEndPlayAnim(); });
}

void MiniGameSpecialRoulette::Disable() { gameObject().SetActive(false); }

void MiniGameSpecialRoulette::Setup(std::function<void()> onEndPlay, int nMiniGameId) {
  m_onEndPlay = std::move(onEndPlay);
  // An id past the last game still gets a face and the clip, so onEndPlay is called for it too;
  // only the tint and the sound below need a real mini-game.
  if (m_miniGameCardBase) m_miniGameCardBase->InitGame(nMiniGameId);
  gameObject().SetActive(true);
  if (m_animator) m_animator->Play("RouletteSpecial");
  if (!MiniGameCatalogue::IsMiniGame(nMiniGameId)) return;
  const MinigameData& data = m_miniGameDatas[nMiniGameId];
  if (m_specialRouletteParticles && data.m_material) m_specialRouletteParticles->SetTint(*data.m_material);
  if (!data.m_sSound.empty()) engine::CurrentSoundSystem().PlayOneShot(data.m_sSound);
}

void MiniGameSpecialRoulette::OnEndPlayAnim() {
  // A copy is called, so the callback may run Setup again and replace the member.
  if (const auto cbk = m_onEndPlay) cbk();
}

void MiniGameSpecialRoulette::Build(engine::GameObject& root) {
  const float fPlay = RoundHudDuration("SpecialRoulette.Play", 2.5f);
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddState("Idle");
  controller->AddState("RouletteSpecial", fPlay).AddEvent(fPlay, "OnEndPlayAnim");
  controller->AddTransition("RouletteSpecial", "Idle").AtEnd();
  hud_widgets::AddAnimator(root, controller);
  engine::GameObject& cardObject = hud_widgets::Child(root, "Card", {0, 0}, {360, 480});
  auto& card = cardObject.AddComponent<MiniGameCardBase>();
  // Built without the battle players' levels, so InitGame fills only the picture, the title and
  // the own level here.
  MiniGameCardBase::BuildFace(cardObject, card, false);
  auto& roulette = root.AddComponent<MiniGameSpecialRoulette>();
  roulette.m_miniGameCardBase = &card;
  engine::GameObject& fx = hud_widgets::Child(root, "Particles", {0, 0}, {600, 600});
  roulette.m_specialRouletteParticles = &fx.AddComponent<engine::ParticleSystem>();
}
