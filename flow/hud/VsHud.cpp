/*
 * Runs the versus intro: two player panels, a round title and one clip whose three events call the
 * owner's callbacks. InitPlayer fills the panels from the battle's players and binds hooks for
 * later changes; Exit takes those hooks back and leaves the ones bound by other code since. The
 * hooks are stored on the players, not on this screen, so Exit has to be called for them to be
 * released.
 */
#include "flow/hud/VsHud.h"

#include <algorithm>
#include <memory>

#include "account/design/Customisation.h"
#include "account/party/PartyManager.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "flow/SceneData.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudWidgets.h"
#include "flow/round/PlayerHud.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvTools.h"

void VsHud::Awake() {
  if (auto* anim = GetComponent<engine::Animator>()) {
    anim->AddEventHandler("OnIntermediateAction", *this, [this] { OnIntermediateAction(); });
    anim->AddEventHandler("OnFightApparitionAction", *this, [this] { OnFightApparitionAction(); });
    anim->AddEventHandler("EndAnimation", *this, [this] { EndAnimation(); });
  }
  // The title shows round 1 until a caller sets another number.
  SetRoundValue(1);
}

std::string VsHud::RoundTitle(int nValue) {
  std::string sText = qvLanguageManager::instance()->GetString("str_menu_round");
  // With nValue 3, a text such as "Round %VALUE%" becomes "Round 3".
  qvTools::ReplaceAll(sText, "%VALUE%", std::to_string(nValue));
  return sText;
}

void VsHud::SetRoundValue(int nValue) {
  if (!m_roundTxt) return;
  m_roundTxt->SetText(RoundTitle(nValue));
}

void VsHud::OnIntermediateAction() {
  // The local copy keeps the callable alive if the callback sets another one while it runs; the
  // two methods below do the same.
  if (const auto cbk = m_intermediateAction) cbk();
}

void VsHud::OnFightApparitionAction() {
  if (const auto cbk = m_onFightApparitionAction) cbk();
}

void VsHud::EndAnimation() {
  if (const auto cbk = m_endAction) cbk();
}

namespace {

// A player's hook bound to one versus panel; its type tells the versus screen's own hooks from
// those the round screen bound since.
struct PanelText {
  // Tested at each call, because the hook stays on the player and may be called when the panel is
  // no longer there.
  engine::Ref<PlayerHud> panel;
  void (PlayerHud::*set)(const std::string&);
  void operator()(const std::string& sText) const {
    if (panel) ((*panel).*set)(sText);
  }
};
struct PanelScore {
  engine::Ref<PlayerHud> panel;
  void operator()(int nScore, bool bAdd) const {
    if (panel) panel->SetScore(nScore, bAdd);
  }
};

// target() returns the stored callable only if its type is exactly THook. A lambda or another
// functor gives null and stays bound.
template <class THook, class TFn>
void ClearIfOurs(TFn& hook) {
  if (hook && hook.template target<THook>() != nullptr) hook = nullptr;
}

}  // namespace

void VsHud::InitPlayer() {
  const auto battle = BattleContext::instance();
  // With four players only the first two get a panel; with one, the opponent's panel stays as it
  // was built.
  const int nPanels = std::min(battle->playerCount(), kPanelCount);
  for (int n = 0; n < nPanels; ++n) {
    MV_NetworkPlayer* player = battle->GetPlayer(n);
    PlayerHud* panel = m_playerArray[static_cast<std::size_t>(n)].Get();
    if (player == nullptr || panel == nullptr) continue;
    panel->SetInfos(player->playerName(), player->titleId(), player->blasonId(), player->playerLevel());
    // Panel 0 takes a fixed banner on the left side. The other takes the current boss's banner
    // against a special bot and "default1" otherwise.
    if (n == 0)
      panel->SetBanner(0, "default0", Customisation::BannerType::BigLeft);
    else
      panel->SetBanner(n, battle->isSpecialBot() ? PartyManager::instance()->GetCurrentBossBanner() : "default1",
                       Customisation::BannerType::BigRight);
    const engine::Ref<PlayerHud> ref(panel);
    // The three text hooks share one functor type and differ only in the setter, so Exit can
    // recognise them all as PanelText.
    player->m_onChangeNameDlg = PanelText{ref, &PlayerHud::SetName};
    player->m_onChangeBlasonDlg = PanelText{ref, &PlayerHud::SetBlason};
    player->m_onChangeTitleDlg = PanelText{ref, &PlayerHud::SetTitle};
    // The hook bound next covers later changes only, so the total reached so far is written here.
    panel->SetScore(player->totalScore(), true);
    player->m_onUpdateTotalScoreDlg = PanelScore{ref};
  }
}

void VsHud::Exit() {
  const auto battle = BattleContext::instance();
  // Goes through all the players, not just those with a panel: a hook that InitPlayer did not bind
  // fails the type test and is left alone.
  for (int n = 0; n < battle->playerCount(); ++n) {
    MV_NetworkPlayer* player = battle->GetPlayer(n);
    if (player == nullptr) continue;
    ClearIfOurs<PanelText>(player->m_onChangeNameDlg);
    ClearIfOurs<PanelText>(player->m_onChangeBlasonDlg);
    ClearIfOurs<PanelText>(player->m_onChangeTitleDlg);
    ClearIfOurs<PanelScore>(player->m_onUpdateTotalScoreDlg);
  }
}

void VsHud::Build(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  auto& hud = root.AddComponent<VsHud>();
  hud.m_roundTxt = &hud_widgets::AddLabel(root, "Round", {0, 700}, {900, 150});
  const char* const panels[kPanelCount] = {"LocalPlayer", "Opponent"};
  for (int n = 0; n < kPanelCount; ++n) {
    engine::GameObject& panel = hud_widgets::Child(root, panels[n], {n == 0 ? -270.0f : 270.0f, 0}, {500, 900});
    PlayerHud::Build(panel, false, n != 0);
    hud.m_playerArray[static_cast<std::size_t>(n)] = panel.GetComponent<PlayerHud>();
  }

  // The three moments in order, whatever the scene data says, and the clip ending with the last.
  const float fIntermediate = FlowHudValue("VsHud.IntermediateAction", 0.6f);
  // Each time is raised to at least the one before it: 0.6, 0.4 and 0.5 become 0.6, 0.6 and 0.6.
  const float fFight = std::max(fIntermediate, FlowHudValue("VsHud.FightApparitionAction", 1.0f));
  const float fEnd = std::max(fFight, FlowHudValue("VsHud.EndAnimation", 1.6f));
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddState("Intro", fEnd)
      .AddEvent(fIntermediate, "OnIntermediateAction")
      .AddEvent(fFight, "OnFightApparitionAction")
      .AddEvent(fEnd, "EndAnimation");
  controller->AddState("Idle");
  // Nothing leads from Idle back to Intro, so the events do not repeat within one run of the
  // animator.
  controller->AddTransition("Intro", "Idle").AtEnd();
  hud_widgets::AddAnimator(root, controller);
}
