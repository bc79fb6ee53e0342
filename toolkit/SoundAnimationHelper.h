#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Log.h"

// The shared toolkit's leftover copy of SoundAnimationHelper: it plays nothing and says so. The
// game has its own working SoundAnimationHelper, which replaces this one; header only, so that a
// program that does not include it never carries a second class of that name.
class SoundAnimationHelper : public engine::Component {
 public:
  void PlaySound(const std::string& sSoundName) { ReportMoved(sSoundName); }
  void PlaySoundWithFloatParameter(const std::string& sSoundName, const std::string& /*sParamName*/, float /*fValue*/) {
    ReportMoved(sSoundName);
  }

 private:
  static void ReportMoved(const std::string& sSoundName) {
    engine::LogError("SoundAnimationHelper is no longer part of the shared toolkit: copy it into the game (sound " +
                     sSoundName + " not played)");
  }
};
