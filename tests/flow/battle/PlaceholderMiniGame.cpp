#include "tests/flow/battle/PlaceholderMiniGame.h"

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/GenericTransitionHud.h"
#include "flow/hud/HudManager.h"

namespace battle_test {

using Ready = MV_NetworkPlayer::readyState;

// Has to run before Init, because the curtain choice and the Play routine both read what is stored
// here.
void PlaceholderMiniGame::Setup(MiniGameScript script, std::function<void()> onBackToVersus) {
  m_script = std::move(script);
  m_onBackToVersus = std::move(onBackToVersus);
}

void PlaceholderMiniGame::Init() {
  ++m_nInits;
  // The versus state closed the curtain before the game: the game opens it on its level.
  if (HudManager* hud = m_onBackToVersus ? nullptr : HudManager::SearchInstance())
    if (auto* curtain = hud->GetHud<GenericTransitionHud>(GameHudType::genericTransition);
        curtain != nullptr && curtain->gameObject().activeInHierarchy())
      curtain->StartTransitionOut(nullptr);
  StartRoutine(Play());
}

// Games made by the manager leave the flag off and get Init from their caller; running it here as
// well would start Play twice.
void PlaceholderMiniGame::Start() {
  if (m_bInitOnStart) Init();
}

void PlaceholderMiniGame::Clean() {
  m_bCleaned = true;
  m_bPlaying = false;
}

void PlaceholderMiniGame::UpdatePlayerBoot(MV_NetworkPlayer& player) {
  ++m_nBootUpdates;
  // Calls are counted even outside play, but points are given only between the ready wait's end
  // and the last frame.
  if (m_bPlaying) player.AddLocalCurrentScore(m_script.nBotPointsPerFrame);
}

engine::Routine PlaceholderMiniGame::Play() {
  const auto battle = BattleContext::instance();
  battle->CreateMiniGameOnWeb(m_script.nGameDataId);
  // Its level is built at once: every device reports ready and waits for the others.
  if (MV_NetworkPlayer* local = battle->GetPlayer(0)) local->SetReady(Ready::miniGameReady);
  engine::Ref<PlaceholderMiniGame> self(this);
  // The callback may run inside this call when everyone is ready, or frames later. It only sets a
  // flag, so the WaitUntil below handles both cases.
  battle->LaunchWaitOpponentProcess(Ready::miniGameReady, [self] {
    if (self) self->m_bPlaying = true;
  });
  co_await engine::WaitUntil([this] { return m_bPlaying; });

  const engine::Context& device = engine::Context::Require();
  // The deadline is taken after the wait, so time spent on a slow opponent does not shorten the
  // round.
  const double fEnd = device.time().time() + m_script.fPlaySeconds;
  for (;;) {
    // A frame is the last when the next one would reach the deadline. With 1 second of play and
    // 0.25-second frames, the frames at 0, 0.25, 0.5 and 0.75 score, and the last passes since
    // 0.75 + 0.25 >= 1; at 2 points each that makes 8.
    const bool bLast = device.time().time() + device.time().deltaTime() >= fEnd;
    const int nLocal = m_script.nLocalPointsPerFrame + (bLast ? m_script.nLastFramePoints : 0);
    battle->AddPoint(nLocal, 0);
    // A bot whose updates this game does not receive is played here.
    if (battle->AmITheServer())
      for (int n = 1; n < battle->playerCount(); ++n)
        if (MV_NetworkPlayer* bot = battle->GetPlayer(n);
            bot != nullptr && bot->isBot() && !bot->m_onMinigameBootUpdate)
          bot->AddLocalCurrentScore(m_script.nBotPointsPerFrame);
    // Leaving before the yield reports the end in the same frame as the last points.
    if (bLast) break;
    co_await engine::NextFrame{};
  }
  m_bPlaying = false;
  battle->ManageEndMiniGame(m_script.stats);
  co_await engine::WaitSeconds(m_script.fEndTransitionSeconds);
  if (battle->CheckEndPracticeGame()) co_return;
  CloseCurtainThen([self, back = m_onBackToVersus] {
    if (!self) return;
    const auto battle = BattleContext::instance();
    if (MV_NetworkPlayer* local = battle->GetPlayer(0)) local->SetReady(Ready::miniGameEnded);
    battle->LaunchWaitOpponentProcess(Ready::miniGameEnded, [self, back] {
      if (back) {
        if (self) self->context().scene().Destroy(self->gameObject());
        // back is the closure's own copy, so this call does not depend on the game destroyed just
        // above.
        back();
        return;
      }
      if (self && BattleContext::instance()->m_onGoToVsState) BattleContext::instance()->m_onGoToVsState();
    });
  });
}

// Without a HUD or a curtain, next runs at once, so the miniGameEnded report is still made.
void PlaceholderMiniGame::CloseCurtainThen(std::function<void()> next) {
  // The versus stand-in has no curtain to open again.
  HudManager* hud = m_onBackToVersus ? nullptr : HudManager::SearchInstance();
  if (hud == nullptr) {
    next();
    return;
  }
  // A HUD object is made by its first show, so GetHud could return null if it were asked before
  // this.
  hud->ShowHud(GameHudType::genericTransition);
  auto* curtain = hud->GetHud<GenericTransitionHud>(GameHudType::genericTransition);
  if (curtain == nullptr) {
    next();
    return;
  }
  curtain->StartTransitionIn(std::move(next));
}

IMiniGame* PlaceholderMiniGameManager::InstantiateMiniGame(MiniGames game) {
  m_instantiated.push_back(game);
  engine::GameObject& object = engine::Context::Require().scene().CreateObject(PlaceholderMiniGame::kTemplate);
  auto& placeholder = object.AddComponent<PlaceholderMiniGame>();
  placeholder.Setup(m_script ? m_script(game, BattleContext::instance()->currentRound()) : MiniGameScript{});
  m_latest = &placeholder;
  return &placeholder;
}

std::shared_ptr<PlaceholderMiniGameManager> PlaceholderMiniGameManager::InstallOn(engine::Context& device,
                                                                                  ScriptFn script) {
  auto manager = std::make_shared<PlaceholderMiniGameManager>(std::move(script));
  // Makes the given device current, so the manager is registered there and not on whichever device
  // the caller was using.
  engine::ContextScope scope(device);
  IMiniGameManager::Register(manager);
  return manager;
}

void VersusStandIn::BindLaunch() {
  const auto battle = BattleContext::instance();
  engine::Ref<VersusStandIn> self(this);
  for (int n = 0; n < battle->playerCount(); ++n)
    if (MV_NetworkPlayer* player = battle->GetPlayer(n))
      player->m_miniGameLaunchDlg = [self] {
        if (self) self->LaunchPlaceholder();
      };
}

void VersusStandIn::BeginRound() {
  const auto battle = BattleContext::instance();
  BindLaunch();
  battle->AddMiniGameScoreToTotalScore();
  if (!battle->AmITheServer()) return;
  // The draw comes half a second before the launch, which needs a mini-game already selected.
  // Other devices have returned above and wait for the launch callback.
  Invoke("select", 0.5f, [] { BattleContext::instance()->SelectMiniGame(); });
  Invoke("launch", 1.0f, [] { BattleContext::instance()->LaunchMiniGame(); });
}

void VersusStandIn::LaunchPlaceholder() {
  engine::GameObject& object = context().scene().CreateObject(PlaceholderMiniGame::kTemplate);
  engine::Ref<VersusStandIn> self(this);
  auto& game = object.AddComponent<PlaceholderMiniGame>();
  game.Setup(m_script ? m_script(BattleContext::instance()->currentRound()) : MiniGameScript{}, [self] {
    if (self) self->OnBackToVersus();
  });
  game.InitOnStart();
}

void VersusStandIn::OnBackToVersus() {
  ++m_nRounds;
  const auto battle = BattleContext::instance();
  if (!battle->isBattleEnded()) {
    BeginRound();
    return;
  }
  // BeginRound moves the scores of every earlier round; no BeginRound follows the last one, so its
  // scores are moved here.
  battle->AddMiniGameScoreToTotalScore();
  m_bDone = true;
}

}  // namespace battle_test
