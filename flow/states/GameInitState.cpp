#include "flow/states/GameInitState.h"

#include "account/backend/NetworkBDDManager.h"
#include "account/player/PlayerData.h"
#include "account/social/FacebookManager.h"
#include "engine/Context.h"
#include "engine/Log.h"
#include "flow/GameSingleton.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/SplashScreenHud.h"
#include "flow/states/GameMainPlaceState.h"
#include "flow/states/StateSupport.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

// The start-up's own language-changed handler, removed when the routine is done with it (or
// destroyed early): the other listeners of a language change keep theirs.
class LanguageLoadHandler {
 public:
  LanguageLoadHandler(std::shared_ptr<qvLanguageManager> languages, const std::shared_ptr<GameInitState>& state)
      : m_languages(std::move(languages)) {
    m_token = m_languages->m_onLanguageChangedEvent.Add([weak = std::weak_ptr<GameInitState>(state)] {
      if (const auto self = weak.lock()) self->OnLangLoad();
    });
  }
  ~LanguageLoadHandler() { Remove(); }
  LanguageLoadHandler(const LanguageLoadHandler&) = delete;
  LanguageLoadHandler& operator=(const LanguageLoadHandler&) = delete;

  void Remove() {
    if (m_token) m_languages->m_onLanguageChangedEvent.Remove(m_token);
    m_token = {};
  }

 private:
  std::shared_ptr<qvLanguageManager> m_languages;
  engine::EventToken m_token;
};

}  // namespace

void GameInitState::Enter() {
  HudManager* hud = HudManager::instance();
  hud->ShowHud(GameHudType::SplashScreen);
  if (auto* splash = hud->GetHud<SplashScreenHud>(GameHudType::SplashScreen)) splash->Reset();
  m_fEnterTimer = engine::Context::Require().time().realtimeSinceStartup();
  if (engine::Component* owner = StateRoutineOwner()) {
    owner->StartRoutine(InitRoutine(Self()));
  } else {
    engine::LogError("GameInitState: no game root to run the start-up on");
  }
}

engine::Routine GameInitState::InitRoutine(std::shared_ptr<GameInitState> self) {
  self->m_bPlayerReady = false;
  self->m_bLanguageLoaded = false;
  const auto languages = qvLanguageManager::instance();
  LanguageLoadHandler handler(languages, self);
  self->AddTextFilesIntoLanguageManager();
  languages->SetDefaultLanguage();
  // Without a language nothing is shown and no login is sent: the splash stays.
  while (languages->nLanguageCount() == 0) {
    if (!IsCurrentState(self.get())) co_return;
    co_await engine::NextFrame();
  }
  handler.Remove();
  // A start-up that was left meanwhile (an error, a newer start-up) logs nobody in: the state now
  // current does what it needs.
  if (!IsCurrentState(self.get())) co_return;
  if (GameSingleton* root = GameSingleton::SearchInstance(); root != nullptr && root->networkManager() != nullptr)
    root->networkManager()->UserLogin();
  FacebookManager::instance()->InitFB();
  self->m_bLoginSent = true;
  while (!PlayerData::instance()->isReady()) {
    if (!IsCurrentState(self.get())) co_return;
    co_await engine::NextFrame();
  }
  self->m_bPlayerReady = true;
}

void GameInitState::AddTextFilesIntoLanguageManager() {
  const auto languages = qvLanguageManager::instance();
  for (int n = 0; n < languages->nLanguageCount(); ++n) {
    const std::string& sCulture = languages->Item(n)->m_sLanguageCulture;
    languages->AddTextFile(sCulture, sCulture, "Texts");
  }
}

void GameInitState::Update() {
  if (m_fEnterTimer < 0) return;
  const double fNow = engine::Context::Require().time().realtimeSinceStartup();
  // The login's reply may make the account ready after this frame's routines already ran: it is
  // read here too, so that the hub comes on the first frame after the reply.
  if (!m_bPlayerReady && m_bLoginSent && PlayerData::instance()->isReady()) m_bPlayerReady = true;
  if (fNow - m_fEnterTimer > kMinSplashSeconds && m_bPlayerReady) {
    m_fEnterTimer = -1;
    ChangeGameState(std::make_shared<GameMainPlaceState>());
  }
}

void GameInitState::Exit() {
  // The splash hides itself at the end of its fade, over the screen that follows.
  if (auto* splash = HudManager::instance()->GetHud<SplashScreenHud>(GameHudType::SplashScreen)) splash->FadeOut();
}
