/*
 * Gives the pop a one-shot life timed by its own animator. Build lays out the template, Awake ties
 * the animation event to OnEndAnimation by name, and Setup supplies the text and the way out for
 * each spawn.
 */
#include "flow/hud/HudScorePop.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"

void HudScorePop::Setup(int nScore, DeleteAction deleteAction, const std::string& sPrefix, const std::string& sSuffix) {
  m_deleteAction = std::move(deleteAction);
  if (m_scoreText) m_scoreText->SetText(sPrefix + std::to_string(nScore) + sSuffix);
}

void HudScorePop::OnEndAnimation() {
  if (m_deleteAction) {
    // The pool deactivates it, which resets its animation for the next spawn.
    const DeleteAction action = m_deleteAction;
    // Called through a local copy, so the callable stays alive even if the call replaces
    // m_deleteAction or destroys this pop.
    action(*this);
    return;
  }
  gameObject().scene().Destroy(gameObject());
}

void HudScorePop::Awake() {
  if (auto* anim = GetComponent<engine::Animator>())
    anim->AddEventHandler("OnEndAnimation", *this, [this] { OnEndAnimation(); });
}

void HudScorePop::Build(engine::GameObject& root) {
  auto& rect = root.AddComponent<engine::ui::RectTransform>();
  rect.SetSizeDelta({300, 120});
  auto controller = std::make_shared<engine::AnimatorController>();
  const float fLength = FlowHudValue("HudScorePop.Pop", 0.8f);
  // The state's length is also the event's time, so the event fires as Pop ends; its name must
  // match the one Awake listens for.
  controller->AddState("Pop", fLength).AddEvent(fLength, "OnEndAnimation");
  controller->AddState("Done");
  controller->AddTransition("Pop", "Done").AtEnd();
  hud_widgets::AddAnimator(root, controller);
  auto& pop = root.AddComponent<HudScorePop>();
  pop.m_scoreText = &hud_widgets::AddRichLabel(root, "ScoreText", {}, {300, 120});
}
