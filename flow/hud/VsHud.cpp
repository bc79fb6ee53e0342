#include "flow/hud/VsHud.h"

#include <algorithm>
#include <memory>

#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "flow/SceneData.h"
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

void VsHud::Build(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  auto& hud = root.AddComponent<VsHud>();
  hud.m_roundTxt = &hud_widgets::AddLabel(root, "Round", {0, 700}, {900, 150});
  hud_widgets::Child(root, "LocalPlayer", {-270, 0}, {500, 900});
  hud_widgets::Child(root, "Opponent", {270, 0}, {500, 900});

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
