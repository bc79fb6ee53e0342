/*
 * Keeps looping sounds in a map by name, held in the current device's registry. Play adds an
 * entry, Stop removes it, and the query only looks for the entry.
 */
#include "account/game/GameParams.h"

#include <map>
#include <memory>

#include "engine/Context.h"
#include "engine/sound/SoundSystem.h"

namespace {

// The registry lives in the device, so two devices in one process never share a looping sound.
struct PersistentSounds {
  std::map<std::string, std::shared_ptr<engine::SoundInstance>> m_persistentSound;
};

PersistentSounds& Registry() { return engine::Context::Require().registry().Get<PersistentSounds>(); }

}  // namespace

void GameParams::PlayPersistentSoundStatic(const std::string& sSoundName) {
  auto& sounds = Registry().m_persistentSound;
  // Checked before CreateInstance, so a repeated play creates no second instance.
  if (sounds.contains(sSoundName)) return;
  auto instance = engine::CurrentSoundSystem().CreateInstance(sSoundName);
  instance->Start();
  sounds.emplace(sSoundName, std::move(instance));
}

void GameParams::StopPersistentSoundStatic(const std::string& sSoundName) {
  auto& sounds = Registry().m_persistentSound;
  auto it = sounds.find(sSoundName);
  if (it == sounds.end()) return;
  // Stop and Release go through the map entry, so the erase has to come last.
  it->second->Stop(true);
  it->second->Release();
  sounds.erase(it);
}

bool GameParams::IsPersistentSoundPlaying(const std::string& sSoundName) {
  // Tells whether the name is registered, without asking the sound instance itself.
  return Registry().m_persistentSound.contains(sSoundName);
}
