/*
 * Gives sound playback two entrances: direct calls and the events of the animator on the same
 * object. Once awake, the component turns each of four named animation events into a call of one
 * of its own methods. One-shot and parameterised sounds go to the current sound system, while
 * persistent ones go through the static calls of GameParams, so this class keeps no list of what
 * is playing.
 */
#include "flow/SoundAnimationHelper.h"

#include "account/game/GameParams.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/anim/Animator.h"
#include "engine/sound/SoundSystem.h"

void SoundAnimationHelper::PlaySound(const std::string& sSoundName) {
  engine::CurrentSoundSystem().PlayOneShot(sSoundName);
}

void SoundAnimationHelper::PlayPersistentSound(const std::string& sSoundName) {
  GameParams::PlayPersistentSoundStatic(sSoundName);
}

void SoundAnimationHelper::StopPersistentSound(const std::string& sSoundName) {
  GameParams::StopPersistentSoundStatic(sSoundName);
}

void SoundAnimationHelper::PlaySoundWithFloatParameter(const std::string& sSoundName, const std::string& sParamName,
                                                       float fValue) {
  const auto instance = engine::CurrentSoundSystem().CreateInstance(sSoundName);
  // The event must describe the parameter; the sound output knows what each event takes.
  if (!instance->parameters().contains(sParamName)) {
    engine::LogError(sParamName + " parameter not found on " + sSoundName + " event ");
    // The instance was already created by the check above, so this early exit has to release it as
    // well.
    instance->Release();
    return;
  }
  // Set before the start, so that the event begins with this value rather than its default.
  instance->SetParameter(sParamName, fValue);
  instance->Start();
  instance->Release();
}

void SoundAnimationHelper::Awake() {
  auto* animator = GetComponent<engine::Animator>();
  // Without an animator no handler is added; the public methods can still be called directly.
  if (animator == nullptr) return;
  using Event = engine::AnimationEvent;
  animator->AddEventHandler("PlaySound", *this, [this](const Event& e) { PlaySound(e.stringParameter); });
  animator->AddEventHandler("PlayPersistentSound", *this,
                            [this](const Event& e) { PlayPersistentSound(e.stringParameter); });
  animator->AddEventHandler("StopPersistentSound", *this,
                            [this](const Event& e) { StopPersistentSound(e.stringParameter); });
  animator->AddEventHandler("PlaySoundWithFloatParameter", *this, [this](const Event& e) {
    // The first bar splits sound from parameter: "Engine|rpm" with the float 0.5 plays Engine with
    // rpm at 0.5. Any later bar stays in the parameter name.
    const auto bar = e.stringParameter.find('|');
    if (bar == std::string::npos) {
      PlaySoundWithFloatParameter(e.stringParameter, "", e.floatParameter);
      return;
    }
    PlaySoundWithFloatParameter(e.stringParameter.substr(0, bar), e.stringParameter.substr(bar + 1), e.floatParameter);
  });
}
