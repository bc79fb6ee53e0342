/*
 * Drives one participant's panel in a battle and the emote widgets that go with it. SetInfos fills
 * the texts and blason, arms the bot's emote timer and, on a panel with a choice container,
 * rebuilds the row of emote buttons. A press goes through OnEmoticone, which limits the rate and
 * sends a command through the local player, while PlayEmoticone creates the visible bubble.
 * Bubbles destroy themselves when their animation ends, unless OnDisable removes them first.
 */
#include "flow/round/PlayerHud.h"

#include <cstdlib>
#include <memory>

#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "flow/network/MV_NetworkPlayer.h"
#include "flow/round/RoundSceneData.h"

namespace {

// Both emote timers are set from and compared with this one clock, so their values must not be
// mixed with another time source.
double RealNow() { return engine::Context::Require().time().realtimeSinceStartup(); }

}  // namespace

void PlayerHud::SetInfos(const std::string& sName, const std::string& sTitleId, const std::string& sBlasonId,
                         int nLevel) {
  SetName(sName);
  SetTitle(sTitleId);
  SetLevel(nLevel);
  SetBlason(sBlasonId);
  // Arms one bot emote, due a second from now. Calling SetInfos again starts the wait afresh.
  m_fBotIconeTime = RealNow() + kBotEmoticoneDelay;
  // Only a panel built with emote buttons has this container; for the others the work ends here.
  if (!m_EmoticoneChoiceContainer) return;
  const auto player = PlayerData::instance();
  const std::vector<std::string> emotes = player->customisation().validEmoticonesId();
  // Until the FTUE has ended, or when there are no valid emotes, the whole choice is hidden.
  if (!player->IsFTUEEnded() || emotes.empty()) {
    m_EmoticoneChoiceContainer->SetActive(false);
    return;
  }
  engine::Scene& scene = gameObject().scene();
  // Without this, a second call would lay a new row of buttons over the old one.
  for (auto& button : m_emoticoneList)
    if (button) scene.Destroy(button->gameObject());
  m_emoticoneList.clear();
  for (const std::string& sId : emotes) {
    engine::GameObject* object = scene.Instantiate(HudManager::instance()->emoticoneButtonPrefab(),
                                                   &m_EmoticoneChoiceContainer->transform(), true);
    EmoticoneButton* button = object != nullptr ? object->GetComponent<EmoticoneButton>() : nullptr;
    if (button == nullptr) continue;
    // Side by side, centred in the container.
    if (auto* rect = engine::ui::RectTransform::Of(*object)) {
      // The button joins the list only further down, so the list size is its own index. Three
      // emotes land at x = -130, 0 and 130, two at -65 and 65.
      const float fIndex = static_cast<float>(m_emoticoneList.size());
      const float fCount = static_cast<float>(emotes.size());
      rect->SetAnchoredPosition({(fIndex - (fCount - 1) / 2) * kEmoticoneSpacing, 0});
    }
    button->SetEmoticone(sId);
    // The callback holds a Ref instead of a bare this, so a press that arrives after the panel is
    // gone does nothing.
    button->onButtonPress([self = engine::Ref<PlayerHud>(this)](const std::string& sEmote) {
      if (self) self->OnEmoticone(sEmote);
    });
    m_emoticoneList.emplace_back(button);
  }
  m_EmoticoneChoiceContainer->SetActive(true);
}

void PlayerHud::SetName(const std::string& sName) {
  if (m_playerName) m_playerName->SetText(sName);
}

void PlayerHud::SetTitle(const std::string& sTitleId) {
  if (m_playerTitle) m_playerTitle->SetText(Customisation::GetTitle(sTitleId));
}

void PlayerHud::SetLevel(int nLevel) {
  if (m_playerLevel) m_playerLevel->SetText(std::to_string(nLevel));
}

void PlayerHud::SetBlason(const std::string& sBlasonId) {
  if (!m_playerBlason) return;
  // An id missing from the dictionary skips the sparkles, but the sprite is still requested below.
  if (const auto blason = Customisation::BLASONS_DICTIONARY().Find(sBlasonId))
    blason->CheckIfSparkles(m_blasonfxSparkles, m_playerBlason->transform(),
                            HudManager::instance()->blasonfxSparklesPrefab(HudManager::SparklesSize::medium));
  m_playerBlason->SetSprite(Customisation::GetBlason(sBlasonId));
}

void PlayerHud::SetBanner(int nBannerId, const std::string& sBanName, Customisation::BannerType banType,
                          const std::string& sFontMaterial) {
  if (m_banner) m_banner->SetSprite(Customisation::LoadBannerSprite(sBanName, banType));
  if (!m_playerScore) return;
  // A named material wins. Otherwise nBannerId picks one from m_scoreTextMaterial, and an id
  // outside the list, such as -1, keeps the material already in place.
  if (!sFontMaterial.empty())
    m_playerScore->SetMaterial(sFontMaterial);
  else if (nBannerId >= 0 && nBannerId < static_cast<int>(m_scoreTextMaterial.size()))
    m_playerScore->SetMaterial(m_scoreTextMaterial[static_cast<std::size_t>(nBannerId)]);
}

// The trigger fires even when the score has not changed, so bAdd also chooses the animation for
// the first fill of the panel.
void PlayerHud::SetScore(int nScore, bool bAdd) {
  if (m_playerScore) m_playerScore->SetText(std::to_string(nScore));
  if (m_animator) m_animator->SetTrigger(bAdd ? "Win" : "Lose");
}

void PlayerHud::SetWinning(bool bWinning) {
  if (m_animator) m_animator->SetBool("1st", bWinning);
}

// A call adds a new bubble without removing earlier ones, so several can be playing at once.
void PlayerHud::PlayEmoticone(const std::string& sId) {
  if (!m_EmoticonePlayedContainer) return;
  engine::GameObject* object = gameObject().scene().Instantiate(HudManager::instance()->emoticonePlayedPrefab(),
                                                                &m_EmoticonePlayedContainer->transform(), true);
  if (auto* played = object != nullptr ? object->GetComponent<EmoticonePlayed>() : nullptr) played->SetEmoticone(sId);
}

void PlayerHud::OnEmoticone(const std::string& sEmoticoneId) {
  const double fNow = RealNow();
  // A negative timer means nothing has been sent yet, so the first press passes. After one sent at
  // 10.0 s, presses at 10.3 and 10.5 are dropped and one at 10.6 goes through, because a dropped
  // press does not move the timer.
  if (m_fLastEmoticoneTimer >= 0 && fNow - m_fLastEmoticoneTimer <= kEmoticoneInterval) return;
  m_fLastEmoticoneTimer = fNow;
  // Player 0 is the local player. No bubble is created here; RoundHud ties PlayEmoticone to the
  // player's m_onEmoticonPlayedDlg for that.
  if (MV_NetworkPlayer* local = BattleContext::instance()->GetPlayer(0)) local->CallCmdPlayEmoticone(sEmoticoneId);
}

void PlayerHud::BotRoundUpdate(MV_NetworkPlayer& player) {
  // The timer is -1 when disarmed, so the first test ends most calls cheaply once the bot has had
  // its turn.
  if (!(m_fBotIconeTime > 0) || RealNow() <= m_fBotIconeTime) return;
  if (engine::Context::Require().random().Range(0, 100) < kBotEmoticoneChance) {
    const int nGap = BattleContext::instance()->GetPlayerGap();
    using Mood = Customisation::CustoEmoticone::EmoMood;
    // A gap of 1000 or more gives cry, -1000 or less gives taunt, and anything between, such as
    // 999, stays friend_. The threshold is positive, so the two tests cannot both hold.
    Mood mood = Mood::friend_;
    if (nGap <= -kBotMoodGap) mood = Mood::taunt;
    if (nGap >= kBotMoodGap) mood = Mood::cry;
    const std::string sEmote = player.GetIconeMood(mood);
    if (!sEmote.empty()) PlayEmoticone(sEmote);
  }
  // Disarmed even when the roll fails or no emote fits the mood, so the bot gets one try per
  // SetInfos.
  m_fBotIconeTime = -1;
}

// A bubble normally goes at the end of its animation; those still playing when the panel is
// switched off are removed here so they do not linger. Other children of the container are left
// alone.
void PlayerHud::OnDisable() {
  if (!m_EmoticonePlayedContainer) return;
  for (engine::Transform* child : m_EmoticonePlayedContainer->transform().children())
    if (child->gameObject().GetComponent<EmoticonePlayed>() != nullptr)
      gameObject().scene().Destroy(child->gameObject());
}

void PlayerHud::Build(engine::GameObject& root, bool bEmoteButtons, bool bFlip) {
  // Mirrors the x offsets: the level sits at 185 on a normal panel and at -185 on a flipped one.
  const float fSide = bFlip ? -1.0f : 1.0f;
  auto& hud = root.AddComponent<PlayerHud>();
  hud.m_banner = &hud_widgets::AddImage(root);
  hud.m_banner->SetRaycastTarget(false);
  // The level in its corner, the name and title across the top, the blason beside the score:
  // none over another.
  hud.m_playerName = &hud_widgets::AddRichLabel(root, "Name", {0, 130}, {300, 60});
  hud.m_playerTitle = &hud_widgets::AddRichLabel(root, "Title", {0, 70}, {440, 50});
  hud.m_playerLevel = &hud_widgets::AddRichLabel(root, "Level", {fSide * 185, 175}, {80, 50});
  engine::GameObject& blason = hud_widgets::Child(root, "Blason", {fSide * -150, -40}, {120, 120});
  hud.m_playerBlason = &hud_widgets::AddImage(blason);
  hud.m_playerBlason->SetRaycastTarget(false);
  hud.m_playerScore = &hud_widgets::AddRichLabel(root, "Score", {fSide * 60, -60}, {260, 100});
  // SetBanner indexes this list by banner id, so 0 gives the blue font and 1 the red one.
  hud.m_scoreTextMaterial = {"Fonts/ScoreBlue", "Fonts/ScoreRed"};
  if (bEmoteButtons)
    hud.m_EmoticoneChoiceContainer = &hud_widgets::Child(root, "EmoticoneChoice", {0, -220}, {440, 120});
  hud.m_EmoticonePlayedContainer = &hud_widgets::Child(root, "EmoticonePlayed", {fSide * 100, 220}, {200, 200});

  const float fScore = RoundHudDuration("PlayerHud.Score", 0.3f);
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger("Win").AddTrigger("Lose").AddBool("1st");
  controller->AddState("Idle");
  controller->AddState("Win", fScore);
  controller->AddState("Lose", fScore);
  // Starting from any state lets a new score interrupt the animation of the one before it, for
  // example a Win during a Lose.
  controller->AddAnyStateTransition("Win").When("Win");
  controller->AddAnyStateTransition("Lose").When("Lose");
  controller->AddTransition("Win", "Idle").AtEnd();
  controller->AddTransition("Lose", "Idle").AtEnd();
  hud.m_animator = &hud_widgets::AddAnimator(root, controller);
}

// --- EmoticoneButton ----------------------------------------------------------------------------

void EmoticoneButton::Awake() {
  if (auto* button = GetComponent<engine::ui::Button>()) button->onClick().Add(*this, [this] { OnClick(); });
}

void EmoticoneButton::SetEmoticone(const std::string& sId) {
  m_sEmoticoneId = sId;
  if (m_emoticoneImg) m_emoticoneImg->SetSprite(Customisation::GetEmoticone(sId));
}

void EmoticoneButton::OnClick() {
  // Calls a copy, so the running function stays alive even if the callback replaces
  // m_onButtonPress.
  if (const auto cbk = m_onButtonPress) cbk(m_sEmoticoneId);
}

void EmoticoneButton::Build(engine::GameObject& root) {
  auto& rect = root.AddComponent<engine::ui::RectTransform>();
  rect.SetSizeDelta({110, 110});
  auto& image = hud_widgets::AddImage(root);
  auto& button = root.AddComponent<engine::ui::Button>();
  // This image stays a raycast target, unlike the panel's banner and blason, because it has to
  // receive the press.
  button.SetTargetGraphic(&image);
  root.AddComponent<EmoticoneButton>().m_emoticoneImg = &image;
}

// --- EmoticonePlayed ----------------------------------------------------------------------------

void EmoticonePlayed::Awake() {
  if (auto* animator = GetComponent<engine::Animator>())
    animator->AddEventHandler("OnEndAnimation", *this, [this] { OnEndAnimation(); });
}

void EmoticonePlayed::SetEmoticone(const std::string& sId) {
  m_sEmoticoneId = sId;
  if (m_emoticoneImg) m_emoticoneImg->SetSprite(Customisation::GetEmoticone(sId));
}

void EmoticonePlayed::OnEndAnimation() { gameObject().scene().Destroy(gameObject()); }

void EmoticonePlayed::Build(engine::GameObject& root) {
  auto& rect = root.AddComponent<engine::ui::RectTransform>();
  rect.SetSizeDelta({180, 180});
  const float fLength = RoundHudDuration("EmoticonePlayed.Play", 2.0f);
  auto controller = std::make_shared<engine::AnimatorController>();
  // The event falls on the last moment of Play and leads to OnEndAnimation, which destroys the
  // bubble. A shorter or longer duration therefore changes how long the bubble lives.
  controller->AddState("Play", fLength).AddEvent(fLength, "OnEndAnimation");
  controller->AddState("Done");
  controller->AddTransition("Play", "Done").AtEnd();
  hud_widgets::AddAnimator(root, controller);
  auto& played = root.AddComponent<EmoticonePlayed>();
  played.m_emoticoneImg = &hud_widgets::AddImage(root);
  played.m_emoticoneImg->SetRaycastTarget(false);
}
