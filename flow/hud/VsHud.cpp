#include "flow/hud/VsHud.h"

#include <algorithm>
#include <memory>

#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "flow/SceneData.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudWidgets.h"
#include "toolkit/localisation/qvLanguageManager.h"

void VsHud::Awake() {
  if (auto* anim = GetComponent<engine::Animator>()) {
    anim->AddEventHandler("OnIntermediateAction", *this, [this] { OnIntermediateAction(); });
    anim->AddEventHandler("OnFightApparitionAction", *this, [this] { OnFightApparitionAction(); });
    anim->AddEventHandler("EndAnimation", *this, [this] { EndAnimation(); });
  }
  SetRoundValue(1);
}

void VsHud::SetRoundValue(int nValue) {
  if (!m_roundTxt) return;
  std::string sText = qvLanguageManager::instance()->GetString("str_menu_round");
  const std::string sMark = "%VALUE%";
  if (const auto at = sText.find(sMark); at != std::string::npos)
    sText.replace(at, sMark.size(), std::to_string(nValue));
  m_roundTxt->SetText(sText);
}

void VsHud::OnIntermediateAction() {
  if (const auto cbk = m_intermediateAction) cbk();
}

void VsHud::OnFightApparitionAction() {
  if (const auto cbk = m_onFightApparitionAction) cbk();
}

void VsHud::EndAnimation() {
  if (const auto cbk = m_endAction) cbk();
}

void VsHud::InitPlayer() {
  const auto battle = BattleContext::instance();
  const int nPanels = std::min(battle->playerCount(), kPanelCount);
  for (int n = 0; n < nPanels; ++n) {
    MV_NetworkPlayer* player = battle->GetPlayer(n);
    if (player == nullptr) continue;
    const engine::Ref<engine::ui::Text> name = m_nameTxt[static_cast<std::size_t>(n)];
    const engine::Ref<engine::ui::Text> score = m_scoreTxt[static_cast<std::size_t>(n)];
    if (name) name->SetText(player->playerName());
    if (score) score->SetText(std::to_string(player->totalScore()));
    player->m_onChangeNameDlg = [name](const std::string& sName) {
      if (name) name->SetText(sName);
    };
    player->m_onUpdateTotalScoreDlg = [score](int nTotal, bool) {
      if (score) score->SetText(std::to_string(nTotal));
    };
  }
}

void VsHud::Exit() {
  const auto battle = BattleContext::instance();
  for (int n = 0; n < battle->playerCount(); ++n)
    if (MV_NetworkPlayer* player = battle->GetPlayer(n)) player->UnbindIdentityCallbacks();
}

void VsHud::Build(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  auto& hud = root.AddComponent<VsHud>();
  hud.m_roundTxt = &hud_widgets::AddLabel(root, "Round", {0, 700}, {900, 150});
  const char* const panels[kPanelCount] = {"LocalPlayer", "Opponent"};
  for (int n = 0; n < kPanelCount; ++n) {
    engine::GameObject& panel = hud_widgets::Child(root, panels[n], {n == 0 ? -270.0f : 270.0f, 0}, {500, 900});
    hud.m_nameTxt[static_cast<std::size_t>(n)] = &hud_widgets::AddLabel(panel, "Name", {0, 300}, {480, 100});
    hud.m_scoreTxt[static_cast<std::size_t>(n)] = &hud_widgets::AddLabel(panel, "Score", {0, -300}, {480, 100});
  }

  // The three moments in order, whatever the scene data says, and the clip ending with the last.
  const float fIntermediate = FlowHudValue("VsHud.IntermediateAction", 0.6f);
  const float fFight = std::max(fIntermediate, FlowHudValue("VsHud.FightApparitionAction", 1.0f));
  const float fEnd = std::max(fFight, FlowHudValue("VsHud.EndAnimation", 1.6f));
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddState("Intro", fEnd)
      .AddEvent(fIntermediate, "OnIntermediateAction")
      .AddEvent(fFight, "OnFightApparitionAction")
      .AddEvent(fEnd, "EndAnimation");
  controller->AddState("Idle");
  controller->AddTransition("Intro", "Idle").AtEnd();
  hud_widgets::AddAnimator(root, controller);
}
