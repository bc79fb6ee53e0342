#pragma once

#include <array>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "screens/popups/MainPlacePopup.h"

namespace engine {
class Animator;
}  // namespace engine
class Credits;
namespace engine {
namespace ui {
class Toggle;
}
}  // namespace engine

// The options building's popup: the ambient-sound and sound-effect switches (stored in the player
// data), links to the support and legal pages, and the credits panel.
class OptionsPopup : public MainPlacePopup {
 public:
  using SoundType = PlayerData::SoundType;
  static constexpr int kSoundTypes = 2;

  void ClosePopup() override;
  void OnAmbToggle(bool bOn);
  void OnSfxToggle(bool bOn);
  void OnSupport();
  void OnLegal();
  void OnCredits();
  void CloseCredits();

  engine::ui::Toggle* soundToggle(SoundType eType) const { return m_soundsToggle[Index(eType)].Get(); }
  // Label j of the type is shown exactly when the switch reads j (0 off, 1 on).
  const engine::GameObject* soundLabel(SoundType eType, int j) const;
  const engine::Animator* creditsAnimator() const { return m_creditsAnimator.Get(); }
  const engine::GameObject* creditsPanel() const { return m_creditsPanel.Get(); }
  Credits* credits() const;

  std::vector<std::string> MissingFields() const override;

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  static std::size_t Index(SoundType eType) { return static_cast<std::size_t>(eType); }
  void ShowSoundLabels(SoundType eType, bool bOn);
  void ShowCreditsPanel(bool bShown);
  void OnSoundToggle(SoundType eType, bool bOn);
  engine::Routine OpenURL(std::string sUrl);

  std::array<engine::Ref<engine::ui::Toggle>, kSoundTypes> m_soundsToggle;
  std::array<engine::Ref<engine::GameObject>, 2> m_ambText;
  std::array<engine::Ref<engine::GameObject>, 2> m_sfxText;
  engine::Ref<engine::Animator> m_creditsAnimator;
  engine::Ref<engine::GameObject> m_creditsPanel;
};
