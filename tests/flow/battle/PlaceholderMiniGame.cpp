#include "tests/flow/battle/PlaceholderMiniGame.h"

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "flow/battle/BattleContext.h"

namespace battle_test {

using Ready = MV_NetworkPlayer::readyState;

void PlaceholderMiniGame::Setup(MiniGameScript script, std::function<void()> onBackToVersus) {
  m_script = std::move(script);
  m_onBackToVersus = std::move(onBackToVersus);
}

void PlaceholderMiniGame::Start() { StartRoutine(Play()); }

engine::Routine PlaceholderMiniGame::Play() {
  const auto battle = BattleContext::instance();
  battle->CreateMiniGameOnWeb(m_script.nGameDataId);
  // Its level is built at once: every device reports ready and waits for the others.
  if (MV_NetworkPlayer* local = battle->GetPlayer(0)) local->SetReady(Ready::miniGameReady);
  engine::Ref<PlaceholderMiniGame> self(this);
  battle->LaunchWaitOpponentProcess(Ready::miniGameReady, [self] {
    if (self) self->m_bPlaying = true;
  });
  co_await engine::WaitUntil([this] { return m_bPlaying; });

  const engine::Context& device = engine::Context::Require();
  const double fEnd = device.time().time() + m_script.fPlaySeconds;
  for (;;) {
    const bool bLast = device.time().time() + device.time().deltaTime() >= fEnd;
    const int nLocal = m_script.nLocalPointsPerFrame + (bLast ? m_script.nLastFramePoints : 0);
    battle->AddPoint(nLocal, 0);
    if (battle->AmITheServer())
      for (int n = 1; n < battle->playerCount(); ++n)
        if (MV_NetworkPlayer* bot = battle->GetPlayer(n); bot != nullptr && bot->isBot())
          bot->AddLocalCurrentScore(m_script.nBotPointsPerFrame);
    if (bLast) break;
    co_await engine::NextFrame{};
  }
  m_bPlaying = false;
  battle->ManageEndMiniGame(m_script.stats);
  co_await engine::WaitSeconds(m_script.fEndTransitionSeconds);
  if (battle->CheckEndPracticeGame()) co_return;
  if (MV_NetworkPlayer* local = battle->GetPlayer(0)) local->SetReady(Ready::miniGameEnded);
  battle->LaunchWaitOpponentProcess(Ready::miniGameEnded, [self, back = m_onBackToVersus] {
    if (self) self->context().scene().Destroy(self->gameObject());
    if (back) back();
  });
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
  Invoke("select", 0.5f, [] { BattleContext::instance()->SelectMiniGame(); });
  Invoke("launch", 1.0f, [] { BattleContext::instance()->LaunchMiniGame(); });
}

void VersusStandIn::LaunchPlaceholder() {
  engine::GameObject& object = context().scene().CreateObject("PlaceholderMiniGame");
  engine::Ref<VersusStandIn> self(this);
  object.AddComponent<PlaceholderMiniGame>().Setup(
      m_script ? m_script(BattleContext::instance()->currentRound()) : MiniGameScript{}, [self] {
        if (self) self->OnBackToVersus();
      });
}

void VersusStandIn::OnBackToVersus() {
  ++m_nRounds;
  const auto battle = BattleContext::instance();
  if (!battle->isBattleEnded()) {
    BeginRound();
    return;
  }
  battle->AddMiniGameScoreToTotalScore();
  m_bDone = true;
}

}  // namespace battle_test
