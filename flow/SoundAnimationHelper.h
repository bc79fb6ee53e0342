#pragma once

#include <string>

#include "engine/Component.h"

namespace engine {
class Animator;
}

// Plays, starts and stops sound events from animation events of any screen. The game's own
// copy, in place of the shared toolkit's placeholder: a build carries only this one.
class SoundAnimationHelper : public engine::Component {
 public:
  // Once, at the world origin.
  void PlaySound(const std::string& sSoundName);
  // Looping, unless it already plays.
  void PlayPersistentSound(const std::string& sSoundName);
  // With fade-out.
  void StopPersistentSound(const std::string& sSoundName);
  // An instance with that parameter set, started and released so that it plays to its end.
  void PlaySoundWithFloatParameter(const std::string& sSoundName, const std::string& sParamName, float fValue);

 protected:
  // Answers the animator's events of those names on this object; each event's string parameter
  // is the sound (and, for the float variant, "sound|parameter").
  void Awake() override;
};
