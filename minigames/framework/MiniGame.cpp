/*
 * Drives a mini-game round from the wait for the players to the return to the versus state. Update
 * acts on m_miniGameState, while the steps in between are chained by callbacks from the countdown,
 * the rules popup, the curtain and the battle. Where a HUD is missing or inactive, the next step
 * is called directly and runs inside the one before it, so state has to be set before such a call.
 * Init starts the chain, and Clean takes down the round's HUDs and sound wherever the chain
 * stopped.
 */
#include "minigames/framework/MiniGame.h"

#include "account/design/TutorialManager.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/sound/SoundSystem.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/CountdownHud.h"
#include "flow/hud/GenericTransitionHud.h"
#include "flow/hud/HudManager.h"
#include "minigames/framework/MiniGameHud.h"
#include "minigames/framework/MiniGameRulesPopup.h"

namespace {

using Ready = MV_NetworkPlayer::readyState;

// The countdown HUD, made on first use.
CountdownHud* ShowCountdown() {
  HudManager& hud = *HudManager::instance();
  hud.ShowHud(GameHudType::countdown);
  return hud.GetHud<CountdownHud>(GameHudType::countdown);
}

// The curtain when it is up and can run; a curtain switched off is open already and would never
// end an animation.
GenericTransitionHud* RunningCurtain() {
  GenericTransitionHud* curtain = HudManager::instance()->GetHud<GenericTransitionHud>(GameHudType::genericTransition);
  return curtain != nullptr && curtain->gameObject().activeInHierarchy() ? curtain : nullptr;
}

// A callback that reaches the controller only while it exists.
template <class F>
auto Guarded(MiniGame& game, F step) {
  return [self = engine::Ref<MiniGame>(game), step] {
    if (MiniGame* game = self.Get()) (game->*step)();
  };
}

}  // namespace

// The flags are cleared before the wait is launched, so a ready callback cannot be wiped out by
// the reset. m_bLevelBuilt is not touched here: a level reported before Init still counts.
void MiniGame::Init() {
  HudManager& hud = *HudManager::instance();
  hud.CreateMiniGameHud(m_miniGameHudPrefab);
  hud.HideHud(GameHudType::background);
  m_miniGameState = MiniGameState::init;
  m_bAllPlayerReady = false;
  m_bInitDone = false;
  const auto battle = BattleContext::instance();
  // Left to the host, so that the devices of one round do not each create it.
  if (battle->AmITheServer()) battle->CreateMiniGameOnWeb(m_nMiniGameDataSelected);
  battle->LaunchWaitOpponentProcess(Ready::miniGameReady, Guarded(*this, &MiniGame::OnAllPlayerReady));
}

void MiniGame::OnAllPlayerReady() { m_bAllPlayerReady = true; }

void MiniGame::Update() {
  switch (m_miniGameState) {
    case MiniGameState::init:
      // The state stays init while the curtain opens, the intro plays and the rules are read.
      // m_bInitDone keeps those frames from asking UpdateInit again and starting the chain a
      // second time.
      if (!m_bInitDone && UpdateInit()) {
        m_bInitDone = true;
        if (!m_bLevelBuilt) {
          LeaveRoundWithoutLevel();
          break;
        }
        if (GenericTransitionHud* curtain = RunningCurtain())
          curtain->StartTransitionOut(Guarded(*this, &MiniGame::OnEndTransitionOut));
        else
          StartCountdown();
      }
      break;
    case MiniGameState::countdown:
      UpdateWarmUp();
      break;
    case MiniGameState::playing:
      // The state changes first, so UpdateGamePlay is not called again after it returns false.
      // Without an active countdown HUD, StartEndAnim runs EndGame at once, and the statistics are
      // then computed before StopPlaying; an override of StopPlaying must not be what prepares
      // them.
      if (!UpdateGamePlay()) {
        m_miniGameState = MiniGameState::ended;
        StartEndAnim();
        StopPlaying();
      }
      break;
    case MiniGameState::ended:
      break;
  }
}

void MiniGame::OnEndTransitionOut() { StartCountdown(); }

void MiniGame::StartCountdown() {
  CountdownHud* countdown = ShowCountdown();
  if (countdown == nullptr) {
    // Without its template the round would wait for an intro that never plays.
    engine::LogError("MiniGame: no countdown HUD, the round goes on without its intro");
    OnEndCountdownIntro();
    return;
  }
  countdown->PlayIntro();
  HudManager::instance()->SetHudInFront(GameHudType::countdown);
  countdown->onEndIntroAnimation(Guarded(*this, &MiniGame::OnEndCountdownIntro));
}

void MiniGame::OnEndCountdownIntro() {
  const auto player = PlayerData::instance();
  const auto battle = BattleContext::instance();
  const TutorialManager::TutoDataPtr step = TutorialManager::GetTutoData(player->sCurrentTutorial(), true);
  // Only when the step does not ask for the rules is the battle asked: the question marks the
  // game's tutorial done.
  const bool bRules = (step != nullptr && step->m_bMiniGameTuto) || battle->IsMiniGameTutorial();
  if (bRules) {
    engine::GameObject* popup = HudManager::instance()->ShowNoMainPlacePopup(NoMainPlacePopup::FtuePopup, true);
    if (IFtuePopup* rules = popup != nullptr ? popup->GetComponent<IFtuePopup>() : nullptr) {
      // The 3-2-1 is handed to the popup as its callback, so the round stays in init until the
      // popup calls back.
      rules->Setup(battle->GetMiniGame(), Guarded(*this, &MiniGame::StartCountdown321Animation), true);
      return;
    }
    engine::LogError("MiniGame: the rules popup could not be opened, the countdown goes on");
  }
  StartCountdown321Animation();
}

// InitWarmUp comes before the state change, so UpdateWarmUp never runs on a game that is not
// warmed up. The state is set before the countdown is sought, because the direct call to StartGame
// sets playing, which must not be overwritten.
void MiniGame::StartCountdown321Animation() {
  InitWarmUp();
  m_miniGameState = MiniGameState::countdown;
  if (CountdownHud* countdown = ShowCountdown())
    countdown->StartCountdown(Guarded(*this, &MiniGame::StartGame));
  else
    StartGame();
}

void MiniGame::StartGame() {
  HudManager::instance()->HideFTUEPopup();
  m_miniGameState = MiniGameState::playing;
  m_fStartTimer = context().time().time();
  if (!m_sMusicAmbName.empty()) {
    m_musicAmbiant = engine::CurrentSoundSystem().CreateInstance(m_sMusicAmbName);
    m_musicAmbiant->Start();
  }
}

void MiniGame::StartEndAnim() {
  StopAmbiant();
  CountdownHud* countdown = HudManager::instance()->GetHud<CountdownHud>(GameHudType::countdown);
  // An inactive countdown HUD is treated like a missing one: the end animation is skipped and the
  // round goes straight on to EndGame.
  if (countdown != nullptr && countdown->gameObject().activeInHierarchy())
    countdown->StartFinalAnimation(Guarded(*this, &MiniGame::EndGame));
  else
    EndGame();
}

// Called at the end of play and again from Clean, which covers a round left while still playing.
// Dropping the instance after its release makes the second call do nothing.
void MiniGame::StopAmbiant() {
  if (!m_musicAmbiant || !m_musicAmbiant->isValid()) return;
  m_musicAmbiant->Stop(true);
  m_musicAmbiant->Release();
  m_musicAmbiant.reset();
}

void MiniGame::EndGame() {
  // A game without statistics still reports its end, with an empty map.
  BattleContext::instance()->ManageEndMiniGame(ComputeStatsDic().value_or(StatsDic{}));
  HudManager& hud = *HudManager::instance();
  // The curtain has to be shown before RunningCurtain is asked, since that accepts only an active
  // one.
  hud.ShowHud(GameHudType::genericTransition);
  if (GenericTransitionHud* curtain = RunningCurtain())
    curtain->StartTransitionIn(Guarded(*this, &MiniGame::OnEndGameTransitionDone));
  else
    OnEndGameTransitionDone();
}

// A practice game ends here, without the wait for the other players. Otherwise the local player is
// marked as done before the wait for that same state is launched.
void MiniGame::OnEndGameTransitionDone() {
  const auto battle = BattleContext::instance();
  if (battle->CheckEndPracticeGame()) return;
  if (MV_NetworkPlayer* local = battle->GetPlayer(0)) local->SetReady(Ready::miniGameEnded);
  battle->LaunchWaitOpponentProcess(Ready::miniGameEnded, Guarded(*this, &MiniGame::WaitEveryBodyBeforeGoToVS));
}

// Goes from init straight to ended, so StartGame, the end animation and StopPlaying are not run.
// The battle still gets a result, and the device still joins the wait for the others.
void MiniGame::LeaveRoundWithoutLevel() {
  engine::LogWarning("MiniGame: the round's level never came from the host; the round ends without play");
  m_miniGameState = MiniGameState::ended;
  BattleContext::instance()->ManageEndMiniGame(ComputeStatsDic().value_or(StatsDic{}));
  // The curtain is still closed from the versus state: the round ends behind it.
  OnEndGameTransitionDone();
}

void MiniGame::WaitEveryBodyBeforeGoToVS() {
  // The state change cleans this controller up and destroys it.
  if (const auto goToVs = BattleContext::instance()->m_onGoToVsState) goToVs();
}

void MiniGame::Clean() {
  HudManager& hud = *HudManager::instance();
  hud.CloseFTUEPopup();
  StopAmbiant();
  if (hud.IsHudShown(GameHudType::countdown)) hud.HideHud(GameHudType::countdown);
  // The game's HUD gets its Exit before it is destroyed, so it can still remove its own objects.
  // The background shown last is the one Init hid.
  if (engine::GameObject* gameHud = hud.GetHudObject(GameHudType::miniGame)) {
    if (MiniGameHud* miniGameHud = gameHud->GetComponent<MiniGameHud>()) miniGameHud->Exit();
    gameHud->scene().Destroy(*gameHud);
  }
  hud.ShowHud(GameHudType::background);
}

std::optional<MiniGame::StatsDic> MiniGame::ComputeStatsDic() { return std::nullopt; }

void MiniGame::ServerRefreshAsk(int) {}

void MiniGame::ServerRefreshAskWithIntArray(int, const std::vector<int>&) {}

void MiniGame::UpdatePlayerBoot(MV_NetworkPlayer& player) {
  if (m_miniGameState != MiniGameState::playing) return;
  if (context().random().Range(0, 100) == 99) player.AddLocalCurrentScore(100);
}

void MiniGame::ReportMiniGameReady() {
  // Marked before the player is reported ready: that is the state Init's wait was launched for,
  // and Update ends the round without play if the wait completes while this is false.
  m_bLevelBuilt = true;
  if (MV_NetworkPlayer* local = BattleContext::instance()->GetPlayer(0))
    local->SetReady(MV_NetworkPlayer::readyState::miniGameReady);
}
