#pragma once

#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Toggle;

// Keeps at most one of its toggles on (exactly one unless switching off is allowed). Turning one
// on turns the others off first, their events before the new one's.
class ToggleGroup : public Component {
 public:
  bool allowSwitchOff() const { return m_bAllowSwitchOff; }
  void SetAllowSwitchOff(bool allow) { m_bAllowSwitchOff = allow; }

  void RegisterToggle(Toggle& toggle);
  void UnregisterToggle(Toggle& toggle);
  void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool sendCallback = true);
  // Without switching off allowed: turns the first toggle on when none is, and every one but the
  // first off when several are.
  void EnsureValidState();

 protected:
  void Start() override { EnsureValidState(); }

 private:
  std::vector<Ref<Toggle>> m_toggles;
  bool m_bAllowSwitchOff = false;
};

// An on/off control; a tap or a submit flips it. onValueChanged(isOn) follows every change made
// with a notification.
class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  bool isOn() const { return m_bIsOn; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }

  ToggleGroup* group() const { return m_group.Get(); }
  void SetGroup(ToggleGroup* group);

  Event<bool>& onValueChanged() { return m_onValueChanged; }

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Set(bool value, bool sendCallback);
  void InternalToggle();

  bool m_bIsOn = false;
  Ref<ToggleGroup> m_group;
  Event<bool> m_onValueChanged;
};

}  // namespace engine::ui
