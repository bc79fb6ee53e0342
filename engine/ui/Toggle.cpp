/*
 * Flips toggles and keeps the members of a group exclusive. Each change goes through Toggle::Set,
 * which stores the new value first and then lets the group turn the others off, and those calls
 * come back through Set. Membership follows the enabled state: a toggle registers when enabled and
 * leaves when disabled, so the group acts only on registered ones.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace engine::ui {

void ToggleGroup::RegisterToggle(Toggle& toggle) {
  const Ref<Toggle> ref(toggle);
  if (std::find(m_toggles.begin(), m_toggles.end(), ref) == m_toggles.end()) m_toggles.push_back(ref);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
  const Ref<Toggle> ref(toggle);
  // Also drops references to toggles that no longer exist.
  std::erase_if(m_toggles, [&](const Ref<Toggle>& t) { return !t || t == ref; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
  // Works on a copy, since a change handler may register or unregister toggles during the loop.
  const std::vector<Ref<Toggle>> toggles = m_toggles;
  for (const Ref<Toggle>& other : toggles) {
    if (!other || other.Get() == &toggle) continue;
    if (sendCallback) {
      other->SetIsOn(false);
    } else {
      other->SetIsOnWithoutNotify(false);
    }
  }
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(m_toggles.begin(), m_toggles.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (const Ref<Toggle>& t : m_toggles)
    if (t && t->isOn()) out.push_back(t.Get());
  return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  const bool allowed = m_bAllowSwitchOff;
  // Without this the last toggle on would find no other on and turn itself back on in Set.
  m_bAllowSwitchOff = true;
  const std::vector<Ref<Toggle>> toggles = m_toggles;
  for (const Ref<Toggle>& t : toggles) {
    if (!t) continue;
    if (sendCallback) {
      t->SetIsOn(false);
    } else {
      t->SetIsOnWithoutNotify(false);
    }
  }
  m_bAllowSwitchOff = allowed;
}

void ToggleGroup::EnsureValidState() {
  std::erase_if(m_toggles, [](const Ref<Toggle>& t) { return !t; });
  // Dead references were removed above, so the front one can be used directly.
  if (!m_bAllowSwitchOff && !AnyTogglesOn() && !m_toggles.empty()) m_toggles.front()->SetIsOn(true);
  const std::vector<Toggle*> on = ActiveToggles();
  for (std::size_t i = 1; i < on.size(); ++i) on[i]->SetIsOn(false);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = m_group.Get()) old->UnregisterToggle(*this);
  m_group = group;
  if (group != nullptr && isActiveAndEnabled()) {
    // Registering comes first so that AnyTogglesOn sees this toggle when the others are told to go
    // off; otherwise each could switch itself back on.
    group->RegisterToggle(*this);
    if (m_bIsOn) group->NotifyToggleOn(*this);
  }
}

void Toggle::OnEnable() {
  if (ToggleGroup* g = m_group.Get()) g->RegisterToggle(*this);
}

void Toggle::OnDisable() {
  if (ToggleGroup* g = m_group.Get()) g->UnregisterToggle(*this);
}

void Toggle::Set(bool value, bool sendCallback) {
  if (m_bIsOn == value) return;
  m_bIsOn = value;
  ToggleGroup* g = m_group.Get();
  if (g != nullptr && g->isActiveAndEnabled() && isActiveAndEnabled()) {
    // The last toggle on cannot go off when switching off is not allowed. The change is still
    // announced (as on), as the engines the game was written for do: tab screens rely on a tap
    // or submit on their current tab reaching their handler, which then finds nothing to do.
    if (m_bIsOn || (!g->AnyTogglesOn() && !g->allowSwitchOff())) {
      m_bIsOn = true;
      g->NotifyToggleOn(*this, sendCallback);
    }
  }
  if (sendCallback) m_onValueChanged.Invoke(m_bIsOn);
}

void Toggle::InternalToggle() {
  // Taps and submits are ignored while the toggle is not interactable, but SetIsOn from code still
  // works.
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!m_bIsOn);
}

void Toggle::OnPointerClick(PointerEventData& /*eventData*/) { InternalToggle(); }
void Toggle::OnSubmit() { InternalToggle(); }

}  // namespace engine::ui
