#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One playing (or ready) instance of a sound event. The headless stand-in only records what the
// game asks of it; a real middleware would sit behind the same calls.
class SoundInstance {
 public:
  explicit SoundInstance(std::string path) : m_path(std::move(path)) {}

  const std::string& path() const { return m_path; }
  void Start() {
    m_playing = true;
    ++m_starts;
  }
  // With fade-out the sound ends on its own; either way the instance no longer plays.
  void Stop(bool allowFadeOut) {
    m_playing = false;
    m_fadedOut = allowFadeOut;
  }
  void Release() { m_released = true; }
  void SetParameter(const std::string& name, float value) { m_parameters[name] = value; }

  bool playing() const { return m_playing; }
  bool released() const { return m_released; }
  bool fadedOut() const { return m_fadedOut; }
  int starts() const { return m_starts; }
  const std::map<std::string, float>& parameters() const { return m_parameters; }

 private:
  std::string m_path;
  std::map<std::string, float> m_parameters;
  bool m_playing = false;
  bool m_released = false;
  bool m_fadedOut = false;
  int m_starts = 0;
};

// The device's sound output: events by path ("event:/Menu/SwitchTab"), one-shots and instances.
class SoundSystem {
 public:
  void PlayOneShot(const std::string& path) { m_oneShots.push_back(path); }
  std::shared_ptr<SoundInstance> CreateInstance(const std::string& path) {
    auto instance = std::make_shared<SoundInstance>(path);
    m_instances.push_back(instance);
    return instance;
  }
  void SetMasterVolume(float volume) { m_masterVolume = volume; }
  float masterVolume() const { return m_masterVolume; }

  const std::vector<std::string>& oneShots() const { return m_oneShots; }
  const std::vector<std::shared_ptr<SoundInstance>>& instances() const { return m_instances; }
  int PlayingCount(const std::string& path) const {
    int n = 0;
    for (const auto& i : m_instances) n += (i->path() == path && i->playing()) ? 1 : 0;
    return n;
  }

 private:
  std::vector<std::string> m_oneShots;
  std::vector<std::shared_ptr<SoundInstance>> m_instances;
  float m_masterVolume = 1.0f;
};

}  // namespace engine

namespace engine {
// The current device's sound output.
SoundSystem& CurrentSoundSystem();
}  // namespace engine
