/*
 * Shows a champion's sprite, plays its entrance and reports when the entrance clip has ended. Init
 * and InitSpecialOpponent differ only in where the sprite comes from; both go through Appear, and
 * the clip's end event comes back through OnEndApparition. Disappear then triggers the banners
 * state.
 */
#include "flow/hud/VsChampionHud.h"

#include "account/design/Customisation.h"
#include "account/party/PartyInfo.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"

void VsChampionHud::Awake() {
  m_animator = GetComponent<engine::Animator>();
  if (m_animator) m_animator->AddEventHandler("OnEndApparition", *this, [this] { OnEndApparition(); });
}

// The callback is stored before the state is played, so the end event finds this run's callback
// and not the previous one's.
void VsChampionHud::Appear(std::shared_ptr<const engine::ui::Sprite> sprite, std::function<void()> onEndApparitionDlg) {
  m_onEndApparitionDlg = std::move(onEndApparitionDlg);
  if (m_animator) m_animator->Play(kInState);
  if (m_championImg) m_championImg->SetSprite(std::move(sprite));
}

void VsChampionHud::Init(const PartyInfo& partyInfo, std::function<void()> onEndApparitionDlg) {
  Appear(Customisation::GetEmoticone(partyInfo.GetParam("sEmoticoneId").value_or("")), std::move(onEndApparitionDlg));
}

void VsChampionHud::InitSpecialOpponent(std::shared_ptr<const engine::ui::Sprite> oppSprite,
                                        std::function<void()> onEndApparitionDlg) {
  Appear(std::move(oppSprite), std::move(onEndApparitionDlg));
}

void VsChampionHud::OnEndApparition() {
  // Calls a copy, so the callback may start another apparition and replace the member while it
  // runs.
  if (const auto cbk = m_onEndApparitionDlg) cbk();
}

void VsChampionHud::Disappear() {
  if (m_animator) m_animator->SetTrigger("BannersApparition");
}

void VsChampionHud::Build(engine::GameObject& root, const std::string& sSkin) {
  hud_widgets::Stretch(root);
  hud_widgets::AddLabel(root, "Skin", {0, 800}, {900, 100}).SetText(sSkin);
  auto& hud = root.AddComponent<VsChampionHud>();
  hud.m_championImg = &hud_widgets::AddImage(hud_widgets::Child(root, "Champion", {0, 200}, {600, 600}));
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger("BannersApparition");
  const float fIn = FlowHudValue("VsChampion.In", 1.2f);
  const float fBanners = FlowHudValue("VsChampion.Banners", 0.5f);
  // No transition leads from Waiting to the entrance: it starts only when Appear plays kInState.
  controller->AddState("Waiting");
  // The event sits at the very end of the clip: with a length of 1.2 it fires at 1.2.
  controller->AddState(kInState, fIn).AddEvent(fIn, "OnEndApparition");
  controller->AddState("Shown");
  controller->AddState("Banners", fBanners);
  controller->AddTransition(kInState, "Shown").AtEnd();
  controller->AddAnyStateTransition("Banners").When("BannersApparition");
  hud_widgets::AddAnimator(root, controller);
}
