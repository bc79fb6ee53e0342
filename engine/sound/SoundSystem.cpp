#include "engine/sound/SoundSystem.h"

#include "engine/Context.h"

namespace engine {

SoundSystem& CurrentSoundSystem() { return Context::Require().registry().Get<SoundSystem>(); }

}  // namespace engine
